#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "map/circuit.h"
#include "race/racegrid.h"
#include "replay/replay.h"
#include "replay/replayplayer.h"

// A replay run ahead of its playback by a scout, a second run of the same replay on the same
// circuit: it keeps a mark every second of race and the step at which each kart began each
// lap, so that a playback goes to any moment the scout has passed at once, by a restore and at
// most a second of steps, forwards as well as backwards.
//
// The scout runs in slices the caller hands it (a frame's worth), so that a long replay never
// holds up the game: what lies beyond the scout is reached as the scout gets there. It stops
// where the replay ends or differs from its recording; a playback taken there stops as the
// scout did.
class ReplayTimeline {
   public:
    static constexpr std::uint64_t STEPS_PER_MARK = 60;

    explicit ReplayTimeline(const Replay& replay);

    // Starts the scout on the replay's circuit (its guidance field built), marking the grid.
    void start(std::shared_ptr<const Circuit> circuit);

    // Runs the scout at most that many steps on. Whether it has come to its end.
    bool scout(std::uint64_t steps);
    bool isScouted() const { return scouted; }
    // The steps the scout has run: the farthest step a playback can be taken to now.
    std::uint64_t getScoutedSteps() const { return scoutPlayer.getStepsRun(); }

    // The step at which the kart (by its index in the drivers array) first counted that many
    // laps (a kart counts its first lap as it crosses the line off the grid), if the scout has
    // seen it.
    std::optional<std::uint64_t> lapStart(std::size_t kart, int laps) const;

    // Takes the playback to that step, or to the scout's last if that is farther: the last mark
    // before it restored and the steps from there run (the playback checks each checkpoint
    // on the way as ever). False when the playback cannot be taken there (another replay's).
    bool seek(ReplayPlayer& playback, std::uint64_t step) const;

    std::size_t getMarkCount() const { return marks.size(); }
    // Memory the marks take, in bytes.
    std::size_t markBytes() const;

   private:
    void noteLaps();

    ReplayPlayer scoutPlayer;
    bool scouted = false;
    // marks[k]: the replay after k * STEPS_PER_MARK steps.
    std::vector<ReplayPlayer::Mark> marks;
    // lapStarts[kart][k]: the step at which the kart first counted k + 1 laps.
    std::array<std::vector<std::uint64_t>, RaceGrid::NUM_KARTS> lapStarts;
};
