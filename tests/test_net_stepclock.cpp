// The client's step clock: it runs each step half a round trip and a margin before the server,
// and the server's reports move it gently, never by a jump.
#include <gtest/gtest.h>

#include "net/stepclock.h"

namespace {

using Net::StepClock;
constexpr std::uint64_t STEP = StepClock::STEP_US;

// The first time at which the clock has `step` due, searched microsecond by microsecond
// from `from` (at most a second on).
std::uint64_t whenDue(const StepClock& clock, std::uint32_t step, std::uint64_t from) {
    for (std::uint64_t t = from; t < from + 1000000; t++) {
        if (clock.due(t) >= step) return t;
    }
    return 0;
}

TEST(NetStepClock, RunsTheFirstStepHalfARoundTripAndTheMarginBeforeTheServer) {
    // The server sends the start at 10 s, to run step 1 180 steps later; it takes 75 ms to come.
    const std::uint64_t sent = 10000000, roundTrip = 150000;
    StepClock clock;
    EXPECT_EQ(clock.due(sent), 0u);
    clock.start(sent + roundTrip / 2, 0, 180, roundTrip);
    const std::uint64_t serverRunsFirst = sent + 180 * STEP;
    const std::uint64_t first = whenDue(clock, 1, sent + 2000000);
    EXPECT_NEAR(
        static_cast<double>(first),
        static_cast<double>(serverRunsFirst - roundTrip / 2 - StepClock::TARGET_LEAD * STEP), 2.0);
    EXPECT_EQ(clock.due(first - 1), 0u);
    // Then one step every sixtieth of a second.
    EXPECT_EQ(clock.due(first + 600 * STEP), 601u);
}

TEST(NetStepClock, ReportsMoveItALittleEarlierOrLaterAtATime) {
    const auto firstStepAfter = [](const std::vector<int>& leads) {
        StepClock clock;
        clock.start(1000000, 0, 30, 0);
        for (const int lead : leads) clock.report(lead);
        return whenDue(clock, 1, 1000000);
    };
    const std::uint64_t steady = firstStepAfter({StepClock::TARGET_LEAD});
    // Late commands: earlier, by at most the nudge per report however late they were.
    EXPECT_EQ(firstStepAfter({-30}), steady - StepClock::MAX_NUDGE_US);
    EXPECT_EQ(firstStepAfter(std::vector<int>(10, StepClock::TARGET_LEAD - 1)),
              steady - 10 * StepClock::MAX_NUDGE_US);
    // Far too early: later.
    EXPECT_EQ(firstStepAfter({StepClock::TARGET_LEAD + StepClock::SLACK + 5}),
              steady + StepClock::MAX_NUDGE_US);
    // A late one among early ones keeps it from falling back for a whole window.
    std::vector<int> mixed(StepClock::REPORT_WINDOW - 1, 20);
    mixed.insert(mixed.begin(), StepClock::TARGET_LEAD);
    EXPECT_EQ(firstStepAfter(mixed), steady);
}

}  // namespace
