#include <gtest/gtest.h>

#include <memory>

#include "definitions.h"
#include "game.h"
#include "input/input.h"
#include "map/map.h"
#include "states/quickrace.h"
#include "states/race.h"
#include "splash_support.h"

namespace {

sf::Event acceptKey() {
    sf::Event event;
    event.type = sf::Event::KeyPressed;
    event.key = sf::Event::KeyEvent{Input::get(Key::ACCEPT), false, false, false, false};
    return event;
}

TEST(QuickRace, StartsThePlayerEighthOnTheFirstCircuitAt100ccAndRacesAgainOnAccept) {
    Game game(256, 224, 60);
    // After the splash the bottom state pushes the first screen and its race.
    const sf::Time clock = splash::runThrough(game);
    ASSERT_EQ(game.getStackSize(), 3u);
    EXPECT_EQ(game.getTopState()->string(), "Race");
    game.popState();
    game.runFrame(clock + sf::milliseconds(1));
    ASSERT_EQ(game.getTopState()->string(), "QuickRace");
    auto first = std::static_pointer_cast<StateQuickRace>(game.getTopState());

    const Driver& player = *first->getPlayer();
    EXPECT_EQ(player.id, StateQuickRace::PLAYER_CHARACTER);
    EXPECT_EQ(player.controlType, DriverControlType::PLAYER);
    EXPECT_EQ(first->getRanking()[7], &player);
    for (const auto& driver : first->getDrivers()) {
        if (driver.get() != &player) {
            EXPECT_EQ(driver->controlType, DriverControlType::AI_GRADIENT);
        }
    }
    EXPECT_EQ(player.position, Map::getPlayerInitialPosition(8) * Map::PIXELS_TO_NORMALISED);
    EXPECT_EQ(Map::getCourse(), CIRCUIT_ASSET_NAMES[MAPLE_MEADOWS_1]);
    EXPECT_EQ(StateRace::ccOption, CCOption::CC_100);
    EXPECT_EQ(Driver::realPlayer.get(), &player);

    // Back from the race the screen waits; the accept key starts the next race.
    game.runFrame(clock + sf::milliseconds(40));
    EXPECT_EQ(game.getStackSize(), 2u);
    first->handleEvent(acceptKey());
    first->update(sf::Time::Zero);
    EXPECT_EQ(game.getStackSize(), 3u);
    EXPECT_EQ(first->getRacesStarted(), 2);
    EXPECT_EQ(game.getTopState()->string(), "Race");
    Driver::realPlayer = nullptr;
}

}  // namespace
