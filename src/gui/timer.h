#pragma once

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Time.hpp>

#include <array>

// The race clock in the top-right corner: mm'ss"hh in digit pictures.
class Timer {
   public:
    static constexpr int NUM_DIGITS = 6;
    // The clock has no picture for a tens-of-minutes digit above 9, so it stops at this time.
    static constexpr int MAX_SHOWN_MILLISECONDS = 99 * 60000 + 59 * 1000 + 990;

    Timer();

    // Reads "assets/gui/digits.png"; a missing picture leaves the clock invisible.
    void loadAssets();

    void setWindowSize(sf::Vector2u size);
    // Left edge of the clock and its vertical centre: where the item box lines up.
    sf::Vector2f getItemPos() const;
    void update(const sf::Time& deltaTime);
    void draw(sf::RenderTarget& target, const sf::Color& color);
    void reset();

    // The six digits shown for a race time, tens of minutes first.
    static std::array<int, NUM_DIGITS> digitsOf(const sf::Time& time);

    sf::Time getTime() const { return time; }
    const std::array<int, NUM_DIGITS>& getShownDigits() const { return shownDigits; }
    sf::Vector2f getPosition() const { return position; }
    // Glyph k of the clock, from the tens of minutes (0) to the hundredths (7), marks included.
    const sf::Sprite& getGlyph(int k) const;
    // The area the whole clock covers.
    sf::FloatRect getBounds() const;

    static constexpr float BASE_SCALE = 2.0f;

   private:
    void showDigits();
    template <class Clock>
    static auto& glyphOf(Clock& clock, int k);

    std::array<sf::Texture, 10> digitTextures;
    sf::Texture minuteMarkTexture, secondMarkTexture;
    std::array<sf::Sprite, NUM_DIGITS> digitSprites;
    sf::Sprite minuteMarkSprite, secondMarkSprite;
    sf::Vector2f position;
    sf::Vector2u windowSize;
    sf::Time time;
    float scaleFactor = 1.0f;
    sf::Vector2f scale{BASE_SCALE, BASE_SCALE};
    std::array<int, NUM_DIGITS> shownDigits{};
};
