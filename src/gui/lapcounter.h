#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>

#include <string>

// The lap the player is on, "lap 2/5", at the lower left of the race view, across from the
// coins and the place at the lower right; outlined, so that it reads on any ground. It shows
// from the grid to the finish.
class LapCounter {
   public:
    static constexpr const char* LABEL = "lap ";
    // The text's lower-left corner: as far in from the left as the place number is from the
    // right, on its baseline (percent of the window, in whole pixels as the place number's).
    static constexpr unsigned int LEFT_PERCENT = 5;
    static constexpr unsigned int BOTTOM_PERCENT = 45;

    void setWindowSize(sf::Vector2u size);
    // The lap under way of the race's laps (the lap is kept within 1 and laps).
    void show(int lap, int laps);
    void hide() { laps = 0; }
    bool isShown() const { return laps > 0; }
    // "lap 2/5"; empty while hidden.
    std::string text() const;
    sf::FloatRect getBounds() const;
    void draw(sf::RenderTarget& target) const;

   private:
    int lap = 0;
    int laps = 0;
    sf::Vector2f position;
    float scale = 1.0f;
};
