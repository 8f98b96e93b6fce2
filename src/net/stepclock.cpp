/*
 * Turns the server's step timing into one number, originUs, from which due and untilStep work out
 * when the client runs a step. start sets it; afterwards observe re-places it from the server's
 * words and report nudges it. Both do nothing until start has run. Times are handled as signed
 * microseconds, so that differences may go below zero.
 */
#include "net/stepclock.h"

#include <algorithm>

namespace Net {

std::int64_t StepClock::idealOrigin(std::uint64_t nowUs, std::uint32_t serverStep,
                                    std::uint64_t usUntilNext, std::uint64_t roundTripUs) const {
    // The server runs step serverStep + 1 usUntilNext after it sent what arrives now, half a
    // round trip ago; the client runs it that much earlier again, and by its margin.
    const std::int64_t serverRunsNext = static_cast<std::int64_t>(nowUs) -
                                        static_cast<std::int64_t>(roundTripUs / 2) +
                                        static_cast<std::int64_t>(usUntilNext);
    const std::int64_t clientRunsNext = serverRunsNext -
                                        static_cast<std::int64_t>(roundTripUs / 2) -
                                        static_cast<std::int64_t>(TARGET_LEAD * STEP_US);
    // originUs is the time of originStep itself, so originStep + 1 falls due one STEP_US later.
    // With serverStep 10 and originStep 4 this is 7, and 7 * 16666 = 116662 microseconds are taken
    // off.
    const std::int64_t stepsFromOrigin = static_cast<std::int64_t>(serverStep) + 1 - originStep;
    return clientRunsNext - stepsFromOrigin * static_cast<std::int64_t>(STEP_US);
}

void StepClock::start(std::uint64_t nowUs, std::uint32_t firstStep, std::uint64_t usUntilFirst,
                      std::uint64_t roundTripUs) {
    running = true;
    // Set before idealOrigin is called, which counts from originStep.
    originStep = firstStep;
    reports.clear();
    placements.clear();
    originUs = idealOrigin(nowUs, firstStep, usUntilFirst, roundTripUs);
}

void StepClock::observe(std::uint64_t nowUs, std::uint32_t serverStep, std::uint64_t usUntilNext,
                        std::uint64_t roundTripUs, bool beforeFirstStep) {
    if (!running) return;
    const std::int64_t ideal = idealOrigin(nowUs, serverStep, usUntilNext, roundTripUs);
    if (beforeFirstStep) {
        // The earliest of the countdown's: a message held up on the way only seems later.
        originUs = std::min(originUs, ideal);
        return;
    }
    const std::int64_t snap = SNAP_STEPS * static_cast<std::int64_t>(STEP_US);
    placements.push_back(ideal);
    if (placements.size() > REPORT_WINDOW) placements.pop_front();
    const std::int64_t earliest = *std::min_element(placements.begin(), placements.end());
    const bool late = originUs - ideal > snap;
    const bool early = placements.size() == REPORT_WINDOW && earliest - originUs > snap;
    if (late || early) {
        originUs = late ? ideal : earliest;
        // The reports were measured under the old origin and would go on nudging a clock already
        // moved. Emptying placements makes `early` wait for a full window again.
        reports.clear();
        placements.clear();
    }
}

std::uint32_t StepClock::due(std::uint64_t nowUs) const {
    if (!running) return originStep;
    const std::int64_t elapsed = static_cast<std::int64_t>(nowUs) - originUs;
    // Also catches a time before the origin, which would otherwise take the result below
    // originStep.
    if (elapsed < static_cast<std::int64_t>(STEP_US)) return originStep;
    return originStep + static_cast<std::uint32_t>(elapsed / static_cast<std::int64_t>(STEP_US));
}

std::int64_t StepClock::untilStep(std::uint32_t step, std::uint64_t nowUs) const {
    const std::int64_t steps = static_cast<std::int64_t>(step) - originStep;
    return originUs + steps * static_cast<std::int64_t>(STEP_US) - static_cast<std::int64_t>(nowUs);
}

void StepClock::report(int lead) {
    if (!running) return;
    reports.push_back(lead);
    if (reports.size() > REPORT_WINDOW) reports.pop_front();
    const int least = *std::min_element(reports.begin(), reports.end());
    // A low report counts until it leaves the window: a single lead of 4 moves the origin 400
    // microseconds earlier on up to 60 reports, 24000 in all, about 1.4 steps. A least lead of 5
    // to 7 changes nothing.
    if (least < TARGET_LEAD) {
        originUs -= MAX_NUDGE_US;
    } else if (least > TARGET_LEAD + SLACK) {
        originUs += MAX_NUDGE_US;
    }
}

int StepClock::greatestLead() const {
    return reports.empty() ? 0 : *std::max_element(reports.begin(), reports.end());
}

}  // namespace Net
