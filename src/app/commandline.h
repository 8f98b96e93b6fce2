#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/gamefolder.h"
#include "net/serveraddress.h"
#include "saved/playerfolders.h"

// The game's command line. The options only set what the settings menu and F11 set, so their
// choices are kept exactly as those are: the scale in the settings file, full screen in the
// preferences. Anything the game does not understand ends it at once with one line on the error
// stream and exit status 2, before a window opens: a typing mistake should not start the game
// with something else than was asked for.
//
//   --scale N      the window at N times 256 x 224, N one of the settings menu's scales
//   --fullscreen   full screen
//   --windowed     a window
//   --join SERVER  straight into an online race's lobby (HOST or HOST:PORT, as the menus take it)
//   -h, --help     the options and where the game keeps its files
//   --version      the version
// "--scale=N" is taken as well as "--scale N", and so on. When both --fullscreen and --windowed
// are given, the last one counts.
class CommandLine {
   public:
    static constexpr const char* PROGRAM = "rallora";
    static constexpr int EXIT_USAGE = 2;

    enum class Action { RUN, HELP, VERSION, REFUSE };
    struct Options {
        Action action = Action::RUN;
        // The settings' resolution index of the scale asked for.
        std::optional<int> resolutionIndex;
        std::optional<bool> fullscreen;
        // The online race server to join once the game has started.
        std::optional<Net::ServerAddress> join;
        // Why the command line was refused: the one line to print.
        std::string problem;
    };

    // Reads the arguments that follow the program's name.
    static Options parse(const std::vector<std::string>& arguments);
    static Options parse(int argc, const char* const argv[]);

    // Puts the options' choices into the settings and the preferences, once those were read.
    static void apply(const Options& options);

    // What --help prints: the options, then where the files are for the game found at `place`
    // (nothing when no assets were found) with the player's folders `installedFolders` (used
    // when the place is an install).
    static std::string helpText(const std::optional<GameFolder::Place>& place,
                                const std::optional<PlayerFolders::Folders>& installedFolders);
    static std::string versionText();

    // Help, version and refusals end the program here: prints what they print and gives the
    // exit status. Nothing for a command line that runs the game.
    static std::optional<int> finish(const Options& options, const char* programName);
};
