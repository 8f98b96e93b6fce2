#pragma once

#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include <optional>
#include <string>
#include <vector>

#include "entities/driveranimator.h"
#include "replay/replay.h"
#include "shared/definitions.h"

// A ghost's drive: where its kart was and how it looked after every step of a time-trial run,
// and the race time at each lap line, worked out once by playing the run's replay headless.
//
// The ghost never takes part in the race it is shown in: nothing it did can be asked of the
// course being raced (its coins, its panels, its items), so it is drawn from this track alone,
// step by step with the race clock. A replay that does not play as it was recorded (damaged,
// made by another version of the game) makes no track: a ghost that drives somewhere else
// than its run did would lie about the gap.
class GhostTrack {
   public:
    // The kart after a step.
    struct Pose {
        sf::Vector2f position;
        float heading = 0.0f;
        float height = 0.0f;
        DriverAnimator::Look look;
    };

    // Plays the replay headless on the circuit of circuitsFolder. Nothing (with one line on the
    // error stream naming `name`) when it is no time trial of one kart, its circuit cannot be
    // loaded, or it differs from its recording. The run is a race of its own: it shares nothing
    // with the race the ghost is shown in.
    static std::optional<GhostTrack> play(const Replay& replay, const std::string& name,
                                          const std::string& circuitsFolder = "assets/circuit");
    // The same for a replay's file.
    static std::optional<GhostTrack> load(const std::string& path,
                                          const std::string& circuitsFolder = "assets/circuit");

    // Where the kart stood when the race clock read raceTime: on the grid before the first
    // step, still at its finish after its last.
    const Pose& poseAt(const sf::Time& raceTime) const;
    // The race time at which the ghost ended lap `lap` (from 1); nothing when it never did.
    std::optional<sf::Time> lapLineTime(int lap) const;

    int getCharacter() const { return character; }
    const std::string& getCircuit() const { return circuit; }
    CCOption getCCOption() const { return ccOption; }
    std::size_t getSteps() const { return poses.size() - 1; }

   private:
    GhostTrack() = default;

    std::string circuit;
    CCOption ccOption = CCOption::CC_50;
    int character = 0;
    // poses[k]: after k steps that move time (poses[0]: on the grid).
    std::vector<Pose> poses;
    // Race time at the end of each lap, in order.
    std::vector<sf::Time> lapLines;
};
