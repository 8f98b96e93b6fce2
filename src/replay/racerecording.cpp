/*
 * Holds one race's recorder and decides what becomes of the replay it builds. Opening creates the
 * recorder, steps and the final summary are passed on to it, and the two keep methods hand its
 * replay to the file writer or the ghost store. Before opening, steps and summary are ignored and
 * keeping returns false.
 */
#include "replay/racerecording.h"

#include <iostream>

#include "replay/ghostfiles.h"
#include "replay/replayfile.h"
#include "saved/playerfolders.h"
#include "shared/messagetext.h"

namespace {
// Set by a test; empty: the player's data folder.
std::string& chosenPath() {
    // Kept inside the function, the path is built at first use and shared by every RaceRecording.
    static std::string path;
    return path;
}
}  // namespace

void RaceRecording::setLastRacePath(const std::string& path) { chosenPath() = path; }

std::string RaceRecording::getLastRacePath() {
    if (!chosenPath().empty()) return chosenPath();
    return PlayerFolders::dataFile(LAST_RACE_FILE).string();
}

// Opening again replaces the earlier recorder, so its steps are gone.
void RaceRecording::open(RaceOpening opening) { recorder.emplace(std::move(opening)); }

void RaceRecording::recordStep(const RaceStep::Input& input, bool zeroTime,
                               const RaceStep::DriverArray& drivers) {
    if (recorder) recorder->recordStep(input, zeroTime, drivers);
}

void RaceRecording::noteEnd(std::int64_t recordedAt, std::int64_t finishMicroseconds) {
    if (recorder) recorder->setSummary({recordedAt, finishMicroseconds});
}

bool RaceRecording::keepAsLastRace() const {
    if (!recorder || recorder->getSteps() == 0) return false;
    const std::string path = getLastRacePath();
    const SaveResult saved = ReplayFile::save(path, recorder->getReplay());
    if (saved) return true;
    std::cerr << "The last race cannot be kept in " << MessageText::path(path) << " ("
              << saved.reason << ")" << std::endl;
    return false;
}

bool RaceRecording::keepAsGhostIfFaster() {
    if (!recorder || recorder->getSteps() == 0) return false;
    const Replay& run = recorder->getReplay();
    if (run.opening.series != RaceOpening::Series::TIME_TRIAL) return false;
    keptAsGhost = GhostFiles::keepIfFaster(run);
    return keptAsGhost;
}
