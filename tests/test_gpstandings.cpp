// The grand-prix standings: the points of a race by place, the sort that keeps ties in their
// earlier order, the phases with the keys they answer and ignore, the blinking of the player's
// row by frames, and the screen a player sees after the first race.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/game.h"
#include "audiotestsupport.h"
#include "capture_support.h"
#include "input/input.h"
#include "race/racegrid.h"
#include "shared/definitions.h"
#include "states/gpstandings.h"

namespace {

using Standings = StateGPStandings::Standings;
using Phase = StateGPStandings::Phase;

// A state under the standings, standing for the race manager.
class Below : public State {
   public:
    using State::State;
    std::string string() const override { return "Below"; }
};

// Looks the key up in the current bindings at the moment of the call, so the defaults that SetUp
// restores decide which key is sent. The four false values leave the modifier keys up.
sf::Event keyEvent(Key action) {
    sf::Event event;
    event.type = sf::Event::KeyPressed;
    event.key = sf::Event::KeyEvent{Input::get(action), false, false, false, false};
    return event;
}

// Game, drivers and clock are static and live for the whole suite, while the race order, the table
// and the stack size belong to one test, since GoogleTest builds a new fixture object for each. A
// test fills raceOrder and table first, then calls pushStandings, then moves time on with frame.
class GPStandings : public ::testing::Test {
   protected:
    static void SetUpTestSuite() {
        audiotest::recordingPath();
        game = std::make_unique<Game>(256, 224, 60);
        game->pushState(std::make_shared<Below>(*game));
        // Driver c is made for character c, so an index into drivers is also the id that
        // charactersOf reads back.
        for (int c = 0; c < NUM_DRIVERS; c++) {
            drivers[c] = RaceGrid::makeDriver(c, c, CC_100, &positions);
        }
    }
    // Static members would otherwise live until the program exits. The drivers are let go first
    // and the game after them.
    static void TearDownTestSuite() {
        for (auto& driver : drivers) driver.reset();
        game.reset();
    }

    void SetUp() override {
        Input::resetDefaults();
        // Taken before the test pushes anything, so TearDown and the end of the key test can tell
        // whether the standings are still on the stack.
        baseStack = game->getStackSize();
    }
    void TearDown() override {
        // Several tests end with their screen still open. It is taken off here and one short frame
        // is run, so the next test starts from the same stack and the state is gone before the
        // table it works on.
        if (game->getStackSize() > baseStack) {
            game->popStatesUntil(static_cast<unsigned int>(baseStack));
            frame(sf::milliseconds(1));
        }
    }

    // The ranking of a race in the given order of characters.
    static RaceRankingArray ranking(const std::array<int, NUM_DRIVERS>& characters) {
        // Index k is the place, 0 for the winner. The entries are plain pointers into drivers,
        // which keeps the ownership, so they hold until TearDownTestSuite.
        RaceRankingArray result{};
        for (int k = 0; k < NUM_DRIVERS; k++) result[k] = drivers[characters[k]].get();
        return result;
    }
    // Standings of the characters in this order with these points.
    static Standings standings(const std::array<int, NUM_DRIVERS>& characters,
                               const std::array<int, NUM_DRIVERS>& points) {
        Standings result{};
        for (int k = 0; k < NUM_DRIVERS; k++) result[k] = {drivers[characters[k]].get(), points[k]};
        return result;
    }
    // Turns the table into ids, so the expected orders can be written as plain numbers and a
    // failure prints them.
    static std::array<int, NUM_DRIVERS> charactersOf(const Standings& table) {
        std::array<int, NUM_DRIVERS> result{};
        for (int k = 0; k < NUM_DRIVERS; k++) result[k] = table[k].first->id;
        return result;
    }
    static std::array<int, NUM_DRIVERS> pointsOf(const Standings& table) {
        std::array<int, NUM_DRIVERS> result{};
        for (int k = 0; k < NUM_DRIVERS; k++) result[k] = table[k].second;
        return result;
    }

    // The state works on the fixture's own table and not on a copy: the tests read the new order
    // and points from it while the screen runs and after it has closed. Both raceOrder and table
    // must therefore be filled before this call.
    std::shared_ptr<StateGPStandings> pushStandings(int circuit, int player) {
        auto state = std::make_shared<StateGPStandings>(*game, raceOrder, table, circuit, player);
        state->init();
        game->pushState(state);
        return state;
    }

    void frame(sf::Time dt) {
        // runFrame takes a reading of the clock and not a length of time, so dt is added to the
        // running total first.
        clock += dt;
        game->runFrame(clock);
    }
    // Frames of dt until the condition holds (at most `limit` frames).
    bool framesUntil(sf::Time dt, const std::function<bool()>& condition, int limit = 200) {
        // The condition is tested before each frame, so one that already holds costs no frame. The
        // final test after the loop lets a change made by the last allowed frame count as well. At
        // 50 ms a frame, the default limit covers 10 seconds.
        for (int i = 0; i < limit && !condition(); i++) frame(dt);
        return condition();
    }

    static inline std::unique_ptr<Game> game;
    static inline std::array<std::shared_ptr<Driver>, NUM_DRIVERS> drivers;
    static inline RaceRankingArray positions{};
    // One clock for the suite's game: its readings only go forwards.
    static inline sf::Time clock;
    std::size_t baseStack = 0;
    // New for each test, and must outlive the pushed state, which TearDown ensures.
    RaceRankingArray raceOrder{};
    Standings table{};
};

const std::array<int, NUM_DRIVERS> IN_CHARACTER_ORDER = {0, 1, 2, 3, 4, 5, 6, 7};
const std::array<int, NUM_DRIVERS> NO_POINTS = {0, 0, 0, 0, 0, 0, 0, 0};

// ---------------------------------------------------------------------------------------------
// Points

TEST_F(GPStandings, PointsByPlaceAreAddedAndTheTableSortedWithTiesInTheirEarlierOrder) {
    // Each pair of arrays runs in parallel: beforePoints[k] belongs to the character before[k],
    // and afterPoints[k] to after[k]. finish lists characters by place.
    struct Case {
        const char* what;
        std::array<int, NUM_DRIVERS> before, beforePoints;
        std::array<int, NUM_DRIVERS> finish;
        std::array<int, NUM_DRIVERS> after, afterPoints;
    };
    // Places earn 10, 8, 6, 4, 3, 2, 1 and 0. In the second case character 2 wins and goes from 9
    // to 19, which lifts it from third row to first, while 3 goes from 8 to 16 and follows it.
    const std::vector<Case> cases = {
        {"first race: the finishing order with the points of each place",
         IN_CHARACTER_ORDER, NO_POINTS,
         {3, 5, 0, 7, 1, 2, 6, 4},
         {3, 5, 0, 7, 1, 2, 6, 4}, {10, 8, 6, 4, 3, 2, 1, 0}},
        {"a tie: the driver ahead before the race stays ahead",
         {0, 1, 2, 3, 4, 5, 6, 7}, {12, 10, 9, 8, 4, 3, 1, 0},
         // 0 gets nothing and 1 gets 2: both on 12, 0 stays in front.
         {2, 3, 4, 5, 6, 1, 7, 0},
         {2, 3, 0, 1, 4, 5, 6, 7}, {19, 16, 12, 12, 10, 7, 4, 1}},
        {"a tie reached from below does not pass",
         {6, 2, 4, 0, 1, 3, 5, 7}, {20, 15, 15, 9, 8, 2, 1, 0},
         // 2 and 4 on 15 before; 4 gets 1 and passes 2, which gets nothing. 1 (8 + 8) comes
         // level with 4 from below and stays behind it.
         {0, 1, 6, 3, 5, 7, 4, 2},
         {6, 0, 4, 1, 2, 3, 5, 7}, {26, 19, 16, 16, 15, 6, 4, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Standings table = standings(c.before, c.beforePoints);
        // The points are worked out from the table as it stood before the race. addPoints then
        // adds them and reorders the same table in place, so both columns are checked afterwards.
        const auto points = StateGPStandings::racePointsOf(ranking(c.finish), table);
        StateGPStandings::addPoints(table, points);
        EXPECT_EQ(charactersOf(table), c.after);
        EXPECT_EQ(pointsOf(table), c.afterPoints);
    }
}

TEST_F(GPStandings, ADriverMissingFromTheRankingGetsNothingAndIsReported) {
    // The table below is in character order, so index and character agree in points, whichever of
    // the two is meant.
    RaceRankingArray broken = ranking({4, 1, 2, 3, 0, 5, 6, 7});
    broken[1] = drivers[4].get();  // 1 is lost, 4 twice
    const Standings table = standings(IN_CHARACTER_ORDER, NO_POINTS);
    capture::CapturedErrors errors;
    const auto points = StateGPStandings::racePointsOf(broken, table);
    // Character 4 stands in the first two places and gets the 10 of the first, neither the 8 of
    // the second nor the sum. Character 0 in fifth place still gets its 3, so one bad entry does
    // not shift the others. Exactly one line is reported, for character 1.
    EXPECT_EQ(points[1], 0);
    EXPECT_EQ(points[4], 10);
    EXPECT_EQ(points[0], 3);
    EXPECT_EQ(errors.linesContaining("Error: Unable to find player in race ranking array"), 1);
}

// The name column is 15 characters wide: "fennick" and a space leave room for seven dots, "tortel
// guard" and a space for two. The number in brackets is not padded, and a false last argument
// leaves the brackets out.
TEST_F(GPStandings, RowTextsPadTheNameWithDotsAndTheTotalToTwoDigits) {
    EXPECT_EQ(StateGPStandings::nameColumn(0), "fennick .......");
    EXPECT_EQ(StateGPStandings::nameColumn(3), "tortel guard ..");
    EXPECT_EQ(StateGPStandings::pointsColumn(0, 10, true), "00 (10)");
    EXPECT_EQ(StateGPStandings::pointsColumn(7, 0, true), "07 (0)");
    EXPECT_EQ(StateGPStandings::pointsColumn(42, 6, false), "42");
}

// ---------------------------------------------------------------------------------------------
// Phases and keys

TEST_F(GPStandings, AKeyDuringTheFadeInOrWhileRowsMoveIsIgnored) {
    raceOrder = ranking({5, 2, 7, 0, 1, 3, 4, 6});
    table = standings(IN_CHARACTER_ORDER, NO_POINTS);
    auto state = pushStandings(0, 2);
    const sf::Time dt = sf::milliseconds(50);

    // Fade-in: every key of the menus does nothing.
    frame(dt);
    for (Key key : {Key::ACCEPT, Key::CANCEL, Key::MENU_UP, Key::MENU_RIGHT}) {
        game->deliverEvent(keyEvent(key));
    }
    EXPECT_EQ(state->getPhase(), Phase::FADE_IN);
    // One frame has already run since the push, so its length is taken off to get the moment the
    // fade began.
    const sf::Time fadeStart = clock - dt;
    ASSERT_TRUE(framesUntil(dt, [&] { return state->getPhase() == Phase::OLD_TOTALS; }));
    EXPECT_GT(clock - fadeStart, StateGPStandings::TIME_FADE);
    // The step that changed the phase lets no key through.
    game->deliverEvent(keyEvent(Key::ACCEPT));
    EXPECT_EQ(state->getPhase(), Phase::OLD_TOTALS);
    // A key that is not a menu key does nothing either.
    frame(dt);
    // By now a frame has passed since the phase changed, so keys do get through. This one is
    // ignored for what it is, and MENU_DOWN just after shows that a menu key other than ACCEPT
    // also starts the rows moving.
    game->deliverEvent(keyEvent(Key::ACCELERATE));
    EXPECT_EQ(state->getPhase(), Phase::OLD_TOTALS);
    game->deliverEvent(keyEvent(Key::MENU_DOWN));
    EXPECT_EQ(state->getPhase(), Phase::HIDING_ROWS);

    // Rows go one per 0.1 s from the top; keys meanwhile are ignored.
    const sf::Time rowStep = sf::milliseconds(101);
    // A frame of 101 ms just passes the 0.1 s of one row. Over eight frames the surplus is 8 ms,
    // too little to take a second row in the same frame. The count also ends the loop should the
    // phase never change.
    int expectedRows = NUM_DRIVERS;
    while (state->getPhase() == Phase::HIDING_ROWS && expectedRows > 0) {
        frame(rowStep);
        expectedRows--;
        EXPECT_EQ(state->getVisibleRows(), expectedRows);
        // With seven rows left this is 8 - 7 - 1 = 0, the top row, which is the one that has just
        // gone.
        EXPECT_FALSE(state->isRowVisible(NUM_DRIVERS - expectedRows - 1));
        game->deliverEvent(keyEvent(Key::ACCEPT));
    }
    EXPECT_EQ(table[0].second, 0) << "no points while rows go";
    // The last row is gone after eight frames. This ninth one adds the points, sorts the table and
    // turns to showing rows, with none back yet.
    frame(rowStep);
    EXPECT_EQ(state->getPhase(), Phase::SHOWING_ROWS);
    EXPECT_EQ(charactersOf(table), (std::array<int, NUM_DRIVERS>{5, 2, 7, 0, 1, 3, 4, 6}));
    // ...and back from the bottom.
    for (int rows = 1; rows <= NUM_DRIVERS; rows++) {
        game->deliverEvent(keyEvent(Key::CANCEL));
        frame(rowStep);
        EXPECT_EQ(state->getVisibleRows(), rows);
        // The first row to return is 8 - 1 = 7, the lowest. CANCEL before each frame shows that
        // keys cannot hurry this phase either.
        EXPECT_TRUE(state->isRowVisible(NUM_DRIVERS - rows));
    }
    EXPECT_EQ(state->getPhase(), Phase::WAITING);
    game->deliverEvent(keyEvent(Key::ACCEPT));
    EXPECT_EQ(state->getPhase(), Phase::WAITING) << "the step that filled the table";
    frame(dt);
    game->deliverEvent(keyEvent(Key::ACCEPT));
    EXPECT_EQ(state->getPhase(), Phase::FADE_OUT);

    // A second press changes nothing; the screen goes once the fade is over.
    game->deliverEvent(keyEvent(Key::ACCEPT));
    // The fade counts from the key press: at 900 ms the screen is still on top, and at 1100 ms it
    // is past its one second and off the stack.
    frame(sf::milliseconds(900));
    EXPECT_EQ(game->getTopState(), state);
    frame(sf::milliseconds(200));
    EXPECT_EQ(game->getStackSize(), baseStack);
    EXPECT_EQ(pointsOf(table), (std::array<int, NUM_DRIVERS>{10, 8, 6, 4, 3, 2, 1, 0}));
}

TEST_F(GPStandings, ThePlayersRowBlinksEveryThirtyUpdatesWhateverTheirLength) {
    raceOrder = ranking(IN_CHARACTER_ORDER);
    table = standings(IN_CHARACTER_ORDER, NO_POINTS);
    auto state = pushStandings(1, 4);
    EXPECT_TRUE(state->isPlayerHighlighted());
    // update is called directly, since frames of the game would make the number of updates harder
    // to hold exact. Here 29 calls leave the highlight on and the thirtieth turns it off after a
    // mere 30 microseconds.
    for (int i = 1; i < 30; i++) state->update(sf::microseconds(1));
    EXPECT_TRUE(state->isPlayerHighlighted());
    state->update(sf::microseconds(1));
    EXPECT_FALSE(state->isPlayerHighlighted()) << "after 30 updates, however short";
    EXPECT_EQ(state->getPhase(), Phase::FADE_IN);
    // Thirty more updates of 10 ms turn it on again, so the count carries on from the last change
    // and the length of an update plays no part.
    for (int i = 0; i < 29; i++) state->update(sf::seconds(0.01f));
    EXPECT_FALSE(state->isPlayerHighlighted());
    state->update(sf::seconds(0.01f));
    EXPECT_TRUE(state->isPlayerHighlighted());
}

TEST_F(GPStandings, FadeInAndFadeOutDarkenTheScreenOverOneSecond) {
    // Fractions are cut, not rounded: half of 255 is 127.5 and gives 127, a quarter is 63.75 and
    // gives 63. Times past the second stay at the end value, and a phase that is no fade gives 0.
    EXPECT_EQ(StateGPStandings::fadeAlpha(Phase::FADE_IN, sf::Time::Zero), 255);
    EXPECT_EQ(StateGPStandings::fadeAlpha(Phase::FADE_IN, sf::seconds(0.5f)), 127);
    EXPECT_EQ(StateGPStandings::fadeAlpha(Phase::FADE_IN, sf::seconds(1.2f)), 0);
    EXPECT_EQ(StateGPStandings::fadeAlpha(Phase::FADE_OUT, sf::seconds(0.25f)), 63);
    EXPECT_EQ(StateGPStandings::fadeAlpha(Phase::FADE_OUT, sf::seconds(3.0f)), 255);
    EXPECT_EQ(StateGPStandings::fadeAlpha(Phase::WAITING, sf::seconds(0.5f)), 0);
}

// ---------------------------------------------------------------------------------------------
// The picture

// Pixels of a row's band, inside the table's frame, in the text colour (the table's own colours
// are darker).
// left and right in canvas pixels.
int textPixelsInRow(const sf::Image& picture, int row, sf::Color colour, float left = 12.0f,
                    float right = 244.0f) {
    const sf::Vector2u size = picture.getSize();
    const float unit = static_cast<float>(size.y) / 224.0f;
    const auto top = static_cast<unsigned>((84.0f + 12.0f * row) * unit);
    const auto bottom = static_cast<unsigned>((84.0f + 12.0f * row + 8.0f) * unit);
    int count = 0;
    for (unsigned y = top; y < bottom; y++) {
        for (auto x = static_cast<unsigned>(left * unit); x < static_cast<unsigned>(right * unit);
             x++) {
            const sf::Color p = picture.getPixel(x, y);
            // The colour bytes widen to int before the subtraction, so a negative difference is
            // kept and the absolute value is right.
            if (std::abs(p.r - colour.r) < 40 && std::abs(p.g - colour.g) < 40 &&
                std::abs(p.b - colour.b) < 40) {
                count++;
            }
        }
    }
    return count;
}

TEST_F(GPStandings, TheScreenAfterTheFirstRaceShowsTheOldTotalsThenTheNewOrder) {
    constexpr int PLAYER = 3;
    raceOrder = ranking({6, 1, 3, 0, 7, 2, 5, 4});
    table = standings(IN_CHARACTER_ORDER, NO_POINTS);
    auto state = pushStandings(0, PLAYER);
    capture::ShotFolder shots("gpstandings");
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(512, 448));
    const auto shoot = [&](const std::string& name) {
        // Magenta marks what the state does not paint. The count at the end of the test relies on
        // it.
        target.clear(sf::Color::Magenta);
        state->draw(target);
        // The drawing has to be finished with display before the texture is copied, or the image
        // may not hold it.
        target.display();
        sf::Image picture = target.getTexture().copyToImage();
        picture.saveToFile(shots.file(name));
        return picture;
    };

    const sf::Image dark = shoot("fade_start");
    EXPECT_EQ(textPixelsInRow(dark, 0, Color::Default), 0) << "black at the start of the fade";

    ASSERT_TRUE(framesUntil(sf::milliseconds(100),
                            [&] { return state->getPhase() == Phase::OLD_TOTALS; }));
    // Highlighted on an even count of 30 updates.
    while (!state->isPlayerHighlighted()) state->update(sf::microseconds(1));
    // Every total is nought before the first race's points: the table opens in the race's order
    // (the player third), not in the meaningless one of the noughts.
    const sf::Image before = shoot("race1_old_totals");
    // The player is character 3, third in raceOrder, hence row 2 counted from nought.
    constexpr int PLAYER_ROW = 2;
    for (int row = 0; row < NUM_DRIVERS; row++) {
        SCOPED_TRACE(row);
        const sf::Color colour = row == PLAYER_ROW ? sf::Color::Yellow : Color::Default;
        EXPECT_GT(textPixelsInRow(before, row, colour), 100) << "in the race's order";
        EXPECT_EQ(table[row].first->id, raceOrder[row]->id);
    }
    EXPECT_EQ(textPixelsInRow(before, PLAYER_ROW, Color::Default), 0);
    EXPECT_EQ(textPixelsInRow(before, 0, sf::Color::Yellow), 0);

    // Half the rows gone.
    frame(sf::milliseconds(10));
    // The 10 ms frame just before is needed, because a key sent right after the step that changed
    // the phase would be dropped.
    game->deliverEvent(keyEvent(Key::ACCEPT));
    ASSERT_EQ(state->getPhase(), Phase::HIDING_ROWS);
    for (int i = 0; i < 4; i++) frame(sf::milliseconds(101));
    ASSERT_EQ(state->getVisibleRows(), 4);
    const sf::Image half = shoot("race1_rows_going");
    for (int row = 0; row < NUM_DRIVERS; row++) {
        SCOPED_TRACE(row);
        // Both colours are added, so the result does not depend on where the blinking stands.
        const int pixels = textPixelsInRow(half, row, Color::Default) +
                           textPixelsInRow(half, row, sf::Color::Yellow);
        // Four frames of 101 ms have taken rows 0 to 3 from the top, the player's row among them.
        // Rows 4 to 7 are still drawn.
        if (row < 4) {
            EXPECT_EQ(pixels, 0);
        } else {
            EXPECT_GT(pixels, 100);
        }
    }

    ASSERT_TRUE(framesUntil(sf::milliseconds(101),
                            [&] { return state->getPhase() == Phase::WAITING; }));
    while (state->isPlayerHighlighted()) state->update(sf::microseconds(1));
    const sf::Image after = shoot("race1_new_order");
    // The player finished third: its row moved to place 3, now drawn plain.
    EXPECT_EQ(table[2].first->id, PLAYER);
    for (int row = 0; row < NUM_DRIVERS; row++) {
        EXPECT_EQ(textPixelsInRow(after, row, sf::Color::Yellow), 0);
    }
    // The brackets are gone: nothing right of the totals.
    constexpr float BRACKETS_LEFT = 184.0f + 2.0f * 9.0f * 0.875f + 1.0f;
    // The limit comes to 184 + 15.75 + 1 = 200.75 canvas pixels, just right of a two-digit total.
    // What is found from there on belongs to the points in brackets, shown before the race is
    // added and absent after.
    for (int row = 0; row < NUM_DRIVERS; row++) {
        SCOPED_TRACE(row);
        EXPECT_GT(textPixelsInRow(before, row,
                                  row == PLAYER_ROW ? sf::Color::Yellow : Color::Default,
                                  BRACKETS_LEFT),
                  30);
        EXPECT_EQ(textPixelsInRow(after, row, Color::Default, BRACKETS_LEFT), 0);
    }

    int uncovered = 0;
    for (unsigned y = 0; y < after.getSize().y; y++) {
        // The comparison adds 1 for each pixel still in the clearing colour.
        for (unsigned x = 0; x < after.getSize().x; x++) uncovered += after.getPixel(x, y) == sf::Color::Magenta;
    }
    EXPECT_EQ(uncovered, 0) << "the whole window is drawn";
}

}  // namespace
