/*
 * Plays five splash pictures at a fixed place; the constructor, update and showState all go
 * through setFrame, which picks the texture, its origin and its tint.
 */
#include "entities/effectdrown.h"

#include "map/map.h"

std::array<LazyTexture, EffectDrown::NUM_FRAMES> EffectDrown::assetTextures;
const sf::Time EffectDrown::TIME_BETWEEN_FRAMES = sf::seconds(0.2f);

void EffectDrown::loadAssets(const std::string& file, const sf::IntRect& a, const sf::IntRect& b,
                             const sf::IntRect& c, const sf::IntRect& d, const sf::IntRect& e) {
    loadFrames(file, std::array<sf::IntRect, NUM_FRAMES>{a, b, c, d, e}, assetTextures);
}

EffectDrown::EffectDrown(const sf::Vector2f& position, const sf::Color& tint)
    : ItemWithState(position * static_cast<float>(Map::COURSE_SIZE), VISUAL_RADIUS, 0.0f, 0.0f,
                    Map::COURSE_SIZE, Map::COURSE_SIZE) {
    // Must come before setFrame, which colours the sprite with it.
    this->tint = tint;
    setFrame(0);
}

EffectDrown::EffectDrown(Blank)
    : ItemWithState(sf::Vector2f(), VISUAL_RADIUS, 0.0f, 0.0f, Map::COURSE_SIZE, Map::COURSE_SIZE) {}

void EffectDrown::setFrame(int newFrame) {
    frame = newFrame;
    sprite = frameSprite(assetTextures[frame]);
    const sf::Vector2f size(assetTextures[frame].getSize());
    // Frames 0 to 2 stand on their bottom edge; 3 and 4 are centred on the point.
    sprite.setOrigin(size.x / 2.0f, frame >= FIRST_CENTRED_FRAME ? size.y / 2.0f : size.y);
    // The sprite is replaced with each frame, so the tint has to be given again.
    sprite.setColor(tint);
}

void EffectDrown::update(const sf::Time& deltaTime) {
    if (playFramesOnce(elapsed, deltaTime, TIME_BETWEEN_FRAMES, frame, NUM_FRAMES)) setFrame(frame);
}
