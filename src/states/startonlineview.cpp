// The title's online panel: the players' names, the servers used last and the address typed.
#include <SFML/Graphics/RectangleShape.hpp>

#include "gui/menuline.h"
#include "gui/textutils.h"
#include "input/input.h"
#include "saved/preferences.h"
#include "states/start.h"
#include "states/startmenudrawing.h"

namespace {

using Layout = StartMenuLayout;
using StartMenuDrawing::scaled;
using StartMenuDrawing::windowOf;
using StartMenuDrawing::writeLine;

const char* const NAME_HINT = "letters, digits, spaces";
const char* const ADDRESS_LABEL = "server address";
const char* const ADDRESS_HINT = "like 192.168.1.20:37412";
const char* const TYPING_KEYS = "enter ok  escape back";

// The text cursor: a bar under its character's cell, one native pixel high.
constexpr float CURSOR_BAR_TOP = 8.0f;
constexpr float CURSOR_BAR_WIDTH = 7.0f;
constexpr float CURSOR_BAR_HEIGHT = 1.0f;

// Gives native, unscaled pixels, with row 0 on the panel's first line and row 3 three pitches
// below it. writeLine takes such a position together with the scale; TextUtils::write,
// MenuLine::write and the cursor bar need it put through scaled first.
sf::Vector2f onlineRow(int row) {
    return Layout::ABS_ONLINE + Layout::REL_ONLINE_LINE0 +
           static_cast<float>(row) * Layout::REL_ONLINE_DY;
}

std::string keyName(Key action) { return Input::getKeyCodeName(Input::get(action)); }

}  // namespace

// Every line other than the four named here gets the name-changing text. The player count is read
// again at each call, and any count but 2 gets the singular wording.
std::string StateStart::onlineLineText(int line) {
    switch (line) {
        case StartMenu::ONLINE_HOST:
            return "host a race";
        case StartMenu::ONLINE_JOIN:
            return "join a race";
        case StartMenu::ONLINE_WATCH:
            return "watch a race";
        case StartMenu::ONLINE_PLAYERS:
            return Preferences::getOnlinePlayers() == 2 ? "2 players here" : "1 player here";
        default:
            return Preferences::getOnlinePlayers() == 2 ? "change names" : "change name";
    }
}

void StateStart::drawOnlineMenu(sf::RenderTarget& target, float scale) const {
    // The order of the two tests matters: drawPanel is called whatever state the menu is in, and
    // the state only decides whether the text follows. Swapped, the panel would get no call
    // outside the ONLINE state.
    if (!StartMenuDrawing::drawPanel(target, Layout::Panel::ONLINE, menu, scale) ||
        menu.getState() != StartMenuState::ONLINE) {
        return;
    }
    const OnlineMenu& online = menu.getOnline();
    writeLine(target, onlineHeading(), Layout::ABS_ONLINE + Layout::REL_ONLINE_HEADING, scale,
              Color::MenuSecondary);
    // Both typing steps keep the field on row 1 and the hint on row 3. Row 0 stays empty for a
    // name, because the heading already says whose name is asked for.
    switch (online.getStep()) {
        case OnlineMenu::Step::NAME:
            drawOnlineField(target, scale, onlineRow(1));
            writeLine(target, NAME_HINT, onlineRow(3), scale, Color::MenuPrimary);
            break;
        case OnlineMenu::Step::ADDRESS:
            writeLine(target, ADDRESS_LABEL, onlineRow(0), scale, Color::MenuPrimary);
            drawOnlineField(target, scale, onlineRow(1));
            writeLine(target, ADDRESS_HINT, onlineRow(3), scale, Color::MenuPrimary);
            break;
        case OnlineMenu::Step::SERVERS:
            drawOnlineServers(target, scale);
            break;
    }
    // These two lines are centred on their position, which TextUtils::write expects in the
    // target's pixels, hence the scaling here.
    const sf::Vector2f window = windowOf(target);
    TextUtils::write(target, online.getMessage(),
                     scaled(Layout::ABS_ONLINE + Layout::REL_ONLINE_MESSAGE, window), scale,
                     sf::Color::White, true, TextUtils::TextAlign::CENTER);
    TextUtils::write(target, onlineKeys(),
                     scaled(Layout::ABS_ONLINE + Layout::REL_ONLINE_KEYS, window), scale,
                     Color::MenuPrimary, true, TextUtils::TextAlign::CENTER);
}

// The text typed so far, scrolled to keep the cursor in view, the cursor blinking under it.
void StateStart::drawOnlineField(sf::RenderTarget& target, float scale,
                                 const sf::Vector2f& at) const {
    const OnlineMenu& online = menu.getOnline();
    const TextEntry& entry = online.getEntry();
    // The view pairs the part of the text that fits the field with the cursor's column inside that
    // part, so text and bar must come from the same view.
    const Layout::FieldView view =
        Layout::fieldView(entry.getText(), entry.getCursor(), Layout::ONLINE_FIELD_WIDTH);
    writeLine(target, view.shown, at, scale, Color::MenuPrimaryOnFocus);
    // In the dark half of the blink only the bar is left out; the text is already drawn.
    if (!Layout::showsTextCursor(online.getEntrySeconds())) return;
    const sf::Vector2f corner = scaled(at, windowOf(target));
    sf::RectangleShape bar({CURSOR_BAR_WIDTH * scale, CURSOR_BAR_HEIGHT * scale});
    // The corner is already in the target's pixels, while the column offset and the bar's drop are
    // native and still need the scale. Column 3 at scale 2 lands six glyph pitches right of the
    // corner.
    bar.setPosition(
        corner.x + static_cast<float>(view.cursorColumn * TextUtils::GLYPH_PITCH) * scale,
        corner.y + CURSOR_BAR_TOP * scale);
    bar.setFillColor(sf::Color::White);
    target.draw(bar);
}

// Server n takes row n, so the index that picks the row also tells whether the menu's cursor is on
// it. An empty list draws nothing.
void StateStart::drawOnlineServers(sf::RenderTarget& target, float scale) const {
    const OnlineMenu& online = menu.getOnline();
    const std::vector<std::string>& servers = online.getServers();
    for (std::size_t line = 0; line < servers.size(); line++) {
        const bool focused = static_cast<int>(line) == online.getCursor();
        // Nothing is edited here, so cursor 0 keeps the start of an address too long for the field
        // in view.
        const Layout::FieldView view =
            Layout::fieldView(servers[line], 0, Layout::ONLINE_FIELD_WIDTH);
        MenuLine::write(target, view.shown,
                        scaled(onlineRow(static_cast<int>(line)), windowOf(target)), scale,
                        focused);
    }
}

// The name step is tested first because its heading depends on the players, not on the purpose.
// The named player counts from 0, so 0 reads "player 1's name"; a lone player gets no number.
std::string StateStart::onlineHeading() const {
    const OnlineMenu& online = menu.getOnline();
    if (online.getStep() == OnlineMenu::Step::NAME) {
        if (Preferences::getOnlinePlayers() == 1) return "your name";
        return online.getNamedPlayer() == 0 ? "player 1's name" : "player 2's name";
    }
    return online.getPurpose() == OnlineMenu::Purpose::WATCH ? "watch a race" : "join a race";
}

// The typing steps show fixed keys; the server list shows the names of the keys bound to ACCEPT
// and CANCEL, looked up at each call.
std::string StateStart::onlineKeys() const {
    if (menu.getOnline().getStep() != OnlineMenu::Step::SERVERS) return TYPING_KEYS;
    const bool watching = menu.getOnline().getPurpose() == OnlineMenu::Purpose::WATCH;
    return keyName(Key::ACCEPT) + (watching ? " watch  " : " join  ") + keyName(Key::CANCEL) +
           " back";
}
