#include "gui/recordpanel.h"

#include <algorithm>
#include <array>

#include "definitions.h"
#include "gui/menupanel.h"
#include "gui/textutils.h"
#include "gui/timer.h"

const sf::Time RecordPanel::FLASH_TIME = sf::seconds(0.25f);

namespace {
constexpr float NATIVE_WIDTH = 256.0f;

sf::Vector2f scaled(const sf::Vector2f& fraction, const sf::Vector2f& size) {
    return {fraction.x * size.x, fraction.y * size.y};
}
}  // namespace

std::string RecordPanel::timeText(const sf::Time& time) {
    if (time <= sf::Time::Zero) return NO_TIME_TEXT;
    const std::array<int, Timer::NUM_DIGITS> d = Timer::digitsOf(time);
    std::string text;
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
    return laps.empty() ? sf::Time::Zero : *std::min_element(laps.begin(), laps.end());
}

RecordPanel::RecordPanel(const sf::Time& raceTime, const sf::Time& fastestLap,
                         const Records::Outcome& outcome, const Records::Best& standing)
    : raceTime(raceTime), fastestLap(fastestLap), outcome(outcome), standing(standing) {}

const sf::Color& RecordPanel::flashColor(const sf::Time& shownFor) {
    const bool lit = (shownFor.asMicroseconds() / FLASH_TIME.asMicroseconds()) % 2 == 0;
    return lit ? Color::MenuActive : sf::Color::White;
}

void RecordPanel::draw(sf::RenderTarget& target, const sf::Time& shownFor) const {
    const sf::Vector2f size(target.getSize());
    const float scale = size.x / NATIVE_WIDTH;
    const sf::Vector2f corner = scaled(ABS_PANEL, size);
    const sf::Vector2f panelSize = scaled(PANEL_SIZE, size);
    MenuPanel::draw(target, {corner, panelSize}, scale);

    const sf::Color& flash = flashColor(shownFor);
    if (showsNewRecord()) {
        TextUtils::write(target, NEW_RECORD_TEXT,
                         {corner.x + panelSize.x / 2.0f, corner.y - BANNER_GAP * size.y},
                         BANNER_SCALE * scale, flash, true, TextUtils::TextAlign::CENTER,
                         TextUtils::TextVerticalAlign::BOTTOM);
    }
    const sf::Vector2f headings = ABS_PANEL + REL_LABEL;
    TextUtils::write(target, "time", scaled(headings + REL_TIME_COLUMN, size), scale,
                     Color::MenuSecondary);
    TextUtils::write(target, "best", scaled(headings + REL_BEST_COLUMN, size), scale,
                     Color::MenuSecondary);
    drawRow(target, 1, "race", raceTime, standing.race, outcome.newRace, flash);
    drawRow(target, 2, "lap", fastestLap, standing.lap, outcome.newLap, flash);
}

void RecordPanel::drawRow(sf::RenderTarget& target, int row, const std::string& label,
                          const sf::Time& time, const sf::Time& best, bool broken,
                          const sf::Color& flash) const {
    const sf::Vector2f size(target.getSize());
    const float scale = size.x / NATIVE_WIDTH;
    const sf::Vector2f start = ABS_PANEL + REL_LABEL + static_cast<float>(row) * REL_ROW;
    const sf::Color& plain = Color::MenuPrimaryOnFocus;
    TextUtils::write(target, label, scaled(start, size), scale, plain);
    TextUtils::write(target, timeText(time), scaled(start + REL_TIME_COLUMN, size), scale,
                     broken ? flash : plain);
    TextUtils::write(target, timeText(best), scaled(start + REL_BEST_COLUMN, size), scale,
                     broken ? flash : plain);
}
