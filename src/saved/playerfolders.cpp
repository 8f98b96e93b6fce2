/*
 * Works out where the game's files go and makes the folders for them. One static instance holds
 * the choice: portable leaves its three folder paths empty, so file paths stay relative to the
 * working folder, while installed fills them from the environment or from defaults below the home
 * folder. forInstalledGame() only computes folders and stores nothing; useInstalled() or
 * usePortable() then stores the choice and hands the file paths to Settings, Preferences and
 * Records. One of the two therefore has to run before those files are loaded from the chosen
 * place.
 */
#include "saved/playerfolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>

#include "installlayout.h"
#include "saved/preferences.h"
#include "saved/records.h"
#include "saved/settings.h"
#include "shared/messagetext.h"

namespace fs = std::filesystem;

PlayerFolders PlayerFolders::instance;

namespace {

// Only the player may look into the folders the game makes for them.
constexpr mode_t PRIVATE_FOLDER_MODE = 0700;

const char* const DEFAULT_CONFIG_BELOW_HOME = ".config";
const char* const DEFAULT_DATA_BELOW_HOME = ".local/share";
const char* const DEFAULT_CACHE_BELOW_HOME = ".cache";

// A folder named by the environment counts only when it is absolute: a relative one would be
// taken from wherever the game happens to run, which is its own data folder.
std::optional<fs::path> absoluteFolder(const char* value) {
    // An unset variable arrives as null, so that test has to come before the first character is
    // looked at.
    if (value == nullptr || *value == '\0') return std::nullopt;
    const fs::path folder(value);
    if (!folder.is_absolute()) return std::nullopt;
    return folder;
}

// A named folder replaces the whole default, not just the home part: "/x" gives "/x/rallora",
// while an ignored variable with the home "/home/player" gives "/home/player/.config/rallora" for
// the settings.
fs::path baseFolder(const PlayerFolders::Environment& environment, const char* variable,
                    const fs::path& home, const char* defaultBelowHome) {
    const std::optional<fs::path> named = absoluteFolder(environment(variable));
    return (named ? *named : home / defaultBelowHome) / PlayerFolders::APP_FOLDER;
}

// The user database entry lives in storage the C library may reuse, so the folder is copied into a
// path at once. An empty path stands for an unknown home, which absoluteFolder() then turns down.
fs::path accountHomeFolder() {
    const passwd* const account = ::getpwuid(::getuid());
    return account != nullptr && account->pw_dir != nullptr ? fs::path(account->pw_dir) : fs::path();
}

void makeOrReport(const fs::path& folder) {
    std::error_code error;
    if (!PlayerFolders::makeFolder(folder, error)) {
        std::cerr << "Error: cannot make the folder " << MessageText::path(folder) << " for the game's files: "
                  << error.message() << std::endl;
    }
}

void pointFilesAt(const PlayerFolders::Folders& folders) {
    Settings::setFilePath(folders.settingsFile().string());
    Preferences::setFilePath(folders.preferencesFile().string());
    Records::setFilePath(folders.recordsFile().string());
}

}  // namespace

fs::path PlayerFolders::Folders::settingsFile() const { return config / Settings::FILE_NAME; }

fs::path PlayerFolders::Folders::preferencesFile() const { return config / Preferences::FILE_NAME; }

fs::path PlayerFolders::Folders::recordsFile() const { return data / Records::FILE_NAME; }

fs::path PlayerFolders::Folders::guidanceCaches() const { return cache / InstallLayout::VERSION; }

std::optional<PlayerFolders::Folders> PlayerFolders::forInstalledGame(
    const Environment& environment, const fs::path& accountHome) {
    std::optional<fs::path> home = absoluteFolder(environment(HOME));
    if (!home) home = absoluteFolder(accountHome.c_str());
    // Without a home folder the answer is nothing, even when all three XDG variables name usable
    // folders.
    if (!home) return std::nullopt;
    return Folders{baseFolder(environment, CONFIG_HOME, *home, DEFAULT_CONFIG_BELOW_HOME),
                   baseFolder(environment, DATA_HOME, *home, DEFAULT_DATA_BELOW_HOME),
                   baseFolder(environment, CACHE_HOME, *home, DEFAULT_CACHE_BELOW_HOME)};
}

std::optional<PlayerFolders::Folders> PlayerFolders::forInstalledGame() {
    return forInstalledGame([](const char* name) { return std::getenv(name); }, accountHomeFolder());
}

void PlayerFolders::useInstalled(const Folders& folders) {
    instance.installed = true;
    instance.folders = folders;
    // The cache folder is made when a cache is first written.
    makeOrReport(folders.config);
    makeOrReport(folders.data);
    // The files are pointed here even when a folder could not be made; the error has been reported
    // and the game goes on.
    pointFilesAt(folders);
}

void PlayerFolders::usePortable() {
    instance.installed = false;
    // Empty paths make "folder / name" come out as the bare name.
    instance.folders = Folders();
    pointFilesAt(instance.folders);
}

fs::path PlayerFolders::configFile(const std::string& name) { return instance.folders.config / name; }

fs::path PlayerFolders::dataFile(const std::string& name) { return instance.folders.data / name; }

std::string PlayerFolders::guidanceCacheFolder(const std::string& circuitFolder) {
    if (!instance.installed) return circuitFolder;
    // Only the last part of the circuit's path is used, so it must come without a trailing slash,
    // which would leave filename() empty.
    const fs::path folder = instance.folders.guidanceCaches() / fs::path(circuitFolder).filename();
    std::error_code ignored;
    makeFolder(folder, ignored);
    return folder.string();
}

bool PlayerFolders::makeFolder(const fs::path& folder, std::error_code& error) {
    error.clear();
    if (fs::is_directory(folder, error)) return true;
    const fs::path parent = folder.parent_path();
    // Parents are made first, as mkdir makes one level only. The recursion ends at a folder that
    // exists, at the root (its own parent) or at a single relative name (no parent).
    if (!parent.empty() && parent != folder && !makeFolder(parent, error)) return false;
    if (::mkdir(folder.c_str(), PRIVATE_FOLDER_MODE) != 0 && errno != EEXIST) {
        error = std::error_code(errno, std::generic_category());
        return false;
    }
    // Another process may have made it meanwhile; a file of that name is no folder.
    if (!fs::is_directory(folder, error)) {
        // A plain file of that name makes is_directory() answer false without an error, so one is
        // set for the caller's message.
        if (!error) error = std::make_error_code(std::errc::not_a_directory);
        return false;
    }
    return true;
}
