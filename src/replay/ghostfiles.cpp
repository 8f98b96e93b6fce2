/*
 * Finds, compares and stores ghost runs, which are looked up by a file name built from circuit and
 * class, in the player's folder and in the shipped one. Loading for a race yields a playable
 * track, while asking for the time to beat only decodes the files. Both check that a file's
 * content matches the circuit and class asked for. A new run is written only after it has been
 * compared with the one kept under the same name.
 */
#include "replay/ghostfiles.h"

#include <filesystem>
#include <iostream>

#include "replay/replayfile.h"
#include "replay/replayrecorder.h"
#include "saved/playerfolders.h"
#include "shared/atomicfile.h"
#include "shared/messagetext.h"

namespace {
// Set by a test; empty: the player's data folder.
std::string& chosenFolder() {
    // Created on first use and kept until the program ends, so setFolder() can assign through the
    // returned reference.
    static std::string folder;
    return folder;
}

// A kept ghost this run must beat: one of this game's version that reads.
bool keptIsFaster(const std::string& path, const Replay& run) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return false;
    const ReplayFile::Decoded kept = ReplayFile::load(path);
    // A ghost that cannot be read, or that another version recorded, no longer plays: the new
    // run takes its place.
    if (!kept.ok || kept.replay.gameVersion != run.gameVersion) return false;
    // A tie counts in favour of the kept ghost: with 6000 timed steps in both, the file is not
    // rewritten.
    return GhostFiles::runTime(kept.replay) <= GhostFiles::runTime(run);
}
// A ghost file under another circuit's or class's name races nowhere but its own.
std::optional<GhostTrack> fitting(std::optional<GhostTrack> track, const std::string& path,
                                  const std::string& circuit, CCOption ccOption) {
    // An empty track passes through without a message here; only one that loaded but belongs
    // elsewhere is reported below.
    if (!track || (track->getCircuit() == circuit && track->getCCOption() == ccOption)) {
        return track;
    }
    std::cerr << "The ghost " << MessageText::path(path) << " is left out: it is a run of another circuit or class"
              << std::endl;
    return std::nullopt;
}
}  // namespace

void GhostFiles::setFolder(const std::string& folder) { chosenFolder() = folder; }

std::string GhostFiles::getFolder() {
    if (!chosenFolder().empty()) return chosenFolder();
    return PlayerFolders::dataFile(FOLDER).string();
}

std::string GhostFiles::fileName(const std::string& circuit, CCOption ccOption) {
    return circuit + "_" + CC_OPTION_TEXTS[ccOption] + ".rlr";
}

std::string GhostFiles::playerGhostPath(const std::string& circuit, CCOption ccOption) {
    return (std::filesystem::path(getFolder()) / fileName(circuit, ccOption)).string();
}

std::string GhostFiles::shippedGhostPath(const std::string& circuit, CCOption ccOption) {
    return (std::filesystem::path(SHIPPED_FOLDER) / fileName(circuit, ccOption)).string();
}

std::optional<GhostTrack> GhostFiles::forRace(const std::string& circuit, CCOption ccOption) {
    const std::string ownPath = playerGhostPath(circuit, ccOption);
    std::error_code error;
    std::optional<GhostTrack> own;
    // A missing player's ghost is normal, so it is looked for first and passed over silently. The
    // shipped one is loaded without that test.
    if (std::filesystem::exists(ownPath, error)) {
        own = fitting(GhostTrack::load(ownPath), ownPath, circuit, ccOption);
    }
    const std::string shippedPath = shippedGhostPath(circuit, ccOption);
    std::optional<GhostTrack> shipped =
        fitting(GhostTrack::load(shippedPath), shippedPath, circuit, ccOption);
    if (!own) return shipped;
    if (!shipped) return own;
    // A track's steps are its run's race time.
    return own->getSteps() <= shipped->getSteps() ? own : shipped;
}

std::optional<sf::Time> GhostFiles::timeToBeat(const std::string& circuit, CCOption ccOption) {
    std::optional<sf::Time> best;
    for (const std::string& path : {playerGhostPath(circuit, ccOption),
                                    shippedGhostPath(circuit, ccOption)}) {
        std::error_code error;
        if (!std::filesystem::exists(path, error)) continue;
        const ReplayFile::Decoded ghost = ReplayFile::load(path);
        const RaceOpening& opening = ghost.replay.opening;
        // `ok` is tested first, so the opening of a file that failed to decode is never compared.
        if (!ghost.ok || ghost.replay.gameVersion != ReplayRecorder::defaultGameVersion() ||
            opening.circuit != circuit || opening.ccOption != ccOption) {
            continue;
        }
        const sf::Time time = runTime(ghost.replay);
        if (!best || time < *best) best = time;
    }
    return best;
}

sf::Time GhostFiles::runTime(const Replay& run) {
    sf::Int64 steps = 0;
    for (const Replay::Run& part : run.runs) {
        // Steps in a part marked zeroTime do not count: 30 of those followed by 600 ordinary ones
        // give 600 times FIXED_STEP.
        if (!part.zeroTime) steps += part.steps;
    }
    return FIXED_STEP * steps;
}

void GhostFiles::cleanUpInterruptedSaves() {
    // Only names ending in .rlr, the extension fileName() gives, are accepted by the filter.
    finishInterruptedSaves(getFolder(), [](const std::string& name) {
        return std::filesystem::path(name).extension() == ".rlr";
    });
}

// Whether the run finished is not checked here, so the caller must pass a finished one; a run cut
// short would look faster than it was.
bool GhostFiles::keepIfFaster(const Replay& run) {
    const std::string path = playerGhostPath(run.opening.circuit, run.opening.ccOption);
    if (keptIsFaster(path, run)) return false;
    // The error is not examined, because a folder that could not be made shows up as a failed save
    // just below, which reports its reason.
    std::error_code error;
    std::filesystem::create_directories(getFolder(), error);
    const SaveResult saved = ReplayFile::save(path, run);
    if (saved) return true;
    std::cerr << "The new ghost cannot be kept in " << MessageText::path(path) << " ("
              << saved.reason << ")" << std::endl;
    return false;
}
