/*
 * Holds the lines of choices that end the results, moves a cursor over them and runs the chosen
 * line's action. What the action returns becomes the notice, drawn in the row below the last line.
 * draw and layout both take the panel from area, so the reported place matches the drawn one.
 */
#include "gui/resultschoices.h"

#include <utility>

#include "gui/menuline.h"
#include "gui/menupanel.h"
#include "gui/textutils.h"
#include "shared/definitions.h"

void ResultsChoices::add(const std::string& text, Action action) {
    lines.push_back({text, std::move(action)});
}

void ResultsChoices::setText(std::size_t line, const std::string& text) {
    if (line < lines.size()) lines[line].text = text;
}

void ResultsChoices::move(int step) {
    if (lines.empty()) return;
    const int count = static_cast<int>(lines.size());
    const int moved = (static_cast<int>(cursor) + step % count + count) % count;
    cursor = static_cast<std::size_t>(moved);
}

// A line with nothing to say ("continue") leaves what the last one said.
void ResultsChoices::choose() {
    // Calling an empty std::function throws, so a line without an action does nothing.
    if (cursor >= lines.size() || !lines[cursor].action) return;
    std::string said = lines[cursor].action();
    if (!said.empty()) notice = std::move(said);
}

void ResultsChoices::setSpan(float panelLeft, float panelRight) {
    left = panelLeft;
    width = panelRight - panelLeft;
}

sf::FloatRect ResultsChoices::area(const sf::Vector2f& size) const {
    const float scale = size.x / NATIVE_WIDTH;
    // The bottom is fixed and the top moves: two lines and the notice make 8 + 30 = 38, from 220
    // up to 182.
    const float height = 2.0f * PADDING + LINE_GAP * static_cast<float>(rows());
    return {left * scale, (PANEL_BOTTOM - height) * scale, width * scale, height * scale};
}

void ResultsChoices::layout(ScreenLayout& shown, const sf::Vector2f& size) const {
    shown.add("choices", area(size));
}

void ResultsChoices::draw(sf::RenderTarget& target) const {
    const sf::Vector2f size(target.getSize());
    const float scale = size.x / NATIVE_WIDTH;
    const sf::FloatRect panel = area(size);
    MenuPanel::draw(target, panel, scale);
    const auto rowTop = [&](std::size_t row) {
        return panel.top + (PADDING + LINE_GAP * static_cast<float>(row)) * scale;
    };
    for (std::size_t line = 0; line < lines.size(); line++) {
        MenuLine::write(target, lines[line].text, {panel.left + TEXT_LEFT * scale, rowTop(line)},
                        scale, line == cursor);
    }
    TextUtils::write(target, notice, {panel.left + TEXT_LEFT * scale, rowTop(lines.size())},
                     scale, sf::Color::White);
}
