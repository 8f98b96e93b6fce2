#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>

#include <string>

#include "entities/item.h"

// A green shell: races straight ahead (or behind), bounces off walls six times and breaks on the
// seventh, hops over ramps and sinks in water.
class GreenShell : public ItemWithState<GreenShellState, ItemKind::GREEN_SHELL> {
   public:
    static LazyTexture assetShell;
    static void loadAssets(const std::string& file, const sf::IntRect& rect);

    // position, angle and height are the thrower's; forward fires it ahead, otherwise behind.
    GreenShell(const sf::Vector2f& position, float angle, bool forward, float height);
    explicit GreenShell(Blank);

    void update(const sf::Time& deltaTime) override;
    bool solveCollision(CollisionData& data, const sf::Vector2f& speed,
                        const sf::Vector2f& position, float weight, float height, bool isImmune,
                        float distance2) override;
    bool registersCollisions() const override { return true; }
    std::string name() const override { return "GreenShell"; }

    static constexpr float VISUAL_RADIUS = 0.05f;
    static constexpr float HITBOX_RADIUS = 5.0f;
    // Distance from the thrower where it appears, normalised, and its speed in those per step.
    static constexpr float THROW_OFFSET = 0.0064453124f;
    static constexpr float SPEED_FACTOR = 80.0f;
    static constexpr float GRAVITY = 980.0f;
    static constexpr float RAMP_HOP_SPEED = 150.0f;
    static constexpr int SUB_STEPS = 3;
    // A wall is looked for between the old and the new position in this many steps.
    static constexpr int WALL_SEARCH_STEPS = 20;

   private:
    void moveSubStep(float step);
    void bounceOffWall(const sf::Vector2f& oldPosition);
};
