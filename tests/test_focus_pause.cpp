// The window losing the focus over the start sequence, the race or the results opens the pause
// menu as the pause key does, unless the preferences say not to. The events go through the game's
// own dispatch, as the window's would.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "raceflow_fixture.h"
#include "saved/preferences.h"
#include "shared/definitions.h"
#include "states/race.h"
#include "states/raceend.h"
#include "states/racestart.h"

using namespace raceflow;

namespace {


sf::Event focusEvent(sf::Event::EventType type) {
    sf::Event event{};
    event.type = type;
    return event;
}

class FocusPauseTest : public RaceFlowTest {
   protected:
    void SetUp() override {
        RaceFlowTest::SetUp();
        pauseOnFocusLoss = Preferences::isPauseOnFocusLoss();
    }
    void TearDown() override {
        Preferences::setPauseOnFocusLoss(pauseOnFocusLoss);
        RaceFlowTest::TearDown();
    }

   public:
    // The three screens a focus loss pauses, each pushed and run a step.
    void pushStart() {
        auto start = std::make_shared<StateRaceStart>(*game, makeRace(), drivers[0], 0);
        start->init(drivers[0]->position * static_cast<float>(Map::COURSE_SIZE));
        game->pushState(start);
        start->update(FIXED_STEP);  // into the fly-over
    }
    void pushRace() {
        auto race = std::make_shared<StateRace>(*game, makeRace(), drivers[0], drivers);
        race->init();
        game->pushState(race);
        frame(FIXED_STEP);
    }
    void pushEnd() {
        drivers[0]->controlType = DriverControlType::AI_GRADIENT;
        auto end = std::make_shared<StateRaceEnd>(*game, makeRace(CC_100, sf::seconds(100.0f)),
                                                  drivers[0]);
        end->init();
        game->pushState(end);
        frame(FIXED_STEP);
    }

   protected:
    // The window's focus goes to another window, and the window says so.
    void loseFocus() {
        Input::useTestKeyboard(Input::TestKeyboard{{}, false});
        game->deliverEvent(focusEvent(sf::Event::LostFocus));
    }
    void regainFocus() {
        Input::useTestKeyboard(Input::TestKeyboard{{}, true});
        game->deliverEvent(focusEvent(sf::Event::GainedFocus));
    }

    bool pauseOnFocusLoss = true;
};

TEST_F(FocusPauseTest, LosingTheFocusPausesTheStartTheRaceAndTheResultsWhenThePreferencesSaySo) {
    const struct {
        const char* name;
        void (FocusPauseTest::*push)();
        const char* state;
    } screens[] = {{"start sequence", &FocusPauseTest::pushStart, "RaceStart"},
                   {"race", &FocusPauseTest::pushRace, "Race"},
                   {"results", &FocusPauseTest::pushEnd, "RaceEnd"}};
    for (const auto& screen : screens) {
        for (const bool preference : {true, false}) {
            SCOPED_TRACE(std::string(screen.name) + (preference ? ", pausing" : ", not pausing"));
            Preferences::setPauseOnFocusLoss(preference);
            (this->*screen.push)();
            ASSERT_EQ(game->getTopState()->string(), screen.state);
            const std::size_t underPause = game->getStackSize();

            // Getting the focus back is no reason to pause, nor is the focus loss of a window
            // replaced by a new one that has the focus already (a switch to full screen).
            regainFocus();
            game->deliverEvent(focusEvent(sf::Event::LostFocus));
            EXPECT_EQ(game->getStackSize(), underPause);
            loseFocus();
            if (preference) {
                ASSERT_EQ(game->getTopState()->string(), "RacePause");
                EXPECT_EQ(game->getStackSize(), underPause + 1);
            } else {
                EXPECT_EQ(game->getTopState()->string(), screen.state);
                EXPECT_EQ(game->getStackSize(), underPause);
            }
            regainFocus();
            game->popStatesUntil(static_cast<unsigned int>(baseStack));
            frame(sf::Time::Zero);
        }
    }
}

TEST_F(FocusPauseTest, FocusLostAgainOverThePauseMenuOpensNoSecondOne) {
    Preferences::setPauseOnFocusLoss(true);
    pushRace();
    loseFocus();
    ASSERT_EQ(game->getTopState()->string(), "RacePause");
    const std::size_t paused = game->getStackSize();
    frame(FIXED_STEP);
    regainFocus();
    loseFocus();
    frame(FIXED_STEP);
    EXPECT_EQ(game->getStackSize(), paused);
    EXPECT_EQ(game->getTopState()->string(), "RacePause");
}

}  // namespace
