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

    std::uint64_t totalSteps() const;
};

// Two inputs are the same for a replay when every command the step reads is the same.
bool sameInput(const RaceStep::Input& a, const RaceStep::Input& b);
