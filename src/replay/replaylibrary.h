#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "replay/replay.h"

// Where the player's saved replays live: the folder "replays" beside the player's other files
// (the data folder of the installed game, the working folder of the portable one). Each saved
// replay gets a name of its own from the moment it was saved, so a save never replaces another;
// the file is written whole or not at all, as every file the game writes.
//
// A list of the folder reads each file whole (a replay is a few kilobytes) and shows what its
// summary says, so listing never runs a race. Only files named "*.rlr" are listed; one that is
// no replay this game can play gets a line saying which way it is wrong, and one line on the
// error stream. A folder of thousands of files lists its newest MOST_LISTED, so that the menu
// opens at once whatever is in it.
class ReplayLibrary {
   public:
    static constexpr const char* FOLDER = "replays";
    static constexpr const char* EXTENSION = ".rlr";
    static constexpr const char* NAME_PREFIX = "replay_";
    // Saves within the same second take the next free number after the time; beyond this many
    // the folder is left alone (something else is filling it).
    static constexpr int MOST_NAMES_PER_SECOND = 100;
    static constexpr std::size_t MOST_LISTED = 400;

    // What the list says of a file that cannot be played.
    static constexpr const char* NOT_A_REPLAY = "not a replay";
    static constexpr const char* ANOTHER_VERSION = "another version";
    static constexpr const char* DAMAGED_REPLAY = "damaged replay";

    // One line of the list: a replay and what the list shows of it, or a file that cannot be
    // played and why.
    struct Entry {
        std::filesystem::path path;
        bool playable = false;
        // NOT_A_REPLAY, ANOTHER_VERSION or DAMAGED_REPLAY when it cannot be played.
        std::string problem;
        RaceOpening opening;
        Replay::Summary summary;
        // The summary's date, or the file's own for a file without one: the list's order.
        std::int64_t when = 0;
        // The last race, kept by the game itself.
        bool lastRace = false;
    };

    // What the list shows of the file at path (`lastRace`: it is the last race's file).
    static Entry describe(const std::filesystem::path& path, bool lastRace = false);
    // The last race (when one is kept, at `lastRacePath`) then the saved replays, newest first.
    // A folder that is there but cannot be read gets one line on the error stream, and
    // `unreadable` says why ("Permission denied"); it stays empty otherwise. Saves a kill cut
    // short in the folder are cleaned up first.
    static std::vector<Entry> list(const std::filesystem::path& lastRacePath,
                                   std::string& unreadable);
    static std::vector<Entry> list(const std::filesystem::path& lastRacePath);
    // The list's word for a reader's refusal ("is cut short": DAMAGED_REPLAY).
    static const char* problemWord(const std::string& refusal);

    // The folder, unless a test points it elsewhere (an empty path: the data folder again).
    static void setFolder(const std::filesystem::path& folder);
    static std::filesystem::path folder();

    // The file name of a replay saved at `when` (local time), the `attempt`th try at a free
    // name: "replay_20261216_040423.rlr", then "replay_20261216_040423_2.rlr"...
    static std::string fileName(std::time_t when, int attempt);

    // Removes what saves a kill cut short left in the folder (see finishInterruptedSaves).
    static void cleanUpInterruptedSaves();

    // Saves the replay under a new name in the folder (made when missing). The file's path, or
    // nothing with one line on the error stream, nothing written over.
    static std::optional<std::filesystem::path> save(const Replay& replay, std::time_t when);
    // Deletes the file of a line of the list, as the player asked (a link itself, never what it
    // leads to). False, with one line on the error stream, when it cannot.
    static bool remove(const std::filesystem::path& path);
};
