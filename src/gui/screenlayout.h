#pragma once

#include <SFML/Graphics/Rect.hpp>

#include <string>
#include <utility>
#include <vector>

// What a screen shows a player at one moment, as named areas in target pixels: each text,
// picture or panel that must stay readable, and nothing of the scene behind them. Screens
// describe themselves with the same placement their drawing uses, so that whether two things
// cover each other can be asked without looking at pixels.
class ScreenLayout {
   public:
    struct Item {
        std::string name;
        sf::FloatRect area;
    };

    // An empty area (nothing shown) is left out.
    void add(const std::string& name, const sf::FloatRect& area);
    const std::vector<Item>& getItems() const { return items; }
    // The area of the item of that name (empty when there is none).
    sf::FloatRect find(const std::string& name) const;

    // The names of every two items that cover a common area; touching edges do not count.
    std::vector<std::pair<std::string, std::string>> overlaps() const;

    // The smallest area covering both (either may be empty).
    static sf::FloatRect together(const sf::FloatRect& a, const sf::FloatRect& b);

   private:
    std::vector<Item> items;
};
