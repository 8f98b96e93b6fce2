/*
 * Turns a destroyed item into a short hop: the constructor takes over its place, kind and picture,
 * update moves it under gravity until its height drops below zero, and showState finds the picture
 * again from the kind alone.
 */
#include "entities/effectbreak.h"

#include "entities/banana.h"
#include "entities/greenshell.h"
#include "entities/redshell.h"
#include "map/map.h"

EffectBreak::EffectBreak(Item* item)
    : ItemWithState(item->position * static_cast<float>(Map::COURSE_SIZE), VISUAL_RADIUS, 0.0f,
                    START_HEIGHT, Map::COURSE_SIZE, Map::COURSE_SIZE) {
    // Kept because showState has no item to ask, only this kind.
    broken = item->kind();
    const sf::Texture* texture = item->getSprite().getTexture();
    if (texture) showTexture(*texture);
}

EffectBreak::EffectBreak(Blank)
    : ItemWithState(sf::Vector2f(), VISUAL_RADIUS, 0.0f, START_HEIGHT, Map::COURSE_SIZE,
                    Map::COURSE_SIZE) {}

void EffectBreak::showState() {
    const LazyTexture* picture = nullptr;
    switch (broken) {
        case ItemKind::BANANA:
            picture = &Banana::assetBanana;
            break;
        case ItemKind::GREEN_SHELL:
            picture = &GreenShell::assetShell;
            break;
        case ItemKind::RED_SHELL:
            picture = &RedShell::assetShell;
            break;
        default:
            break;
    }
    // Other kinds leave picture null, and the sprite then stays as it was.
    if (picture && picture->get()) showTexture(*picture->get());
}

void EffectBreak::update(const sf::Time& deltaTime) {
    const float dt = deltaTime.asSeconds();
    // Speed changes before height, so each step already moves with the new speed.
    verticalSpeed -= GRAVITY * dt;
    height += verticalSpeed * dt;
    if (height < 0.0f) used = true;
}
