#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <string>

#include "entities/wallobject.h"

// A heavy block that falls onto the road, waits, rises again and waits up high. A kart under
// it when it lands, or crawling under it while it rests on the road, is flattened.
class Stompblock : public WallObject {
   public:
    // Phases of the cycle, in the order 0, 3, 1, 2.
    static constexpr int WAITING_UP = 0;
    static constexpr int WAITING_DOWN = 1;
    static constexpr int RISING = 2;
    static constexpr int FALLING = 3;

    sf::Sprite sprite;
    int state = WAITING_UP;
    float timer = 0.0f;  // seconds; negative while waiting
    bool isSuper;

    static LazyTexture assetNormal;
    static LazyTexture assetSuper;
    static void loadAssets(const std::string& file, const sf::IntRect& normal,
                           const sf::IntRect& super);

    Stompblock(const sf::Vector2f& pixelPosition, bool super);

    void update(const sf::Time& deltaTime) override;
    void save(WallObjectState& saved) const override { saved = WallObjectState{height, state, timer}; }
    void restore(const WallObjectState& saved) override {
        height = saved.height;
        state = saved.phase;
        timer = saved.timer;
    }
    sf::Sprite& getSprite() override { return sprite; }
    bool solveCollision(CollisionData& data, const sf::Vector2f& speed,
                        const sf::Vector2f& position, float weight, float height, bool isImmune,
                        float distance2) override;

    static constexpr float VISUAL_RADIUS = 2.5f;
    static constexpr float HITBOX_RADIUS = 1.5f;
    static constexpr float TOP_HEIGHT = 20.0f;
    static constexpr float FALL_DURATION = 0.15f;
    static constexpr float FALL_SPEED_FACTOR = 4.0f;  // the fall starts at 0.15 * 4 * 20 = 12
    static constexpr float RISE_DURATION = 2.0f;
    static constexpr float RISE_SPEED_FACTOR = 0.5f;
    static constexpr float MIN_WAIT = 2.0f;
    static constexpr int WAIT_DOWN_RANDOM_RANGE = 3;  // extra 0..2 s down
    static constexpr int WAIT_UP_RANDOM_RANGE = 5;    // extra 0..4 s up
    static constexpr float SUPER_WAIT_FACTOR = 0.85f;
    static constexpr float MAX_SMASH_HEIGHT = 4.0f;
    static constexpr float MAX_CRAWL_SPEED2 = 0.003f;

   private:
    void updateFalling();
    void updateRising();
};
