#include <cstdlib>
#include <ctime>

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
// runs before any of them (the lowest priority a program may use).
__attribute__((constructor(101))) void requireDisplay() {
    if (!DisplayCheck::available()) std::_Exit(DisplayCheck::EXIT_NO_DISPLAY);
}
}  // namespace

int main(int argc, char* argv[]) {
    const CommandLine::Options options = CommandLine::parse(argc, argv);
    if (const std::optional<int> status = CommandLine::finish(options, argv[0])) return *status;
    // Started from any folder, the game runs in the one that holds its assets.
    if (!GameFolder::enter(argv[0])) return EXIT_NO_ASSETS;
    srand15(static_cast<unsigned int>(std::time(nullptr)));
    ShutdownSignal::install();
    Game game(NATIVE_WIDTH, NATIVE_HEIGHT, UPDATES_PER_SECOND, options);
    game.run();
    return 0;
}
