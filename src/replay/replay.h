#pragma once

// Replays: a race kept as its opening and its players' commands, to be run again step by step.
//
// The race step is deterministic: the same opening (karts, grid, starts, the generator's state)
// and the same commands give the same race, bit for bit. So a replay keeps no positions, only
// the commands handed to each step, stored as runs of steps with the same command (a player
// holds a key for many steps). Once a second (every STEPS_PER_CHECKPOINT steps) it keeps a hash
// of every kart's position, heading and speed, and one more after its last step: playing it
// back runs the same steps and compares. A checkpoint that differs means the race no longer
// plays as it was recorded (another game version, a damaged file), and the playback stops there
// instead of going on wrongly.
//
// One class per concern: `Replay` is the plain value, `ReplayFile` reads and writes it,
// `ReplayRecorder` builds one from a race as it runs, `ReplayPlayer` runs one again headless and
// checks it, `CheckpointHash` is the fingerprint both compare.
#include <cstdint>
#include <string>
#include <vector>

#include "race/raceopening.h"
#include "race/racestep.h"

struct Replay {
    static constexpr std::uint32_t STEPS_PER_CHECKPOINT = 60;
    // The file formats: the second adds the summary, the third the rescue key to the commands.
    // Today's is the latest; every one before is still read.
    static constexpr std::uint16_t FIRST_FORMAT = 1;
    static constexpr std::uint16_t SUMMARY_FORMAT = 2;
    static constexpr std::uint16_t RESCUE_FORMAT = 3;
    static constexpr std::uint16_t LATEST_FORMAT = RESCUE_FORMAT;

    // What a list of replays shows without running the race again. A file of the first format
    // has none: both zero.
    struct Summary {
        // When the race was recorded, in seconds since 1970 (UTC); zero: not known.
        std::int64_t recordedAt = 0;
        // Player 1's race time in microseconds; zero: no finish.
        std::int64_t finishMicroseconds = 0;
    };

    // Steps in a row handed the same input.
    struct Run {
        std::uint32_t steps = 0;
        // A step that moves nothing forward in time (the race screen runs one as the pause
        // opens, so that the paused picture shows the keys' last presses).
        bool zeroTime = false;
        RaceStep::Input input;
    };

    std::string gameVersion;
    RaceOpening opening;
    std::vector<Run> runs;
    // After step STEPS_PER_CHECKPOINT * (k + 1), for k = 0, 1, ...
    std::vector<std::uint64_t> checkpoints;
    // After the last step.
    std::uint64_t finalHash = 0;
    Summary summary;
    // The format it was read in (or is to be written in): a replay read from a file writes back
    // to the same bytes.
    std::uint16_t formatVersion = LATEST_FORMAT;

    std::uint64_t totalSteps() const;
};

// Two inputs are the same for a replay when every command the step reads is the same.
bool sameInput(const RaceStep::Input& a, const RaceStep::Input& b);
