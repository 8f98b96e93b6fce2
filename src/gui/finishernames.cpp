/*
 * Lists the race's ranking as rows of place number and name. The order and the lap counts are read
 * from the world at each draw, so a row changes hands when the ranking does, while the names given
 * at construction stay fixed. The drawing and the reported layout share one panel area, so both
 * must get their scale from the target's width.
 */
#include "gui/finishernames.h"

#include "gui/menupanel.h"
#include "gui/textutils.h"
#include "shared/definitions.h"

namespace {

// A name is at most twelve characters; with its place and a space it fills a column.
constexpr std::size_t LONGEST_NAME = 12;
constexpr sf::Uint8 DIMMED_ALPHA = 120;

}  // namespace

// A player's name wins; an empty one, or a kart the world has no index for, falls back to the
// driver's display name, and an id outside that table gives "?". An empty place gives an empty
// string.
std::string FinisherNames::name(std::size_t place) const {
    const Driver* kart = world.getRanking()[place];
    if (!kart) return "";
    const int index = world.indexOf(kart);
    std::string shown = index >= 0 ? byKart[static_cast<std::size_t>(index)] : std::string();
    if (shown.empty()) {
        shown = kart->id >= 0 && kart->id < NUM_DRIVERS ? DRIVER_DISPLAY_NAMES[kart->id] : "?";
    }
    return shown.substr(0, LONGEST_NAME);
}

bool FinisherNames::isPlayers(std::size_t place) const {
    const Driver* kart = world.getRanking()[place];
    const int index = kart ? world.indexOf(kart) : -1;
    return index >= 0 && !byKart[static_cast<std::size_t>(index)].empty();
}

// The comparison is strict: in a race of 5 laps a kart whose count is 5 is still racing, and 6
// means it is through.
bool FinisherNames::isThrough(std::size_t place) const {
    const Driver* kart = world.getRanking()[place];
    return kart && kart->laps > world.getContext().laps;
}

sf::FloatRect FinisherNames::panelArea(float scale) const {
    return {LEFT * scale, TOP * scale, WIDTH * scale, (2.0f * PADDING + ROW * ROWS) * scale};
}

void FinisherNames::draw(sf::RenderTarget& target) const {
    const float scale = static_cast<float>(target.getSize().x) / NATIVE_WIDTH;
    MenuPanel::draw(target, panelArea(scale), scale);
    const std::size_t places = world.getRanking().size();
    for (std::size_t place = 0; place < places; place++) {
        // Whole-number division picks the column and the remainder the row: place 5 goes to column
        // 1, row 1, at x 2 + 3 + 126 = 131 and y 114 + 3 + 10 = 127 native pixels.
        const float x = LEFT + PADDING + COLUMN_DX * static_cast<float>(place / ROWS);
        const float y = TOP + PADDING + ROW * static_cast<float>(place % ROWS);
        sf::Color number = Color::MenuSecondary;
        sf::Color colour = isPlayers(place) ? sf::Color::White : Color::MenuPrimary;
        if (!isThrough(place)) number.a = colour.a = DIMMED_ALPHA;
        TextUtils::write(target, std::to_string(place + 1), {x * scale, y * scale}, scale, number);
        TextUtils::write(target, name(place), {(x + NAME_DX) * scale, y * scale}, scale, colour);
    }
}

void FinisherNames::layout(ScreenLayout& shown, const sf::Vector2f& size) const {
    shown.add("names", panelArea(size.x / NATIVE_WIDTH));
}
