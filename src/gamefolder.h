#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Where the game runs: the folder that holds its assets. The game reads its assets and keeps
// its settings, preferences and records by paths relative to that folder, so it moves there
// before anything is read, whatever folder it was started from.
class GameFolder {
   public:
    static constexpr const char* ASSETS_FOLDER = "assets";

    // The executable's own folder when its assets lie beside it, else the working folder when
    // they lie there; nothing when neither holds them.
    static std::optional<std::filesystem::path> choose(const std::filesystem::path& executableFolder,
                                                       const std::filesystem::path& workingFolder);
    // The folder of the running executable (from the system, else from the program's name as it
    // was started); empty when neither tells.
    static std::filesystem::path executableFolder(const char* programName);
    // Moves into the game's folder. When no assets folder can be found, writes one line saying
    // where it looked on the error stream and returns false.
    static bool enter(const char* programName);
};
