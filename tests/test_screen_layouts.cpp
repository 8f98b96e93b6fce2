// The two screens that end a race and a series keep every text, picture and panel readable: at
// each key moment and at several window scales, nothing they show covers anything else, and
// everything stays in its part of the window. The screens tell where they put things with the
// placement their drawing uses; the pictures are kept for a look (RALLORA_KEEP_SCREENSHOTS).
#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>

#include <array>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/game.h"
#include "audiotestsupport.h"
#include "capture_support.h"
#include "gui/cloudmarshal.h"
#include "gui/endranks.h"
#include "gui/finishernames.h"
#include "gui/gui.h"
#include "gui/screenlayout.h"
#include "gui/textutils.h"
#include "map/floorobjectpictures.h"
#include "map/map.h"
#include "race/laptimes.h"
#include "race/racegrid.h"
#include "race/racestep.h"
#include "replay/ghostfiles.h"
#include "replay/ghosttrack.h"
#include "replay/racerecording.h"
#include "saved/records.h"
#include "saved/settings.h"
#include "states/congratulations.h"
#include "states/race.h"
#include "states/raceend.h"

namespace {

const sf::Time STEP = sf::microseconds(16666);
// Window scales tried: 1, 2 and 3 times the native canvas (settings indices).
constexpr std::array<int, 3> SCALE_INDICES = {0, 1, 2};
constexpr float NATIVE_WIDTH = 256.0f, NATIVE_HEIGHT = 224.0f;

// A state under the screens, standing for the race manager.
class Below : public State {
   public:
    using State::State;
    std::string string() const override { return "Below"; }
};

std::string describe(const ScreenLayout& shown, float unit) {
    std::ostringstream text;
    for (const ScreenLayout::Item& item : shown.getItems()) {
        text << "\n  " << item.name << ": (" << item.area.left / unit << ", "
             << item.area.top / unit << ") " << item.area.width / unit << " x "
             << item.area.height / unit;
    }
    return text.str();
}

// The part of the window an item must stay in, in native pixels.
::testing::AssertionResult within(const ScreenLayout& shown, const sf::FloatRect& part,
                                   float unit) {
    for (const ScreenLayout::Item& item : shown.getItems()) {
        const sf::FloatRect& a = item.area;
        if (a.left < part.left * unit || a.top < part.top * unit ||
            a.left + a.width > (part.left + part.width) * unit ||
            a.top + a.height > (part.top + part.height) * unit) {
            return ::testing::AssertionFailure() << item.name << " leaves its part of the window";
        }
    }
    return ::testing::AssertionSuccess();
}

// Whether each of these is shown (and nothing has been left out to keep clear of the rest).
::testing::AssertionResult showsAll(const ScreenLayout& shown, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (shown.find(name).width <= 0.0f) {
            return ::testing::AssertionFailure() << name << " is not shown";
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult noOverlaps(const ScreenLayout& shown) {
    const auto found = shown.overlaps();
    if (found.empty()) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    for (const auto& [a, b] : found) failure << "\n  " << a << " covers " << b;
    return failure;
}

// One game per window scale; the screens draw into a picture of the game's canvas size.
class LayoutTest : public ::testing::Test {
   protected:
    static void SetUpTestSuite() { audiotest::recordingPath(); }
    void TearDown() override {
        game.reset();
        Settings::setResolutionIndex(0);
    }

    void openGame(int scaleIndex) {
        game.reset();
        game = std::make_unique<Game>(256, 224, 60);
        // After the game has read the settings file.
        Settings::setResolutionIndex(scaleIndex);
        game->updateResolution();
        game->pushState(std::make_shared<Below>(*game));
        const sf::Vector2u size = game->getCanvas().getSize();
        picture.create(size.x, size.y);
        unit = static_cast<float>(size.x) / NATIVE_WIDTH;
    }

    sf::Vector2f size() const { return sf::Vector2f(picture.getSize()); }

    void keep(State& state, const std::string& name) {
        picture.clear(sf::Color::Magenta);
        state.draw(picture);
        picture.display();
        picture.getTexture().copyToImage().saveToFile(shots.file(name));
    }

    std::unique_ptr<Game> game;
    sf::RenderTexture picture;
    float unit = 1.0f;
    capture::ShotFolder shots{"rallora_layouts"};
};

// ---------------------------------------------------------------------------------------------
// The results

class ResultsLayout : public LayoutTest {
   protected:
    static constexpr int PLAYER = 3;  // "tortel guard"

    void SetUp() override { Records::clear(); }
    void TearDown() override {
        results.reset();
        Records::clear();
        LayoutTest::TearDown();
    }

    // Results after the player won with every kart through the line: the longest list, a new
    // record, the place popping. In a time trial, with the lap table, the line that races
    // again and the shipped ghost raced.
    void finishRace(bool timeTrial = false) {
        FloorObjectPictures::load();
        // Played before the circuit is loaded: the ghost's run loads its own.
        std::optional<GhostTrack> ghost;
        if (timeTrial) ghost = GhostTrack::load(GhostFiles::shippedGhostPath("maple_meadows_1", CC_150));
        ASSERT_TRUE(Map::loadCourse(CIRCUIT_ASSET_NAMES[MAPLE_MEADOWS_1]));
        Map::loadAI();
        for (int c = 0; c < NUM_DRIVERS; c++) {
            drivers[c] = RaceGrid::makeDriver(c, c, CC_150, &positions);
            positions[c] = drivers[c].get();
        }
        std::swap(positions[0], positions[PLAYER]);
        RaceGrid::placeOnGrid(Map::getCircuit(), positions);
        for (const auto& driver : drivers) {
            driver->controlType = DriverControlType::AI_GRADIENT;
            driver->laps = RACE_LAPS + 1;
        }
        const sf::Time raceTime = sf::seconds(80.0f);
        StateRace::clearEndRanking();
        StateRace::refreshEndRanking(positions, raceTime);
        EndRanks::reset(&StateRace::getEndRanking());
        // The official was mirrored by the start lights; the clock ran for the race.
        Cloudmarshal::reset();
        Cloudmarshal::showStart();
        Gui::reset(true);
        Gui::addCoin(7);
        Gui::update(raceTime);
        Gui::setRanking(1);
        Gui::endRace();
        Cloudmarshal::showFinish();

        Records::clear();  // every scale sets the record anew
        auto times = std::make_shared<LapTimes>();
        for (int lap = 1; lap <= 5; lap++) times->update(lap, sf::seconds(16.0f * lap));
        times->finish(sf::seconds(80.0f));
        auto race = std::make_shared<RaceWorld>(
            Map::sharedCircuit(), drivers, positions,
            std::vector<std::shared_ptr<Driver>>{drivers[PLAYER]}, CC_150);
        race->getContext().now = raceTime;
        results = std::make_shared<StateRaceEnd>(*game, race, drivers[PLAYER]);
        results->init();
        results->keepRecords(MAPLE_MEADOWS_1, CC_150, times);
        if (timeTrial) {
            ASSERT_TRUE(ghost.has_value());
            results->setGhost(std::make_shared<GhostKart>(std::move(*ghost)));
            results->showLapTable();
            results->offerRaceAgain([] {});
        }
        results->offerReplay(std::make_shared<RaceRecording>());
        game->pushState(results);
    }

    void runTo(float seconds) {
        while (results->getElapsed() + STEP / 2LL <= sf::seconds(seconds)) results->fixedUpdate(STEP);
    }

    RaceStep::DriverArray drivers;
    RaceRankingArray positions{};
    std::shared_ptr<StateRaceEnd> results;
};

// Everything of the results stays in the course view, above the minimap; only the official
// comes down from above the window and climbs away through its top. The panel of choices alone
// sits over the minimap, whole inside the window.
constexpr float MINIMAP_TOP = 112.0f;
const sf::FloatRect RACE_VIEW(0.0f, -NATIVE_HEIGHT, NATIVE_WIDTH, NATIVE_HEIGHT + MINIMAP_TOP);
const sf::FloatRect UNDER_THE_COURSE_VIEW(0.0f, MINIMAP_TOP, NATIVE_WIDTH,
                                          NATIVE_HEIGHT - MINIMAP_TOP);
const std::string CHOICES = "choices";
const std::string FINISH_TIMES = "finish times";

// The items of one part of the results: the panels over the minimap (the choices and the
// finishers' times), or all the rest.
ScreenLayout partOf(const ScreenLayout& shown, bool underTheView) {
    ScreenLayout part;
    for (const ScreenLayout::Item& item : shown.getItems()) {
        const bool under = item.name == CHOICES || item.name == FINISH_TIMES;
        if (under == underTheView) part.add(item.name, item.area);
    }
    return part;
}

const std::vector<std::string> EVERY_RESULT = {
    "clock",      "item box",   "place number", "coins",      "records",    "new record!",
    "finisher 1", "finisher 2", "finisher 3",   "finisher 4", "finisher 5", "finisher 6",
    "finisher 7", "finisher 8", CHOICES,       FINISH_TIMES};

TEST_F(ResultsLayout, TheClockThePlaceTheRecordsAndTheListAreAllReadable) {
    // From the moment the place number, popping as the player crossed the line, has shrunk
    // back (a third of a second) to the last step; the official comes down, waves and leaves,
    // the camera swings round and backs away, the list is complete, a record flashes.
    const float moments[] = {0.5f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 5.7f, 6.0f, 8.0f, 9.9f};
    for (const int scaleIndex : SCALE_INDICES) {
        openGame(scaleIndex);
        finishRace();
        for (const float seconds : moments) {
            std::ostringstream when;
            when << "scale " << unit << ", " << seconds << " s";
            SCOPED_TRACE(when.str());
            runTo(seconds);
            keep(*results, "results_x" + std::to_string(static_cast<int>(unit)) + "_" +
                               std::to_string(static_cast<int>(seconds * 10)));
            const ScreenLayout shown = results->layout(size());
            EXPECT_TRUE(showsAll(shown, EVERY_RESULT)) << describe(shown, unit);
            EXPECT_TRUE(noOverlaps(shown)) << describe(shown, unit);
            EXPECT_TRUE(within(partOf(shown, false), RACE_VIEW, unit)) << describe(shown, unit);
            EXPECT_TRUE(within(partOf(shown, true), UNDER_THE_COURSE_VIEW, unit))
                << describe(shown, unit);
            EXPECT_EQ(shown.find(FINISH_TIMES).left, shown.find(CHOICES).left);
            EXPECT_EQ(shown.find(FINISH_TIMES).width, shown.find(CHOICES).width);
        }
        results.reset();
        game->popStatesUntil(1);
        game->runFrame(sf::Time::Zero);
    }
}

// A time trial's results add its laps and the race against the ghost over the minimap, above
// the choices (as wide as they are): all of it readable, nothing over anything else.
TEST_F(ResultsLayout, ATimeTrialsLapsAndGhostStandOverTheMinimapAboveTheChoices) {
    const std::vector<std::string> timeTrialParts = {"records", "lap times", CHOICES};
    for (const int scaleIndex : SCALE_INDICES) {
        openGame(scaleIndex);
        finishRace(true);
        if (HasFatalFailure()) return;
        for (const float seconds : {1.0f, 6.0f}) {
            SCOPED_TRACE("scale " + std::to_string(static_cast<int>(unit)));
            runTo(seconds);
            keep(*results, "time_trial_results_x" + std::to_string(static_cast<int>(unit)));
            const ScreenLayout shown = results->layout(size());
            EXPECT_TRUE(showsAll(shown, timeTrialParts)) << describe(shown, unit);
            EXPECT_TRUE(noOverlaps(shown)) << describe(shown, unit);
            ScreenLayout underTheView;
            for (const char* name : {"lap times", "choices"}) {
                underTheView.add(name, shown.find(name));
            }
            EXPECT_TRUE(within(underTheView, UNDER_THE_COURSE_VIEW, unit)) << describe(shown, unit);
            EXPECT_EQ(shown.find("lap times").left, shown.find(CHOICES).left);
            EXPECT_EQ(shown.find("lap times").width, shown.find(CHOICES).width);
        }
        ASSERT_TRUE(results->getLapTable().has_value());
        const LapTable& table = *results->getLapTable();
        EXPECT_EQ(table.lapText(0), "lap 1 00'16\"00");
        ASSERT_EQ(table.ghostColumn().size(), 5u);
        EXPECT_EQ(table.ghostColumn()[1], "01'20\"00");
        results.reset();
        game->popStatesUntil(1);
        game->runFrame(sf::Time::Zero);
    }
}

// An online race's results name every kart's player over the minimap, above the choices; the
// longest names (twelve letters) stay inside their column.
TEST_F(ResultsLayout, AnOnlineRacesNamesStandOverTheMinimapAboveTheChoices) {
    FinisherNames::Names names;
    names[PLAYER] = "Tumboabcdefg";
    names[5] = "WWWWWWWWWWWW";
    for (const int scaleIndex : SCALE_INDICES) {
        openGame(scaleIndex);
        finishRace();
        results->showNames(names);
        SCOPED_TRACE("scale " + std::to_string(static_cast<int>(unit)));
        runTo(6.0f);
        keep(*results, "online_results_x" + std::to_string(static_cast<int>(unit)));
        const ScreenLayout shown = results->layout(size());
        EXPECT_TRUE(showsAll(shown, {"names", CHOICES})) << describe(shown, unit);
        EXPECT_TRUE(noOverlaps(shown)) << describe(shown, unit);
        ScreenLayout underTheView;
        for (const char* name : {"names", "choices"}) underTheView.add(name, shown.find(name));
        EXPECT_TRUE(within(underTheView, UNDER_THE_COURSE_VIEW, unit)) << describe(shown, unit);
        const FinisherNames& listed = *results->getNames();
        // The winner here is the player (first on the grid's last place swapped ahead).
        for (std::size_t place = 0; place < positions.size(); place++) {
            const std::string line = listed.name(place);
            const float end =
                FinisherNames::NAME_DX + TextUtils::bounds(line.size(), {0, 0}, 1.0f).width;
            EXPECT_LE(end, FinisherNames::COLUMN_DX - 2.0f * FinisherNames::PADDING) << line;
            const int kart = results->getWorld().indexOf(positions[place]);
            EXPECT_EQ(listed.isPlayers(place), !names[static_cast<std::size_t>(kart)].empty());
            EXPECT_NE(line.find(names[static_cast<std::size_t>(kart)].empty()
                                    ? DRIVER_DISPLAY_NAMES[positions[place]->id]
                                    : names[static_cast<std::size_t>(kart)]),
                      std::string::npos)
                << line;
        }
        results.reset();
        game->popStatesUntil(1);
        game->runFrame(sf::Time::Zero);
    }
}

// ---------------------------------------------------------------------------------------------
// The ceremony

class CeremonyLayout : public LayoutTest {
   protected:
    static constexpr int PLAYER = 3;  // "tortel guard": the longest line

    void TearDown() override {
        ceremony.reset();
        LayoutTest::TearDown();
    }

    // The ceremony of a series the player ended in that place.
    void begin(RaceMode mode, CCOption cc, int place) {
        for (int c = 0; c < NUM_DRIVERS; c++) drivers[c] = RaceGrid::makeDriver(c, c, cc, &positions);
        std::vector<int> order;
        for (int c = 0; c < NUM_DRIVERS; c++) {
            if (c != PLAYER) order.push_back(c);
        }
        order.insert(order.begin() + (place - 1), PLAYER);
        StateCongratulations::Standings standings{};
        for (int i = 0; i < NUM_DRIVERS; i++) standings[i] = {drivers[order[i]].get(), 0};
        ceremony = std::make_shared<StateCongratulations>(*game, MAPLE_MEADOWS_1, mode, cc, PLAYER);
        ceremony->init(standings);
    }

    void runTo(float seconds) {
        while (ceremony->getTime() + STEP / 2LL <= sf::seconds(seconds)) ceremony->fixedUpdate(STEP);
    }

    std::array<std::shared_ptr<Driver>, NUM_DRIVERS> drivers;
    RaceRankingArray positions{};
    std::shared_ptr<StateCongratulations> ceremony;
};

const sf::FloatRect WHOLE_WINDOW(0.0f, 0.0f, NATIVE_WIDTH, NATIVE_HEIGHT);

TEST_F(CeremonyLayout, TheTrophyAndTheClosingWordsNeverShareAPlace) {
    const struct {
        const char* name;
        RaceMode mode;
        CCOption cc;
        int place;
    } series[] = {
        {"first_150cc_grand_prix", GRAND_PRIX, CC_150, 1},
        {"second_100cc_grand_prix", GRAND_PRIX, CC_100, 2},
        {"third_50cc_versus", VERSUS, CC_50, 3},
        {"fourth_150cc_versus", VERSUS, CC_150, 4},
        {"eighth_50cc_grand_prix", GRAND_PRIX, CC_50, 8},
    };
    // Fading in, the trophy on the closed panels, the panels opening, the trophy fading in,
    // the words of the end, the last step.
    const float moments[] = {0.5f, 3.0f, 4.5f, 5.5f, 6.9f, 7.5f, 8.5f, 10.0f, 12.0f, 14.9f};
    const sf::Time panelsGone = StateCongratulations::TIME_TROPHY_INITIAL +
                                StateCongratulations::TIME_TROPHY_MOVEMENT;
    for (const int scaleIndex : SCALE_INDICES) {
        openGame(scaleIndex);
        for (const auto& s : series) {
            begin(s.mode, s.cc, s.place);
            for (const float seconds : moments) {
                std::ostringstream when;
                when << s.name << ", scale " << unit << ", " << seconds << " s";
                SCOPED_TRACE(when.str());
                runTo(seconds);
                keep(*ceremony, std::string(s.name) + "_x" + std::to_string(static_cast<int>(unit)) +
                                    "_" + std::to_string(static_cast<int>(seconds * 10)));
                const ScreenLayout shown = ceremony->layout(size());
                EXPECT_TRUE(noOverlaps(shown)) << describe(shown, unit);
                EXPECT_TRUE(within(shown, WHOLE_WINDOW, unit)) << describe(shown, unit);
                std::vector<std::string> expected = {"place"};
                const bool onPodium = s.place <= StateCongratulations::PODIUM_PLACES;
                if (!onPodium || ceremony->getTime() > panelsGone) {
                    expected.insert(expected.end(), {"line 1", "line 2", "line 3"});
                }
                if (onPodium) {
                    expected.push_back(ceremony->getTime() > panelsGone ? "trophy"
                                                                        : "trophy, left half");
                }
                EXPECT_TRUE(showsAll(shown, expected)) << describe(shown, unit);
            }
        }
    }
}

}  // namespace
