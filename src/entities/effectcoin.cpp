/*
 * Carries one coin through a small arc at its kart. The constructor copies the kart's heading and
 * speed, which only a lost coin uses; update waits out the delay, then moves the coin, turns its
 * frames and marks it used once it falls below the kart's height. The kart is read through a
 * pointer on each step after the delay, so it must outlive the coin; a snapshot stores it as an
 * index instead.
 */
#include "entities/effectcoin.h"

#include <SFML/Graphics/Image.hpp>

#include <cmath>

#include "entities/driver.h"
#include "map/map.h"
#include "race/raceworld.h"
#include "shared/racemath.h"

std::array<LazyTexture, EffectCoin::NUM_FRAMES> EffectCoin::assetTextures;
const sf::Time EffectCoin::TIME_BETWEEN_FRAMES = sf::seconds(0.05f);

void EffectCoin::loadAssets(const std::string& file, const sf::IntRect& a, const sf::IntRect& b,
                            const sf::IntRect& c) {
    sf::Image image;
    if (!loadPicture(image, file)) return;
    bool ok = assetTextures[0].make().loadFromImage(image, a) &&
              assetTextures[1].make().loadFromImage(image, b) &&
              assetTextures[2].make().loadFromImage(image, c);
    if (ok) {
        // The side seen from the other side: the same rectangle of the mirrored picture.
        image.flipHorizontally();
        ok = assetTextures[3].make().loadFromImage(image, b);
    }
    if (!ok) reportLoadError(file);
}

EffectCoin::EffectCoin(const Driver* driver, const sf::Time& delay, bool gained)
    : ItemWithState(driver->position * static_cast<float>(Map::COURSE_SIZE), VISUAL_RADIUS, 0.0f,
                    driver->height, Map::COURSE_SIZE, Map::COURSE_SIZE),
      driver(driver) {
    this->delay = delay;
    this->gained = gained;
    // A kart at speed 0.1 throws the coin at 2 * 0.1 + 0.05 = 0.25; a standing one still throws it
    // at 0.05.
    horizontalSpeed = FLY_OFF_SPEED_FACTOR * driver->speedForward + FLY_OFF_MIN_SPEED;
    angle = driver->posAngle;
    // A coin without a delay shows at once; the others only when their turn comes.
    if (delay <= sf::Time::Zero) setFrame(0);
}

EffectCoin::EffectCoin(Blank)
    : ItemWithState(sf::Vector2f(), VISUAL_RADIUS, 0.0f, 0.0f, Map::COURSE_SIZE,
                    Map::COURSE_SIZE) {}

void EffectCoin::saveState(ItemSnapshot& snapshot, const RaceWorld& race) const {
    ItemWithState::saveState(snapshot, race);
    snapshot.kart = race.indexOf(driver);
}

void EffectCoin::restoreState(const ItemSnapshot& snapshot, const RaceWorld& race) {
    ItemWithState::restoreState(snapshot, race);
    driver = race.kartAt(snapshot.kart);
    // setFrame also sets shown, so a coin still waiting must not go through it.
    if (shown) {
        setFrame(frame);
    } else {
        sprite = sf::Sprite();
    }
}

void EffectCoin::setFrame(int newFrame) {
    frame = newFrame;
    shown = true;
    sprite = frameSprite(assetTextures[frame]);
    setBottomCentreOrigin(sprite);
}

void EffectCoin::update(const sf::Time& deltaTime) {
    elapsed += deltaTime;
    if (elapsed < delay) return;
    // Runs once: zeroing both times ends the wait for good and starts the frame timing when the
    // coin appears.
    if (delay > sf::Time::Zero) {
        elapsed = delay = sf::Time::Zero;
        setFrame(0);
    }
    const float dt = deltaTime.asSeconds();
    float gravityFactor = 1.0f;
    if (gained) {
        position = driver->position;
    } else {
        // The angle was fixed at the start, so a kart that turns later does not bend the path.
        position += RaceMath::heading(angle) * horizontalSpeed * dt;
        gravityFactor = LOST_GRAVITY_FACTOR;
    }
    verticalSpeed -= GRAVITY * gravityFactor * dt;
    localHeight += verticalSpeed * dt;
    // localHeight counts from the kart, so the coin rises and sinks with it.
    height = localHeight + driver->height;
    if (localHeight < 0.0f) used = true;
    if (frameTimeUp(elapsed, TIME_BETWEEN_FRAMES)) setFrame((frame + 1) % NUM_FRAMES);
    // The early return above holds the chime back until the delay is over.
    if (chimePending) {
        chimePending = false;
        driver->raise(KartEvent::Type::COIN_CHIME);
    }
}
