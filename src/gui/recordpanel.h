#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include <array>
#include <string>
#include <vector>

#include "gui/screenlayout.h"
#include "saved/records.h"

// The records part of the results, in the course view under the player's kart, between the
// finishers' faces and the place and coins: the player's race time with the circuit's best race
// time at the race's engine class under it (as the records now stand), then the same for the
// fastest lap. When the race broke a record, "new record!" shows at the top of the course view
// and the broken records flash.
class RecordPanel {
   public:
    static constexpr const char* NEW_RECORD_TEXT = "new record!";
    // A record not set yet.
    static constexpr const char* NO_TIME_TEXT = "--'--\"--";
    // The flashing texts change colour this often.
    static const sf::Time FLASH_TIME;

    // Layout on the native canvas (fractions of the target's size). The panel sits under the
    // player's kart, between the finishers (to x 53) and the coins (from x 183), above the
    // minimap (from y 112).
    static inline const sf::Vector2f ABS_PANEL{58.0f / 256.0f, 71.0f / 224.0f};
    static inline const sf::Vector2f PANEL_SIZE{122.0f / 256.0f, 40.0f / 224.0f};
    // Labels from the panel's left, times ending at its right; a little more room between the
    // race's lines and the lap's.
    static inline const sf::Vector2f REL_LABEL{4.0f / 256.0f, 0.0f};
    static inline const sf::Vector2f REL_TIME_END{118.0f / 256.0f, 0.0f};
    static constexpr std::array<float, 4> ROW_TOPS = {2.0f / 224.0f, 11.0f / 224.0f,
                                                      21.0f / 224.0f, 30.0f / 224.0f};
    // "new record!" is centred over the panel, high in the course view: below the item box,
    // above the player's kart, right of the official waving the flag.
    static inline const sf::Vector2f ABS_BANNER{119.0f / 256.0f, 24.0f / 224.0f};
    static constexpr float BANNER_SCALE = 1.0f;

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
    // What the panel shows in a target of that size: the panel, and "new record!" when a record
    // fell.
    void layout(ScreenLayout& shown, const sf::Vector2f& size) const;

    bool showsNewRecord() const { return outcome.newRace || outcome.newLap; }
    const sf::Time& getRaceTime() const { return raceTime; }
    // The colour of the flashing texts at that moment.
    static const sf::Color& flashColor(const sf::Time& shownFor);

   private:
    static sf::FloatRect panelArea(const sf::Vector2f& size);
    static sf::FloatRect bannerArea(const sf::Vector2f& size);
    // One line: the label and the time; the time flashes when `flashing`.
    static void drawLine(sf::RenderTarget& target, int row, const char* label,
                         const sf::Color& labelColor, const sf::Time& time, bool flashing,
                         const sf::Color& flash);

    sf::Time raceTime, fastestLap;
    Records::Outcome outcome;
    Records::Best standing;
};
