#pragma once

#include <SFML/Graphics/RenderTarget.hpp>

#include <string>

#include "gui/endranks.h"
#include "gui/screenlayout.h"

// The finishers' race times in the results, over the minimap above the choices: two columns of
// four places as the faces in the race view stand, the winner's race time and each other
// finisher's gap to it ("+1"23"), the player's place brighter. A place shows once its driver is
// through.
class FinishTimes {
   public:
    // Native pixels between the columns' left edges (the panel is a MinimapPanel).
    static constexpr float COLUMN_WIDTH = 120.0f;
    static constexpr int ROWS = EndRanks::LINES_PER_COLUMN;

    // ranking: the finishing order (not owned, read at every draw); player: the character whose
    // place is brighter.
    FinishTimes(const EndRanks::Ranking& ranking, int player);

    // Line `place` (from 0) as shown: "1 01'20"00", "2 +1"23"; empty while its driver races.
    std::string lineText(int place) const;

    void draw(sf::RenderTarget& target) const;
    void layout(ScreenLayout& shown, const sf::Vector2f& size) const;
    static sf::FloatRect area(const sf::Vector2f& size);

   private:
    const EndRanks::Ranking& ranking;
    int player;
};
