#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>

#include <string>

#include "entities/item.h"

// A banana: lobbed ahead or dropped behind, it lies where it lands and spins out the first kart
// that touches it.
class Banana : public ItemWithState<BananaState, ItemKind::BANANA> {
   public:
    static LazyTexture assetBanana;
    static void loadAssets(const std::string& file, const sf::IntRect& rect);

    // position, angle and height are the thrower's; forward lobs it, otherwise it is dropped.
    Banana(const sf::Vector2f& position, float angle, bool forward, float height);
    explicit Banana(Blank);

    void update(const sf::Time& deltaTime) override;
    bool solveCollision(CollisionData& data, const sf::Vector2f& speed,
                        const sf::Vector2f& position, float weight, float height, bool isImmune,
                        float distance2) override;
    bool registersCollisions() const override { return true; }
    std::string name() const override { return "Banana"; }

    static constexpr float VISUAL_RADIUS = 0.05f;
    static constexpr float HITBOX_RADIUS = 0.8f;
    // Distance from the thrower where it appears, normalised.
    static constexpr float THROW_OFFSET = 0.0023437499f;
    static constexpr float LOB_SPEED_FACTOR = 60.0f * 2.5f;
    static constexpr float LOB_VERTICAL_SPEED = 240.0f;
    static constexpr float GRAVITY = 882.0f;
};

