/*
 * Packs a race into runs of equal input as it goes, hashing the karts after each step.
 * recordStep() must be called once per step, in order, as the step count alone decides where
 * checkpoints fall.
 */
#include "replay/replayrecorder.h"

#include <limits>

#include "installlayout.h"
#include "replay/checkpointhash.h"

ReplayRecorder::ReplayRecorder(RaceOpening opening, std::string gameVersion) {
    replay.gameVersion = std::move(gameVersion);
    replay.opening = std::move(opening);
}

std::string ReplayRecorder::defaultGameVersion() { return InstallLayout::VERSION; }

// Applied before inputs are compared, so a change in an unused player's commands does not start a
// new run.
RaceStep::Input ReplayRecorder::keptPart(const RaceStep::Input& input) const {
    RaceStep::Input kept;
    const auto players = static_cast<std::size_t>(replay.opening.playerCount());
    for (std::size_t n = 0; n < players && n < kept.players.size(); n++) {
        kept.players[n] = input.players[n];
    }
    kept.turnKeys = input.turnKeys;
    return kept;
}

void ReplayRecorder::recordStep(const RaceStep::Input& input, bool zeroTime,
                                const RaceStep::DriverArray& drivers) {
    const RaceStep::Input kept = keptPart(input);
    // Inputs A, A, B give runs of 2 and 1. A full step counter also starts a new run, as it would
    // otherwise wrap to zero.
    if (!replay.runs.empty() && replay.runs.back().zeroTime == zeroTime &&
        sameInput(replay.runs.back().input, kept) &&
        replay.runs.back().steps < std::numeric_limits<std::uint32_t>::max()) {
        replay.runs.back().steps++;
    } else {
        replay.runs.push_back(Replay::Run{1, zeroTime, kept});
    }
    steps++;
    replay.finalHash = CheckpointHash::of(drivers);
    if (steps % Replay::STEPS_PER_CHECKPOINT == 0) replay.checkpoints.push_back(replay.finalHash);
}
