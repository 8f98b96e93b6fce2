#pragma once

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Time.hpp>

#include <optional>
#include <string>
#include <vector>

#include "gui/screenlayout.h"

// A time trial's results over the minimap, above the panel of choices: every lap's time (the
// fastest in green) and, beside them, the race time against the ghost's with the gap between
// them, red when the ghost was faster and green when the player was.
class LapTable {
   public:
    // Native pixels from the text's left edge (the panel is a MinimapPanel).
    static constexpr float GHOST_COLUMN = 144.0f;
    static constexpr const char* RACE_LABEL = "race";
    static constexpr const char* GHOST_LABEL = "ghost";

    // The player's laps and race time; the raced ghost's finish (none: no ghost finished).
    LapTable(std::vector<sf::Time> laps, const sf::Time& raceTime,
             std::optional<sf::Time> ghostFinish);

    // The texts of each row, left column then right column (empty where a row has none).
    std::string lapText(std::size_t lap) const;
    std::vector<std::string> ghostColumn() const;
    // The lap whose time is drawn in green.
    std::size_t fastestLap() const;
    bool beatTheGhost() const { return ghostFinish && raceTime <= *ghostFinish; }

    void draw(sf::RenderTarget& target) const;
    void layout(ScreenLayout& shown, const sf::Vector2f& size) const;
    sf::FloatRect area(const sf::Vector2f& size) const;

   private:
    std::size_t rows() const;

    std::vector<sf::Time> laps;
    sf::Time raceTime;
    std::optional<sf::Time> ghostFinish;
};
