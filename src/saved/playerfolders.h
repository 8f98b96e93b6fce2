#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// Where the player's own files go: the one place every file the game writes asks.
//
// Run from its build folder (or any folder that holds the program beside its assets) the game is
// portable: it keeps every file beside the program, in the folder it runs in, as it always has.
// The installed game may write nothing into its data folder (a package owns it, and /usr is
// read-only for players), so it keeps the player's files in the folders the XDG base directory
// rules name:
//   settings and preferences  $XDG_CONFIG_HOME/rallora  (~/.config/rallora)
//   records (and replays)     $XDG_DATA_HOME/rallora    (~/.local/share/rallora)
//   guidance caches           $XDG_CACHE_HOME/rallora/VERSION/CIRCUIT  (~/.cache/rallora/...)
// An XDG variable that is unset, empty or relative is ignored (the rules say relative paths are
// invalid), and the default below the home folder is used. The folders are made on the first
// run, readable by the player alone, as the rules ask.
class PlayerFolders {
   public:
    static constexpr const char* APP_FOLDER = "rallora";
    static constexpr const char* CONFIG_HOME = "XDG_CONFIG_HOME";
    static constexpr const char* DATA_HOME = "XDG_DATA_HOME";
    static constexpr const char* CACHE_HOME = "XDG_CACHE_HOME";
    static constexpr const char* HOME = "HOME";

    struct Folders {
        std::filesystem::path config, data, cache;
        bool operator==(const Folders& other) const {
            return config == other.config && data == other.data && cache == other.cache;
        }
        std::filesystem::path settingsFile() const;
        std::filesystem::path preferencesFile() const;
        std::filesystem::path recordsFile() const;
        // The guidance caches of this version of the game, a folder per circuit inside.
        std::filesystem::path guidanceCaches() const;
    };
    // Reads one environment variable: its value, or null when it is not set.
    using Environment = std::function<const char*(const char*)>;

    static PlayerFolders instance;

    // The installed game's folders from the environment. `accountHome` is the home folder the
    // system's user database names, used when HOME is unset, empty or relative. Nothing when no
    // home folder is known at all.
    static std::optional<Folders> forInstalledGame(const Environment& environment,
                                                   const std::filesystem::path& accountHome);
    // The same from the process's own environment and user database.
    static std::optional<Folders> forInstalledGame();

    // The installed game: its files go to these folders (made now if missing, with one line on
    // the error stream for a folder that cannot be made) and the settings, preferences and
    // records files are pointed at them.
    static void useInstalled(const Folders& folders);
    // Portable again: every file beside the program, in the working folder (the tests' default).
    static void usePortable();
    static bool isInstalled() { return instance.installed; }
    // Empty paths while portable: the working folder.
    static const Folders& current() { return instance.folders; }

    // Where a file of the given kind is kept: in the folder, or by its bare name when portable.
    static std::filesystem::path configFile(const std::string& name);
    static std::filesystem::path dataFile(const std::string& name);
    // The folder the guidance cache of a circuit folder ("assets/circuit/NAME") is kept in: the
    // circuit folder itself when portable; installed, a folder of that circuit under the cache
    // folder, one per version of the game so that a changed circuit never meets an old cache,
    // made here when missing (a cache that cannot be written is only built again next time).
    static std::string guidanceCacheFolder(const std::string& circuitFolder);

    // Makes the folder and any missing parents, each readable by the player alone; false (and
    // `error` set) when it cannot.
    static bool makeFolder(const std::filesystem::path& folder, std::error_code& error);

   private:
    bool installed = false;
    Folders folders;
};
