#include "states/replaysmenu.h"

#include <algorithm>
#include <iostream>
#include <memory>

#include "app/game.h"
#include "gui/menupanel.h"
#include "gui/textutils.h"
#include "input/input.h"
#include "replay/racerecording.h"
#include "replay/replayfile.h"
#include "shared/definitions.h"
#include "states/replayplayback.h"
#include "shared/messagetext.h"

namespace {

constexpr const char* CURSOR_TEXT = ">";
constexpr const char* UNPLAYABLE_TEXT = "cannot be played";
constexpr const char* FOLDER_UNREADABLE_TEXT = "the folder cannot be read";

std::string keyName(Key action) { return Input::getKeyCodeName(Input::get(action)); }

}  // namespace

StateReplays::StateReplays(Game& game) : State(game) {}

void StateReplays::init() {
    std::string unreadable;
    listing.emplace(ReplayLibrary::list(RaceRecording::getLastRacePath(), unreadable));
    notice = unreadable.empty() ? "" : FOLDER_UNREADABLE_TEXT;
}

void StateReplays::handleEvent(const sf::Event& event) {
    if (Input::pressed(event, Key::CANCEL)) {
        game.popState();
    } else if (Input::pressed(event, Key::MENU_UP)) {
        listing->move(-1);
    } else if (Input::pressed(event, Key::MENU_DOWN)) {
        listing->move(1);
    } else if (Input::pressed(event, Key::ACCEPT)) {
        const ReplayLibrary::Entry* entry = listing->playable();
        notice = entry || listing->empty() ? "" : UNPLAYABLE_TEXT;
        if (entry) watch(*entry);
    }
}

// Read again now: the file may have changed since the list was made.
void StateReplays::watch(const ReplayLibrary::Entry& entry) {
    const std::string path = entry.path.string();
    ReplayFile::Decoded decoded = ReplayFile::load(path);
    if (!decoded.ok) {
        std::cerr << "The replay " << MessageText::path(path) << " " << decoded.problem << std::endl;
        notice = ReplayLibrary::problemWord(decoded.problem);
        return;
    }
    auto playback = std::make_shared<StateReplayPlayback>(
        game, std::move(decoded.replay), MessageText::path(path),
        [this](const std::string& why) { notice = why; });
    notice.clear();
    game.pushState(playback);
    playback->init();
}

// Drawn every frame: the list is cheap to draw, and coming back from a playback it must
// replace the playback's last picture at once.
bool StateReplays::update(const sf::Time&) { return true; }

std::string StateReplays::countText(std::size_t highlighted, std::size_t lines) {
    return std::to_string(highlighted) + " of " + std::to_string(lines);
}

sf::FloatRect StateReplays::titleArea() {
    return TextUtils::bounds(std::string(TITLE_TEXT).size(), {TEXT_LEFT, TITLE_TOP}, 1.0f);
}

sf::FloatRect StateReplays::countArea(std::size_t highlighted, std::size_t lines) {
    return TextUtils::bounds(countText(highlighted, lines).size(), {TEXT_RIGHT, TITLE_TOP}, 1.0f,
                             TextUtils::TextAlign::RIGHT);
}

float StateReplays::detailsTop() const {
    return LIST_TOP + 2.0f * PADDING + ROW_GAP * static_cast<float>(ReplayListing::ROWS_SHOWN) +
           DETAILS_GAP;
}

void StateReplays::draw(sf::RenderTarget& target) {
    target.clear(sf::Color::Black);
    const float scale = static_cast<float>(target.getSize().x) / NATIVE_WIDTH;
    // The title on the left, so that the count at the right has room up to "401 of 401".
    TextUtils::write(target, TITLE_TEXT, {TEXT_LEFT * scale, TITLE_TOP * scale}, scale,
                     Color::MenuPrimaryOnFocus, true);
    if (!listing->empty()) {
        const std::string count =
            countText(listing->getCursor() + 1, listing->getEntries().size());
        TextUtils::write(target, count, {TEXT_RIGHT * scale, TITLE_TOP * scale}, scale,
                         Color::MenuPrimary, true, TextUtils::TextAlign::RIGHT);
    }
    drawList(target, scale);
    drawDetails(target, scale);
    drawFoot(target, scale);
}

void StateReplays::drawList(sf::RenderTarget& target, float scale) const {
    const float height = 2.0f * PADDING + ROW_GAP * static_cast<float>(ReplayListing::ROWS_SHOWN);
    MenuPanel::draw(target, {PANEL_LEFT * scale, LIST_TOP * scale, PANEL_WIDTH * scale, height * scale},
                    scale);
    const auto& entries = listing->getEntries();
    if (entries.empty()) {
        TextUtils::write(target, ReplayListing::EMPTY_TEXT,
                         {TEXT_LEFT * scale, (LIST_TOP + PADDING) * scale}, scale,
                         Color::MenuPrimary);
        return;
    }
    const std::size_t first = listing->getFirstShown();
    const std::size_t last = std::min(entries.size(), first + ReplayListing::ROWS_SHOWN);
    for (std::size_t k = first; k < last; k++) {
        const float top = (LIST_TOP + PADDING + ROW_GAP * static_cast<float>(k - first)) * scale;
        const bool focused = k == listing->getCursor();
        const sf::Color& colour = !entries[k].playable ? Color::MenuSecondary
                                  : focused            ? Color::MenuPrimaryOnFocus
                                                       : Color::MenuPrimary;
        if (focused) {
            TextUtils::write(target, CURSOR_TEXT, {CURSOR_LEFT * scale, top}, scale,
                             sf::Color::White);
        }
        TextUtils::write(target, ReplayListing::leftText(entries[k]), {TEXT_LEFT * scale, top},
                         scale, colour);
        TextUtils::write(target, ReplayListing::rightText(entries[k]), {TEXT_RIGHT * scale, top},
                         scale, focused ? sf::Color::White : colour, true,
                         TextUtils::TextAlign::RIGHT);
    }
}

void StateReplays::drawDetails(sf::RenderTarget& target, float scale) const {
    const float top = detailsTop();
    const float height = 2.0f * PADDING + ROW_GAP * ReplayListing::DETAIL_LINES;
    MenuPanel::draw(target, {PANEL_LEFT * scale, top * scale, PANEL_WIDTH * scale, height * scale},
                    scale);
    if (listing->empty()) return;
    const auto lines = ReplayListing::details(listing->getEntries()[listing->getCursor()]);
    for (std::size_t k = 0; k < lines.size(); k++) {
        TextUtils::write(target, lines[k],
                         {TEXT_LEFT * scale, (top + PADDING + ROW_GAP * static_cast<float>(k)) * scale},
                         scale, k == 0 ? sf::Color::White : Color::MenuPrimaryOnFocus);
    }
}

void StateReplays::drawFoot(sf::RenderTarget& target, float scale) const {
    const float top = detailsTop() + 2.0f * PADDING + ROW_GAP * ReplayListing::DETAIL_LINES +
                      NOTICE_GAP;
    TextUtils::write(target, notice, {NATIVE_WIDTH / 2.0f * scale, top * scale}, scale,
                     sf::Color::White, true, TextUtils::TextAlign::CENTER);
    const std::string keys = keyName(Key::ACCEPT) + " watch  " + keyName(Key::CANCEL) + " back";
    TextUtils::write(target, keys, {NATIVE_WIDTH / 2.0f * scale, (top + ROW_GAP + 2.0f) * scale},
                     scale, Color::MenuPrimary, true, TextUtils::TextAlign::CENTER);
}
