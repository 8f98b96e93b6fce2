#pragma once

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Time.hpp>

#include <array>

// Full-screen effects over the race: the blinking thunder flash (whole window), the speed
// lines of a boost and the black fade of a fall (both over the race view, the upper half). The
// fade is the race's own (the kart's FallFade): the HUD only shows it.
class Effects {
   public:
    // Each speed-line frame is shown this long. The constant is also available as a plain number,
    // because the HUD is built during static initialisation when SPEED_UPDATE_TIME may not be.
    static constexpr sf::Int64 SPEED_UPDATE_MICROSECONDS = 70000;
    static const sf::Time SPEED_UPDATE_TIME;
    static constexpr int NUM_SPEED_FRAMES = 5;
    static constexpr sf::Uint8 FLASH_ALPHA = 175;

    Effects();

    // Reads "assets/speed/pixel/speed0.png" to "speed4.png"; missing frames draw nothing.
    void loadAssets();

    void setWindowSize(sf::Vector2u size);
    void update(const sf::Time& deltaTime);
    void thunder(float seconds);
    void speed(float seconds);
    void setFadeAlpha(int alpha);
    void draw(sf::RenderTarget& target) const;
    void stop();
    void reset();

    bool isFlashOn() const { return flashOn; }
    bool showsSpeedLines() const { return speedTime > 0.0f; }
    int getSpeedFrame() const { return speedFrame; }
    sf::Uint8 getFadeAlpha() const { return fadeShape.getFillColor().a; }
    const sf::RectangleShape& getFlashShape() const { return flashShape; }
    const sf::RectangleShape& getSpeedShape() const { return speedShape; }
    const sf::RectangleShape& getFadeShape() const { return fadeShape; }

   private:
    void updateSpeedLines(const sf::Time& deltaTime);

    std::array<sf::Texture, NUM_SPEED_FRAMES> speedTextures;
    sf::RectangleShape speedShape;
    float speedTime = 0.0f;
    int speedFrame = 0;
    sf::Time speedFrameTimer = sf::microseconds(SPEED_UPDATE_MICROSECONDS);
    sf::RectangleShape flashShape;
    sf::RectangleShape fadeShape;
    bool flashOn = false;
    float thunderTime = 0.0f;
};
