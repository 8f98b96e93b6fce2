/*
 * Lays out a finished time trial as two columns of text sharing the minimap panel's rows. The
 * constructor's values stay fixed, and the rows, the ghost column and the fastest lap are worked
 * out from them on each call. draw and area both size the panel through rows, so the two agree on
 * its height.
 */
#include "gui/laptable.h"

#include <algorithm>

#include "gui/lapnotice.h"
#include "gui/minimappanel.h"
#include "gui/recordpanel.h"
#include "gui/textutils.h"
#include "shared/definitions.h"

LapTable::LapTable(std::vector<sf::Time> laps, const sf::Time& raceTime,
                   std::optional<sf::Time> ghostFinish)
    : laps(std::move(laps)), raceTime(raceTime), ghostFinish(ghostFinish) {}

// lap counts from zero and must be below the number of laps, as the index is not checked.
std::string LapTable::lapText(std::size_t lap) const {
    return "lap " + std::to_string(lap + 1) + " " + RecordPanel::timeText(laps[lap]);
}

// race, its time; ghost, its time; the gap.
std::vector<std::string> LapTable::ghostColumn() const {
    if (!ghostFinish) return {};
    return {RACE_LABEL, RecordPanel::timeText(raceTime), GHOST_LABEL,
            RecordPanel::timeText(*ghostFinish), LapNotice::gap(raceTime, *ghostFinish)};
}

std::size_t LapTable::fastestLap() const {
    // Of equal times the earliest lap wins. With no laps this gives 0, which draw's loop never
    // reaches.
    return static_cast<std::size_t>(std::min_element(laps.begin(), laps.end()) - laps.begin());
}

// The longer column sets the height: three laps beside a ghost's five texts need five rows.
std::size_t LapTable::rows() const { return std::max(laps.size(), ghostColumn().size()); }

sf::FloatRect LapTable::area(const sf::Vector2f& size) const {
    return MinimapPanel::area(rows(), size);
}

void LapTable::layout(ScreenLayout& shown, const sf::Vector2f& size) const {
    shown.add("lap times", area(size));
}

void LapTable::draw(sf::RenderTarget& target) const {
    const float scale = static_cast<float>(target.getSize().x) / NATIVE_WIDTH;
    MinimapPanel::draw(target, rows());
    const std::size_t fastest = fastestLap();
    for (std::size_t lap = 0; lap < laps.size(); lap++) {
        const std::string label = "lap " + std::to_string(lap + 1);
        const sf::Vector2f at = MinimapPanel::rowStart(lap, 0.0f, scale);
        TextUtils::write(target, label, at, scale, Color::MenuSecondary);
        // The time starts one glyph after the label: "lap 1" has 5 characters, so 6 pitches in.
        const float time = TextUtils::GLYPH_PITCH * static_cast<float>(label.size() + 1);
        TextUtils::write(target, RecordPanel::timeText(laps[lap]),
                         MinimapPanel::rowStart(lap, time, scale), scale,
                         lap == fastest ? LapNotice::FASTER : sf::Color::White);
    }
    const std::vector<std::string> column = ghostColumn();
    for (std::size_t row = 0; row < column.size(); row++) {
        // Labels, times, and the gap in the colour of who was faster.
        const bool label = row == 0 || row == 2;
        // Rows 0 and 2 are labels, 1 and 3 white times; row 4, the last of five, takes the gap's
        // colour.
        const sf::Color& colour = label ? Color::MenuSecondary
                                  : row + 1 < column.size() ? sf::Color::White
                                  : beatTheGhost()          ? LapNotice::FASTER
                                                            : LapNotice::SLOWER;
        TextUtils::write(target, column[row], MinimapPanel::rowStart(row, GHOST_COLUMN, scale),
                         scale, colour);
    }
}
