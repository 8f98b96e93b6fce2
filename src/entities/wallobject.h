#pragma once

#include <SFML/Graphics/Sprite.hpp>
#include "gui/lazytexture.h"
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>
#include <string>

class RaceWorld;

// What of a wall object a race changes: its height, and a stompblock's phase and timer.
struct WallObjectState {
    float height = 0.0f;
    int phase = 0;
    float timer = 0.0f;
};

enum class CollisionType : int { BUMP = 0, HIT = 1, SMASH = 2 };

// What a collision does to the kart that caused it.
struct CollisionData {
    sf::Vector2f momentum;
    float speedFactor = 1.0f;
    CollisionType type = CollisionType::BUMP;
};

// A round solid thing standing on the course: pipes, stompblocks, items, effects and karts.
// Positions and radii are normalised course units.
class WallObject {
   public:
    sf::Sprite sprite;  // the shadow
    // The race it stands in (null: none, as a camera or a ceremony's podium). The race sets it
    // when it takes the object in.
    RaceWorld* world = nullptr;
    sf::Vector2f position;
    float visualRadius;
    float hitboxRadius;
    float height;

    static LazyTexture assetShadow;
    static void loadAssets(const std::string& file);

    // Position and radii in course pixels, divided by the map size.
    WallObject(const sf::Vector2f& position, float visualRadius, float hitboxRadius, float height,
               int mapWidth, int mapHeight);
    virtual ~WallObject() = default;

    virtual void update(const sf::Time& deltaTime);
    // A saved race: the object's state, and back.
    virtual void save(WallObjectState& state) const { state = WallObjectState{height, 0, 0.0f}; }
    virtual void restore(const WallObjectState& state) { height = state.height; }
    virtual sf::Sprite& getSprite() = 0;
    // A kart touches this object. Returns true when the collision has an effect and data has
    // been filled.
    virtual bool solveCollision(CollisionData& data, const sf::Vector2f& speed,
                                const sf::Vector2f& position, float weight, float height,
                                bool isImmune, float distance2);

    // The standard bump: a push from the object towards the kart that grows with the kart's
    // speed, and a cut of its speed.
    static bool defaultSolveCollision(CollisionData& data, const sf::Vector2f& speed,
                                      const sf::Vector2f& position,
                                      const sf::Vector2f& objectPosition, float distance2);
    // Objects whose heights differ by more than this never collide.
    static bool collisionHasHeightDifference(float heightA, float heightB);

    static constexpr float MAX_COLLISION_HEIGHT_DIFFERENCE = 2.5f;
    static constexpr float BUMP_SPEED_FACTOR = 0.4f;
    static constexpr float BUMP_MIN_SPEED = 0.05f;
    static constexpr float BUMP_MOMENTUM_DIVISOR = 35.0f;

   protected:
    // Origin of a standing sprite: the bottom centre of its picture.
    static void setBottomCentreOrigin(sf::Sprite& sprite);
    // Shows a class picture on a sprite, standing on its bottom centre; a picture that was never
    // loaded (nothing draws in this program) leaves the sprite without one.
    static void showPicture(sf::Sprite& sprite, const LazyTexture& picture);
};
