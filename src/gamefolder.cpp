/*
 * Finds the folder holding the assets and makes it the process's working directory, so relative
 * paths used afterwards resolve there. enter() collects two candidates, the executable's folder
 * and the current one, choose() tests them on disk in that order, and enter() then moves or
 * reports the failure.
 */
#include "gamefolder.h"

#include <iostream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const char* const SELF_LINK = "/proc/self/exe";

bool holdsAssets(const fs::path& folder) {
    // An empty folder is refused first, because joined with "assets" it would be tested against
    // the working folder. The error_code overload turns a failed lookup into false instead of an
    // exception.
    std::error_code error;
    return !folder.empty() && fs::is_directory(folder / GameFolder::ASSETS_FOLDER, error);
}

}  // namespace

std::optional<fs::path> GameFolder::choose(const fs::path& executableFolder,
                                           const fs::path& workingFolder) {
    if (holdsAssets(executableFolder)) return executableFolder;
    if (holdsAssets(workingFolder)) return workingFolder;
    return std::nullopt;
}

fs::path GameFolder::executableFolder(const char* programName) {
    std::error_code error;
    const fs::path self = fs::read_symlink(SELF_LINK, error);
    if (!error && !self.empty()) return self.parent_path();
    if (programName == nullptr || *programName == '\0') return {};
    // Resolved against the current working folder, so this must run before enter() changes it:
    // "bin/game" started in /srv gives /srv/bin.
    const fs::path named = fs::absolute(programName, error);
    return error ? fs::path() : named.parent_path();
}

bool GameFolder::enter(const char* programName) {
    std::error_code error;
    const fs::path working = fs::current_path(error);
    const fs::path executable = executableFolder(programName);
    const std::optional<fs::path> folder = choose(executable, working);
    if (!folder) {
        std::cerr << "Error: cannot find the game's " << ASSETS_FOLDER << " folder beside "
                  << (executable.empty() ? std::string("the program") : executable.string())
                  << " or in " << working.string() << " (building the game makes it)" << std::endl;
        return false;
    }
    fs::current_path(*folder, error);
    if (error) {
        std::cerr << "Error: cannot run in " << folder->string() << ": " << error.message()
                  << std::endl;
        return false;
    }
    return true;
}
