#pragma once

#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include <vector>

// The karts that drive across the title screen, and the scroll of the scenery behind them.
// Positions are fractions of the window (x across, y down); a kart waits off screen until it
// is sent out again.
class KartParade {
   public:
    // Background pixels per second the scenery scrolls by.
    static constexpr float SCROLL_SPEED = 22.0f;
    // A kart that has not appeared yet.
    static constexpr float WAITING = -1.0f;
    // On average one kart every two seconds is sent out (if the one picked is off screen).
    static constexpr float SEND_RATE = 0.5f;
    static constexpr float START_X = -0.25f;
    static constexpr float FIRST_LANE = 0.6f;
    static constexpr float LANE_GAP = 0.03f;
    static constexpr int NUM_LANES = 5;
    // Speeds between 1/6 and 1/3 of the window width per second.
    static constexpr float MIN_SPEED = 1.0f / 6.0f;
    static constexpr float SPEED_RANGE_DIVISOR = 196602.0f;
    // The karts bob: lower on every other stretch of this width.
    static constexpr float BOB_STRETCH = 0.05f;
    static constexpr float BOB_HEIGHT = 0.0025f;

    explicit KartParade(int numKarts);

    void update(const sf::Time& deltaTime);

    const std::vector<sf::Vector2f>& getPositions() const { return kartPositions; }
    const std::vector<float>& getSpeeds() const { return kartSpeeds; }
    float getBackgroundOffset() const { return backgroundOffset; }

    // Vertical offset (window heights) of a kart at x.
    static float bobOffset(float x);
    // The karts in drawing order: the highest on screen (farthest away) first, bob included.
    std::vector<int> drawOrder() const;

   private:
    void sendOut(int kart);

    std::vector<sf::Vector2f> kartPositions;
    std::vector<float> kartSpeeds;
    float backgroundOffset = 0.0f;
};
