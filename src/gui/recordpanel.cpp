/*
 * Draws the four time lines of the results and, when a record fell, a banner above them. The panel
 * keeps its own copies of the times and the outcome and changes nothing afterwards: the flashing
 * follows purely from the time passed to draw. Positions are fractions of the target's size, while
 * text scales with its width alone. Drawing and layout take their areas from the same two
 * functions, so a change to placement reaches both.
 */
#include "gui/recordpanel.h"

#include <algorithm>
#include <array>

#include "gui/menupanel.h"
#include "gui/textutils.h"
#include "gui/timer.h"
#include "shared/definitions.h"

const sf::Time RecordPanel::FLASH_TIME = sf::seconds(0.25f);

namespace {

sf::Vector2f scaled(const sf::Vector2f& fraction, const sf::Vector2f& size) {
    return {fraction.x * size.x, fraction.y * size.y};
}
}  // namespace

std::string RecordPanel::timeText(const sf::Time& time) {
    // Zero stands for no time throughout the panel: fastest gives it for an empty list, and it
    // comes out here as dashes.
    if (time <= sf::Time::Zero) return NO_TIME_TEXT;
    const std::array<int, Timer::NUM_DIGITS> d = Timer::digitsOf(time);
    std::string text;
    // Works for single digits 0 to 9 only, as it counts on from the character '0'.
    const auto digit = [&text](int value) { text += static_cast<char>('0' + value); };
    digit(d[0]);
    digit(d[1]);
    text += '\'';
    digit(d[2]);
    digit(d[3]);
    text += '"';
    digit(d[4]);
    digit(d[5]);
    return text;
}

sf::Time RecordPanel::fastest(const std::vector<sf::Time>& laps) {
    // The empty case comes first because min_element would then return end(), which must not be
    // dereferenced.
    return laps.empty() ? sf::Time::Zero : *std::min_element(laps.begin(), laps.end());
}

RecordPanel::RecordPanel(const sf::Time& raceTime, const sf::Time& fastestLap,
                         const Records::Outcome& outcome, const Records::Best& standing)
    : raceTime(raceTime), fastestLap(fastestLap), outcome(outcome), standing(standing) {}

const sf::Color& RecordPanel::flashColor(const sf::Time& shownFor) {
    // Whole periods are counted by integer division, and even ones are lit, so the flashing starts
    // lit. At 0.3 s, 300000 / 250000 = 1 gives white; at 0.6 s the count is 2 and the text is lit
    // again.
    const bool lit = (shownFor.asMicroseconds() / FLASH_TIME.asMicroseconds()) % 2 == 0;
    return lit ? Color::MenuActive : sf::Color::White;
}

sf::FloatRect RecordPanel::panelArea(const sf::Vector2f& size) {
    return {scaled(ABS_PANEL, size), scaled(PANEL_SIZE, size)};
}

sf::FloatRect RecordPanel::bannerArea(const sf::Vector2f& size) {
    return TextUtils::bounds(std::string(NEW_RECORD_TEXT).size(), scaled(ABS_BANNER, size),
                             BANNER_SCALE * size.x / NATIVE_WIDTH, TextUtils::TextAlign::CENTER);
}

void RecordPanel::layout(ScreenLayout& shown, const sf::Vector2f& size) const {
    shown.add("records", panelArea(size));
    if (showsNewRecord()) shown.add("new record!", bannerArea(size));
}

void RecordPanel::draw(sf::RenderTarget& target, const sf::Time& shownFor) const {
    const sf::Vector2f size(target.getSize());
    const float scale = size.x / NATIVE_WIDTH;
    MenuPanel::draw(target, panelArea(size), scale);

    const sf::Color& flash = flashColor(shownFor);
    if (showsNewRecord()) {
        // The left edge from bannerArea already allows for the centring, so the text is written
        // from there without asking for it again.
        const sf::FloatRect banner = bannerArea(size);
        TextUtils::write(target, NEW_RECORD_TEXT, {banner.left, banner.top}, BANNER_SCALE * scale,
                         flash);
    }
    // A broken race record flashes this line and the next together, since the player's time is
    // then the best one too; the lap lines pair up the same way.
    drawLine(target, 0, "race", Color::MenuPrimaryOnFocus, raceTime, outcome.newRace, flash);
    drawLine(target, 1, "best", Color::MenuSecondary, standing.race, outcome.newRace, flash);
    drawLine(target, 2, "lap", Color::MenuPrimaryOnFocus, fastestLap, outcome.newLap, flash);
    drawLine(target, 3, "best", Color::MenuSecondary, standing.lap, outcome.newLap, flash);
}

void RecordPanel::drawLine(sf::RenderTarget& target, int row, const char* label,
                           const sf::Color& labelColor, const sf::Time& time, bool flashing,
                           const sf::Color& flash) {
    const sf::Vector2f size(target.getSize());
    const float scale = size.x / NATIVE_WIDTH;
    // ROW_TOPS has four entries, so row must be 0 to 3.
    const sf::Vector2f top = ABS_PANEL + sf::Vector2f(0.0f, ROW_TOPS[row]);
    TextUtils::write(target, label, scaled(top + REL_LABEL, size), scale, labelColor);
    TextUtils::write(target, timeText(time), scaled(top + REL_TIME_END, size), scale,
                     flashing ? flash : sf::Color::White, true, TextUtils::TextAlign::RIGHT);
}
