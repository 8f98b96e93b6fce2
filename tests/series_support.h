#pragma once

// Running a series in tests: a game with a stand-in title under the race manager, one clock
// for its frames, and the standings a grand prix should end with, worked out on their own.

#include <gtest/gtest.h>

#include <SFML/Window/Event.hpp>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/game.h"
#include "audiotestsupport.h"
#include "firstrace.h"
#include "input/input.h"
#include "shared/definitions.h"
#include "states/gpstandings.h"
#include "states/playerselection.h"
#include "states/racemanager.h"
#include "states/racestart.h"

namespace series {

// Characters in an order: a grid, a finishing order or the standings.
using Order = std::array<int, NUM_DRIVERS>;

// The state the title menu would be, under the manager: the manager's end takes it away too.
class TitleStandIn : public State {
   public:
    using State::State;
    std::string string() const override { return "Title"; }
};

inline sf::Event keyEvent(Key action) {
    sf::Event event;
    event.type = sf::Event::KeyPressed;
    event.key = sf::Event::KeyEvent{Input::get(action), false, false, false, false};
    return event;
}

inline Order charactersOf(const RaceRankingArray& positions) {
    Order order{};
    for (int k = 0; k < NUM_DRIVERS; k++) order[k] = positions[k]->id;
    return order;
}

inline Order charactersOf(const StateRaceManager::Standings& standings) {
    Order order{};
    for (int k = 0; k < NUM_DRIVERS; k++) order[k] = standings[k].first->id;
    return order;
}

inline std::array<int, NUM_DRIVERS> pointsOf(const StateRaceManager::Standings& standings) {
    std::array<int, NUM_DRIVERS> points{};
    for (int k = 0; k < NUM_DRIVERS; k++) points[k] = standings[k].second;
    return points;
}

// The standings after these finishing orders: the points of each place added up, the table
// re-sorted after every race with drivers on equal points in their order before it, starting
// from character order.
inline std::vector<std::pair<int, int>> expectedStandings(const std::vector<Order>& finishes) {
    std::vector<std::pair<int, int>> table;
    for (int c = 0; c < NUM_DRIVERS; c++) table.push_back({c, 0});
    for (const Order& finish : finishes) {
        for (int place = 0; place < NUM_DRIVERS; place++) {
            for (auto& entry : table) {
                if (entry.first == finish[place]) {
                    entry.second += StateGPStandings::POINTS_PER_POSITION[place];
                }
            }
        }
        std::stable_sort(table.begin(), table.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
    }
    return table;
}

inline std::vector<std::pair<int, int>> standingsOf(const StateRaceManager::Standings& standings) {
    std::vector<std::pair<int, int>> table;
    for (const auto& entry : standings) table.push_back({entry.first->id, entry.second});
    return table;
}

// One game for a test suite, a stand-in title pushed for each test and everything above the
// bottom state taken away after it.
class SeriesTest : public ::testing::Test {
   protected:
    static void SetUpTestSuite() {
        audiotest::recordingPath();
        game = std::make_unique<Game>(NATIVE_WIDTH, NATIVE_HEIGHT, UPDATES_PER_SECOND);
        clock = sf::Time::Zero;  // the new game's first frame is not a long one
    }
    static void TearDownTestSuite() { game.reset(); }

    void SetUp() override {
        Input::resetDefaults();
        Input::useTestKeyboard(Input::TestKeyboard());
        game->pushState(std::make_shared<TitleStandIn>(*game));
        titleStack = game->getStackSize();
    }
    void TearDown() override {
        // Never a frame with the bottom state on top: it would start the game's first screen.
        if (game->getStackSize() > 1) {
            game->popStatesUntil(1);
            frame(sf::milliseconds(1));
        }
        Input::useRealKeyboard();
        StateRaceManager::setComputerSteersPlayer(false);
    }

    // A series as the title menu starts one: the class's two factors, the circuit (versus, time
    // trial) and the cup (grand prix).
    std::shared_ptr<StateRaceManager> startSeries(RaceMode mode, CCOption cc, RaceCircuit circuit,
                                                  RaceCup cup = SPROUT_CUP) {
        auto manager = std::make_shared<StateRaceManager>(*game, mode, cc);
        manager->init(CC_SPEED_SCALE_FACTORS[cc], CC_PLAYER_CHARACTER_MULTIPLIERS[cc], circuit,
                      cup);
        game->pushState(manager);
        return manager;
    }

    void frame(sf::Time dt) {
        clock += dt;
        game->runFrame(clock);
    }
    std::string top() const { return game->getTopState()->string(); }

    // Frames of dt until the condition holds (at most `limit` frames).
    bool framesUntil(sf::Time dt, const std::function<bool()>& condition, int limit = 400) {
        for (int i = 0; i < limit && !condition(); i++) frame(dt);
        return condition();
    }

    // The player selection on top: waits for its fade-in, moves right to the character (the
    // cursor starts on the first), accepts and confirms, and waits until it has gone.
    void choosePlayer(int character) {
        auto selection = std::dynamic_pointer_cast<StatePlayerSelection>(game->getTopState());
        ASSERT_TRUE(selection) << top();
        ASSERT_TRUE(framesUntil(sf::milliseconds(100), [&] {
            return selection->getSelectionState() == StatePlayerSelection::CHOOSING;
        }));
        for (int k = 0; k < character; k++) game->deliverEvent(keyEvent(Key::MENU_RIGHT));
        game->deliverEvent(keyEvent(Key::ACCEPT));
        frame(sf::milliseconds(20));
        game->deliverEvent(keyEvent(Key::ACCEPT));
        ASSERT_TRUE(framesUntil(sf::milliseconds(100),
                                [&] { return game->getTopState() != selection; }));
    }

    // Takes the standings on top through both keys until they go: old totals, new order, out.
    // atPhase, if given, is called when each of the two phases that wait for a key is reached.
    void acknowledgeStandings(
        const std::function<void(StateGPStandings::Phase)>& atPhase = nullptr) {
        auto standings = std::dynamic_pointer_cast<StateGPStandings>(game->getTopState());
        ASSERT_TRUE(standings);
        for (auto phase : {StateGPStandings::OLD_TOTALS, StateGPStandings::WAITING}) {
            ASSERT_TRUE(framesUntil(sf::milliseconds(150),
                                    [&] { return standings->getPhase() == phase; }));
            frame(sf::milliseconds(10));  // the step of the phase change takes no key
            if (atPhase) atPhase(phase);
            game->deliverEvent(keyEvent(Key::ACCEPT));
        }
        ASSERT_TRUE(framesUntil(sf::milliseconds(150),
                                [&] { return game->getTopState() != standings; }));
    }

    static inline std::unique_ptr<Game> game;
    static inline sf::Time clock;
    std::size_t titleStack = 0;
};

}  // namespace series
