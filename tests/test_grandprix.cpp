// A whole grand prix through the real states, on the last and hardest cup: the manager, then for
// each of the cup's circuits the start sequence, the race and the race end, with the player's
// kart driven by the computer steering, and the standings; then the ceremony, which names the
// cup. The game runs on chosen clock readings, much faster than real time. The final standings
// must be the points of each race's finishing order added up, ties in their earlier order; the
// ceremony then ends the series and the title comes back.
#include <gtest/gtest.h>

#include <cstdio>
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

namespace {

using series::Order;

class GrandPrix : public series::SeriesTest {};

// Long frames: many fixed steps and one drawn picture each. A frame over a second is dropped.
const sf::Time FRAME = sf::milliseconds(500);
// No race of the series takes this long, even with the slowest karts.
const sf::Time RACE_LIMIT = sf::seconds(600.0f);
// The results are photographed this far in, with the finishers lined up.
const sf::Time RESULTS_SHOT = sf::seconds(4.0f);

TEST_F(GrandPrix, AWholeGrandPrixThroughTheRealStatesEndsWithThePointsOfEachFinish) {
    std::remove(RaceRecording::getLastRacePath().c_str());
    StateRaceManager::setComputerSteersPlayer(true);
    Records::clear();
    const auto& circuits = CUP_CIRCUITS[COMET_CUP];
    auto manager = startSeries(GRAND_PRIX, CC_150, MAPLE_MEADOWS_1, COMET_CUP);
    capture::ShotFolder shots("grandprix");
    std::shared_ptr<StateRaceEnd> results;
    int recordsSet = 0;
    bool resultsShot = false;

    std::vector<Order> finishes;
    std::vector<std::string> coursesRaced;
    Order expectedGrid{};
    bool gridChecked = false;
    constexpr int PLAYER = 5;
    frame(FRAME);
    choosePlayer(PLAYER);
    if (HasFatalFailure()) return;
    ASSERT_EQ(manager->getPlayerIndex(), PLAYER);
    const int player = PLAYER;
    const sf::Time seriesLimit = clock + static_cast<float>(GRAND_PRIX_RACES) * RACE_LIMIT;

    while (game->getStackSize() > titleStack && clock < seriesLimit) {
        const std::string screen = top();
        if (screen == "RaceStart" && !gridChecked) {
            // The grid: the player last in the first race, then the last finishing order.
            coursesRaced.push_back(Map::getCourse());
            const Order grid = series::charactersOf(manager->getPositions());
            if (finishes.empty()) {
                EXPECT_EQ(grid[7], player);
            } else {
                EXPECT_EQ(grid, expectedGrid) << "race " << finishes.size() + 1;
            }
            gridChecked = true;
        } else if (screen == "RaceEnd") {
            results = std::dynamic_pointer_cast<StateRaceEnd>(game->getTopState());
            if (finishes.empty() && !resultsShot && results->getElapsed() >= RESULTS_SHOT) {
                game->getCanvas().getTexture().copyToImage().saveToFile(shots.file("results_race1"));
                resultsShot = true;
            }
        } else if (screen == "GPStandings") {
            // A finish on a circuit without records sets both, and the results said so; a
            // player stopped in last place has no race time to record.
            const RaceCircuit circuit = circuits[finishes.size()];
            const Records::Best best = Records::best(circuit, CC_150);
            if (results && results->getRecordPanel()) {
                EXPECT_TRUE(results->getRecordPanel()->showsNewRecord());
                EXPECT_GT(best.lap, sf::Time::Zero);
                EXPECT_LE(best.lap * static_cast<sf::Int64>(RACE_LAPS), best.race);
                recordsSet++;
            } else {
                EXPECT_EQ(best, Records::Best{}) << "race " << finishes.size() + 1;
            }
            // The race was kept as the last race: played headless, it is the same race, to the
            // player's finish time.
            {
                const ReplayFile::Decoded lastRace =
                    ReplayFile::load(RaceRecording::getLastRacePath());
                ASSERT_TRUE(lastRace.ok) << lastRace.problem;
                EXPECT_EQ("assets/circuit/" + lastRace.replay.opening.circuit,
                          CIRCUIT_ASSET_NAMES[circuit]);
                EXPECT_EQ(lastRace.replay.opening.series, RaceOpening::Series::GRAND_PRIX);
                ReplayPlayer replay(lastRace.replay);
                ASSERT_TRUE(replay.load());
                EXPECT_EQ(replay.playToEnd(), ReplayPlayer::Status::FINISHED)
                    << "race " << finishes.size() + 1 << ": "
                    << ReplayPlayer::describe(replay.getDivergence());
                const HeadlessDriverResult& played = replay.getRace().getResults()[player];
                EXPECT_EQ(played.finished, results && results->getRecordPanel());
                if (played.finished) {
                    EXPECT_EQ(played.finishTime, best.race) << "race " << finishes.size() + 1;
                }
            }
            results.reset();
            // The race is over: the ranking holds its finishing order.
            finishes.push_back(series::charactersOf(manager->getPositions()));
            expectedGrid = finishes.back();
            gridChecked = false;
            // A look at the table the player gets after the first and the last race: the
            // points to come, then the new order.
            const bool look = finishes.size() == 1 || finishes.size() == GRAND_PRIX_RACES;
            acknowledgeStandings([&](StateGPStandings::Phase phase) {
                if (!look) return;
                const std::string when =
                    phase == StateGPStandings::OLD_TOTALS ? "_old_totals" : "_new_order";
                game->getCanvas().getTexture().copyToImage().saveToFile(
                    shots.file("standings_race" + std::to_string(finishes.size()) + when));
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
    for (int c = 0; c < GRAND_PRIX_RACES; c++) {
        EXPECT_EQ(coursesRaced[c], CIRCUIT_ASSET_NAMES[circuits[c]]) << "race " << c + 1;
    }
    // Each race really ran: its finishing order is not simply its grid.
    int racesReordered = 0;
    for (int race = 1; race < GRAND_PRIX_RACES; race++) racesReordered += finishes[race] != finishes[race - 1];
    EXPECT_GT(racesReordered, 0);
    EXPECT_EQ(series::standingsOf(manager->getStandings()), series::expectedStandings(finishes));
    // The computer drives the player's kart as well as the others: it finishes some races.
    EXPECT_GT(recordsSet, 0);
    // The ceremony names the cup; a trophy the player won in it is kept with the records.
    const auto ceremony = std::dynamic_pointer_cast<StateCongratulations>(game->getTopState());
    ASSERT_TRUE(ceremony);
    EXPECT_EQ(ceremony->getTextLines()[0], "150cc comet cup");
    const int place = ceremony->getPlayerPlace();
    EXPECT_EQ(Records::trophy(COMET_CUP, CC_150), place <= Records::TROPHY_PLACES ? place : 0);

    // The ceremony runs its course by itself; then the series goes and takes the title it came
    // from along, leaving the bottom state on top, which brings a fresh title on its next step.
    const sf::Time ceremonyLimit = clock + StateCongratulations::TIME_WAIT + sf::seconds(5.0f);
    while (game->getStackSize() >= titleStack && clock < ceremonyLimit) frame(FRAME);
    EXPECT_EQ(game->getStackSize(), titleStack - 1) << "the ceremony did not end the series";
    EXPECT_EQ(top(), "InitLoad");
}

}  // namespace
