#include "net/stepclock.h"

#include <algorithm>

namespace Net {

void StepClock::start(std::uint64_t nowUs, std::uint32_t firstStep, std::uint32_t countdownSteps,
                      std::uint64_t roundTripUs) {
    running = true;
    originStep = firstStep;
    // The server runs the first step countdownSteps steps after it sent the start, half a
    // round trip ago; the client runs it that much earlier again, and by its margin.
    const std::int64_t serverRunsFirst = static_cast<std::int64_t>(nowUs) -
                                         static_cast<std::int64_t>(roundTripUs / 2) +
                                         static_cast<std::int64_t>(countdownSteps * STEP_US);
    originUs = serverRunsFirst - static_cast<std::int64_t>(roundTripUs / 2) -
               static_cast<std::int64_t>(TARGET_LEAD * STEP_US) -
               static_cast<std::int64_t>(STEP_US);
}

std::uint32_t StepClock::due(std::uint64_t nowUs) const {
    if (!running) return originStep;
    const std::int64_t elapsed = static_cast<std::int64_t>(nowUs) - originUs;
    if (elapsed < static_cast<std::int64_t>(STEP_US)) return originStep;
    return originStep + static_cast<std::uint32_t>(elapsed / static_cast<std::int64_t>(STEP_US));
}

void StepClock::report(int lead) {
    if (!running) return;
    reports.push_back(lead);
    if (reports.size() > REPORT_WINDOW) reports.pop_front();
    const int least = *std::min_element(reports.begin(), reports.end());
    if (least < TARGET_LEAD) {
        originUs -= MAX_NUDGE_US;
    } else if (least > TARGET_LEAD + SLACK) {
        originUs += MAX_NUDGE_US;
    }
}

void StepClock::restartAt(std::uint64_t nowUs, std::uint32_t step) {
    running = true;
    originStep = step;
    originUs = static_cast<std::int64_t>(nowUs) - static_cast<std::int64_t>(STEP_US) + 1;
    reports.clear();
}

}  // namespace Net
