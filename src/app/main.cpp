#include <cstdlib>
#include <ctime>
#include <iostream>
#include <optional>

#include "app/commandline.h"
#include "app/displaycheck.h"
#include "app/game.h"
#include "app/gamefolder.h"
#include "app/shutdownsignal.h"
#include "shared/definitions.h"
#include "shared/gamerandom.h"

namespace {
constexpr int EXIT_NO_ASSETS = 1;

// The graphics library opens the display as soon as the first of the game's class-wide
// pictures is built, before main, and without a display it ends the program with an abort. This
// runs before any of them (the lowest priority a program may use). The C library hands it the
// command line, so that what needs no window (help, the version, a mistyped option) is answered
// here, with or without a display; main finds only a command line that starts the game.
__attribute__((constructor(101))) void answerCommandLineOrRequireDisplay(int argc, char* argv[],
                                                                         char*[]) {
    // The standard streams are made by the first of these, and nothing may have made one yet.
    const std::ios_base::Init streams;
    const CommandLine::Options options = CommandLine::parse(argc, argv);
    if (const std::optional<int> status = CommandLine::finish(options, argv[0])) {
        std::cout.flush();
        std::_Exit(*status);
    }
    if (!DisplayCheck::available()) std::_Exit(DisplayCheck::EXIT_NO_DISPLAY);
}
}  // namespace

int main(int argc, char* argv[]) {
    // Answered before main when it asked for no game.
    const CommandLine::Options options = CommandLine::parse(argc, argv);
    // Started from any folder, the game runs in the one that holds its assets.
    if (!GameFolder::enter(argv[0])) return EXIT_NO_ASSETS;
    srand15(static_cast<unsigned int>(std::time(nullptr)));
    ShutdownSignal::install();
    Game game(NATIVE_WIDTH, NATIVE_HEIGHT, UPDATES_PER_SECOND, options);
    game.run();
    return 0;
}
