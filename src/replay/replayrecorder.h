#pragma once

#include <cstdint>
#include <string>

#include "replay/replay.h"

// Builds a replay while a race runs: handed the race's opening once, then after every step the
// input the step was handed and the karts as the step left them. It keeps a new run only where
// the input changes, and a checkpoint every STEPS_PER_CHECKPOINT steps.
class ReplayRecorder {
   public:
    // gameVersion: the version that records (the game's own unless a test says otherwise).
    explicit ReplayRecorder(RaceOpening opening, std::string gameVersion = defaultGameVersion());

    // After a step: its input, whether it moved time forward, and the karts it moved.
    void recordStep(const RaceStep::Input& input, bool zeroTime,
                    const RaceStep::DriverArray& drivers);

    // What a list shows of the race: set as it ends.
    void setSummary(const Replay::Summary& summary) { replay.summary = summary; }

    // The replay so far, whole: it can be saved after any step.
    const Replay& getReplay() const { return replay; }
    std::uint64_t getSteps() const { return steps; }

    static std::string defaultGameVersion();

   private:
    // Only the commands of the race's players are kept; the rest of the input never reaches a
    // kart, and whose turn keys damp which kart follows from the opening's players (see
    // ReplayPlayer).
    RaceStep::Input keptPart(const RaceStep::Input& input) const;

    Replay replay;
    std::uint64_t steps = 0;
};
