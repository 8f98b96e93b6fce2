#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include <string>

#include "entities/item.h"
#include "map/map.h"

class AIGradientDescent;
class Driver;

// A red shell: follows the guidance field towards the driver ahead of its thrower and homes in
// on it when close; without a target it flies straight. It leaps over ramps, breaks on walls and
// sinks in water. Its target raises the start and the end of the chase, so that a player can be
// warned while one is after them.
class RedShell : public ItemWithState<RedShellState, ItemKind::RED_SHELL> {
   public:
    static LazyTexture assetShell;
    static void loadAssets(const std::string& file, const sf::IntRect& rect);

    static const sf::Time TIME_OF_FLIGHT;

    // position, angle and height are the thrower's; target is the driver to chase (may be
    // null). Thrown backwards (forward false) it never homes.
    // field: the guidance field of the course it is fired on.
    RedShell(const AIGradientDescent& field, const sf::Vector2f& position, const Driver* target,
             float angle, bool forward, float height);
    explicit RedShell(Blank);
    RedShell(const RedShell&) = delete;
    RedShell& operator=(const RedShell&) = delete;

    void update(const sf::Time& deltaTime) override;
    bool solveCollision(CollisionData& data, const sf::Vector2f& speed,
                        const sf::Vector2f& position, float weight, float height, bool isImmune,
                        float distance2) override;
    bool registersCollisions() const override { return true; }
    std::string name() const override { return "RedShell"; }

    // The kart it chases (null: none); the chase is on while `chasing` (raised and not yet
    // ended). For GRACE_UPDATES updates it cannot hit anybody, so that it leaves its thrower's
    // kart.
    const Driver* target = nullptr;

    static constexpr float VISUAL_RADIUS = 0.05f;
    static constexpr float HITBOX_RADIUS = 4.0f;
    static constexpr float THROW_OFFSET = 0.00546875f;
    static constexpr float SPEED_FACTOR = 75.0f;
    // Speed along the guidance field, and the boost it is driven with.
    static constexpr float HOMING_SPEED = 0.3f;
    static constexpr float HOMING_BOOST = 1.4f;
    // Within this distance of its target it jumps half the way every update.
    static constexpr float HOMING_REACH = 0.08f;
    static constexpr int LOOK_AHEAD_STEPS = 3;
    static constexpr float FLIGHT_PEAK = 8.0f;

   protected:
    void saveState(ItemSnapshot& snapshot, const RaceWorld& race) const override;
    void restoreState(const ItemSnapshot& snapshot, const RaceWorld& race) override;

   private:
    void move(float dt);
    void home(float dt);
    void fly(float dt);
    void touchLand();
    void startFlight(MapLand ramp);
    void finish();
    // The chase ends once, when the shell is finished.
    void endChase();
};
