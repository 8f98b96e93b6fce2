#include "states/initload.h"

#include <memory>

#include "audio/audio.h"
#include "entities/pipe.h"
#include "entities/stompblock.h"
#include "entities/wallobject.h"
#include "game.h"
#include "gui/endranks.h"
#include "gui/textutils.h"
#include "map/coin.h"
#include "map/oilslick.h"
#include "map/questionpanel.h"
#include "map/ramphorizontal.h"
#include "map/rampvertical.h"
#include "map/zipper.h"
#include "states/playerselection.h"
#include "states/start.h"

namespace {
const char* const FLOOR_MISC = "assets/objects/floor/misc.png";
const char* const WALL_MISC = "assets/objects/wall/misc.png";
}  // namespace

void StateInitLoad::init() { loadAllGameTextures(); }

void StateInitLoad::loadFloorObjectAssets() {
    Zipper::loadAssets(FLOOR_MISC, sf::IntRect(0, 0, 16, 16));
    QuestionPanel::loadAssets("assets/objects/floor/question_panel.png", sf::IntRect(0, 0, 16, 16),
                              sf::IntRect(0, 16, 16, 16));
    OilSlick::loadAssets(FLOOR_MISC, sf::IntRect(0, 16, 16, 16));
    Coin::loadAssets(FLOOR_MISC, sf::IntRect(0, 32, 8, 8));
    RampHorizontal::loadAssets(FLOOR_MISC, sf::IntRect(0, 40, 8, 8));
    RampVertical::loadAssets(FLOOR_MISC, sf::IntRect(32, 40, 8, 8));
}

void StateInitLoad::loadAllGameTextures() {
    loadFloorObjectAssets();
    WallObject::loadAssets("assets/misc/shadow.png");
    Pipe::loadAssets(WALL_MISC, sf::IntRect(2, 53, 24, 32), sf::IntRect(158, 53, 24, 32));
    Stompblock::loadAssets(WALL_MISC, sf::IntRect(2, 20, 24, 32), sf::IntRect(158, 20, 24, 32));
    Audio::loadAll();
    EndRanks::loadAssets("assets/gui/ranking.png", sf::IntRect(1, 1, 14, 16),
                         sf::IntRect(18, 1, 14, 16), sf::IntRect(35, 1, 14, 16), 17,
                         sf::IntRect(52, 1, 8, 16), sf::IntRect(52, 18, 8, 16),
                         sf::IntRect(52, 35, 8, 16), 9);
    TextUtils::loadAssets("assets/gui/letters.png", "assets/gui/letters_alpha.png",
                          sf::Vector2i(1, 1), sf::Vector2i(1, 32));
    StateStart::loadBackgroundAssets("assets/menu/start/background.png",
                                     sf::IntRect(246, 16, 512, 224), sf::IntRect(6, 16, 234, 76));
    StatePlayerSelection::loadAssets(
        "assets/gui/player_selection.png", sf::IntRect(0, 0, 256, 224),
        sf::IntRect(281, 146, 38, 35), sf::IntRect(272, 24, 256, 16), sf::IntRect(352, 57, 16, 8),
        sf::IntRect(376, 48, 34, 10), sf::IntRect(376, 59, 34, 10));
}

bool StateInitLoad::update(const sf::Time&) {
    // This state only updates while it is on top: at start-up, and whenever everything above
    // it has gone (a series ended or was given up, the game was left from the demo).
    auto title = std::make_shared<StateStart>(game);
    title->init();
    game.pushState(title);
    return false;
}
