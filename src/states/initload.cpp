#include "states/initload.h"

#include <memory>

#include "audio/audio.h"
#include "entities/banana.h"
#include "entities/effectcoin.h"
#include "entities/effectdrown.h"
#include "entities/effectsparkles.h"
#include "entities/floatingfish.h"
#include "entities/greenshell.h"
#include "entities/pipe.h"
#include "entities/podium.h"
#include "entities/redshell.h"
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
#include "states/quickrace.h"

namespace {
const char* const FLOOR_MISC = "assets/objects/floor/misc.png";
const char* const WALL_MISC = "assets/objects/wall/misc.png";
const char* const PARTICLES = "assets/misc/particles.png";
const char* const CONGRATULATIONS = "assets/misc/congratulations.png";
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

void StateInitLoad::loadItemAssets() {
    Podium::loadAssets(CONGRATULATIONS, sf::IntRect(417, 153, 104, 30));
    FloatingFish::loadAssets(CONGRATULATIONS, sf::IntRect(2, 51, 90, 95),
                             sf::IntRect(2, 148, 93, 95), sf::IntRect(508, 51, 90, 95),
                             sf::IntRect(505, 148, 93, 95));
    Banana::loadAssets(WALL_MISC, sf::IntRect(2, 129, 16, 16));
    GreenShell::loadAssets(WALL_MISC, sf::IntRect(83, 129, 16, 16));
    RedShell::loadAssets(WALL_MISC, sf::IntRect(172, 129, 16, 16));
    EffectCoin::loadAssets("assets/misc/coin.png", sf::IntRect(0, 0, 16, 16),
                           sf::IntRect(16, 0, 16, 16), sf::IntRect(32, 0, 16, 16));
    EffectDrown::loadAssets(PARTICLES, sf::IntRect(96, 61, 8, 16), sf::IntRect(105, 53, 24, 24),
                            sf::IntRect(130, 61, 8, 16), sf::IntRect(79, 61, 16, 8),
                            sf::IntRect(79, 52, 16, 8));
    EffectSparkles::loadAssets(PARTICLES, sf::IntRect(1, 85, 24, 16), sf::IntRect(26, 85, 24, 16),
                               sf::IntRect(51, 85, 24, 16), sf::IntRect(76, 85, 24, 16));
}

void StateInitLoad::loadAllGameTextures() {
    loadFloorObjectAssets();
    loadItemAssets();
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
}

bool StateInitLoad::update(const sf::Time&) {
    auto first = std::make_shared<StateQuickRace>(game);
    game.pushState(first);
    first->startRace();
    return false;
}
