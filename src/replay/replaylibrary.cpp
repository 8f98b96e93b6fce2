#include "replay/replaylibrary.h"

#include <iomanip>
#include <iostream>
#include <sstream>

#include "replay/replayfile.h"
#include "saved/playerfolders.h"

namespace fs = std::filesystem;

namespace {
// Set by a test; empty: the player's data folder.
fs::path& chosenFolder() {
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
    localtime_r(&when, &local);
    std::ostringstream name;
    name << NAME_PREFIX << std::put_time(&local, "%Y%m%d_%H%M%S");
    if (attempt > 1) name << '_' << attempt;
    name << EXTENSION;
    return name.str();
}

std::optional<fs::path> ReplayLibrary::save(const Replay& replay, std::time_t when) {
    const fs::path where = folder();
    std::error_code error;
    if (!where.empty() && !PlayerFolders::makeFolder(where, error)) {
        std::cerr << "Replays cannot be saved: the folder " << where.string()
                  << " cannot be made (" << error.message() << ")" << std::endl;
        return std::nullopt;
    }
    for (int attempt = 1; attempt <= MOST_NAMES_PER_SECOND; attempt++) {
        const fs::path path = where / fileName(when, attempt);
        if (fs::symlink_status(path, error).type() != fs::file_type::not_found) continue;
        if (ReplayFile::save(path.string(), replay)) return path;
        std::cerr << "The replay cannot be saved in " << path.string() << std::endl;
        return std::nullopt;
    }
    std::cerr << "The replay cannot be saved: no free name left in " << where.string()
              << std::endl;
    return std::nullopt;
}
