/*
 * Places and draws the lap text; a lap count of zero is the hidden state, which both text and draw
 * test.
 */
#include "gui/lapcounter.h"

#include <algorithm>

#include "gui/textutils.h"
#include "shared/definitions.h"

void LapCounter::setWindowSize(sf::Vector2u size) {
    constexpr unsigned int PERCENT = 100;
    // Multiplying first and dividing as integers drops the fraction: 5 percent of 1366 is 6830 /
    // 100 = 68.
    position = {static_cast<float>(LEFT_PERCENT * size.x / PERCENT),
                static_cast<float>(BOTTOM_PERCENT * size.y / PERCENT)};
    scale = static_cast<float>(size.x) / NATIVE_WIDTH;
}

void LapCounter::show(int shownLap, int raceLaps) {
    laps = std::max(raceLaps, 0);
    // The upper bound is at least 1 because std::clamp needs low <= high; lap 7 of 5 becomes 5.
    lap = std::clamp(shownLap, 1, std::max(laps, 1));
}

std::string LapCounter::text() const {
    if (!isShown()) return "";
    return LABEL + std::to_string(lap) + "/" + std::to_string(laps);
}

sf::FloatRect LapCounter::getBounds() const {
    return TextUtils::bounds(text().size(), position, scale, TextUtils::TextAlign::LEFT,
                             TextUtils::TextVerticalAlign::BOTTOM);
}

void LapCounter::draw(sf::RenderTarget& target) const {
    if (!isShown()) return;
    TextUtils::writeOutlined(target, text(), position, scale, sf::Color::White, sf::Color::Black,
                             true, TextUtils::TextAlign::LEFT, TextUtils::TextVerticalAlign::BOTTOM);
}
