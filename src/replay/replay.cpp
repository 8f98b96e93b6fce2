/*
 * Sums run lengths in 64 bits and compares inputs by players and turnKeys alone.
 */
#include "replay/replay.h"

std::uint64_t Replay::totalSteps() const {
    std::uint64_t steps = 0;
    for (const Run& run : runs) steps += run.steps;
    return steps;
}

bool sameInput(const RaceStep::Input& a, const RaceStep::Input& b) {
    return a.players == b.players && a.turnKeys == b.turnKeys;
}
