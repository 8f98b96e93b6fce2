#pragma once

#include <SFML/System/Time.hpp>

#include <cstdint>
#include <memory>
#include <string>

#include "race/headlessrace.h"
#include "replay/replay.h"

// Runs a replay again on a headless race built from its opening, one recorded step at a time,
// and compares every checkpoint. The first one that differs stops it: it never plays on
// wrongly. At the end the summary a list shows without running the race (player 1's race time)
// is held against the race run again: a summary that says otherwise is a difference too, so
// that no list shows a time that was never driven. Nothing is drawn or heard; what the race
// shows is read from getRace().
class ReplayPlayer {
   public:
    enum class Status { PLAYING, FINISHED, DIVERGED };

    // Where the race first differed from the recording.
    struct Divergence {
        std::uint64_t step = 0;     // steps run when the checkpoint was taken
        sf::Time raceTime;          // the race clock then
        std::size_t checkpoint = 0; // its number, from 1 (the final one: one past the last)
        bool final = false;         // the checkpoint after the last step
        // The race ran as recorded but its summary says another race time for player 1.
        bool summary = false;
        sf::Time summaryTime, raceFinish;  // the summary's time and the race's (zero: no finish)
    };

    // Where the playback stands, with the race as it stood there: a replay's timeline keeps one
    // every second, so that a playback goes back (or on) to any moment at once. The world is
    // kept as its snapshot's bytes, two thirds of its size in memory.
    struct Mark {
        std::string world;
        HeadlessRace::Progress progress;
        std::uint64_t stepsRun = 0;
        std::size_t runIndex = 0;
        std::uint32_t stepsIntoRun = 0;
        Status status = Status::PLAYING;
    };

    explicit ReplayPlayer(Replay replay);

    // Loads the replay's circuit from the assets folder given and puts the karts on the grid.
    // False (with one line on the error stream) when the circuit cannot be raced.
    static constexpr const char* CIRCUITS_FOLDER = "assets/circuit";
    bool load(const std::string& circuitsFolder = CIRCUITS_FOLDER);
    // Puts the karts on the grid of the replay's circuit, loaded already with its guidance
    // field (the one the screens show, say).
    void start(std::shared_ptr<const Circuit> circuit);

    // One recorded step; nothing once the replay has finished or diverged.
    Status step();
    // Every step left, or up to the first checkpoint that differs.
    Status playToEnd();

    void mark(Mark& into) const;
    // Back (or on) to a mark of the same replay; false, the playback unchanged, for one that
    // is not (its bytes no snapshot of this race).
    bool restore(const Mark& mark);

    Status getStatus() const { return status; }
    const Divergence& getDivergence() const { return divergence; }
    std::uint64_t getStepsRun() const { return stepsRun; }
    const Replay& getReplay() const { return replay; }
    HeadlessRace& getRace() { return *race; }
    const HeadlessRace& getRace() const { return *race; }

    // "checkpoint 12 (step 720, race time 0'12"00)", or "its summary (player 1's race time
    // 83.466640 s, where the race gives 83.450000 s)".
    static std::string describe(const Divergence& divergence);
    // "83.466640 s": a race time to the microsecond, so that two runs can be compared exactly.
    static std::string exactTime(const sf::Time& time);

   private:
    void check();
    void checkSummary();
    // The input the race step was handed, from what the run keeps of it.
    RaceStep::Input stepInput(const RaceStep::Input& recorded) const;

    Replay replay;
    std::unique_ptr<HeadlessRace> race;
    Status status = Status::PLAYING;
    Divergence divergence;
    std::uint64_t stepsRun = 0;
    std::size_t runIndex = 0;
    std::uint32_t stepsIntoRun = 0;
    // What restore() reads a mark's bytes into, kept so that it allocates nothing once used.
    RaceSnapshot decoded;
};
