/*
 * Turns library entries into the short texts the menu draws, and keeps a highlight and a scroll
 * window over them. Moving and selecting both finish in keepCursorInView, so the highlighted line
 * stays among the ROWS_SHOWN lines in view. The text functions depend only on the entry they are
 * given, and look at playable before they read its opening or summary. The entries are fixed at
 * construction, so a changed folder needs a new listing.
 */
#include "states/replaylisting.h"

#include <SFML/System/Time.hpp>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <optional>
#include <iomanip>
#include <sstream>
#include <utility>

#include "gui/recordpanel.h"
#include "gui/textutils.h"
#include "shared/circuitnames.h"
#include "shared/definitions.h"

namespace {

// Indexed by the opening's series, so the order here has to match that enum's values.
constexpr std::array<const char*, RaceOpening::NUM_SERIES> SERIES_TEXTS = {
    "grand prix", "versus", "time trial", "computer race"};
constexpr const char* TWO_PLAYERS_TEXT = "2 players ";
// What stands for a character the font lacks.
constexpr char STAND_IN = '-';

// The circuit's name as the menus show it; a circuit this game does not know by its folder's.
std::string circuitText(const std::string& folder) {
    const std::optional<int> circuit = CircuitNames::find(folder);
    return circuit ? CIRCUIT_DISPLAY_NAMES[static_cast<std::size_t>(*circuit)] : folder;
}

std::string characterText(const RaceOpening& opening) {
    const int kart = opening.firstPlayerKart();
    if (kart < 0) return "";
    const int character = opening.karts[static_cast<std::size_t>(kart)].character;
    return DRIVER_DISPLAY_NAMES[static_cast<std::size_t>(character)];
}

}  // namespace

ReplayListing::ReplayListing(std::vector<ReplayLibrary::Entry> entries)
    : entries(std::move(entries)) {}

void ReplayListing::move(int step) {
    if (entries.empty()) return;
    const long count = static_cast<long>(entries.size());
    // C++ gives a remainder the sign of its dividend, hence the added count and second remainder.
    // With 5 lines, cursor 0 and step -1: -1 % 5 is -1, plus 5 is 4, the last line.
    const long moved = ((static_cast<long>(cursor) + step) % count + count) % count;
    cursor = static_cast<std::size_t>(moved);
    keepCursorInView();
}

void ReplayListing::keepCursorInView() {
    if (cursor < firstShown) firstShown = cursor;
    if (cursor >= firstShown + ROWS_SHOWN) firstShown = cursor + 1 - ROWS_SHOWN;
}

const ReplayLibrary::Entry* ReplayListing::playable() const {
    if (cursor >= entries.size() || !entries[cursor].playable) return nullptr;
    return &entries[cursor];
}

const ReplayLibrary::Entry* ReplayListing::highlighted() const {
    return cursor < entries.size() ? &entries[cursor] : nullptr;
}

void ReplayListing::select(std::size_t line) {
    if (entries.empty()) return;
    // On an empty list size() - 1 would wrap to a huge number, which is why that case returns
    // first.
    cursor = std::min(line, entries.size() - 1);
    keepCursorInView();
}

// The last race and a copy of it saved beside it would read alike: its line says it is the
// last race (its circuit is in the details).
std::string ReplayListing::leftText(const ReplayLibrary::Entry& entry) {
    if (!entry.playable) return drawable(entry.problem);
    return drawable(entry.lastRace ? LAST_RACE_TEXT : circuitText(entry.opening.circuit));
}

std::string ReplayListing::rightText(const ReplayLibrary::Entry& entry) {
    if (!entry.playable) return "";
    return RecordPanel::timeText(sf::microseconds(entry.summary.finishMicroseconds));
}

std::array<std::string, ReplayListing::DETAIL_LINES> ReplayListing::details(
    const ReplayLibrary::Entry& entry) {
    if (!entry.playable) {
        return {drawable(entry.path.filename().string()), drawable(entry.problem), "", ""};
    }
    const RaceOpening& opening = entry.opening;
    const std::string kind =
        std::string(opening.playerCount() > 1 ? TWO_PLAYERS_TEXT : "") +
        SERIES_TEXTS[static_cast<std::size_t>(opening.series)];
    // A time of 0 counts as unknown and leaves the date line blank.
    return {drawable(circuitText(opening.circuit)),
            drawable(CC_OPTION_TEXTS[static_cast<std::size_t>(opening.ccOption)] + " " +
                     characterText(opening)),
            drawable(entry.when != 0 ? dateText(entry.when) : ""),
            drawable(entry.lastRace ? std::string(LAST_RACE_TEXT) + " - " + kind : kind)};
}

std::string ReplayListing::dateText(std::int64_t secondsSince1970) {
    const auto when = static_cast<std::time_t>(secondsSince1970);
    std::tm local{};
    localtime_r(&when, &local);
    std::ostringstream text;
    text << std::put_time(&local, "%Y-%m-%d %H.%M");
    return text.str();
}

std::string ReplayListing::drawable(const std::string& text) {
    std::string shown;
    for (const char c : text) {
        if (shown.size() == WIDEST_TEXT) break;
        // tolower is undefined for negative values other than EOF, and a plain char may be
        // negative, hence the cast.
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // getCharIndex answers with the question mark's cell for a character it does not know, so
        // a real question mark has to be let through by its own test.
        const bool known = lower == ' ' || getCharIndex(lower) != TextUtils::QUESTION_MARK_CELL ||
                           lower == '?';
        shown += known ? lower : STAND_IN;
    }
    return shown;
}
