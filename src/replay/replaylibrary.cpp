/*
 * Keeps saved replays as files in one folder: it finds a free name for a new one, deletes one on
 * request and builds the list of those there. A listing scans the folder, cuts the files to the
 * newest by file time, loads those that are left, then sorts them again by the date each replay
 * gives. The one piece of shared state is the chosen folder, which saving, listing and cleaning up
 * all reach through folder(). Disk errors come back in an error_code instead of being thrown, and
 * end as a line on the error stream.
 */
#include "replay/replaylibrary.h"

#include <algorithm>
#include <chrono>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "replay/replayfile.h"
#include "saved/playerfolders.h"
#include "shared/atomicfile.h"
#include "shared/messagetext.h"

namespace fs = std::filesystem;

namespace {
// Set by a test; empty: the player's data folder.
fs::path& chosenFolder() {
    // Built on the first call, so setFolder() works even while other files' statics are still
    // being set up.
    static fs::path folder;
    return folder;
}
}  // namespace

void ReplayLibrary::setFolder(const fs::path& folder) { chosenFolder() = folder; }

fs::path ReplayLibrary::folder() {
    if (!chosenFolder().empty()) return chosenFolder();
    return PlayerFolders::dataFile(FOLDER);
}

std::string ReplayLibrary::fileName(std::time_t when, int attempt) {
    std::tm local{};
    // Local time repeats an hour when the clocks go back, so two moments can give the same name;
    // save() then moves on to the next attempt.
    localtime_r(&when, &local);
    std::ostringstream name;
    name << NAME_PREFIX << std::put_time(&local, "%Y%m%d_%H%M%S");
    if (attempt > 1) name << '_' << attempt;
    name << EXTENSION;
    return name.str();
}

bool ReplayLibrary::remove(const fs::path& path) {
    std::error_code error;
    // symlink_status looks at a link itself, so a link to a folder can still be deleted as a link.
    // A real folder has to be stopped here, because fs::remove would delete an empty one.
    if (fs::symlink_status(path, error).type() == fs::file_type::directory) {
        std::cerr << "The replay " << MessageText::path(path)
                  << " cannot be deleted (it is a folder)" << std::endl;
        return false;
    }
    // fs::remove also returns false for a file that is not there, but leaves the error clear; the
    // message below tells the two cases apart by that.
    if (fs::remove(path, error)) return true;
    std::cerr << "The replay " << MessageText::path(path) << " cannot be deleted ("
              << (error ? error.message() : "it is not there") << ")" << std::endl;
    return false;
}

std::optional<fs::path> ReplayLibrary::save(const Replay& replay, std::time_t when) {
    const fs::path where = folder();
    std::error_code error;
    // An empty folder path means the working folder: there is nothing to make, and the path below
    // is then the bare file name.
    if (!where.empty() && !PlayerFolders::makeFolder(where, error)) {
        std::cerr << "Replays cannot be saved: the folder " << MessageText::path(where)
                  << " cannot be made (" << error.message() << ")" << std::endl;
        return std::nullopt;
    }
    // A third save within one second finds the plain name and "_2" taken and gets "_3". Only a
    // taken name leads to another attempt; a failed write ends the save.
    for (int attempt = 1; attempt <= MOST_NAMES_PER_SECOND; attempt++) {
        const fs::path path = where / fileName(when, attempt);
        // A link that leads nowhere counts as taken, and so does a name whose status cannot be
        // told.
        if (fs::symlink_status(path, error).type() != fs::file_type::not_found) continue;
        const SaveResult saved = ReplayFile::save(path.string(), replay);
        if (saved) return path;
        std::cerr << "The replay cannot be saved in " << MessageText::path(path) << " ("
                  << saved.reason << ")" << std::endl;
        return std::nullopt;
    }
    std::cerr << "The replay cannot be saved: no free name left in " << MessageText::path(where)
              << std::endl;
    return std::nullopt;
}

namespace {

// The file's own time of last change, in seconds since 1970 (zero when it cannot be told).
std::int64_t fileTime(const fs::path& path) {
    std::error_code error;
    const fs::file_time_type changed = fs::last_write_time(path, error);
    if (error) return 0;
    // The file clock may count from another start than the system clock, so the time is carried
    // over as a distance from now: a file changed 90 seconds ago gives -90 s, added to the
    // system's now. The two clocks are read one after the other and the result is cut to whole
    // seconds, so two calls for one file can differ by a second.
    const auto sinceNow = changed - fs::file_time_type::clock::now();
    const auto when = std::chrono::system_clock::now() +
                      std::chrono::duration_cast<std::chrono::system_clock::duration>(sinceNow);
    return std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
}

bool isReplayName(const fs::path& path) {
    const std::string name = path.filename().string();
    // The comparison is case-sensitive: "a.RLR" is not listed.
    return !name.empty() && name.front() != '.' && path.extension() == ReplayLibrary::EXTENSION;
}

// The replay files in the folder, at most `most`, the most recently changed first; `error` set
// when the folder could not be read to its end (a missing folder is no error: nothing saved yet).
std::vector<fs::path> newestFiles(const fs::path& folder, std::size_t most, std::error_code& error) {
    std::vector<std::pair<std::int64_t, fs::path>> found;
    // increment(error) is used because ++ would throw. An error ends the loop, but the files found
    // before it are kept.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (isReplayName(it->path())) found.emplace_back(fileTime(it->path()), it->path());
    }
    if (error == std::errc::no_such_file_or_directory) error.clear();
    // Equal times fall back to the path, so the order never depends on the folder's own. Within
    // one second "..._2.rlr" comes before the plain "....rlr", as '_' sorts above '.', which puts
    // the later save first.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second > b.second;
    });
    // Cut before any file is loaded, which bounds the work of a listing. The test matters:
    // resize() on a shorter list would add empty paths.
    if (found.size() > most) found.resize(most);
    std::vector<fs::path> files;
    for (auto& file : found) files.push_back(std::move(file.second));
    return files;
}

}  // namespace

void ReplayLibrary::cleanUpInterruptedSaves() {
    finishInterruptedSaves(folder().string(), [](const std::string& name) {
        return fs::path(name).extension() == EXTENSION;
    });
}

const char* ReplayLibrary::problemWord(const std::string& refusal) {
    // rfind from position 0 is a "starts with" test. These beginnings must match the wording
    // ReplayFile::load gives in `problem`; a reworded refusal would fall through to
    // DAMAGED_REPLAY.
    if (refusal.rfind("is not a replay", 0) == 0) return NOT_A_REPLAY;
    if (refusal.rfind("is a replay of format version", 0) == 0) return ANOTHER_VERSION;
    return DAMAGED_REPLAY;
}

ReplayLibrary::Entry ReplayLibrary::describe(const fs::path& path, bool lastRace) {
    Entry entry;
    entry.path = path;
    entry.lastRace = lastRace;
    const ReplayFile::Decoded decoded = ReplayFile::load(path.string());
    entry.playable = decoded.ok;
    if (decoded.ok) {
        entry.opening = decoded.replay.opening;
        entry.summary = decoded.replay.summary;
    } else {
        entry.problem = problemWord(decoded.problem);
        std::cerr << "The replay " << MessageText::path(path) << " " << decoded.problem << std::endl;
    }
    // A recordedAt of zero counts as no date.
    entry.when = entry.summary.recordedAt != 0 ? entry.summary.recordedAt : fileTime(path);
    return entry;
}

std::vector<ReplayLibrary::Entry> ReplayLibrary::list(const fs::path& lastRacePath) {
    std::string ignored;
    return list(lastRacePath, ignored);
}

std::vector<ReplayLibrary::Entry> ReplayLibrary::list(const fs::path& lastRacePath,
                                                      std::string& unreadable) {
    std::vector<Entry> entries;
    std::error_code error;
    if (!lastRacePath.empty() && fs::exists(lastRacePath, error)) {
        entries.push_back(describe(lastRacePath, true));
    }
    cleanUpInterruptedSaves();
    const fs::path where = folder();
    // When the scan fails midway, the files found so far are still listed beside the reason in
    // `unreadable`.
    const std::vector<fs::path> files = newestFiles(where, MOST_LISTED, error);
    unreadable = error ? error.message() : "";
    if (error) {
        std::cerr << "The replays folder " << MessageText::path(where) << " cannot be read ("
                  << unreadable << ")" << std::endl;
    }
    std::vector<Entry> saved;
    for (const fs::path& file : files) saved.push_back(describe(file));
    // The cut went by file time, this order goes by `when`: an old replay copied in yesterday
    // passes the cut as new, then takes its place by its recorded date. Equal dates keep the order
    // of newestFiles(). The last race stays out of the sort and so remains first.
    std::stable_sort(saved.begin(), saved.end(),
                     [](const Entry& a, const Entry& b) { return a.when > b.when; });
    entries.insert(entries.end(), saved.begin(), saved.end());
    return entries;
}
