/*
 * Compares two lobby states seat by seat to word the notices, and maps kart numbers to player
 * names; nothing is kept between calls, so the caller must hold on to the earlier state.
 */
#include "online/seatnotices.h"

#include <algorithm>
#include <cctype>

namespace SeatNotices {

namespace {

std::string capitals(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace

std::string left(const std::string& name) { return capitals(name) + " LEFT: THE COMPUTER DRIVES"; }

std::string back(const std::string& name) { return capitals(name) + " IS BACK"; }

std::vector<std::string> between(const Net::LobbyState& before, const Net::LobbyState& now) {
    std::vector<std::string> notices;
    // A seat present in only one of the two states has nothing to compare with and gives no
    // notice.
    const std::size_t seats = std::min(before.seats.size(), now.seats.size());
    for (std::size_t k = 0; k < seats; k++) {
        const Net::LobbySeat& was = before.seats[k];
        const Net::LobbySeat& is = now.seats[k];
        if (was.name != is.name || was.connected == is.connected) continue;
        notices.push_back(is.connected ? back(is.name) : left(is.name));
    }
    return notices;
}

std::array<std::string, Net::NUM_KARTS> namesByKart(const Net::LobbyState& lobby,
                                                   const std::vector<std::uint8_t>& kartOfSeat) {
    std::array<std::string, Net::NUM_KARTS> names;
    for (std::size_t seat = 0; seat < lobby.seats.size() && seat < kartOfSeat.size(); seat++) {
        // A kart number outside the array is skipped; if two seats give the same kart, the later
        // seat's name stays.
        if (kartOfSeat[seat] < names.size()) names[kartOfSeat[seat]] = lobby.seats[seat].name;
    }
    return names;
}

}  // namespace SeatNotices
