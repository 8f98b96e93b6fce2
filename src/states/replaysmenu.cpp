/*
 * Runs the replays menu in three steps: the list, the choices for its highlighted line, and the
 * question before a delete. Events go to the current step's handler, and carryOut turns a choice
 * into watching, saving or asking. Outcomes end up in the notice at the foot, including the reason
 * a playback reports when it stops by itself. init has to run before events or drawing, because
 * both use the listing without checking that it exists.
 */
#include "states/replaysmenu.h"

#include <algorithm>
#include <ctime>
#include <iostream>
#include <memory>

#include "app/game.h"
#include "audio/audio.h"
#include "gui/menuline.h"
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
constexpr const char* FOLDER_UNREADABLE_TEXT = "the folder cannot be read";

std::string keyName(Key action) { return Input::getKeyCodeName(Input::get(action)); }

}  // namespace

StateReplays::StateReplays(Game& game) : State(game) {}

void StateReplays::init() {
    std::string unreadable;
    // A new listing starts with its cursor on the first line, and the next statement overwrites
    // the notice; relist has to put both back.
    listing.emplace(ReplayLibrary::list(RaceRecording::getLastRacePath(), unreadable));
    notice = unreadable.empty() ? "" : FOLDER_UNREADABLE_TEXT;
}

void StateReplays::relist() {
    const std::size_t line = listing->getCursor();
    const std::string kept = notice;
    init();
    listing->select(line);
    // An unreadable folder's notice wins over the outcome of the save or delete that led here.
    if (notice.empty()) notice = kept;
}

void StateReplays::handleEvent(const sf::Event& event) {
    // One event reaches one handler only, so the accept that opens the choices cannot also pick
    // the first of them.
    switch (step) {
        case Step::LIST: handleList(event); break;
        case Step::CHOICES: handleChoices(event); break;
        case Step::DELETE_QUESTION: handleDeleteQuestion(event); break;
    }
}

void StateReplays::handleList(const sf::Event& event) {
    if (Input::pressed(event, Key::CANCEL)) {
        game.popState();
    } else if (Input::pressed(event, Key::MENU_UP)) {
        listing->move(-1);
    } else if (Input::pressed(event, Key::MENU_DOWN)) {
        listing->move(1);
    } else if (Input::pressed(event, Key::ACCEPT) && !listing->empty()) {
        Audio::play(SFX::MENU_SELECTION, false);
        // Reached only with a line highlighted, which carryOut relies on when it dereferences the
        // entry.
        step = Step::CHOICES;
        // The same cursor serves the choices and the delete question, so it is set on entering
        // either.
        choiceCursor = 0;
    }
}

// Watch and save only where the file plays; save only the last race, the one the next race
// replaces.
std::vector<StateReplays::Choice> StateReplays::choices() const {
    // Worked out afresh by both the key handler and the drawing, so choiceCursor means the same
    // line in both. A playable last race gives watch, save, delete at 0, 1, 2; an unplayable file
    // gives delete alone at 0.
    const ReplayLibrary::Entry* entry = listing->highlighted();
    if (!entry) return {};
    std::vector<Choice> offered;
    if (entry->playable) offered.push_back(Choice::WATCH);
    if (entry->playable && entry->lastRace) offered.push_back(Choice::SAVE);
    offered.push_back(Choice::DELETE);
    return offered;
}

// The cursor stops at the ends here instead of going round as in the list. Comparing choiceCursor
// + 1 with the size avoids subtracting from an unsigned size that may be 0.
void StateReplays::handleChoices(const sf::Event& event) {
    const std::vector<Choice> offered = choices();
    if (Input::pressed(event, Key::CANCEL)) {
        Audio::play(SFX::MENU_BACK, false);
        step = Step::LIST;
    } else if (Input::pressed(event, Key::MENU_UP) && choiceCursor > 0) {
        Audio::play(SFX::MENU_MOVE, false);
        choiceCursor--;
    } else if (Input::pressed(event, Key::MENU_DOWN) && choiceCursor + 1 < offered.size()) {
        Audio::play(SFX::MENU_MOVE, false);
        choiceCursor++;
    } else if (Input::pressed(event, Key::ACCEPT) && choiceCursor < offered.size()) {
        Audio::play(SFX::MENU_SELECTION, false);
        carryOut(offered[choiceCursor]);
    }
}

void StateReplays::carryOut(Choice choice) {
    // A copy, because saving rebuilds the listing and would leave a reference into the old entries
    // dangling.
    const ReplayLibrary::Entry entry = *listing->highlighted();
    switch (choice) {
        case Choice::WATCH:
            // Set before the playback is pushed, so that the menu is back at its list when the
            // playback ends.
            step = Step::LIST;
            watch(entry);
            break;
        case Choice::SAVE:
            step = Step::LIST;
            saveLastRace(entry);
            break;
        case Choice::DELETE:
            step = Step::DELETE_QUESTION;
            // Starting on no means that a second quick accept does not delete the file.
            choiceCursor = 1;  // no
            break;
    }
}

void StateReplays::handleDeleteQuestion(const sf::Event& event) {
    if (Input::pressed(event, Key::CANCEL)) {
        Audio::play(SFX::MENU_BACK, false);
        step = Step::LIST;
    } else if (Input::pressed(event, Key::MENU_UP) || Input::pressed(event, Key::MENU_DOWN)) {
        Audio::play(SFX::MENU_MOVE, false);
        // With two answers there is nothing to step through: up picks yes (0), down picks no (1).
        choiceCursor = Input::pressed(event, Key::MENU_UP) ? 0 : 1;
    } else if (Input::pressed(event, Key::ACCEPT)) {
        Audio::play(SFX::MENU_SELECTION, false);
        step = Step::LIST;
        if (choiceCursor == 0) deleteHighlighted();
    }
}

// A copy among the saved replays, as "save replay" on the results would have made.
void StateReplays::saveLastRace(const ReplayLibrary::Entry& entry) {
    const std::string path = entry.path.string();
    // The recording is decoded from the file at this point; the entry supplies only the path. If
    // that fails the list is left as it is, with the full reason on the error stream and a short
    // notice on screen.
    const ReplayFile::Decoded decoded = ReplayFile::load(path);
    if (!decoded.ok) {
        std::cerr << "The replay " << MessageText::path(path) << " " << decoded.problem << std::endl;
        notice = NOT_SAVED_TEXT;
        return;
    }
    // The notice is set before relist, which carries it over the rebuild.
    notice = ReplayLibrary::save(decoded.replay, std::time(nullptr)) ? SAVED_TEXT : NOT_SAVED_TEXT;
    relist();
}

void StateReplays::deleteHighlighted() {
    // The path is read from the listing before relist replaces it. The list is rebuilt after a
    // failed removal too, so it shows what the folder holds then.
    notice = ReplayLibrary::remove(listing->highlighted()->path) ? DELETED_TEXT : NOT_DELETED_TEXT;
    relist();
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
    // The report captures this menu by pointer, so the menu must outlive the playback; it stays
    // beneath it on the game's states. The replay is moved out, so decoded.replay must not be used
    // after this.
    auto playback = std::make_shared<StateReplayPlayback>(
        game, std::move(decoded.replay), MessageText::path(path),
        [this](const std::string& why) { notice = why; });
    // Cleared before init, which may report a failure at once: clearing later would wipe that
    // reason.
    notice.clear();
    // Pushed before init because a failing init leaves by popping a state, which has to be the
    // playback and not this menu. The local pointer keeps the playback alive until init returns.
    game.pushState(playback);
    playback->init();
}

// Drawn every frame: the list is cheap to draw, and coming back from a playback it must
// replace the playback's last picture at once.
bool StateReplays::update(const sf::Time&) { return true; }

std::string StateReplays::countText(std::size_t highlighted, std::size_t lines) {
    return std::to_string(highlighted) + " of " + std::to_string(lines);
}

// Measured at scale 1, so the area is in native pixels, at the same place where draw writes the
// title.
sf::FloatRect StateReplays::titleArea() {
    return TextUtils::bounds(std::string(TITLE_TEXT).size(), {TEXT_LEFT, TITLE_TOP}, 1.0f);
}

sf::FloatRect StateReplays::countArea(std::size_t highlighted, std::size_t lines) {
    // Right-aligned like the drawn count, so a longer text grows to the left from TEXT_RIGHT.
    return TextUtils::bounds(countText(highlighted, lines).size(), {TEXT_RIGHT, TITLE_TOP}, 1.0f,
                             TextUtils::TextAlign::RIGHT);
}

// Counts all ROWS_SHOWN rows however few replays there are, so the details, the choices and the
// foot stay put. drawList works out its panel's height by the same sum; the two must change
// together.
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
        // The cursor counts from 0 and the text from 1: cursor 0 among 5 lines reads "1 of 5".
        const std::string count =
            countText(listing->getCursor() + 1, listing->getEntries().size());
        TextUtils::write(target, count, {TEXT_RIGHT * scale, TITLE_TOP * scale}, scale,
                         Color::MenuPrimary, true, TextUtils::TextAlign::RIGHT);
    }
    drawList(target, scale);
    // Comes before the choices, which are written on the panel this paints.
    drawDetails(target, scale);
    drawChoices(target, scale);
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
        // Being unplayable decides the colour before focus does, so such a line is marked as
        // highlighted only by the cursor sign beside it.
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
    // The panel is painted by now even when no details follow: it stays as an empty frame for an
    // empty list, and as the background of the choices in the other steps.
    if (listing->empty() || step != Step::LIST) return;
    const auto lines = ReplayListing::details(listing->getEntries()[listing->getCursor()]);
    for (std::size_t k = 0; k < lines.size(); k++) {
        TextUtils::write(target, lines[k],
                         {TEXT_LEFT * scale, (top + PADDING + ROW_GAP * static_cast<float>(k)) * scale},
                         scale, k == 0 ? sf::Color::White : Color::MenuPrimaryOnFocus);
    }
}

// In place of the details: the line's choices, or the question before a delete.
void StateReplays::drawChoices(sf::RenderTarget& target, float scale) const {
    if (step == Step::LIST) return;
    // Three lines at most in either step, which fits the panel's DETAIL_LINES rows.
    std::vector<std::string> lines;
    std::size_t first = 0;
    if (step == Step::CHOICES) {
        for (const Choice choice : choices()) {
            lines.push_back(choice == Choice::WATCH  ? WATCH_TEXT
                            : choice == Choice::SAVE ? SAVE_TEXT
                                                     : DELETE_TEXT);
        }
    } else {
        lines = {DELETE_QUESTION_TEXT, YES_TEXT, NO_TEXT};
        // Leading lines that are only read, not chosen. With the question at k 0, yes at k 1
        // matches choiceCursor 0 and no at k 2 matches 1.
        first = 1;
    }
    const float top = detailsTop() + PADDING;
    for (std::size_t k = 0; k < lines.size(); k++) {
        const sf::Vector2f at(TEXT_LEFT * scale, (top + ROW_GAP * static_cast<float>(k)) * scale);
        // Also keeps the unsigned k - first below from wrapping round.
        if (k < first) {
            TextUtils::write(target, lines[k], at, scale, sf::Color::White);
        } else {
            MenuLine::write(target, lines[k], at, scale, k - first == choiceCursor);
        }
    }
}

void StateReplays::drawFoot(sf::RenderTarget& target, float scale) const {
    // Starts from the details panel's bottom edge, repeating the height drawDetails uses, so a
    // change to one needs the other.
    const float top = detailsTop() + 2.0f * PADDING + ROW_GAP * ReplayListing::DETAIL_LINES +
                      NOTICE_GAP;
    TextUtils::write(target, notice, {NATIVE_WIDTH / 2.0f * scale, top * scale}, scale,
                     sf::Color::White, true, TextUtils::TextAlign::CENTER);
    // The key names are looked up at each draw, so the line follows the current bindings.
    const std::string keys = keyName(Key::ACCEPT) + (step == Step::LIST ? " choose  " : " ok  ") +
                             keyName(Key::CANCEL) + " back";
    TextUtils::write(target, keys, {NATIVE_WIDTH / 2.0f * scale, (top + ROW_GAP + 2.0f) * scale},
                     scale, Color::MenuPrimary, true, TextUtils::TextAlign::CENTER);
}
