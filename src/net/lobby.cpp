/*
 * Keeps the lobby's seats and decides who may join, return, choose, change settings and host. A
 * seat's number is its index, and the token list runs parallel to the seat list, so both must grow
 * and shrink together. Erasing a seat renumbers those after it, which happens only outside a race;
 * during one, a departure just marks seats as away. Changes to who is connected end in
 * chooseHost(), so the host is a client with a connected seat whenever there is one.
 */
#include "net/lobby.h"

#include <algorithm>

namespace Net {

Lobby::Lobby(LobbySettings settings) { lobby.settings = settings; }

std::string Lobby::cleanName(const std::string& raw, int seatNumber) {
    std::string name;
    for (const char c : raw) {
        // Bytes outside printable ASCII are dropped, so every byte of a multi-byte UTF-8 character
        // goes. The length limit counts characters before the trim below.
        if (c >= ' ' && c <= '~' && name.size() < MAX_NAME_LENGTH) name += c;
    }
    // Spaces at either end would look like nothing on the screen.
    const auto first = name.find_first_not_of(' ');
    // Also taken when only spaces are left; seatNumber 2 gives "player 3".
    if (first == std::string::npos) return "player " + std::to_string(seatNumber + 1);
    name = name.substr(first, name.find_last_not_of(' ') - first + 1);
    return name;
}

Lobby::Joined Lobby::join(std::uint8_t client, const std::vector<std::string>& names,
                          std::uint64_t token) {
    Joined joined;
    joined.token = token;
    // Tested for the whole group before any seat is added, so a client gets all its seats or none.
    if (lobby.seats.size() + names.size() > static_cast<std::size_t>(MAX_HUMAN_KARTS)) {
        joined.refusal = RefusalReason::FULL;
        return joined;
    }
    // A client without names only watches and may come in during a race; it gets ok with an empty
    // seat list.
    if (racing && !names.empty()) {
        joined.refusal = RefusalReason::RACE_RUNNING;
        return joined;
    }
    for (const std::string& raw : names) {
        LobbySeat seat;
        seat.name = cleanName(raw, static_cast<int>(lobby.seats.size()));
        seat.clientId = client;
        joined.seats.push_back(static_cast<std::uint8_t>(lobby.seats.size()));
        lobby.seats.push_back(seat);
        tokens.push_back(token);
    }
    joined.ok = true;
    if (!names.empty()) chooseHost();
    return joined;
}

Lobby::Joined Lobby::rejoin(std::uint8_t client, std::uint64_t token) {
    Joined joined;
    joined.token = token;
    // Set in advance; it has a meaning only if no seat matches and ok stays false.
    joined.refusal = RefusalReason::UNKNOWN_TOKEN;
    for (std::size_t k = 0; k < lobby.seats.size(); k++) {
        // Zero is what a client without a token sends, so it must never match a seat.
        if (token == 0 || tokens[k] != token) continue;
        if (lobby.seats[k].connected && lobby.seats[k].clientId != client) {
            joined.replaced = lobby.seats[k].clientId;
        }
        lobby.seats[k].clientId = client;
        lobby.seats[k].connected = true;
        joined.seats.push_back(static_cast<std::uint8_t>(k));
    }
    joined.ok = !joined.seats.empty();
    if (joined.ok) chooseHost();
    return joined;
}

void Lobby::leave(std::uint8_t client) {
    if (racing) {
        for (LobbySeat& seat : lobby.seats) {
            if (seat.clientId == client) seat.connected = false;
        }
    } else {
        // Runs from the back so that an erase does not shift indices still to be visited: a client
        // holding seats 1 and 2 loses 2 first, then 1.
        for (std::size_t k = lobby.seats.size(); k-- > 0;) {
            if (lobby.seats[k].clientId != client) continue;
            lobby.seats.erase(lobby.seats.begin() + static_cast<std::ptrdiff_t>(k));
            tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(k));
        }
    }
    if (hasHost && lobby.hostClient == client) hasHost = false;
    chooseHost();
}

// A host with a connected seat keeps the role; otherwise it goes to the client of the lowest
// connected seat. With nobody connected, hostClient keeps its old value, which is why isHost()
// also tests hasHost.
void Lobby::chooseHost() {
    if (hasHost) {
        for (const LobbySeat& seat : lobby.seats) {
            if (seat.clientId == lobby.hostClient && seat.connected) return;
        }
    }
    hasHost = false;
    for (const LobbySeat& seat : lobby.seats) {
        if (seat.connected) {
            lobby.hostClient = seat.clientId;
            hasHost = true;
            return;
        }
    }
}

bool Lobby::isHost(std::uint8_t client) const { return hasHost && lobby.hostClient == client; }

std::vector<std::uint8_t> Lobby::seatsOf(std::uint8_t client) const {
    std::vector<std::uint8_t> seats;
    for (std::size_t k = 0; k < lobby.seats.size(); k++) {
        if (lobby.seats[k].clientId == client && lobby.seats[k].connected) {
            seats.push_back(static_cast<std::uint8_t>(k));
        }
    }
    return seats;
}

// The position in seatsOf(): for a client on seats 1 and 3, seat 3 is local player 1 and seat 2
// gives -1.
int Lobby::localPlayerOf(std::uint8_t client, std::uint8_t seat) const {
    const std::vector<std::uint8_t> seats = seatsOf(client);
    const auto found = std::find(seats.begin(), seats.end(), seat);
    return found == seats.end() ? -1 : static_cast<int>(found - seats.begin());
}

bool Lobby::choose(std::uint8_t client, std::uint8_t localPlayer, std::uint8_t character,
                   bool ready) {
    const std::vector<std::uint8_t> seats = seatsOf(client);
    if (racing || localPlayer >= seats.size()) return false;
    LobbySeat& seat = lobby.seats[seats[localPlayer]];
    // Several seats may be without a character at once, so NO_CHARACTER skips the search for
    // another holder.
    if (character != NO_CHARACTER) {
        for (const LobbySeat& other : lobby.seats) {
            if (&other != &seat && other.character == character) return false;
        }
    }
    if (ready && character == NO_CHARACTER) return false;
    // An unchanged choice returns false just like a rejected one, so true means the lobby state
    // differs.
    if (seat.character == character && seat.ready == ready) return false;
    seat.character = character;
    seat.ready = ready;
    return true;
}

bool Lobby::setSettings(std::uint8_t client, const LobbySettings& settings) {
    if (racing || !isHost(client) || lobby.settings == settings) return false;
    lobby.settings = settings;
    return true;
}

bool Lobby::ready(int players) const {
    // At least one seat is demanded even for players 0 or less, because all_of is true for an
    // empty list.
    if (static_cast<int>(lobby.seats.size()) < std::max(players, 1)) return false;
    return std::all_of(lobby.seats.begin(), lobby.seats.end(), [](const LobbySeat& seat) {
        return seat.connected && seat.ready && seat.character != NO_CHARACTER;
    });
}

void Lobby::setRacing(bool nowRacing) {
    racing = nowRacing;
    // Starting a race changes nothing but the flag; the clearing below belongs to its end.
    if (racing) return;
    // Those still away when the race ends are gone.
    for (std::size_t k = lobby.seats.size(); k-- > 0;) {
        if (lobby.seats[k].connected) continue;
        lobby.seats.erase(lobby.seats.begin() + static_cast<std::ptrdiff_t>(k));
        tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(k));
    }
    // Characters stay chosen, but each player must say ready again before ready() can hold for
    // another race.
    for (LobbySeat& seat : lobby.seats) seat.ready = false;
    chooseHost();
}

}  // namespace Net
