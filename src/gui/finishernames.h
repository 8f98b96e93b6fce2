#pragma once

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>
#include <array>
#include <string>
#include <tuple>

#include "gui/screenlayout.h"
#include "race/raceworld.h"

// The results of an online race name everyone: a panel over the minimap with every kart in the
// order the race ranks them, in two columns of four, each with its place and its player's name
// (the driver's for a computer's kart). The players' names are white, the computers' in the
// menu colour; a kart still racing is dimmed until it is through.
class FinisherNames {
   public:
    // Native pixels.
    static constexpr float TOP = 114.0f;
    static constexpr float LEFT = 2.0f;
    static constexpr float WIDTH = 252.0f;
    static constexpr float PADDING = 3.0f;
    static constexpr float ROW = 10.0f;
    static constexpr float COLUMN_DX = 126.0f;
    static constexpr int ROWS = 4;
    // The name starts this far right of its place's digit: a glyph and half a gap (a whole
    // space would leave two longest names no room between the columns).
    static constexpr float NAME_DX = 13.0f;

    using Names = std::array<std::string, std::tuple_size<RaceWorld::DriverArray>::value>;

    // byKart: each kart's player's name (empty for a computer's kart), by index in the race's
    // drivers.
    FinisherNames(const RaceWorld& world, Names byKart) : world(world), byKart(std::move(byKart)) {}

    // The name of the kart at each place.
    std::string name(std::size_t place) const;
    bool isPlayers(std::size_t place) const;
    bool isThrough(std::size_t place) const;

    void draw(sf::RenderTarget& target) const;
    void layout(ScreenLayout& shown, const sf::Vector2f& size) const;

   private:
    sf::FloatRect panelArea(float scale) const;

    const RaceWorld& world;
    Names byKart;
};
