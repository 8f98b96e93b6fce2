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
    clock.start(sent + roundTrip / 2, 0, 180 * STEP, roundTrip);
    const std::uint64_t serverRunsFirst = sent + 180 * STEP;
    const std::uint64_t first = whenDue(clock, 1, sent + 2000000);
    EXPECT_NEAR(
        static_cast<double>(first),
        static_cast<double>(serverRunsFirst - roundTrip / 2 - StepClock::TARGET_LEAD * STEP), 2.0);
    EXPECT_EQ(clock.due(first - 1), 0u);
    // What a screen asks to time the start lights: how long until a step.
    EXPECT_EQ(clock.untilStep(1, first - 500), 500);
    EXPECT_EQ(clock.untilStep(61, first), static_cast<std::int64_t>(60 * STEP));
    EXPECT_LT(clock.untilStep(1, first + 1), 0);
    // Then one step every sixtieth of a second.
    EXPECT_EQ(clock.due(first + 600 * STEP), 601u);
}

TEST(NetStepClock, TheEarliestCountdownAndAFarOffConfirmationPlaceItAgain) {
    const std::uint64_t roundTrip = 150000;
    // Where the clock runs step 1 when a word from the server, arriving at `at`, says the
    // server runs its next step `until` later.
    const auto expected = [&](std::uint64_t at, std::uint64_t until) {
        return at - roundTrip / 2 + until - roundTrip / 2 - StepClock::TARGET_LEAD * STEP;
    };
    StepClock clock;
    // A race start that came late (it was sent again), then the countdown's messages: the
    // earliest placement counts, a countdown message held up on the way does not move it back.
    clock.start(1150000, 0, 120 * STEP, roundTrip);
    EXPECT_NEAR(static_cast<double>(whenDue(clock, 1, 2500000)),
                static_cast<double>(expected(1150000, 120 * STEP)), 1.0);
    clock.observe(1100000, 0, 120 * STEP - 25000, roundTrip, true);
    const std::uint64_t placed = whenDue(clock, 1, 2500000);
    EXPECT_NEAR(static_cast<double>(placed),
                static_cast<double>(expected(1100000, 120 * STEP - 25000)), 1.0);
    clock.observe(1200000, 0, 120 * STEP - 90000, roundTrip, true);
    EXPECT_EQ(whenDue(clock, 1, 2500000), placed);
    // In the race. Step 11 runs ten steps after step 1; the server runs it that lead and half a
    // trip later. A confirmation that arrives `off` later than that says the client runs early.
    const std::uint64_t serverRuns11 =
        placed + 10 * STEP + StepClock::TARGET_LEAD * STEP + roundTrip / 2;
    const auto confirm = [&](std::int64_t off) {
        clock.observe(static_cast<std::uint64_t>(
                          static_cast<std::int64_t>(serverRuns11 - STEP + roundTrip / 2) + off),
                      10, STEP, roundTrip, false);
    };
    // A step off changes nothing; one held up on the way, nor a window of them less the one
    // that came in time (waiting would stop the client's commands).
    confirm(10000);
    EXPECT_EQ(whenDue(clock, 1, 2500000), placed);
    for (std::size_t k = 1; k < StepClock::REPORT_WINDOW; k++) confirm(200000);
    EXPECT_EQ(whenDue(clock, 1, 2500000), placed);
    // A whole window of them, and it waits as they say, from the earliest.
    confirm(190000);
    EXPECT_NEAR(static_cast<double>(whenDue(clock, 1, 2500000)),
                static_cast<double>(placed + 190000), 1.0);
    // Late by more than the snap: at once.
    confirm(190000 - 200000);
    EXPECT_NEAR(static_cast<double>(whenDue(clock, 1, 2500000)),
                static_cast<double>(placed - 10000), 1.0);
}

TEST(NetStepClock, ReportsMoveItALittleEarlierOrLaterAtATime) {
    const auto firstStepAfter = [](const std::vector<int>& leads) {
        StepClock clock;
        clock.start(1000000, 0, 30 * STEP, 0);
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
