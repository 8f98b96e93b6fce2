// Two players through a whole grand prix on the real states, both karts on the computer
// steering, in fast simulated time: both choose on the two-cursor selection with their own
// keys, start at the back of the first grid, both rows blink in the standings, both finishes
// count for the records, the standings add up, and the ceremony celebrates the better placed
// player and names the other.
#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>

#include <algorithm>
#include <vector>

#include "capture_support.h"
#include "map/map.h"
#include "replay/racerecording.h"
#include "replay/replayfile.h"
#include "replay/replayplayer.h"
#include "saved/records.h"
#include "series_support.h"
#include "states/congratulations.h"
#include "states/race.h"
#include "states/raceend.h"
#include "states/racestart.h"

namespace {

using series::Order;

constexpr std::size_t P1 = Input::PLAYER_1;
constexpr std::size_t P2 = Input::PLAYER_2;

// The key is looked up in the player's current bindings at each call, so the tests name actions
// and do not depend on the default keys.
sf::Event keyOf(Key action, std::size_t player) {
    sf::Event event{};
    event.type = sf::Event::KeyPressed;
    event.key.code = Input::get(action, player);
    return event;
}

// Adds to the series fixture what two players need: key presses sent on behalf of either one, and
// a wait until the selection takes input.
class TwoPlayerSeries : public series::SeriesTest {
   protected:
    // EXPECT is used because gtest's fatal assertions work only in functions returning void. A
    // null result means another state was on top, and the caller has to assert on it.
    std::shared_ptr<StatePlayerSelection> waitForSelection() {
        auto selection = std::dynamic_pointer_cast<StatePlayerSelection>(game->getTopState());
        EXPECT_TRUE(selection) << top();
        if (!selection) return nullptr;
        EXPECT_TRUE(framesUntil(sf::milliseconds(100), [&] {
            return selection->getSelectionState() == StatePlayerSelection::CHOOSING;
        }));
        return selection;
    }
    void press(Key action, std::size_t player, int times = 1) {
        // The events are delivered one after another with no frame between them, so the selection
        // must act on each at once.
        for (int k = 0; k < times; k++) game->deliverEvent(keyOf(action, player));
    }

    // The selection writes both players' drivers here through the pointers it is given, which is
    // why the array belongs to the fixture and not to a helper.
    std::array<int, 2> chosen{};
};

// The selection runs by itself, with no series manager. Two kinds of state are checked: each
// player's own, and that of the whole selection, which moves on only when both players have
// confirmed.
TEST_F(TwoPlayerSeries, EachCursorAnswersToItsOwnPlayerAndAChosenDriverCannotBeTakenTwice) {
    auto selection = std::make_shared<StatePlayerSelection>(*game, &chosen[0], &chosen[1], nullptr);
    selection->init();
    game->pushState(selection);
    ASSERT_TRUE(framesUntil(sf::milliseconds(100), [&] {
        return selection->getSelectionState() == StatePlayerSelection::CHOOSING;
    }));
    EXPECT_EQ(chosen, (std::array<int, 2>{0, 1}));
    press(Key::MENU_RIGHT, P1, 2);
    // Drivers stand in rows of four, so moving down adds four: 1 becomes 5.
    press(Key::MENU_DOWN, P2);
    EXPECT_EQ(chosen, (std::array<int, 2>{2, 5}));
    // Player 1 asks and confirms; player 2 cannot take the same driver.
    press(Key::ACCEPT, P1, 2);
    EXPECT_EQ(selection->getPlayerState(P1), StatePlayerSelection::CONFIRMED_FADE_OUT);
    // Up and right take player 2 from 5 over 1 to 2, the driver player 1 holds. The cursor may
    // rest there; it is the accept that is refused.
    press(Key::MENU_UP, P2);
    press(Key::MENU_RIGHT, P2);
    ASSERT_EQ(chosen[1], 2);
    press(Key::ACCEPT, P2);
    EXPECT_EQ(selection->getPlayerState(P2), StatePlayerSelection::CHOOSING);
    // Player 1's cursor stays while confirmed; player 1 takes the choice back.
    press(Key::MENU_LEFT, P1);
    EXPECT_EQ(chosen[0], 2);
    press(Key::CANCEL, P1);
    EXPECT_EQ(selection->getPlayerState(P1), StatePlayerSelection::CHOOSING);
    // Player 2's cancel while choosing does not leave; their accept now takes the driver.
    press(Key::CANCEL, P2);
    EXPECT_EQ(selection->getSelectionState(), StatePlayerSelection::CHOOSING);
    press(Key::ACCEPT, P2);
    EXPECT_EQ(selection->getPlayerState(P2), StatePlayerSelection::CONFIRMING);
    press(Key::CANCEL, P2);
    EXPECT_EQ(selection->getPlayerState(P2), StatePlayerSelection::CHOOSING);
    // Two accepts are needed, the first to ask and the second to confirm. Player 2 then holds
    // driver 2, so player 1 moves on to 3 before accepting.
    press(Key::ACCEPT, P2, 2);
    press(Key::MENU_RIGHT, P1);
    press(Key::ACCEPT, P1);
    EXPECT_EQ(selection->getSelectionState(), StatePlayerSelection::CHOOSING) << "one to confirm";
    press(Key::ACCEPT, P1);
    EXPECT_EQ(selection->getSelectionState(), StatePlayerSelection::CONFIRMED_FADE_OUT);
    EXPECT_EQ(chosen, (std::array<int, 2>{3, 2}));
    capture::ShotFolder shots("two_player_selection");
    // The presses only delivered events, so a short frame is run to draw the confirmed selection
    // before the canvas is saved.
    frame(sf::milliseconds(20));
    game->getCanvas().getTexture().copyToImage().saveToFile(shots.file("both_confirmed"));
}

// A driver one player holds shows greyed out and stamped "taken" while the other still chooses,
// at any window scale; once neither chooses nothing is stamped.
TEST_F(TwoPlayerSeries, ADriverTheOtherPlayerHoldsShowsTakenWhileTheyChoose) {
    auto selection = std::make_shared<StatePlayerSelection>(*game, &chosen[0], &chosen[1], nullptr);
    selection->init();
    game->pushState(selection);
    ASSERT_TRUE(framesUntil(sf::milliseconds(100), [&] {
        return selection->getSelectionState() == StatePlayerSelection::CHOOSING;
    }));
    const auto shownTaken = [&] {
        std::vector<int> cells;
        for (int cell = 0; cell < NUM_DRIVERS; cell++) {
            if (selection->isShownTaken(cell)) cells.push_back(cell);
        }
        return cells;
    };
    // The band's middle row at the cell of the first driver, in a picture at scale k.
    const auto bandRow = [&](unsigned int k) {
        sf::RenderTexture target;
        EXPECT_TRUE(target.create(256 * k, 224 * k));
        selection->draw(target);
        target.display();
        const sf::Image shot = target.getTexture().copyToImage();
        const sf::Vector2f middle = StatePlayerSelection::PLAYER_CELL_ORIGINS[0] +
                                    StatePlayerSelection::REL_TAKEN;
        int black = 0, white = 0;
        const unsigned int y = static_cast<unsigned int>(middle.y * 224.0f * k) + 4 * k;
        for (unsigned int x = static_cast<unsigned int>((middle.x - 0.08f) * 256.0f * k);
             x < static_cast<unsigned int>((middle.x + 0.08f) * 256.0f * k); x++) {
            black += shot.getPixel(x, y) == sf::Color::Black;
            white += shot.getPixel(x, y) == sf::Color::White;
        }
        return std::make_pair(black, white);
    };
    EXPECT_TRUE(shownTaken().empty());
    for (const unsigned int k : {2u, 3u}) EXPECT_EQ(bandRow(k).first, 0) << k;

    press(Key::ACCEPT, P1);
    EXPECT_EQ(shownTaken(), std::vector<int>{0});
    for (const unsigned int k : {2u, 3u}) {
        const auto [black, white] = bandRow(k);
        EXPECT_GT(black, 10 * static_cast<int>(k)) << k;
        EXPECT_GT(white, 2 * static_cast<int>(k)) << "the word, at scale " << k;
    }
    // Player 2 on it: accept refused; on another driver and asked, nobody chooses any more.
    press(Key::MENU_LEFT, P2);
    press(Key::ACCEPT, P2);
    EXPECT_EQ(selection->getPlayerState(P2), StatePlayerSelection::CHOOSING);
    press(Key::MENU_RIGHT, P2, 2);
    press(Key::ACCEPT, P2);
    EXPECT_TRUE(shownTaken().empty());
    // Player 1 takes theirs back: player 2's is taken for player 1 now.
    press(Key::CANCEL, P1);
    EXPECT_EQ(shownTaken(), std::vector<int>{2});
}

// Long frames: many fixed steps and one drawn picture each.
const sf::Time FRAME = sf::milliseconds(500);
// Simulated time allowed for one race, with its screens before and after; the series gets this
// once per circuit.
const sf::Time RACE_LIMIT = sf::seconds(600.0f);

TEST_F(TwoPlayerSeries, AWholeTwoPlayerGrandPrixReachesTheCeremonyWithStandingsThatAddUp) {
    StateRaceManager::setComputerSteersPlayer(true);
    Records::clear();
    auto manager = std::make_shared<StateRaceManager>(*game, GRAND_PRIX, CC_150, 2);
    manager->init(CC_SPEED_SCALE_FACTORS[CC_150], CC_PLAYER_CHARACTER_MULTIPLIERS[CC_150],
                  MAPLE_MEADOWS_1);
    game->pushState(manager);
    frame(FRAME);
    ASSERT_TRUE(waitForSelection());
    capture::ShotFolder shots("two_player_series");
    const auto shoot = [&](const std::string& name) {
        game->getCanvas().getTexture().copyToImage().saveToFile(shots.file(name));
    };
    // Player 1 takes the fifth driver, player 2 the eighth, each with their own keys.
    press(Key::MENU_DOWN, P1);
    press(Key::MENU_LEFT, P2, 2);
    press(Key::ACCEPT, P1, 2);
    press(Key::ACCEPT, P2);
    frame(sf::milliseconds(20));
    shoot("selection_one_confirmed_one_asked");
    press(Key::ACCEPT, P2);
    ASSERT_TRUE(framesUntil(sf::milliseconds(100), [&] { return top() != "PlayerSelection"; }));
    ASSERT_EQ(manager->getPlayerIndices(), (std::vector<int>{4, 7}));
    const int one = 4, two = 7;

    std::vector<Order> finishes;
    Order expectedGrid{};
    bool gridChecked = false;
    std::shared_ptr<StateRace> race;
    int racesWithRecords = 0;
    const sf::Time seriesLimit = clock + static_cast<float>(GRAND_PRIX_RACES) * RACE_LIMIT;
    while (game->getStackSize() > titleStack && clock < seriesLimit) {
        const std::string screen = top();
        if (screen == "RaceStart" && finishes.empty()) {
            auto start = std::dynamic_pointer_cast<StateRaceStart>(game->getTopState());
            if (start->getElapsed() > sf::seconds(3.0f) && start->getElapsed() < sf::seconds(4.0f)) {
                shoot("race1_flyover");
            }
        }
        if (screen == "Race" && finishes.empty() && race) {
            const sf::Time now = race->getWorld().getContext().now;
            if (now > sf::seconds(20.0f) && now < sf::seconds(21.0f)) shoot("race1_racing");
        }
        if (screen == "RaceEnd") {
            auto results = std::dynamic_pointer_cast<StateRaceEnd>(game->getTopState());
            if (finishes.empty() && results->getElapsed() > sf::seconds(6.5f) &&
                results->getElapsed() < sf::seconds(7.0f)) {
                shoot("race1_results");
            }
            // With two players the results wait on their panel: player 2 takes "continue".
            if (results->choicesShown() && !results->isDone()) {
                if (finishes.empty()) shoot("race1_choices");
                press(Key::ACCEPT, P2);
            }
        }
        if (screen == "RaceStart" && !gridChecked) {
            const Order grid = series::charactersOf(manager->getPositions());
            if (finishes.empty()) {
                EXPECT_EQ(grid[6], one);
                EXPECT_EQ(grid[7], two);
            } else {
                EXPECT_EQ(grid, expectedGrid) << "race " << finishes.size() + 1;
            }
            gridChecked = true;
        } else if (screen == "Race" && !race) {
            race = std::dynamic_pointer_cast<StateRace>(game->getTopState());
            ASSERT_EQ(race->getPlayerCount(), 2u);
        } else if (screen == "GPStandings") {
            // Both players' finishes count: the record is the better of their race times.
            // The first cup, as init gives it by default.
            const RaceCircuit circuit = CUP_CIRCUITS[SPROUT_CUP][finishes.size()];
            const Records::Best best = Records::best(circuit, CC_150);
            sf::Time fastest;
            for (std::size_t n = 0; race && n < 2; n++) {
                const auto times = race->getPlayerTimes(n);
                if (!times->isFinished()) continue;
                if (fastest == sf::Time::Zero || times->getTotal() < fastest) {
                    fastest = times->getTotal();
                }
            }
            EXPECT_EQ(best.race, fastest) << "race " << finishes.size() + 1;
            racesWithRecords += fastest != sf::Time::Zero;
            // The race was kept as the last race, both players in it, and plays back bit for bit.
            const ReplayFile::Decoded lastRace = ReplayFile::load(RaceRecording::getLastRacePath());
            ASSERT_TRUE(lastRace.ok) << lastRace.problem;
            EXPECT_EQ(lastRace.replay.opening.playerCount(), 2);
            ReplayPlayer replay(lastRace.replay);
            ASSERT_TRUE(replay.load());
            EXPECT_EQ(replay.playToEnd(), ReplayPlayer::Status::FINISHED)
                << "race " << finishes.size() + 1 << ": "
                << ReplayPlayer::describe(replay.getDivergence());
            race.reset();

            finishes.push_back(series::charactersOf(manager->getPositions()));
            expectedGrid = finishes.back();
            gridChecked = false;
            auto standings = std::dynamic_pointer_cast<StateGPStandings>(game->getTopState());
            for (int character = 0; character < NUM_DRIVERS; character++) {
                EXPECT_EQ(standings->isPlayerRow(character), character == one || character == two);
            }
            acknowledgeStandings([&](StateGPStandings::Phase phase) {
                if (finishes.size() == 1 && phase == StateGPStandings::OLD_TOTALS) {
                    shoot("standings_race1");
                }
            });
            if (HasFatalFailure()) return;
            continue;
        } else if (screen == "Congratulations") {
            break;
        }
        frame(FRAME);
    }

    ASSERT_EQ(top(), "Congratulations") << "the series did not reach the ceremony in time";
    ASSERT_EQ(finishes.size(), static_cast<std::size_t>(GRAND_PRIX_RACES));
    EXPECT_EQ(series::standingsOf(manager->getStandings()), series::expectedStandings(finishes));
    EXPECT_GT(racesWithRecords, 0);

    // The better placed player is celebrated, the other named on the last line.
    const auto table = series::standingsOf(manager->getStandings());
    const auto placeOf = [&](int character) {
        return std::find_if(table.begin(), table.end(),
                            [&](const auto& entry) { return entry.first == character; }) -
               table.begin() + 1;
    };
    const bool oneAhead = placeOf(one) < placeOf(two);
    const int better = oneAhead ? one : two, other = oneAhead ? two : one;
    auto ceremony = std::dynamic_pointer_cast<StateCongratulations>(game->getTopState());
    EXPECT_EQ(ceremony->getCelebratedPlayer(), better);
    EXPECT_EQ(ceremony->getPlayerPlace(), placeOf(better));
    EXPECT_EQ(ceremony->getTextLines()[1],
              StateCongratulations::resultLine(better, static_cast<int>(placeOf(better))));
    EXPECT_EQ(ceremony->getTextLines()[2],
              StateCongratulations::resultLine(other, static_cast<int>(placeOf(other))));

    for (int k = 0; k < 20; k++) frame(FRAME);
    shoot("ceremony");
    const sf::Time ceremonyLimit = clock + StateCongratulations::TIME_WAIT + sf::seconds(5.0f);
    while (game->getStackSize() >= titleStack && clock < ceremonyLimit) frame(FRAME);
    EXPECT_EQ(game->getStackSize(), titleStack - 1) << "the ceremony did not end the series";
}

}  // namespace
