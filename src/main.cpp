#include <ctime>

#include "game.h"
#include "gamerandom.h"
#include "shutdownsignal.h"

namespace {
constexpr int NATIVE_WIDTH = 256;
constexpr int NATIVE_HEIGHT = 224;
constexpr int UPDATES_PER_SECOND = 60;
}  // namespace

int main() {
    srand15(static_cast<unsigned int>(std::time(nullptr)));
    ShutdownSignal::install();
    Game game(NATIVE_WIDTH, NATIVE_HEIGHT, UPDATES_PER_SECOND);
    game.run();
    return 0;
}
