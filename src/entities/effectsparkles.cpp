/*
 * Plays four spark pictures at the spot given to the constructor; setFrame swaps in each picture
 * and sets its origin again, since frames may differ in size.
 */
#include "entities/effectsparkles.h"

#include "map/map.h"

std::array<LazyTexture, EffectSparkles::NUM_FRAMES> EffectSparkles::assetTextures;
// Four frames of 0.04 seconds make a spark of about 0.16 seconds.
const sf::Time EffectSparkles::TIME_BETWEEN_FRAMES = sf::seconds(0.04f);

void EffectSparkles::loadAssets(const std::string& file, const sf::IntRect& a,
                                const sf::IntRect& b, const sf::IntRect& c, const sf::IntRect& d) {
    loadFrames(file, std::array<sf::IntRect, NUM_FRAMES>{a, b, c, d}, assetTextures);
}

EffectSparkles::EffectSparkles(const sf::Vector2f& position)
    : ItemWithState(position * static_cast<float>(Map::COURSE_SIZE), VISUAL_RADIUS, 0.0f, 0.0f,
                    Map::COURSE_SIZE, Map::COURSE_SIZE) {
    setFrame(0);
}

EffectSparkles::EffectSparkles(Blank)
    : ItemWithState(sf::Vector2f(), VISUAL_RADIUS, 0.0f, 0.0f, Map::COURSE_SIZE,
                    Map::COURSE_SIZE) {}

void EffectSparkles::setFrame(int newFrame) {
    frame = newFrame;
    sprite = frameSprite(assetTextures[frame]);
    const sf::Vector2f size(assetTextures[frame].getSize());
    // The origin is measured from the top: a frame 24 high gets 24 / 1.5 = 16, which leaves 8
    // pixels below the point.
    sprite.setOrigin(size.x / 2.0f, size.y / ORIGIN_HEIGHT_DIVISOR);
}

void EffectSparkles::update(const sf::Time& deltaTime) {
    if (playFramesOnce(elapsed, deltaTime, TIME_BETWEEN_FRAMES, frame, NUM_FRAMES)) setFrame(frame);
}
