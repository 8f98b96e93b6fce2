#pragma once

// A race on the stack at once, for the tests and benchmarks that need one without going
// through the menus.

#include <SFML/System/Time.hpp>

#include <memory>

#include "app/game.h"
#include "shared/definitions.h"
#include "states/racemanager.h"

namespace series {

// The first race of a series on the stack at once, as the title launches a series and the player
// takes the driver the selection highlights first: the manager is pushed, its player selection
// taken away unseen (a frame carries the pop out), and the race set up. `clock` is the game's
// last clock reading and moves on by the frame.
// With two players, they take the first two drivers.
inline std::shared_ptr<StateRaceManager> pushFirstRace(Game& game, sf::Time& clock, RaceMode mode,
                                                      CCOption cc, RaceCircuit circuit,
                                                      std::size_t players = 1) {
    auto manager = std::make_shared<StateRaceManager>(game, mode, cc, players);
    manager->init(CC_SPEED_SCALE_FACTORS[cc], CC_PLAYER_CHARACTER_MULTIPLIERS[cc], circuit);
    game.pushState(manager);
    manager->update(sf::Time::Zero);  // pushes the selection
    game.popState();
    clock += sf::milliseconds(1);
    game.runFrame(clock);
    manager->update(sf::Time::Zero);  // the player's driver
    manager->update(sf::Time::Zero);  // the race
    return manager;
}

}  // namespace series
