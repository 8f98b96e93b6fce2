/*
 * Moves the effect under constant gravity and marks it used once its height drops below zero,
 * roughly 0.44 seconds after it starts.
 */
#include "entities/effectbreak.h"

#include "map/map.h"

EffectBreak::EffectBreak(Item* item)
    : Item(item->position * static_cast<float>(Map::COURSE_SIZE), VISUAL_RADIUS, 0.0f,
           START_HEIGHT, Map::COURSE_SIZE, Map::COURSE_SIZE) {
    const sf::Texture* texture = item->getSprite().getTexture();
    // An item without a texture leaves the effect without a picture.
    if (texture) showTexture(*texture);
}

void EffectBreak::update(const sf::Time& deltaTime) {
    const float dt = deltaTime.asSeconds();
    verticalSpeed -= GRAVITY * dt;
    height += verticalSpeed * dt;
    if (height < 0.0f) used = true;
}
