#include <gtest/gtest.h>

#include <memory>

#include "ai/gradientdescent.h"
#include "definitions.h"
#include "game.h"
#include "input/input.h"
#include "map/map.h"
#include "states/quickrace.h"
#include "states/race.h"

namespace {

sf::Event keyPress(Key action) {
    sf::Event event;
    event.type = sf::Event::KeyPressed;
    event.key = sf::Event::KeyEvent{Input::get(action), false, false, false, false};
    return event;
}

TEST(QuickRace, StartsThePlayerEighthOnTheChosenCircuitAndClassAndRacesAgainOnAccept) {
    Game game(256, 224, 60);
    AIGradientDescent::MAX_POSITION_MATRIX = -1;
    auto first = std::make_shared<StateQuickRace>(game, STARLIGHT_WAY, CCOption::CC_150);
    game.pushState(first);
    first->startRace();
    sf::Time clock;
    // Pushed in reverse as the series does it: the start sequence runs first, then the race,
    // then the results.
    ASSERT_EQ(game.getStackSize(), 5u);
    for (const char* name : {"RaceStart", "Race", "RaceEnd"}) {
        EXPECT_EQ(game.getTopState()->string(), name);
        game.popState();
        clock += sf::milliseconds(1);
        game.runFrame(clock);
    }
    ASSERT_EQ(game.getTopState()->string(), "QuickRace");
    // The start sequence's loading thread built the circuit's guidance data before it went.
    EXPECT_GT(AIGradientDescent::MAX_POSITION_MATRIX, 0);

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
    EXPECT_EQ(Map::getCourse(), CIRCUIT_ASSET_NAMES[STARLIGHT_WAY]);
    EXPECT_EQ(StateRace::ccOption, CCOption::CC_150);
    EXPECT_EQ(Driver::realPlayer.get(), &player);

    // Back from the race the screen waits; the accept key starts the next race.
    game.runFrame(clock + sf::milliseconds(40));
    EXPECT_EQ(game.getStackSize(), 2u);
    first->handleEvent(keyPress(Key::ACCEPT));
    first->update(sf::Time::Zero);
    EXPECT_EQ(game.getStackSize(), 5u);
    EXPECT_EQ(first->getRacesStarted(), 2);
    EXPECT_EQ(game.getTopState()->string(), "RaceStart");

    // Back from that race, the cancel key leaves for the title: only the bottom state stays.
    game.popStatesUntil(2);
    game.runFrame(clock += sf::milliseconds(60));
    first->handleEvent(keyPress(Key::CANCEL));
    game.runFrame(clock += sf::milliseconds(20));
    EXPECT_EQ(game.getStackSize(), 1u);
    Driver::realPlayer = nullptr;
}

}  // namespace
