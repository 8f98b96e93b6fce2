#include <ctime>

#include "displaycheck.h"
#include "game.h"
#include "gamefolder.h"
#include "gamerandom.h"
#include "shutdownsignal.h"

namespace {
constexpr int NATIVE_WIDTH = 256;
constexpr int NATIVE_HEIGHT = 224;
constexpr int UPDATES_PER_SECOND = 60;
constexpr int EXIT_NO_ASSETS = 1;
}  // namespace

int main(int, char* argv[]) {
    // Started from any folder, the game runs in the one that holds its assets.
    if (!GameFolder::enter(argv[0])) return EXIT_NO_ASSETS;
    if (!DisplayCheck::available()) return DisplayCheck::EXIT_NO_DISPLAY;
    srand15(static_cast<unsigned int>(std::time(nullptr)));
    ShutdownSignal::install();
    Game game(NATIVE_WIDTH, NATIVE_HEIGHT, UPDATES_PER_SECOND);
    game.run();
    return 0;
}
