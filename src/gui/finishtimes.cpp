/*
 * Turns the finishing order into lines of text and draws them in a panel sized for four rows. A
 * line is built anew from the ranking at each draw, and an empty one means that the place is not
 * yet settled, so drawing skips it. The ranking is held by reference and must outlive this object.
 */
#include "gui/finishtimes.h"

#include "gui/lapnotice.h"
#include "gui/minimappanel.h"
#include "gui/recordpanel.h"
#include "gui/textutils.h"
#include "shared/definitions.h"

FinishTimes::FinishTimes(const EndRanks::Ranking& ranking, int player)
    : ranking(ranking), player(player) {}

std::string FinishTimes::lineText(int place) const {
    // Also turns away a place out of range before it can index the ranking. Lines end at the first
    // driver still racing, so the winner's time is known whenever a gap is taken from it.
    if (place < 0 || place >= EndRanks::shownLines(ranking)) return "";
    const sf::Time time = ranking[static_cast<std::size_t>(place)].finish;
    const std::string number = std::to_string(place + 1) + " ";
    if (place == 0) return number + RecordPanel::timeText(time);
    // Nobody finishes before the winner: a tie is "+0"00" too.
    std::string gap = LapNotice::gap(time, ranking[0].finish);
    gap.front() = '+';
    return number + gap;
}

sf::FloatRect FinishTimes::area(const sf::Vector2f& size) {
    return MinimapPanel::area(ROWS, size);
}

void FinishTimes::layout(ScreenLayout& shown, const sf::Vector2f& size) const {
    shown.add("finish times", area(size));
}

void FinishTimes::draw(sf::RenderTarget& target) const {
    const float scale = static_cast<float>(target.getSize().x) / NATIVE_WIDTH;
    MinimapPanel::draw(target, ROWS);
    for (int place = 0; place < EndRanks::NUM_LINES; place++) {
        const std::string text = lineText(place);
        if (text.empty()) continue;
        // Places fill the first column before the second: place 5 (from 0) gives column 1, 120
        // native pixels across, and row 1.
        const float column = static_cast<float>(place / ROWS) * COLUMN_WIDTH;
        const sf::Vector2f at =
            MinimapPanel::rowStart(static_cast<std::size_t>(place % ROWS), column, scale);
        const bool own = ranking[static_cast<std::size_t>(place)].character == player;
        // The place's number in the headings' colour, the time after it.
        TextUtils::write(target, text.substr(0, 1), at, scale, Color::MenuSecondary);
        // The rest of the line begins with the space after the number, so it starts just one glyph
        // further right and keeps the spacing of a single text.
        const sf::Vector2f time = at + sf::Vector2f(TextUtils::GLYPH_PITCH * scale, 0.0f);
        TextUtils::write(target, text.substr(1), time, scale,
                         own ? Color::MenuPrimaryOnFocus : sf::Color::White);
    }
}
