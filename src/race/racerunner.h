#pragma once

#include <SFML/System/Time.hpp>

#include <vector>

#include "entities/kartevent.h"
#include "race/racestep.h"
#include "race/raceworld.h"

// Who moves the race that the race's screens show. The screens read the players' keys, hand the
// commands to the runner once a fixed step and show what comes back; they never step the world
// themselves. Alone, the runner is the race step itself (RaceRunner::local()); online, it hands
// the commands to the race's client, which runs the steps the server's clock says (none, one or
// a few) and rolls the race back when the server's confirmations say otherwise (OnlineRunner).
class RaceRunner {
   public:
    virtual ~RaceRunner() = default;

    // The race as it stands before the first step (alone: the clock and the item checks start
    // afresh; an online race was set up by its client).
    virtual void prepare(RaceWorld& world) = 0;
    // One fixed step of the screens with the players' commands. The events of the steps run for
    // the first time, in order.
    virtual std::vector<KartEvent> run(RaceWorld& world, const sf::Time& deltaTime,
                                       const RaceStep::Input& input) = 0;
    // The same behind the results, once this machine's players are through: the karts drive on.
    virtual void runAfterFinish(RaceWorld& world, const sf::Time& deltaTime,
                                const RaceStep::Input& input) = 0;
    // A player through the finish before the other: the computer steering drives their kart on.
    virtual void driveOn(RaceWorld& world, Driver& kart) = 0;
    // The race is over for this machine's players: every kart drives on behind the results.
    virtual void finish(RaceWorld& world, const std::vector<Driver*>& players) = 0;
    // Whether the race may be paused (an online race goes on: its screens ask whether to leave).
    virtual bool pauses() const { return true; }
    // Whether the race has ended by another's word (an online race's server) before this
    // machine's players are through.
    virtual bool endedElsewhere() const { return false; }
    // Whether the race is over for everyone, so that its results may end (alone: once this
    // machine's players are through; online: once the server's race has ended).
    virtual bool isOver() const { return true; }
    // Whether this machine's players drove their own karts all race (a record counts only then).
    virtual bool playersDroveThemselves() const { return true; }

    // The race step itself, as a race alone runs it.
    static std::shared_ptr<RaceRunner> local();
};
