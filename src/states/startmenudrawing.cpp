/*
 * Turns positions given as window fractions into pixels of the render target and hands the drawing
 * to TextUtils, MenuLine and MenuPanel. The target's size is read on each call, so no pixel
 * position is stored that a new window size would make stale. How far a panel is open follows from
 * the menu's state and the seconds spent in it.
 */
#include "states/startmenudrawing.h"

#include "gui/menuline.h"
#include "gui/menupanel.h"
#include "gui/textutils.h"
#include "shared/definitions.h"

namespace StartMenuDrawing {

sf::Vector2f scaled(const sf::Vector2f& fraction, const sf::Vector2f& window) {
    return {fraction.x * window.x, fraction.y * window.y};
}

sf::Vector2f windowOf(const sf::RenderTarget& target) { return sf::Vector2f(target.getSize()); }

void writeLine(sf::RenderTarget& target, const std::string& text, const sf::Vector2f& fraction,
               float scale, const sf::Color& color) {
    TextUtils::write(target, text, scaled(fraction, windowOf(target)), scale, color);
}

void writeMenuLine(sf::RenderTarget& target, const std::string& text,
                   const sf::Vector2f& fraction, float scale, bool focused) {
    MenuLine::write(target, text, scaled(fraction, windowOf(target)), scale, focused);
}

bool drawPanel(sf::RenderTarget& target, StartMenuLayout::Panel panel, const StartMenu& menu,
               float scale) {
    using Layout = StartMenuLayout;
    const float opening = Layout::panelOpening(panel, menu.getState(), menu.getStateSeconds());
    // A closed panel draws nothing; the false result lets a caller leave out its contents too.
    if (opening <= 0.0f) return false;
    MenuPanel::draw(target,
                    Layout::panelArea(Layout::panelCenter(panel), Layout::panelSize(panel), opening,
                                      windowOf(target)),
                    scale);
    return true;
}

}  // namespace StartMenuDrawing
