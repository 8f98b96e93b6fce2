#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Time.hpp>

#include <array>
#include <string>

#include "entities/item.h"

// The spark where a kart bumped into something.
class EffectSparkles : public ItemWithState<EffectSparklesState, ItemKind::EFFECT_SPARKLES> {
   public:
    static constexpr int NUM_FRAMES = 4;
    static std::array<LazyTexture, NUM_FRAMES> assetTextures;
    static void loadAssets(const std::string& file, const sf::IntRect& a, const sf::IntRect& b,
                           const sf::IntRect& c, const sf::IntRect& d);
    static const sf::Time TIME_BETWEEN_FRAMES;

    // position is normalised.
    explicit EffectSparkles(const sf::Vector2f& position);
    explicit EffectSparkles(Blank);

    void update(const sf::Time& deltaTime) override;
    bool solveCollision(CollisionData&, const sf::Vector2f&, const sf::Vector2f&, float, float,
                        bool, float) override {
        return false;
    }
    std::string name() const override { return "EffectSparkles"; }
    // A kart bounces back off what it bumped into, so its sparks end up just ahead of it:
    // they are drawn over the kart, not hidden behind it.
    float depthLead() const override { return DEPTH_LEAD; }


    static constexpr float VISUAL_RADIUS = 1.05f;
    // The spark hangs a little above its foot: origin at two thirds of its height.
    static constexpr float ORIGIN_HEIGHT_DIVISOR = 1.5f;
    // About ten course pixels, more than a kart bounces back in the spark's short life.
    static constexpr float DEPTH_LEAD = 0.01f;

   protected:
    void showState() override { setFrame(frame); }

   private:
    void setFrame(int newFrame);
};
