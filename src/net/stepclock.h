#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace Net {

// When a client runs its race steps. The server runs step s at its fixed rate; a client runs the
// same step a little earlier, by half the round trip and a margin, so that its players' commands
// for s reach the server before it runs s. The server reports, with each confirmation, how early
// the client's newest commands arrived (in steps). When the least of the last REPORT_WINDOW
// reports is below the margin the clock moves ahead a little, when it is far above it falls back
// a little, never more than MAX_NUDGE_US per report (a few percent of the rate): the race never
// jumps, and the nudges that are still on their way cannot add up to much.
class StepClock {
   public:
    static constexpr std::uint64_t STEP_US = 1000000 / 60;
    // The least lead the client keeps (its commands arrive this many steps early at worst).
    static constexpr int TARGET_LEAD = 3;
    // A lead this far above the target slows the client down.
    static constexpr int SLACK = 2;
    static constexpr std::int64_t MAX_NUDGE_US = 400;
    static constexpr std::size_t REPORT_WINDOW = 60;

    // The server sent a race start that runs step `firstStep` + 1 `countdownSteps` of its steps
    // after sending; it arrives now, `roundTripUs` after a message there and back.
    void start(std::uint64_t nowUs, std::uint32_t firstStep, std::uint32_t countdownSteps,
               std::uint64_t roundTripUs);
    bool started() const { return running; }
    // The last step the client should have run by now (firstStep before the first is due).
    std::uint32_t due(std::uint64_t nowUs) const;
    // The server's report: the client's commands arrived `lead` steps before they were needed.
    void report(int lead);
    // Moves the whole clock (a client that restored a snapshot far from where it was).
    void restartAt(std::uint64_t nowUs, std::uint32_t step);

   private:
    bool running = false;
    // The time at which the client runs step `originStep` + 1.
    std::int64_t originUs = 0;
    std::uint32_t originStep = 0;
    std::deque<int> reports;
};

}  // namespace Net
