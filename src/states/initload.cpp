#include "states/initload.h"

#include <memory>

#include "game.h"
#include "gui/endranks.h"
#include "gui/textutils.h"
#include "states/preview.h"

void StateInitLoad::init() { loadAllGameTextures(); }

void StateInitLoad::loadAllGameTextures() {
    EndRanks::loadAssets("assets/gui/ranking.png", {1, 1, 14, 16}, {18, 1, 14, 16}, {35, 1, 14, 16}, 17,
                         {52, 1, 8, 16}, {52, 18, 8, 16}, {52, 35, 8, 16}, 9);
    TextUtils::loadAssets("assets/gui/letters.png", "assets/gui/letters_alpha.png", {1, 1}, {1, 32});
}

bool StateInitLoad::update(const sf::Time&) {
    game.pushState(std::make_shared<StatePreview>(game));
    return false;
}
