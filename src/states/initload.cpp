#include "states/initload.h"

#include <memory>

#include "game.h"
#include "states/preview.h"

void StateInitLoad::init() {}

bool StateInitLoad::update(const sf::Time&) {
    game.pushState(std::make_shared<StatePreview>(game));
    return false;
}
