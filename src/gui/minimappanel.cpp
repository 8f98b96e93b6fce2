/*
 * Places and draws the results' table panel: draw scales the native area by the target's width and
 * hands it to MenuPanel, while rowStart gives the spot for a row's text, which is not drawn here.
 */
#include "gui/minimappanel.h"

#include "gui/menupanel.h"
#include "shared/definitions.h"

// Padding counts above and below the rows: three rows end at 114 + 4 + 30 = 148.
float MinimapPanel::bottom(std::size_t rows) {
    return TOP + 2.0f * PADDING + ROW_GAP * static_cast<float>(rows);
}

sf::FloatRect MinimapPanel::area(std::size_t rows, const sf::Vector2f& size) {
    const float scale = size.x / NATIVE_WIDTH;
    return {LEFT * scale, TOP * scale, (RIGHT - LEFT) * scale, (bottom(rows) - TOP) * scale};
}

void MinimapPanel::draw(sf::RenderTarget& target, std::size_t rows) {
    const sf::Vector2f size(target.getSize());
    MenuPanel::draw(target, area(rows, size), size.x / NATIVE_WIDTH);
}

// The glyphs sit a pixel below the row's top, clear of the panel's edge.
sf::Vector2f MinimapPanel::rowStart(std::size_t row, float column, float scale) {
    constexpr float BELOW_ROW_TOP = 1.0f;
    return {(LEFT + TEXT_LEFT + column) * scale,
            (TOP + PADDING + BELOW_ROW_TOP + ROW_GAP * static_cast<float>(row)) * scale};
}
