#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "race/laptimes.h"
#include "raceflow_fixture.h"
#include "race/raceopening.h"
#include "replay/racerecording.h"
#include "replay/replayfile.h"
#include "replay/replaylibrary.h"
#include "saved/records.h"
#include "shared/definitions.h"
#include "states/race.h"
#include "states/raceend.h"
#include "states/racepause.h"

using namespace raceflow;

namespace {


TEST(RaceEndCamera, SwingsRoundToFaceTheKartAndMovesAheadOfIt) {
    const sf::Vector2f kart(0.4f, 0.7f);
    const float heading = -PI / 2.0f;  // driving up the course
    struct Case {
        float seconds;
        float ahead;  // course units in front of the kart
        float turned;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f},
        {1.75f, 0.04f * 1.75f / 6.0f, PI / 2.0f},
        {3.5f, 0.04f * 3.5f / 6.0f, PI},
        {6.0f, 0.04f, PI},
        {10.0f, 0.04f, PI},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        const StateRaceEnd::CameraPose pose =
            StateRaceEnd::cameraPose(sf::seconds(c.seconds), kart, heading);
        EXPECT_NEAR(pose.position.x, kart.x, 1e-6f);
        EXPECT_NEAR(pose.position.y, kart.y - c.ahead, 1e-6f);
        EXPECT_NEAR(pose.angle, heading + c.turned, 1e-6f);
    }
}

class RaceEndTest : public RaceFlowTest {
   protected:
    void SetUp() override {
        RaceFlowTest::SetUp();
        // The race hands the player's kart to the computer before the results.
        drivers[0]->controlType = DriverControlType::AI_GRADIENT;
        end = std::make_shared<StateRaceEnd>(*game, makeRace(CC_100, sf::seconds(100.0f)),
                                             drivers[0]);
        end->init();
        game->pushState(end);
    }
    void TearDown() override {
        end.reset();
        RaceFlowTest::TearDown();
    }

    // Steps until the state asks to be popped; the number of steps taken.
    int stepsUntilDone() {
        int steps = 0;
        while (!end->isDone() && steps < 2000) {
            end->fixedUpdate(FIXED_STEP);
            steps++;
        }
        return steps;
    }

    std::shared_ptr<StateRaceEnd> end;
};

TEST_F(RaceEndTest, KartsDriveOnForTenSecondsThenTheStatePopsItself) {
    std::vector<sf::Vector2f> start;
    for (const auto& driver : drivers) start.push_back(driver->position);
    // One kart is laps ahead: the ranking is re-sorted, but the ranks are not republished.
    for (int i = 0; i < 8; i++) drivers[i]->rank = i;
    drivers[5]->laps = 3;

    // 600 steps of 16 666 microseconds fall just short of ten seconds.
    EXPECT_EQ(stepsUntilDone(), 601);
    EXPECT_GT(end->getElapsed(), StateRaceEnd::ANIMATION_TOTAL_TIME);
    EXPECT_EQ(raceStep->getContext().now, sf::seconds(100.0f) + end->getElapsed());
    for (int i = 0; i < 8; i++) {
        EXPECT_GT(std::hypot(drivers[i]->position.x - start[i].x,
                             drivers[i]->position.y - start[i].y),
                  0.05f)
            << "driver " << i << " kept driving";
    }
    EXPECT_EQ(positions[0], drivers[5].get());
    EXPECT_EQ(drivers[5]->rank, 5);
    // The camera ends up ahead of the player's kart, looking back at it.
    const StateRaceEnd::CameraPose pose =
        StateRaceEnd::cameraPose(end->getElapsed(), drivers[0]->position, drivers[0]->posAngle);
    EXPECT_EQ(end->getCamera()->position, pose.position);
    EXPECT_EQ(end->getCamera()->posAngle, pose.angle);

    frame(sf::Time::Zero);
    EXPECT_EQ(game->getStackSize(), baseStack);
}

TEST_F(RaceEndTest, AcceptSkipsToTheEndAndTheNextStepPops) {
    for (int k = 0; k < 120; k++) end->fixedUpdate(FIXED_STEP);
    end->handleEvent(keyEvent(Key::ACCEPT));
    EXPECT_EQ(end->getElapsed(), StateRaceEnd::ANIMATION_TOTAL_TIME);
    EXPECT_FALSE(end->isDone());
    EXPECT_EQ(stepsUntilDone(), 1);
    frame(sf::Time::Zero);
    EXPECT_EQ(game->getStackSize(), baseStack);
}

TEST_F(RaceEndTest, PauseOverTheResultsThenNoResumesWithTheRemainingTime) {
    frame(sf::Time::Zero);
    for (int k = 0; k < 30; k++) frame(sf::milliseconds(100));  // three seconds of results
    const sf::Time before = end->getElapsed();
    ASSERT_GE(before, sf::seconds(2.9f));
    end->handleEvent(keyEvent(Key::PAUSE));
    end->handleEvent(keyEvent(Key::PAUSE));
    ASSERT_EQ(game->getTopState()->string(), "RacePause");
    EXPECT_EQ(game->getStackSize(), baseStack + 2);
    const sf::Vector2f playerAtPause = drivers[0]->position;

    for (int k = 0; k < 20; k++) frame(sf::milliseconds(100));  // two seconds in the menu
    EXPECT_EQ(end->getElapsed(), before);
    EXPECT_EQ(drivers[0]->position, playerAtPause);
    game->getTopState()->handleEvent(keyEvent(Key::ACCEPT));  // no is the default
    frame(sf::Time::Zero);
    ASSERT_EQ(game->getTopState(), end);

    // The results run out the seven seconds they had left.
    const sf::Time left = StateRaceEnd::ANIMATION_TOTAL_TIME - before;
    sf::Time shown;
    while (game->getStackSize() > baseStack && shown < sf::seconds(20.0f)) {
        frame(sf::milliseconds(50));
        shown += sf::milliseconds(50);
    }
    EXPECT_GE(shown, left);
    EXPECT_LE(shown, left + sf::milliseconds(100));
}

// The results enter the player's finish in the personal records of the circuit and class.
class RaceEndRecordsTest : public RaceEndTest {
   protected:
    static constexpr RaceCircuit CIRCUIT = RaceCircuit::FENNICK_CIRCUIT_2;

    void SetUp() override {
        RaceEndTest::SetUp();
        Records::clear();
    }
    void TearDown() override {
        Records::clear();
        RaceEndTest::TearDown();
    }

    // A player's race of these laps (seconds), finished or stopped before the finish.
    static std::shared_ptr<LapTimes> race(const std::vector<float>& laps, bool finished = true) {
        auto times = std::make_shared<LapTimes>();
        sf::Time now;
        for (std::size_t lap = 0; lap < laps.size(); lap++) {
            now += sf::seconds(laps[lap]);
            times->update(static_cast<int>(lap) + 1, now);
        }
        if (finished) times->finish(now);
        return times;
    }
    // Fresh results for the race, run a step.
    std::shared_ptr<StateRaceEnd> resultsOf(const std::shared_ptr<LapTimes>& times) {
        auto results = std::make_shared<StateRaceEnd>(*game, makeRace(), drivers[0]);
        results->init();
        results->keepRecords(CIRCUIT, CC_150, times);
        results->fixedUpdate(FIXED_STEP);
        return results;
    }
};

TEST_F(RaceEndRecordsTest, EachFinishIsEnteredOnceAndTheResultsMarkWhatItBroke) {
    const struct {
        const char* name;
        std::vector<float> laps;
        bool marked;
        float bestRace, bestLap;
    } races[] = {
        {"the first finish sets both", {20, 21, 19, 20, 20}, true, 100, 19},
        {"a slower race with a faster lap", {22, 18, 22, 22, 22}, true, 100, 18},
        {"slower everywhere", {21, 21, 21, 21, 21}, false, 100, 18},
        {"a faster race", {19, 19, 19, 19, 19}, true, 95, 18},
    };
    for (const auto& r : races) {
        SCOPED_TRACE(r.name);
        const auto results = resultsOf(race(r.laps));
        ASSERT_TRUE(results->getRecordPanel().has_value());
        EXPECT_EQ(results->getRecordPanel()->showsNewRecord(), r.marked);
        for (int k = 0; k < 30; k++) results->fixedUpdate(FIXED_STEP);  // entered once only
        const Records::Best best = Records::best(CIRCUIT, CC_150);
        EXPECT_EQ(best.race, sf::seconds(r.bestRace));
        EXPECT_EQ(best.lap, sf::seconds(r.bestLap));
    }
    // Other classes are untouched.
    EXPECT_EQ(Records::best(CIRCUIT, CC_50), Records::Best{});
}

TEST_F(RaceEndRecordsTest, NoRecordWithoutAFinish) {
    // Nothing is shown before the first step.
    end->keepRecords(CIRCUIT, CC_150, race({20, 21, 19}, false));
    EXPECT_FALSE(end->getRecordPanel().has_value());
    // A player stopped in last place has laps but no race time.
    end->fixedUpdate(FIXED_STEP);
    EXPECT_FALSE(end->getRecordPanel().has_value());
    // Results that were never told of a race (the demo's) keep nothing.
    auto demo = std::make_shared<StateRaceEnd>(*game, makeRace(), drivers[0]);
    demo->init();
    demo->fixedUpdate(FIXED_STEP);
    EXPECT_FALSE(demo->getRecordPanel().has_value());
    EXPECT_EQ(Records::best(CIRCUIT, CC_150), Records::Best{});
}

// The panel the results end on: "continue" under the cursor, "save replay" under it when the
// race was recorded.
class RaceEndChoicesTest : public RaceEndTest {
   protected:
    static constexpr int RECORDED_STEPS = 90;

    void SetUp() override {
        RaceEndTest::SetUp();
        library = std::filesystem::temp_directory_path() /
                  ("rallora-choices-" + std::to_string(static_cast<long>(::getpid())));
        std::filesystem::remove_all(library);
        ReplayLibrary::setFolder(library);
        recording = std::make_shared<RaceRecording>();
        RaceOpening opening = RaceOpening::describe(drivers, positions, raceStep->getContext(),
                                                    raceStep->getRandom().getState());
        opening.circuit = "maple_meadows_1";
        recording->open(opening);
        for (int k = 0; k < RECORDED_STEPS; k++) {
            recording->recordStep(RaceStep::Input(), false, drivers);
        }
    }
    void TearDown() override {
        ReplayLibrary::setFolder(previousFolder);
        std::filesystem::remove_all(library);
        RaceEndTest::TearDown();
    }

    std::vector<std::filesystem::path> savedReplays() const {
        std::vector<std::filesystem::path> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(library, error)) {
            files.push_back(entry.path());
        }
        return files;
    }
    // Steps the results for up to `seconds`; whether they popped themselves.
    bool endsWithin(float seconds) {
        for (sf::Time shown; shown < sf::seconds(seconds); shown += FIXED_STEP) {
            if (end->isDone()) return true;
            end->fixedUpdate(FIXED_STEP);
        }
        return end->isDone();
    }

    std::filesystem::path library;
    const std::filesystem::path previousFolder = ReplayLibrary::folder();
    std::shared_ptr<RaceRecording> recording;
};

TEST_F(RaceEndChoicesTest, ThePlayersKeysPickALineAndSaveReplayKeepsOneCopyOfTheRace) {
    const struct {
        const char* name;
        std::vector<Key> keys;
        std::size_t saved;
        const char* notice;
        // Whether the results still end by themselves (nobody moved in the panel) or at once.
        bool endsAtOnce, endsByThemselves;
    } cases[] = {
        {"accept continues at once", {Key::ACCEPT}, 0, "", true, true},
        {"nothing pressed: the results run out", {}, 0, "", false, true},
        {"save replay, then the results wait", {Key::MENU_DOWN, Key::ACCEPT}, 1, "replay saved",
         false, false},
        {"saved twice, kept once", {Key::MENU_DOWN, Key::ACCEPT, Key::ACCEPT}, 1, "replay saved",
         false, false},
        {"up goes round to save replay", {Key::MENU_UP, Key::ACCEPT}, 1, "replay saved", false,
         false},
        {"save, then back up to continue", {Key::MENU_DOWN, Key::ACCEPT, Key::MENU_UP, Key::ACCEPT},
         1, "replay saved", true, true},
        {"looked at save replay, then continue", {Key::MENU_DOWN, Key::MENU_DOWN, Key::ACCEPT}, 0,
         "", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(library);
        end = std::make_shared<StateRaceEnd>(*game, makeRace(CC_100, sf::seconds(100.0f)),
                                             drivers[0]);
        end->init();
        end->offerReplay(recording);
        ASSERT_EQ(end->getChoices().size(), 2u);
        EXPECT_EQ(end->getChoices().text(0), "continue");
        EXPECT_EQ(end->getChoices().text(1), "save replay");
        end->fixedUpdate(FIXED_STEP);
        for (const Key key : c.keys) end->handleEvent(keyEvent(key));

        EXPECT_EQ(end->getChoices().getNotice(), c.notice);
        const auto files = savedReplays();
        ASSERT_EQ(files.size(), c.saved);
        for (const auto& file : files) {
            // The saved file is the race as recorded, byte for byte.
            const ReplayFile::Decoded decoded = ReplayFile::load(file.string());
            ASSERT_TRUE(decoded.ok) << decoded.problem;
            EXPECT_EQ(ReplayFile::encode(decoded.replay),
                      ReplayFile::encode(recording->getRecorder()->getReplay()));
        }
        EXPECT_EQ(endsWithin(0.1f), c.endsAtOnce);
        EXPECT_EQ(endsWithin(15.0f), c.endsByThemselves);
    }
}

TEST_F(RaceEndChoicesTest, AReplayThatCannotBeSavedSaysSoOnceAndTheResultsGoOn) {
    // Something that is not a folder stands where the replays go.
    std::filesystem::create_directories(library.parent_path());
    std::ofstream(library) << "not a folder";
    end->offerReplay(recording);
    end->handleEvent(keyEvent(Key::MENU_DOWN));
    testing::internal::CaptureStderr();
    end->handleEvent(keyEvent(Key::ACCEPT));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(end->getChoices().getNotice(), "replay not saved");
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find(library.string()), std::string::npos) << errors;
    std::ifstream kept(library);
    std::string content;
    std::getline(kept, content);
    EXPECT_EQ(content, "not a folder");
    end->handleEvent(keyEvent(Key::MENU_UP));
    end->handleEvent(keyEvent(Key::ACCEPT));
    EXPECT_TRUE(endsWithin(0.1f));
}

// The split picture has no room for the panel while both players read their results: it comes
// when their time is up or a player skips to it, and then waits for either player's choice.
TEST_F(RaceEndChoicesTest, ATwoPlayerRaceOffersThePanelOnceTheResultsAreReadToEitherPlayer) {
    const auto secondPlayersKey = [](Key action) {
        sf::Event event = keyEvent(action);
        event.key.code = Input::get(action, Input::PLAYER_2);
        return event;
    };
    const auto twoPlayerResults = [&]() {
        end = std::make_shared<StateRaceEnd>(*game, makeRace(CC_100, sf::seconds(100.0f)),
                                             drivers[0]);
        end->init();
        end->addSecondPlayer(drivers[1], std::make_shared<LapTimes>());
        end->offerReplay(recording);
        end->fixedUpdate(FIXED_STEP);
    };

    // Left alone, the panel comes with the end of the results' time and stays.
    twoPlayerResults();
    EXPECT_FALSE(end->choicesShown());
    EXPECT_FALSE(endsWithin(15.0f));
    EXPECT_TRUE(end->choicesShown());

    // Before it, a move does nothing and accept skips to it, under "continue".
    twoPlayerResults();
    end->handleEvent(secondPlayersKey(Key::MENU_DOWN));
    end->handleEvent(secondPlayersKey(Key::ACCEPT));
    EXPECT_TRUE(end->choicesShown());
    EXPECT_EQ(end->getChoices().getCursor(), 0u);
    EXPECT_TRUE(savedReplays().empty());
    EXPECT_FALSE(endsWithin(1.0f));

    end->handleEvent(secondPlayersKey(Key::MENU_DOWN));
    end->handleEvent(secondPlayersKey(Key::ACCEPT));
    EXPECT_EQ(end->getChoices().getNotice(), "replay saved");
    EXPECT_EQ(savedReplays().size(), 1u);
    end->handleEvent(keyEvent(Key::MENU_UP));
    end->handleEvent(keyEvent(Key::ACCEPT));
    EXPECT_TRUE(endsWithin(0.1f));
}

TEST_F(RaceEndChoicesTest, ResultsOfAnUnrecordedRaceOfferOnlyContinue) {
    ASSERT_EQ(end->getChoices().size(), 1u);
    EXPECT_EQ(end->getChoices().text(0), "continue");
    end->handleEvent(keyEvent(Key::MENU_DOWN));
    end->handleEvent(keyEvent(Key::ACCEPT));
    EXPECT_TRUE(savedReplays().empty());
    EXPECT_TRUE(endsWithin(0.1f));
}

}  // namespace
