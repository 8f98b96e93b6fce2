// The series manager: the drivers it builds, the first grid, the order of the circuits, the
// grid of each race after the one before, the standings after each grand-prix race, the
// ceremony at the end, and the way back to the title. The race states are taken away as soon
// as they are pushed, with the finishing order the test chooses; a whole grand prix through
// the real race states is run in test_grandprix.cpp.
#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>

#include <set>
#include <vector>
#include <tuple>

#include "capture_support.h"
#include "gui/gui.h"
#include "map/map.h"
#include "race/racegrid.h"
#include "saved/records.h"
#include "series_support.h"
#include "states/congratulations.h"
#include "states/race.h"
#include "states/raceend.h"
#include "states/racepause.h"
#include "states/racestart.h"

namespace {

using series::Order;

class RaceManager : public series::SeriesTest {
   protected:
    void SetUp() override {
        SeriesTest::SetUp();
        // The guidance field is not needed: no race runs.
        StateRaceStart::loadGuidance = [] {};
    }
    void TearDown() override {
        SeriesTest::TearDown();
        StateRaceStart::loadGuidance = [] { Map::loadAI(); };
    }

    // From the start of the series to the first race on the stack, the player choosing the
    // character given in the selection.
    void runToFirstRace(StateRaceManager& manager, int character) {
        frame(sf::milliseconds(20));
        EXPECT_EQ(manager.getSeriesState(), StateRaceManager::SET_PLAYER);
        choosePlayer(character);
        EXPECT_EQ(manager.getPlayerIndex(), character);
        EXPECT_EQ(top(), "RaceManager");
        frame(sf::milliseconds(20));
        EXPECT_EQ(manager.getSeriesState(), StateRaceManager::SET_UP_RACE);
        frame(sf::milliseconds(20));
    }

    // The start sequence of the series' first race, a second into its fly-over (the titles
    // shown), or null when it is not on top.
    std::shared_ptr<StateRaceStart> intoTheFlyOver(StateRaceManager& manager) {
        runToFirstRace(manager, 0);
        auto start = std::dynamic_pointer_cast<StateRaceStart>(game->getTopState());
        if (start) frame(sf::seconds(1.0f));
        return start;
    }

    // The race just set up, as a player would find it on the grid.
    void expectRaceSetUp(const StateRaceManager& manager, RaceCircuit circuit, const Order& grid) {
        EXPECT_EQ(Map::getCourse(), CIRCUIT_ASSET_NAMES[circuit]);
        EXPECT_EQ(manager.getCurrentCircuit(), circuit);
        EXPECT_EQ(manager.getSeriesState(), StateRaceManager::AFTER_RACE);
        ASSERT_EQ(game->getStackSize(), titleStack + 4);
        EXPECT_EQ(top(), "RaceStart");
        EXPECT_EQ(series::charactersOf(manager.getPositions()), grid);
        for (int place = 1; place <= NUM_DRIVERS; place++) {
            EXPECT_EQ(manager.getPositions()[place - 1]->position,
                      Map::getPlayerInitialPosition(place) * Map::PIXELS_TO_NORMALISED)
                << "grid place " << place;
        }
        const auto& player = manager.getDrivers()[manager.getPlayerIndex()];
        EXPECT_EQ(player->controlType, DriverControlType::PLAYER);
        // The race the player's kart takes part in: the player paces it, at the series' class.
        ASSERT_NE(player->race, nullptr);
        EXPECT_EQ(player->race->pacesetter(), player.get());
        EXPECT_EQ(player->race->ccOption, manager.getCCOption());
    }

    // The race ends in the given order: the ranking is put in it and the start sequence, the
    // race and the race end go.
    void finishRace(StateRaceManager& manager, const Order& finish) {
        for (int k = 0; k < NUM_DRIVERS; k++) {
            manager.getPositions()[k] = manager.getDrivers()[finish[k]].get();
        }
        game->popStatesUntil(static_cast<unsigned int>(titleStack + 1));
        frame(sf::milliseconds(1));
        ASSERT_EQ(top(), "RaceManager");
    }
};

// Finishing orders for the five races of a grand prix (characters, winner first).
const std::array<Order, GRAND_PRIX_RACES> FINISHES = {{
    {3, 0, 5, 1, 7, 2, 6, 4},
    {0, 3, 1, 2, 4, 5, 6, 7},
    {6, 4, 2, 0, 3, 1, 7, 5},
    {1, 2, 3, 4, 5, 6, 7, 0},
    {5, 7, 0, 3, 6, 1, 2, 4},
}};

TEST_F(RaceManager, EveryCharacterKeepsItsHandlingAndTheStrengthSlotsAreShuffledPerSeries) {
    std::set<std::vector<int>> impedimentsSeen;
    for (int series = 0; series < 6; series++) {
        StateRaceManager manager(*game, GRAND_PRIX, CC_100);
        manager.init(CC_SPEED_SCALE_FACTORS[CC_100], CC_PLAYER_CHARACTER_MULTIPLIERS[CC_100],
                     MAPLE_MEADOWS_1);
        std::multiset<std::tuple<int, float, int>> slots, expectedSlots;
        std::vector<int> impediments;
        for (int c = 0; c < NUM_DRIVERS; c++) {
            const Driver& driver = *manager.getDrivers()[c];
            EXPECT_EQ(driver.id, c);
            EXPECT_TRUE(*driver.vehicle == *RaceGrid::DRIVER_PROPERTIES[c]) << "character " << c;
            EXPECT_EQ(driver.controlType, DriverControlType::DISABLED);
            EXPECT_EQ(manager.getPositions()[c], &driver);
            EXPECT_EQ(manager.getStandings()[c], std::make_pair(manager.getDrivers()[c].get(), 0));
            slots.insert({driver.farVision, driver.itemProbModifier, driver.impediment});
            expectedSlots.insert({RaceGrid::FAR_VISIONS[CC_100][c],
                                  static_cast<float>(RaceGrid::ITEM_PROB_MODS[CC_100][c]),
                                  RaceGrid::IMPEDIMENTS[CC_100][c]});
            impediments.push_back(driver.impediment);
        }
        EXPECT_EQ(slots, expectedSlots) << "each strength slot once, its three values together";
        impedimentsSeen.insert(impediments);
    }
    // Six series dealing the same slots would be a one in 10^22 chance.
    EXPECT_GT(impedimentsSeen.size(), 1u);
}

TEST_F(RaceManager, ATimeTrialHasThePlayerAloneOnPlaceOneWithAMushroomAndGoesBackToTheTitle) {
    auto manager = startSeries(TIME_TRIAL, CC_100, PHANTOM_HOLLOW_1);
    runToFirstRace(*manager, 5);
    const auto& player = manager->getDrivers()[5];
    EXPECT_EQ(manager->getPositions()[0], player.get()) << "the player starts first";
    expectRaceSetUp(*manager, PHANTOM_HOLLOW_1, series::charactersOf(manager->getPositions()));
    for (const auto& driver : manager->getDrivers()) {
        EXPECT_EQ(driver->takesPart, driver == player) << driver->id;
        EXPECT_EQ(driver->isVisible(), driver == player) << driver->id;
    }
    EXPECT_EQ(player->powerUp, PowerUps::MUSHROOM);
    ASSERT_NE(player->race, nullptr);
    EXPECT_FALSE(player->race->questionPanels);

    // No standings and no ceremony: the manager and the title go.
    game->popStatesUntil(static_cast<unsigned int>(titleStack + 1));
    frame(sf::milliseconds(1));
    frame(sf::milliseconds(20));
    EXPECT_EQ(manager->getSeriesState(), StateRaceManager::LEAVE);
    EXPECT_EQ(top(), "RaceManager") << "no standings or ceremony after a time trial";
    frame(sf::milliseconds(20));
    EXPECT_EQ(game->getStackSize(), 1u);
}

// From its first picture a time trial shows the race it will be: the place reads 1, the box
// holds the mushroom (no roulette, faded until it can be used), the minimap has the player's
// kart and the ghost alone, and on the grid the ghost stands in sight of the camera beside the
// player's kart, not hidden in it.
TEST_F(RaceManager, ATimeTrialStartsAsItWillRace) {
    auto manager = startSeries(TIME_TRIAL, CC_100, MAPLE_MEADOWS_1);
    runToFirstRace(*manager, 1);
    const auto start = std::dynamic_pointer_cast<StateRaceStart>(game->getTopState());
    ASSERT_NE(start, nullptr) << top();
    Driver* player = manager->getDrivers()[1].get();
    EXPECT_EQ(Gui::getOthers().getShownRank(), 1);
    const ItemIndicator& box = Gui::getItemIndicator();
    EXPECT_EQ(box.getShownCell(), static_cast<int>(PowerUps::MUSHROOM));
    EXPECT_FALSE(box.isSpinning());
    EXPECT_FALSE(box.isReady());
    const std::shared_ptr<GhostKart>& ghost = start->getPicture().getGhost();
    ASSERT_NE(ghost, nullptr) << "the circuit's shipped ghost";

    sf::RenderTexture target;
    const sf::Vector2u size = game->getCanvas().getSize();
    ASSERT_TRUE(target.create(size.x, size.y));
    for (const bool onTheGrid : {false, true}) {
        SCOPED_TRACE(onTheGrid ? "on the grid" : "fly-over");
        if (onTheGrid) {
            start->skipFlyOver();
            frame(sf::milliseconds(20));
        }
        start->draw(target);
        const std::vector<const Driver*>& icons = start->getPicture().getIconKarts();
        EXPECT_EQ(std::set<const Driver*>(icons.begin(), icons.end()),
                  (std::set<const Driver*>{player, ghost->getKart().get()}));
    }
    target.display();
    capture::keepShot(target.getTexture().copyToImage(), "time_trial_grid");
    const sf::FloatRect ghostKart = ghost->getKart()->getSprite().getGlobalBounds();
    const sf::FloatRect playerKart = player->getSprite().getGlobalBounds();
    const float height = static_cast<float>(size.y);
    EXPECT_GT(ghostKart.top, height * 20.0f / 224.0f) << "in the course view";
    EXPECT_LT(ghostKart.top + ghostKart.height, height * 112.0f / 224.0f);
    EXPECT_GT(ghostKart.width, 0.0f);
    EXPECT_FALSE(ghostKart.intersects(playerKart)) << "beside the player's kart";
}

// Face pixels of the colour given in the band, at `step` pixels from which (in any of eight
// ways) lies neither the same face nor something dark (the outline, the glyphs' shadow): the
// ground showing right against the letters.
int faceTouchingTheGround(const sf::Image& shot, const sf::IntRect& band, const sf::Color& face,
                          int step, int& faces) {
    const auto dark = [](const sf::Color& c) { return c.r + c.g + c.b < 3 * 60; };
    int touching = 0;
    for (int y = band.top; y < band.top + band.height; y++) {
        for (int x = band.left; x < band.left + band.width; x++) {
            if (shot.getPixel(x, y) != face) continue;
            faces++;
            bool ground = false;
            for (int dy = -1; dy <= 1; dy++) {
                for (int dx = -1; dx <= 1; dx++) {
                    const sf::Color c = shot.getPixel(x + dx * step, y + dy * step);
                    ground = ground || (c != face && !dark(c));
                }
            }
            touching += ground;
        }
    }
    return touching;
}

// The fly-over's titles read on any ground: outlined, nothing of the course (here the sea of
// Fennick Circuit 2 and its beach) right against their letters.
TEST_F(RaceManager, TheFlyOversTitlesAreOutlined) {
    auto manager = startSeries(VERSUS, CC_100, FENNICK_CIRCUIT_2);
    const auto start = intoTheFlyOver(*manager);
    ASSERT_NE(start, nullptr);
    for (const unsigned scale : {2u, 3u}) {
        SCOPED_TRACE(scale);
        sf::RenderTexture target;
        ASSERT_TRUE(target.create(NATIVE_WIDTH * scale, NATIVE_HEIGHT * scale));
        start->draw(target);
        target.display();
        const sf::Image shot = target.getTexture().copyToImage();
        capture::keepShot(shot, "flyover_titles_x" + std::to_string(scale));
        // The titles' band at the left of the course view: the name, then the skip line.
        const int s = static_cast<int>(scale);
        int names = 0, skips = 0;
        EXPECT_EQ(faceTouchingTheGround(shot, {4 * s, 88 * s, 200 * s, 14 * s},
                                        Color::MenuPrimaryOnFocus, s, names), 0);
        EXPECT_GT(names, 200) << "the circuit's name";
        if (scale == 2) {  // the skip line's glyph pixels are whole window pixels at scale 2
            EXPECT_EQ(faceTouchingTheGround(shot, {4 * s, 102 * s, 200 * s, 7 * s},
                                            Color::MenuPrimary, 1, skips), 0);
            EXPECT_GT(skips, 50) << "the skip line";
        }
    }
}

// The fly-over's titles stand where the lap counter stands, and the gap between the words of
// "maple meadows 1" would show the lap's white letters: the lap comes once the titles have gone.
TEST_F(RaceManager, TheLapCounterComesOnceTheFlyOversTitlesHaveGone) {
    auto manager = startSeries(VERSUS, CC_100, MAPLE_MEADOWS_1);
    const auto start = intoTheFlyOver(*manager);
    ASSERT_NE(start, nullptr);
    ScreenLayout hud;
    Gui::layout(hud);
    const sf::FloatRect lap = hud.find("lap");
    ASSERT_GT(lap.width, 0.0f) << "the lap is shown from the start";
    sf::RenderTexture target;
    const sf::Vector2u size = game->getCanvas().getSize();
    ASSERT_TRUE(target.create(size.x, size.y));
    // The lap counter's letters are pure white; nothing else under its place is.
    const auto lapLetters = [&] {
        target.clear();
        start->draw(target);
        target.display();
        const sf::Image shot = target.getTexture().copyToImage();
        int white = 0;
        for (int y = int(lap.top); y < int(lap.top + lap.height); y++) {
            for (int x = int(lap.left); x < int(lap.left + lap.width); x++) {
                white += shot.getPixel(unsigned(x), unsigned(y)) == sf::Color::White;
            }
        }
        return white;
    };
    EXPECT_EQ(lapLetters(), 0) << "under the titles";
    start->skipFlyOver();
    frame(sf::milliseconds(20));
    EXPECT_GT(lapLetters(), 100) << "after them";
}

// A time trial's results offer the race again, under "continue": with the shipped ghost raced
// and the run not kept as the player's, "race the ghost again". It starts the same circuit and
// class at once, at the lights, the player alone on place one again.
TEST_F(RaceManager, ATimeTrialsResultsRaceTheSameCircuitAgainFromTheLights) {
    auto manager = startSeries(TIME_TRIAL, CC_150, GRUMAK_CASTLE_1);
    runToFirstRace(*manager, 2);
    const auto& player = manager->getDrivers()[2];
    game->popStatesUntil(static_cast<unsigned int>(titleStack + 2));
    frame(sf::milliseconds(1));
    ASSERT_EQ(top(), "RaceEnd");
    const auto end = std::dynamic_pointer_cast<StateRaceEnd>(game->getTopState());
    ASSERT_NE(end, nullptr);
    frame(sf::milliseconds(20));  // the results' first step enters the race
    const ResultsChoices& choices = end->getChoices();
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices.text(1), ResultsChoices::RACE_GHOST_AGAIN_TEXT);
    game->deliverEvent(series::keyEvent(Key::MENU_DOWN));
    EXPECT_EQ(choices.getCursor(), 1u);
    game->deliverEvent(series::keyEvent(Key::ACCEPT));
    ASSERT_TRUE(framesUntil(sf::milliseconds(20), [&] { return top() == "RaceStart"; }, 10));
    EXPECT_EQ(manager->getPositions()[0], player.get());
    expectRaceSetUp(*manager, GRUMAK_CASTLE_1, series::charactersOf(manager->getPositions()));
    for (const auto& driver : manager->getDrivers()) {
        EXPECT_EQ(driver->takesPart, driver == player) << driver->id;
    }
    EXPECT_EQ(player->powerUp, PowerUps::MUSHROOM);
    const auto start = std::dynamic_pointer_cast<StateRaceStart>(game->getTopState());
    EXPECT_EQ(start->getElapsed(), StateRaceStart::ANIMATION_TURN_TIME) << "no fly-over";
}

TEST(RaceAgainLine, SaysWhetherTheNextRaceIsAgainstThisRun) {
    const sf::Time run = sf::seconds(80.0f);
    const struct {
        bool kept;
        std::optional<sf::Time> runTime;
        bool ghostRaced;
        std::optional<sf::Time> ghostFinish;
        const char* text;
    } cases[] = {
        {true, run, true, sf::seconds(81.0f), ResultsChoices::RACE_NEW_GHOST_TEXT},
        {true, run, true, run, ResultsChoices::RACE_NEW_GHOST_TEXT},  // as fast: the player's
        // Faster than the player's old ghost, slower than the shipped one it raced.
        {true, run, true, sf::seconds(79.0f), ResultsChoices::RACE_GHOST_AGAIN_TEXT},
        {false, run, true, sf::seconds(81.0f), ResultsChoices::RACE_GHOST_AGAIN_TEXT},
        {true, run, true, std::nullopt, ResultsChoices::RACE_NEW_GHOST_TEXT},
        {false, std::nullopt, true, sf::seconds(81.0f), ResultsChoices::RACE_GHOST_AGAIN_TEXT},
        {true, run, false, std::nullopt, ResultsChoices::RACE_NEW_GHOST_TEXT},
        {false, run, false, std::nullopt, ResultsChoices::RETRY_TEXT},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StateRaceEnd::raceAgainText(c.kept, c.runTime, c.ghostRaced, c.ghostFinish),
                  c.text)
            << c.kept << " " << c.ghostRaced;
    }
}

// "retry" in the pause menu over the start sequence: the race's screens go and the same race
// is set up again, on the grid it started from (not the order the race left the ranking in),
// at the lights.
TEST_F(RaceManager, RetryRunsTheSameRaceAgainFromTheLightsOnItsGrid) {
    auto manager = startSeries(VERSUS, CC_100, FENNICK_CIRCUIT_2);
    runToFirstRace(*manager, 4);
    const Order grid = series::charactersOf(manager->getPositions());
    expectRaceSetUp(*manager, FENNICK_CIRCUIT_2, grid);
    std::reverse(manager->getPositions().begin(), manager->getPositions().end());
    game->deliverEvent(series::keyEvent(Key::PAUSE));
    auto pause = std::dynamic_pointer_cast<StateRacePause>(game->getTopState());
    ASSERT_NE(pause, nullptr) << top();
    ASSERT_TRUE(pause->offersRetry());
    frame(sf::milliseconds(20));
    game->deliverEvent(series::keyEvent(Key::MENU_DOWN));
    game->deliverEvent(series::keyEvent(Key::ACCEPT));
    ASSERT_TRUE(framesUntil(sf::milliseconds(100), [&] { return top() == "RaceStart"; }, 20));
    expectRaceSetUp(*manager, FENNICK_CIRCUIT_2, grid);
    const auto start = std::dynamic_pointer_cast<StateRaceStart>(game->getTopState());
    EXPECT_EQ(start->getElapsed(), StateRaceStart::ANIMATION_TURN_TIME) << "no fly-over";
}

TEST_F(RaceManager, AVersusRaceOnCircuit3GoesStraightToTheCeremonyWithTheFinishingOrder) {
    auto manager = startSeries(VERSUS, CC_150, GRUMAK_CASTLE_1);
    runToFirstRace(*manager, 6);
    const int player = manager->getPlayerIndex();
    const Driver& playerDriver = *manager->getDrivers()[player];
    // The player's kart has a handling of its own: its character's with the player's factor.
    const VehicleProperties expected = RaceGrid::DRIVER_PROPERTIES[player]->makePlayer();
    EXPECT_FALSE(*playerDriver.vehicle == *RaceGrid::DRIVER_PROPERTIES[player]);
    EXPECT_EQ(playerDriver.vehicle->maxNormalLinearSpeed, expected.maxNormalLinearSpeed);
    EXPECT_EQ(playerDriver.vehicle->turningAcceleration, expected.turningAcceleration);
    Order grid = series::charactersOf(manager->getPositions());
    EXPECT_EQ(grid[7], player) << "the player starts eighth";
    expectRaceSetUp(*manager, GRUMAK_CASTLE_1, grid);
    for (const auto& driver : manager->getDrivers()) {
        if (driver.get() != &playerDriver) {
            EXPECT_EQ(driver->controlType, DriverControlType::AI_GRADIENT);
        }
    }

    // The player (6) third.
    const Order withPlayer = {4, 1, 6, 7, 5, 3, 2, 0};
    finishRace(*manager, withPlayer);
    frame(sf::milliseconds(20));
    EXPECT_EQ(manager->getSeriesState(), StateRaceManager::CEREMONY);
    EXPECT_EQ(top(), "RaceManager") << "no standings after a versus race";
    EXPECT_EQ(series::charactersOf(manager->getStandings()), withPlayer);
    EXPECT_EQ(series::pointsOf(manager->getStandings()), (std::array<int, NUM_DRIVERS>{}));

    frame(sf::milliseconds(20));
    auto ceremony = std::dynamic_pointer_cast<StateCongratulations>(game->getTopState());
    ASSERT_TRUE(ceremony);
    EXPECT_EQ(ceremony->getPlayerPlace(), 3);
    EXPECT_EQ(ceremony->getTextLines()[0], "150cc versus");
    EXPECT_EQ(Map::getCourse(), CIRCUIT_ASSET_NAMES[GRUMAK_CASTLE_1]) << "on the circuit raced";

    // After the ceremony the manager and the title go: the bottom state is left to bring a
    // fresh title.
    game->popState();
    frame(sf::milliseconds(1));
    frame(sf::milliseconds(20));
    EXPECT_EQ(game->getStackSize(), 1u);
}

TEST_F(RaceManager, AGrandPrixRunsItsCupsFiveCircuitsInOrderWithTheStandingsAfterEachRace) {
    Records::clear();
    // The circuit given is a versus race's: a grand prix races its cup's.
    auto manager = startSeries(GRAND_PRIX, CC_50, MAPLE_MEADOWS_1, BREEZE_CUP);
    const auto& circuits = CUP_CIRCUITS[BREEZE_CUP];
    runToFirstRace(*manager, 3);
    const int player = manager->getPlayerIndex();
    Order grid = series::charactersOf(manager->getPositions());
    EXPECT_EQ(grid[7], player) << "the player starts eighth";
    std::vector<Order> finishes;
    for (int race = 0; race < GRAND_PRIX_RACES; race++) {
        SCOPED_TRACE("race " + std::to_string(race + 1));
        if (race > 0) {
            ASSERT_EQ(manager->getSeriesState(), StateRaceManager::SET_UP_RACE);
            frame(sf::milliseconds(20));
        }
        expectRaceSetUp(*manager, circuits[race], grid);
        // Retrying a later race would undo the standings: only the first offers it.
        game->deliverEvent(series::keyEvent(Key::PAUSE));
        const auto pause = std::dynamic_pointer_cast<StateRacePause>(game->getTopState());
        ASSERT_NE(pause, nullptr) << top();
        EXPECT_EQ(pause->offersRetry(), race == 0);
        game->popState();
        frame(sf::milliseconds(1));
        finishRace(*manager, FINISHES[race]);
        finishes.push_back(FINISHES[race]);

        frame(sf::milliseconds(20));
        auto standings = std::dynamic_pointer_cast<StateGPStandings>(game->getTopState());
        ASSERT_TRUE(standings) << top();
        EXPECT_EQ(standings->getCircuitIndex(), circuits[race]);
        acknowledgeStandings();
        EXPECT_EQ(series::standingsOf(manager->getStandings()),
                  series::expectedStandings(finishes));
        // The next grid is this race's finishing order.
        grid = FINISHES[race];
    }
    EXPECT_EQ(manager->getSeriesState(), StateRaceManager::CEREMONY);
    frame(sf::milliseconds(20));
    auto ceremony = std::dynamic_pointer_cast<StateCongratulations>(game->getTopState());
    ASSERT_TRUE(ceremony) << top();
    EXPECT_EQ(Map::getCourse(), CIRCUIT_ASSET_NAMES[PHANTOM_HOLLOW_2]);
    EXPECT_EQ(ceremony->getTextLines()[0], "50cc breeze cup");
    const auto& finalOrder = series::charactersOf(manager->getStandings());
    const int place =
        static_cast<int>(std::find(finalOrder.begin(), finalOrder.end(), player) - finalOrder.begin()) + 1;
    EXPECT_EQ(ceremony->getPlayerPlace(), place);
    // A trophy won is kept with the records, by its cup and class.
    EXPECT_EQ(Records::trophy(BREEZE_CUP, CC_50), place <= Records::TROPHY_PLACES ? place : 0);

    game->popState();
    frame(sf::milliseconds(1));
    frame(sf::milliseconds(20));
    EXPECT_EQ(game->getStackSize(), 1u);
}

sf::Event acceptEvent(sf::Event::EventType type) {
    sf::Event event = series::keyEvent(Key::ACCEPT);
    event.type = type;
    return event;
}

TEST_F(RaceManager, AnAcceptPressedAfterTheConfirmationSkipsTheFlyOverAKeyHeldOnDoesNot) {
    const sf::Event press = acceptEvent(sf::Event::KeyPressed);
    const sf::Event release = acceptEvent(sf::Event::KeyReleased);
    const struct {
        const char* name;
        std::vector<sf::Event> duringFade, whileSettingUp;
        bool skipped;
    } cases[] = {
        {"let go and pressed again during the fade", {release, press}, {}, true},
        {"let go, pressed again while the race is set up", {release}, {release, press}, true},
        {"held on, repeating", {press, press, press}, {press}, false},
        {"let go only", {release}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto manager = startSeries(VERSUS, CC_50, MAPLE_MEADOWS_1);
        frame(sf::milliseconds(20));
        auto selection = std::dynamic_pointer_cast<StatePlayerSelection>(game->getTopState());
        ASSERT_TRUE(selection);
        ASSERT_TRUE(framesUntil(sf::milliseconds(100), [&] {
            return selection->getSelectionState() == StatePlayerSelection::CHOOSING;
        }));
        // The confirming press: the key is down when the fade begins.
        Input::TestKeyboard keyboard;
        keyboard.heldKeys.insert(Input::get(Key::ACCEPT));
        Input::useTestKeyboard(keyboard);
        game->deliverEvent(press);
        game->deliverEvent(release);
        game->deliverEvent(press);
        ASSERT_EQ(selection->getSelectionState(), StatePlayerSelection::CONFIRMED_FADE_OUT);
        frame(sf::milliseconds(300));
        for (const sf::Event& event : c.duringFade) game->deliverEvent(event);
        ASSERT_TRUE(framesUntil(sf::milliseconds(100),
                                [&] { return game->getTopState() != selection; }));
        for (const sf::Event& event : c.whileSettingUp) game->deliverEvent(event);
        ASSERT_TRUE(framesUntil(sf::milliseconds(20), [&] { return top() == "RaceStart"; }));
        auto start = std::dynamic_pointer_cast<StateRaceStart>(game->getTopState());
        EXPECT_EQ(start->getElapsed(),
                  c.skipped ? StateRaceStart::ANIMATION_TURN_TIME : sf::Time::Zero);
        Input::useTestKeyboard(Input::TestKeyboard());
        game->popStatesUntil(static_cast<unsigned int>(titleStack));
        frame(sf::milliseconds(1));
    }
}

TEST_F(RaceManager, TheFirstGridPutsThePlayerLastAndTheOthersInRandomOrder) {
    std::set<Order> gridsSeen;
    for (int series = 0; series < 6; series++) {
        StateRaceManager manager(*game, GRAND_PRIX, CC_150);
        manager.init(CC_SPEED_SCALE_FACTORS[CC_150], CC_PLAYER_CHARACTER_MULTIPLIERS[CC_150],
                     MAPLE_MEADOWS_1);
        manager.setPlayer();
        const Order grid = series::charactersOf(manager.getPositions());
        EXPECT_EQ(grid[7], manager.getPlayerIndex());
        Order sorted = grid;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (Order{0, 1, 2, 3, 4, 5, 6, 7}));
        for (const auto& driver : manager.getDrivers()) {
            EXPECT_EQ(driver->controlType, DriverControlType::AI_GRADIENT);
        }
        gridsSeen.insert(grid);
    }
    EXPECT_GT(gridsSeen.size(), 1u);
}

}  // namespace
