#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include <string>
#include <vector>

#include "records.h"

// The records part of the results, low over the minimap: the player's race time and fastest
// lap beside the circuit's records at the race's engine class as they now stand, under the
// headings "time" and "best". When the race broke a record, "new record!" shows above the panel
// and the broken records flash.
class RecordPanel {
   public:
    static constexpr const char* NEW_RECORD_TEXT = "new record!";
    // A record not set yet.
    static constexpr const char* NO_TIME_TEXT = "--'--\"--";
    // The flashing texts change colour this often.
    static const sf::Time FLASH_TIME;

    // Layout on the native canvas (fractions of the target's size).
    static inline const sf::Vector2f ABS_PANEL{22.0f / 256.0f, 182.0f / 224.0f};
    static inline const sf::Vector2f PANEL_SIZE{212.0f / 256.0f, 38.0f / 224.0f};
    static inline const sf::Vector2f REL_LABEL{8.0f / 256.0f, 5.0f / 224.0f};
    static inline const sf::Vector2f REL_TIME_COLUMN{48.0f / 256.0f, 0.0f};
    static inline const sf::Vector2f REL_BEST_COLUMN{124.0f / 256.0f, 0.0f};
    static inline const sf::Vector2f REL_ROW{0.0f, 10.0f / 224.0f};
    // "new record!" is centred on the panel, its bottom this far above it.
    static constexpr float BANNER_GAP = 4.0f / 224.0f;
    static constexpr float BANNER_SCALE = 1.5f;

    // A race time in the race clock's digits, "01'23\"45"; NO_TIME_TEXT for none (zero).
    static std::string timeText(const sf::Time& time);
    // The fastest of the laps (zero for none).
    static sf::Time fastest(const std::vector<sf::Time>& laps);

    // The player's race time and fastest lap, what they did to the records, and the records
    // after them.
    RecordPanel(const sf::Time& raceTime, const sf::Time& fastestLap,
                const Records::Outcome& outcome, const Records::Best& standing);

    // shownFor: how long the results have been up (it times the flashing).
    void draw(sf::RenderTarget& target, const sf::Time& shownFor) const;

    bool showsNewRecord() const { return outcome.newRace || outcome.newLap; }
    // The colour of the flashing texts at that moment.
    static const sf::Color& flashColor(const sf::Time& shownFor);

   private:
    void drawRow(sf::RenderTarget& target, int row, const std::string& label,
                 const sf::Time& time, const sf::Time& best, bool broken,
                 const sf::Color& flash) const;

    sf::Time raceTime, fastestLap;
    Records::Outcome outcome;
    Records::Best standing;
};
