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
    // The least lead the client keeps (its commands arrive this many steps early at worst): a
    // command is in the next packets too, so four packets lost in a row still cost nothing.
    static constexpr int TARGET_LEAD = 5;
    // A lead this far above the target slows the client down.
    static constexpr int SLACK = 2;
    static constexpr std::int64_t MAX_NUDGE_US = 400;
    static constexpr std::size_t REPORT_WINDOW = 60;
    static constexpr std::int64_t SNAP_STEPS = 3;

    // The server sent something that says it runs step `firstStep` + 1 `usUntilFirst` after
    // sending; it arrives now, `roundTripUs` being a message's way there and back.
    void start(std::uint64_t nowUs, std::uint32_t firstStep, std::uint64_t usUntilFirst,
               std::uint64_t roundTripUs);
    // Another such word from the server (a countdown message, a confirmation: the step it has
    // just run, the next one a step later). During the countdown the earliest placement counts
    // (a message held up on the way only seems later); in the race, one that says the client
    // runs more than SNAP_STEPS late moves it there at once (a race start that came late, a
    // stall). Running early is mended only when the earliest of the last REPORT_WINDOW words
    // says so: a client that stops to wait sends no commands meanwhile, so one word held up on
    // the way must never make it wait.
    void observe(std::uint64_t nowUs, std::uint32_t serverStep, std::uint64_t usUntilNext,
                 std::uint64_t roundTripUs, bool beforeFirstStep);
    bool started() const { return running; }
    // The last step the client should have run by now (firstStep before the first is due).
    std::uint32_t due(std::uint64_t nowUs) const;
    // How long until the client runs `step` (negative once its time has passed).
    std::int64_t untilStep(std::uint32_t step, std::uint64_t nowUs) const;
    // The server's report: the client's commands arrived `lead` steps before they were needed.
    void report(int lead);
    // The greatest of the last reports (0: none yet): a packet arrives at most this many steps
    // before its newest step is run.
    int greatestLead() const;

   private:
    std::int64_t idealOrigin(std::uint64_t nowUs, std::uint32_t serverStep,
                             std::uint64_t usUntilNext, std::uint64_t roundTripUs) const;

    bool running = false;
    // The time at which the client runs step `originStep` + 1.
    std::int64_t originUs = 0;
    std::uint32_t originStep = 0;
    std::deque<int> reports;
    // In the race, where the last words from the server would place the origin.
    std::deque<std::int64_t> placements;
};

}  // namespace Net
