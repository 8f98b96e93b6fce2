#pragma once

// The states around a race (start sequence, race end, pause) on the small ring course of the
// kart tests: eight karts in a row on the road, the player first, and one game for the whole
// suite whose stack holds only its bottom state between tests.

#include <gtest/gtest.h>

#include <SFML/Window/Event.hpp>

#include <memory>

#include "app/game.h"
#include "audiotestsupport.h"
#include "gui/cloudmarshal.h"
#include "gui/gui.h"
#include "input/input.h"
#include "race_fixture.h"
#include "states/racestart.h"

namespace raceflow {


inline sf::Event keyEvent(Key action, sf::Event::EventType type = sf::Event::KeyPressed) {
    sf::Event event;
    event.type = type;
    event.key = sf::Event::KeyEvent{Input::get(action), false, false, false, false};
    return event;
}

class RaceFlowTest : public ::testing::Test {
   protected:
    static void SetUpTestSuite() {
        audiotest::recordingPath();  // before the game opens the sound device
        game = std::make_unique<Game>(256, 224, 60);
        clock = sf::Time::Zero;  // the new game's first frame is not a long one
    }
    static void TearDownTestSuite() { game.reset(); }

    void SetUp() override {
        racefixture::resetCourse();
        racefixture::buildRing();
        Cloudmarshal::reset();
        Gui::reset(true);
        Input::useTestKeyboard(Input::TestKeyboard());
        // The guidance data of the ring is built in memory already; a test may hold the loading
        // back with its own loader.
        StateRaceStart::loadGuidance = [] {};
        for (int i = 0; i < 8; i++) {
            drivers[i] = racefixture::makeKart(
                i == 0 ? DriverControlType::PLAYER : DriverControlType::AI_GRADIENT,
                racefixture::cellCentre(100, 25 + 9 * i), -PI / 2.0f, &positions, 64, i);
            positions[i] = drivers[i].get();
        }
        baseStack = game->getStackSize();
    }

    void TearDown() override {
        // Never a frame with the bottom state on top: it would start a real race.
        if (game->getStackSize() > baseStack) {
            game->popStatesUntil(static_cast<unsigned int>(baseStack));
            game->runFrame(clock);
        }
        Input::useRealKeyboard();
        StateRaceStart::loadGuidance = [] { Map::loadAI(); };
    }

    // One frame of the game loop, `dt` after the previous one.
    void frame(sf::Time dt) {
        clock += dt;
        game->runFrame(clock);
    }

    // The race of the ring's eight karts, the first one the player's, shared by its screens;
    // its clock at the time given.
    std::shared_ptr<RaceWorld> makeRace(CCOption cc = CC_100, sf::Time clock = sf::Time::Zero) {
        raceStep = std::make_shared<RaceWorld>(racefixture::testCircuit, drivers, positions,
                                               std::vector<std::shared_ptr<Driver>>{drivers[0]}, cc);
        raceStep->getContext().now = clock;
        return raceStep;
    }

    void holdThrottle(bool held) {
        Input::TestKeyboard keyboard;
        if (held) keyboard.heldKeys.insert(Input::get(Key::ACCELERATE));
        Input::useTestKeyboard(keyboard);
    }

    static inline std::unique_ptr<Game> game;
    static inline sf::Time clock;
    RaceStep::DriverArray drivers;
    RaceRankingArray positions{};
    std::shared_ptr<RaceWorld> raceStep;
    std::size_t baseStack = 0;
};

}  // namespace raceflow
