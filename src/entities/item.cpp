/*
 * Holds what the course's items share: carrying out a power-up, hitting a kart, saving and
 * restoring, frame timing and loading pictures. useItem() checks the driver, raises the event,
 * hands over to the helper for the power-up held and then empties the driver's hands. Thrown items
 * join the race through the driver's world, while a thunder acts on the ranking directly. For a
 * saved race, blank() makes an object of the right kind and restore() then fills it.
 */
#include "entities/item.h"

#include <iostream>

#include "entities/banana.h"
#include "entities/driver.h"
#include "entities/effectbreak.h"
#include "entities/effectcoin.h"
#include "entities/effectdrown.h"
#include "entities/effectsparkles.h"
#include "entities/greenshell.h"
#include "entities/redshell.h"
#include "gui/picturefile.h"
#include "map/imageutils.h"
#include "map/map.h"
#include "race/raceworld.h"

const sf::Time Item::THUNDER_INITIAL_DURATION = sf::seconds(5.0f);
const sf::Time Item::THUNDER_INCREMENT_DURATION = sf::seconds(1.5f);

namespace {
// A kart hit by a thrown item keeps this share of its speed and spins out.
constexpr float HIT_SPEED_FACTOR = 0.4f;

// Where the driver stands in the ranking, or -1.
int indexIn(const Item::Ranking& positions, const Driver* driver) {
    for (int k = 0; k < static_cast<int>(positions.size()); k++) {
        if (positions[k] == driver) return k;
    }
    // Both callers cope with -1: a red shell then gets no target, and the thunder's loop starts at
    // -2 and does not run.
    return -1;
}

// Readiness of a driver to use its item now.
bool readyToUse(const Driver& driver) {
    return driver.canUsePowerUp() && driver.canDrive() && !driver.heldByOfficial;
}

void throwBanana(const Driver& driver, bool front) {
    driver.world->addItem(
        std::make_shared<Banana>(driver.position, driver.posAngle, front, driver.height));
}

void fireGreenShell(const Driver& driver, bool front) {
    driver.world->addItem(
        std::make_shared<GreenShell>(driver.position, driver.posAngle, front, driver.height));
}

// A red shell chases the driver just ahead; the leader's flies without a target.
void fireRedShell(const Driver& driver, const Item::Ranking& positions, bool front) {
    const int k = indexIn(positions, &driver);
    // Index 0 is the leader, so the third driver (k = 2) aims at positions[1].
    const Driver* target = k >= 1 ? positions[k - 1] : nullptr;
    driver.world->addItem(std::make_shared<RedShell>(driver.world->getGuidance(), driver.position,
                                                     target, driver.posAngle, front,
                                                     driver.height));
}

// Every driver ahead of the user shrinks, the nearer ones for less time; starred ones are spared.
void strikeThunder(const Driver& driver, const Item::Ranking& positions) {
    sf::Time duration = Item::THUNDER_INITIAL_DURATION;
    for (int k = indexIn(positions, &driver) - 1; k >= 0; k--) {
        Driver* ahead = positions[k];
        // A spared driver does not lengthen the time for the next one. For a user at index 3 the
        // times are 5, 6.5 and 8 seconds for indices 2, 1 and 0; if index 1 is immune, the leader
        // gets 6.5.
        if (!ahead || ahead->isImmune()) continue;
        ahead->applyThunder(duration);
        duration += Item::THUNDER_INCREMENT_DURATION;
    }
}
}  // namespace

bool Item::hitKart(CollisionData& data, float kartHeight, bool kartIsImmune) {
    // The used test lets an item strike once only, even if several karts touch it in the same
    // step.
    if (collisionHasHeightDifference(height, kartHeight) || used) return false;
    data.momentum = sf::Vector2f(0.0f, 0.0f);
    data.speedFactor = kartIsImmune ? 1.0f : HIT_SPEED_FACTOR;
    data.type = kartIsImmune ? CollisionType::BUMP : CollisionType::HIT;
    used = true;
    world->addEffectBreak(this);
    return true;
}

void Item::save(ItemSnapshot& snapshot, const RaceWorld& race) const {
    snapshot.kind = kind();
    snapshot.position = position;
    snapshot.height = height;
    snapshot.used = used;
    // Defaults go in before saveState(), so a snapshot that is filled again keeps no kart or state
    // from its earlier item.
    snapshot.kart = -1;
    snapshot.state = std::monostate();
    saveState(snapshot, race);
}

void Item::restore(const ItemSnapshot& snapshot, const RaceWorld& race) {
    position = snapshot.position;
    height = snapshot.height;
    used = snapshot.used;
    // The kind is not compared here: ItemWithState takes its state with std::get, which throws if
    // the snapshot holds another kind's. Call this on an item made by blank() for the same kind.
    restoreState(snapshot, race);
}

// A kind that does not override this pair keeps only its place and used flag.
void Item::saveState(ItemSnapshot&, const RaceWorld&) const {}

void Item::restoreState(const ItemSnapshot&, const RaceWorld&) {}

std::shared_ptr<Item> Item::blank(ItemKind kind) {
    switch (kind) {
        case ItemKind::BANANA:
            return std::make_shared<Banana>(Blank{});
        case ItemKind::GREEN_SHELL:
            return std::make_shared<GreenShell>(Blank{});
        case ItemKind::RED_SHELL:
            return std::make_shared<RedShell>(Blank{});
        case ItemKind::EFFECT_BREAK:
            return std::make_shared<EffectBreak>(Blank{});
        case ItemKind::EFFECT_COIN:
            return std::make_shared<EffectCoin>(Blank{});
        case ItemKind::EFFECT_DROWN:
            return std::make_shared<EffectDrown>(Blank{});
        case ItemKind::EFFECT_SPARKLES:
            return std::make_shared<EffectSparkles>(Blank{});
        // A new ItemKind needs its own case above, or its saved items come back as null.
        default:
            return nullptr;
    }
}

bool Item::frameTimeUp(sf::Time& elapsed, const sf::Time& frameTime) {
    if (elapsed <= frameTime) return false;
    // Time beyond the limit is dropped, not carried over: with a frame time of 0.4 s, a count of
    // 0.45 s restarts at zero.
    elapsed = sf::Time::Zero;
    return true;
}

bool Item::playFramesOnce(sf::Time& elapsed, const sf::Time& deltaTime,
                          const sf::Time& frameTime, int& frame, int numFrames) {
    elapsed += deltaTime;
    if (!frameTimeUp(elapsed, frameTime)) return false;
    frame++;
    // With three frames, frame goes 0, 1, 2 and then 3, where the item is finished. After that
    // last call frame equals numFrames and must not index the frames.
    if (frame < numFrames) return true;
    used = true;
    return false;
}

bool Item::loadPicture(sf::Image& image, const std::string& file) {
    return ImageUtils::loadQuietly(image, file);
}

void Item::loadTexture(LazyTexture& texture, const std::string& file, const sf::IntRect& area) {
    sf::Image image;
    if (!loadPicture(image, file)) {
        // An empty texture replaces whatever was there, so a failed load does not leave an older
        // picture showing.
        texture.make() = sf::Texture();
        return;
    }
    if (!PictureFile::cutTexture(texture.make(), image, area)) reportLoadError(file);
}

void Item::reportLoadError(const std::string& file) {
    std::cerr << "ERROR: Can't load image '" << file << "'" << std::endl;
}

bool Item::isOffCourse() const {
    // The borders themselves, 0 and 1, still count as on the course.
    return position.x < 0.0f || position.x > 1.0f || position.y < 0.0f || position.y > 1.0f;
}

void Item::showTexture(const LazyTexture& picture) { showPicture(sprite, picture); }

void Item::showTexture(const sf::Texture& texture) {
    // Passing true resets the sprite's area to the whole new texture, which has to happen before
    // the origin is worked out from its size. The sprite keeps only a pointer, so the texture must
    // outlive it.
    sprite.setTexture(texture, true);
    setBottomCentreOrigin(sprite);
}

sf::Sprite Item::frameSprite(const LazyTexture& picture) {
    const sf::Texture* texture = picture.get();
    return texture ? sf::Sprite(*texture) : sf::Sprite();
}


// ---------------------------------------------------------------------------------------------
// Use

void Item::useItem(const std::shared_ptr<Driver>& driver, const Ranking& positions, bool front,
                   bool forced) {
    // Comes before the forced test: even a forced use needs a driver and something to use.
    if (!driver || driver->powerUp == PowerUps::NONE) return;
    if (!forced && !readyToUse(*driver)) return;
    Driver& user = *driver;
    // Raised while powerUp still holds the item. FRONT lies above the values 0 to 7, so the two
    // parts can be told apart: a green shell gives 261 forwards and 5 backwards. The flag follows
    // front for every power-up, thrown or not.
    user.raise(KartEvent::Type::ITEM_USED,
               static_cast<int>(user.powerUp) | (front ? KartEvent::FRONT : 0));
    switch (user.powerUp) {
        case PowerUps::MUSHROOM:
            user.applyMushroom();
            break;
        case PowerUps::COIN:
            user.addCoin(2);
            break;
        case PowerUps::STAR:
            user.applyStar();
            break;
        case PowerUps::BANANA:
            throwBanana(user, front);
            break;
        case PowerUps::GREEN_SHELL:
            fireGreenShell(user, front);
            break;
        case PowerUps::RED_SHELL:
            fireRedShell(user, positions, front);
            break;
        case PowerUps::THUNDER:
            strikeThunder(user, positions);
            break;
        default:
            // The unknown power-up is still taken from the driver below, so it cannot be tried
            // again.
            std::cerr << "Error: tried to use item without effect" << std::endl;
            break;
    }
    // A player's item box empties with it.
    user.pickUpPowerUp(PowerUps::NONE);
}
