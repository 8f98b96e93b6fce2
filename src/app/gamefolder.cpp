/*
 * Finds the folder that holds the game's assets and makes it the process's working folder. The
 * program's own folder comes from the system's link to the running executable or, failing that,
 * from the name it was started by; the candidate folders are then tested in a fixed order.
 * Failures come back as empty paths, empty optionals or false, and entering the folder reports
 * them on the error stream.
 */
#include "app/gamefolder.h"

#include <iostream>
#include <system_error>

#include "installlayout.h"
#include "saved/playerfolders.h"
#include "shared/messagetext.h"

namespace fs = std::filesystem;

namespace {

const char* const SELF_LINK = "/proc/self/exe";

bool holdsAssets(const fs::path& folder) {
    std::error_code error;
    // An empty folder would turn the test into plain "assets", looked up in the working folder.
    // The error code makes an unreadable path count as no assets instead of throwing.
    return !folder.empty() && fs::is_directory(folder / GameFolder::ASSETS_FOLDER, error);
}

fs::path installedDataFolder(const fs::path& executableFolder) {
    if (executableFolder.empty()) return {};
    // Resolved as text alone, without touching the disk: /usr/bin with ../share/rallora gives
    // /usr/share/rallora.
    return (executableFolder / InstallLayout::DATA_FROM_PROGRAM).lexically_normal();
}

bool reportNoAssets(const fs::path& executable, const fs::path& working) {
    const std::string beside =
        executable.empty() ? std::string("the program") : MessageText::path(executable);
    std::cerr << "Error: cannot find the game's " << GameFolder::ASSETS_FOLDER << " folder beside "
              << beside << " or in " << MessageText::path(working) << " (building the game makes it)"
              << std::endl;
    return false;
}

bool usePlayersFolders() {
    const std::optional<PlayerFolders::Folders> folders = PlayerFolders::forInstalledGame();
    if (!folders) {
        std::cerr << "Error: cannot find a home folder for the player's files (set "
                  << PlayerFolders::HOME << ")" << std::endl;
        return false;
    }
    PlayerFolders::useInstalled(*folders);
    return true;
}

}  // namespace

std::optional<GameFolder::Place> GameFolder::choose(const fs::path& executableFolder,
                                                    const fs::path& workingFolder) {
    if (holdsAssets(executableFolder)) return Place{executableFolder, Kind::PORTABLE};
    const fs::path installed = installedDataFolder(executableFolder);
    if (holdsAssets(installed)) return Place{installed, Kind::INSTALLED};
    if (holdsAssets(workingFolder)) return Place{workingFolder, Kind::PORTABLE};
    return std::nullopt;
}

fs::path GameFolder::executableFolder(const char* programName) {
    std::error_code error;
    const fs::path self = fs::read_symlink(SELF_LINK, error);
    if (!error && !self.empty()) return self.parent_path();
    if (programName == nullptr || *programName == '\0') return {};
    // A relative name is completed from the current working folder, so this has to run before
    // enter() moves: build/game started in /tmp gives /tmp/build.
    const fs::path named = fs::absolute(programName, error);
    return error ? fs::path() : named.parent_path();
}

std::optional<GameFolder::Place> GameFolder::find(const char* programName) {
    std::error_code error;
    return choose(executableFolder(programName), fs::current_path(error));
}

bool GameFolder::enter(const char* programName) {
    std::error_code error;
    // On failure this is empty, which holdsAssets() turns down.
    const fs::path working = fs::current_path(error);
    const fs::path executable = executableFolder(programName);
    const std::optional<Place> place = choose(executable, working);
    if (!place) return reportNoAssets(executable, working);
    // A portable game skips this step and needs no home folder.
    if (place->kind == Kind::INSTALLED && !usePlayersFolders()) return false;
    fs::current_path(place->folder, error);
    if (error) {
        std::cerr << "Error: cannot run in " << MessageText::path(place->folder) << ": " << error.message()
                  << std::endl;
        return false;
    }
    return true;
}
