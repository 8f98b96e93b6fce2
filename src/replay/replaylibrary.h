#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "replay/replay.h"

// Where the player's saved replays live: the folder "replays" beside the player's other files
// (the data folder of the installed game, the working folder of the portable one). Each saved
// replay gets a name of its own from the moment it was saved, so a save never replaces another;
// the file is written whole or not at all, as every file the game writes.
class ReplayLibrary {
   public:
    static constexpr const char* FOLDER = "replays";
    static constexpr const char* EXTENSION = ".rlr";
    static constexpr const char* NAME_PREFIX = "replay_";
    // Saves within the same second take the next free number after the time; beyond this many
    // the folder is left alone (something else is filling it).
    static constexpr int MOST_NAMES_PER_SECOND = 100;

    // The folder, unless a test points it elsewhere (an empty path: the data folder again).
    static void setFolder(const std::filesystem::path& folder);
    static std::filesystem::path folder();

    // The file name of a replay saved at `when` (local time), the `attempt`th try at a free
    // name: "replay_20261216_040423.rlr", then "replay_20261216_040423_2.rlr"...
    static std::string fileName(std::time_t when, int attempt);

    // Saves the replay under a new name in the folder (made when missing). The file's path, or
    // nothing with one line on the error stream, nothing written over.
    static std::optional<std::filesystem::path> save(const Replay& replay, std::time_t when);
};
