#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Where the game runs: the folder that holds its assets. The game reads its assets by paths
// relative to that folder, so it moves there before anything is read, whatever folder it was
// started from.
//
// Two ways to find it, told apart by where the assets lie:
// - portable: an "assets" folder beside the program (the build folder, an unpacked copy). The
//   game keeps its files beside the program, in the folder it runs in.
// - installed: no assets beside the program, but the install's data folder, found from the
//   program's own folder (bin/../share/rallora), holds them. The game never writes there: the
//   player's files go to the folders PlayerFolders names.
// A program with neither still runs portable from a working folder that holds the assets.
class GameFolder {
   public:
    static constexpr const char* ASSETS_FOLDER = "assets";

    enum class Kind { PORTABLE, INSTALLED };
    struct Place {
        std::filesystem::path folder;
        Kind kind = Kind::PORTABLE;
        bool operator==(const Place& other) const {
            return folder == other.folder && kind == other.kind;
        }
    };

    // The executable's own folder when its assets lie beside it, else the installed data folder
    // beside its folder, else the working folder when the assets lie there; nothing when none
    // holds them.
    static std::optional<Place> choose(const std::filesystem::path& executableFolder,
                                       const std::filesystem::path& workingFolder);
    // The folder of the running executable (from the system, else from the program's name as it
    // was started); empty when neither tells.
    static std::filesystem::path executableFolder(const char* programName);
    // choose() for this process.
    static std::optional<Place> find(const char* programName);
    // Moves into the game's folder; installed, points the player's files at their folders. When
    // no assets folder can be found, or the installed game finds no home folder for the
    // player's files, writes one line saying why on the error stream and returns false.
    static bool enter(const char* programName);
};
