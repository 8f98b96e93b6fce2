#pragma once

#include <string>

#include "entities/item.h"

// A destroyed item tumbling away: it jumps up with the item's last picture and falls out of
// sight.
class EffectBreak : public ItemWithState<EffectBreakState, ItemKind::EFFECT_BREAK> {
   public:
    // Takes the position and the current picture of the item being destroyed.
    explicit EffectBreak(Item* item);
    explicit EffectBreak(Blank);

    void update(const sf::Time& deltaTime) override;
    bool solveCollision(CollisionData&, const sf::Vector2f&, const sf::Vector2f&, float, float,
                        bool, float) override {
        return false;
    }
    std::string name() const override { return "EffectBreak"; }

    static constexpr float VISUAL_RADIUS = 0.9f;
    static constexpr float START_HEIGHT = 0.01f;
    static constexpr float GRAVITY = 343.0f;

   protected:
    // The picture of the kind of item that broke.
    void showState() override;
};
