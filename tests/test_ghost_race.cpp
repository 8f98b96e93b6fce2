// A time trial against its ghost through the real states, the player's kart driven by the
// computer steering: each lap line shows the gap to the ghost's own time at that line; the
// finished run becomes the player's ghost; "race the new ghost" starts the same circuit again
// with it. The game runs on chosen clock readings, much faster than real time.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "capture_support.h"
#include "gui/lapnotice.h"
#include "map/map.h"
#include "replay/ghostfiles.h"
#include "replay/racerecording.h"
#include "series_support.h"
#include "states/race.h"
#include "states/raceend.h"

namespace {

class GhostRace : public series::SeriesTest {};

// Frames of a fifth of a second: a lap notice shows for twenty of them.
const sf::Time FRAME = sf::milliseconds(200);
const sf::Time RACE_LIMIT = sf::seconds(600.0f);
const sf::Time RESULTS_SHOT = sf::seconds(4.0f);
const sf::Time GHOST_SHOT = sf::seconds(3.0f);
constexpr int PLAYER = 3;
constexpr RaceCircuit CIRCUIT = MAPLE_MEADOWS_1;
const std::string CIRCUIT_NAME = "maple_meadows_1";

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(GhostRace, EachLapLineShowsTheGapToTheGhostAndTheRunBecomesTheNextGhost) {
    std::error_code error;
    std::filesystem::remove_all(GhostFiles::getFolder(), error);
    const std::optional<GhostTrack> shipped =
        GhostTrack::load(GhostFiles::shippedGhostPath(CIRCUIT_NAME, CC_150));
    ASSERT_TRUE(shipped.has_value());
    StateRaceManager::setComputerSteersPlayer(true);
    auto manager = startSeries(TIME_TRIAL, CC_150, CIRCUIT);
    capture::ShotFolder shots("ghostrace");
    frame(FRAME);
    choosePlayer(PLAYER);
    if (HasFatalFailure()) return;

    std::size_t lapsSeen = 0;
    bool ghostShot = false, resultsShot = false;
    const sf::Time limit = clock + RACE_LIMIT;
    while (top() != "RaceEnd" && clock < limit) {
        frame(FRAME);
        const auto race = std::dynamic_pointer_cast<StateRace>(game->getTopState());
        if (!race) continue;
        if (!ghostShot && race->getWorld().getContext().now >= GHOST_SHOT) {
            game->getCanvas().getTexture().copyToImage().saveToFile(shots.file("ghost_ahead"));
            ghostShot = true;
        }
        const std::vector<sf::Time>& laps = race->getPlayerTimes()->getLaps();
        if (laps.size() == lapsSeen || laps.size() >= RACE_LAPS) continue;
        lapsSeen = laps.size();
        sf::Time line;
        for (const sf::Time& lap : laps) line += lap;
        const std::optional<sf::Time> ghostLine = shipped->lapLineTime(static_cast<int>(lapsSeen));
        ASSERT_TRUE(ghostLine.has_value());
        const LapNotice& notice = race->getLapNotice();
        EXPECT_TRUE(notice.isShown());
        EXPECT_EQ(notice.getGhostGapText(), LapNotice::gap(line, *ghostLine)) << "lap " << lapsSeen;
        EXPECT_EQ(notice.isAheadOfGhost(), line <= *ghostLine) << "lap " << lapsSeen;
        if (lapsSeen == 1) game->getCanvas().getTexture().copyToImage().saveToFile(shots.file("lap1"));
    }
    EXPECT_EQ(lapsSeen, static_cast<std::size_t>(RACE_LAPS - 1));
    ASSERT_EQ(top(), "RaceEnd");

    // The finished run is the player's ghost now (there was none before it).
    const std::string own = GhostFiles::playerGhostPath(CIRCUIT_NAME, CC_150);
    EXPECT_EQ(readAll(own), readAll(RaceRecording::getLastRacePath()));

    // The next race is against this run only when it beat the shipped ghost as well.
    const auto results = std::dynamic_pointer_cast<StateRaceEnd>(game->getTopState());
    ASSERT_TRUE(framesUntil(FRAME, [&] { return results->getElapsed() >= RESULTS_SHOT; }));
    game->deliverEvent(series::keyEvent(Key::MENU_DOWN));
    frame(FRAME);
    game->getCanvas().getTexture().copyToImage().saveToFile(shots.file("results"));
    resultsShot = true;
    ASSERT_TRUE(results->getRecordPanel().has_value());
    const sf::Time run = results->getRecordPanel()->getRaceTime();
    const bool beatShipped = run <= *shipped->lapLineTime(RACE_LAPS);
    ASSERT_EQ(results->getChoices().text(results->getChoices().getCursor()),
              beatShipped ? ResultsChoices::RACE_NEW_GHOST_TEXT
                          : ResultsChoices::RACE_GHOST_AGAIN_TEXT);
    game->deliverEvent(series::keyEvent(Key::ACCEPT));
    ASSERT_TRUE(framesUntil(FRAME, [&] { return top() == "RaceStart"; }));
    EXPECT_EQ(Map::getCourse(), CIRCUIT_ASSET_NAMES[CIRCUIT]);
    EXPECT_EQ(manager->getCurrentCircuit(), CIRCUIT);
    EXPECT_TRUE(resultsShot);
}

}  // namespace
