#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Time.hpp>

#include <array>
#include <string>

#include "entities/item.h"

class Driver;

// A coin hopping onto a kart that gained it, or flying off one that lost it, spinning as it
// goes. It appears after its delay, so that several coins come one after the other, and each
// chimes (for whoever listens to that kart) as it appears.
class EffectCoin : public ItemWithState<EffectCoinState, ItemKind::EFFECT_COIN> {
   public:
    static constexpr int NUM_FRAMES = 4;
    // Front, side, edge and the mirrored side.
    static std::array<LazyTexture, NUM_FRAMES> assetTextures;
    static void loadAssets(const std::string& file, const sf::IntRect& a, const sf::IntRect& b,
                           const sf::IntRect& c);
    static const sf::Time TIME_BETWEEN_FRAMES;

    EffectCoin(const Driver* driver, const sf::Time& delay, bool gained);
    explicit EffectCoin(Blank);

    void update(const sf::Time& deltaTime) override;
    bool solveCollision(CollisionData&, const sf::Vector2f&, const sf::Vector2f&, float, float,
                        bool, float) override {
        return false;
    }
    std::string name() const override { return "EffectCoin"; }

    // Whether it shows yet (the delay is over).
    bool isShown() const { return shown; }

    // The kart it hops onto or flies off.
    const Driver* driver = nullptr;

    static constexpr float VISUAL_RADIUS = -0.5f;
    static constexpr float GRAVITY = 343.0f;
    // A lost coin falls faster than a gained one.
    static constexpr float LOST_GRAVITY_FACTOR = 1.5f;
    // A lost coin flies off at twice the kart's speed and a little more.
    static constexpr float FLY_OFF_SPEED_FACTOR = 2.0f;
    static constexpr float FLY_OFF_MIN_SPEED = 0.05f;

   protected:
    void saveState(ItemSnapshot& snapshot, const RaceWorld& race) const override;
    void restoreState(const ItemSnapshot& snapshot, const RaceWorld& race) override;

   private:
    void setFrame(int newFrame);
};
