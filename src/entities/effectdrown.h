#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Time.hpp>

#include <array>
#include <string>

#include "entities/item.h"

// The splash where something fell into water (or, tinted red, into lava).
class EffectDrown : public ItemWithState<EffectDrownState, ItemKind::EFFECT_DROWN> {
   public:
    static constexpr int NUM_FRAMES = 5;
    static std::array<LazyTexture, NUM_FRAMES> assetTextures;
    static void loadAssets(const std::string& file, const sf::IntRect& a, const sf::IntRect& b,
                           const sf::IntRect& c, const sf::IntRect& d, const sf::IntRect& e);
    static const sf::Time TIME_BETWEEN_FRAMES;

    // position is normalised.
    EffectDrown(const sf::Vector2f& position, const sf::Color& tint);
    explicit EffectDrown(Blank);

    void update(const sf::Time& deltaTime) override;
    bool solveCollision(CollisionData&, const sf::Vector2f&, const sf::Vector2f&, float, float,
                        bool, float) override {
        return false;
    }
    std::string name() const override { return "EffectDrown"; }


    static constexpr float VISUAL_RADIUS = 1.05f;
    // The last two frames are drops flying off, hung from their middle.
    static constexpr int FIRST_CENTRED_FRAME = 3;

   protected:
    void showState() override { setFrame(frame); }

   private:
    void setFrame(int newFrame);
};
