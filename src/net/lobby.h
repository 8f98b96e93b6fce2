#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/message.h"

namespace Net {

// The server's lobby: who is in, with which names and characters, who is ready, and who hosts.
//
// - A client joins with the names of its players (two on one machine join as two): each gets a
//   seat, its name cut to MAX_NAME_LENGTH printable characters ("player 3" when nothing is
//   left). There are MAX_HUMAN_KARTS seats; a client that does not fit is refused (FULL).
// - The first client to join hosts; when the host leaves, the next one in does.
// - Each seat chooses a character no other seat holds, and says when it is ready.
// - A client gets a token when it joins. Leaving while a race runs keeps its seats, marked away
//   (their karts drive on under the computer steering), and the same token takes them back.
//   Leaving in the lobby frees them.
class Lobby {
   public:
    explicit Lobby(LobbySettings settings);

    struct Joined {
        bool ok = false;
        RefusalReason refusal = RefusalReason::FULL;
        std::vector<std::uint8_t> seats;
        std::uint64_t token = 0;
        // A rejoin that took the seats from a connection still open: its client (0: none).
        std::uint8_t replaced = 0;
    };
    // `token` is the one the client is to keep (the caller draws it).
    Joined join(std::uint8_t client, const std::vector<std::string>& names, std::uint64_t token);
    // Takes back the seats that `token` was given, now for `client`; also from a connection
    // the server has not yet found gone (a game started again at once): the token proves who
    // it is, and the old connection is to be ended.
    Joined rejoin(std::uint8_t client, std::uint64_t token);
    void leave(std::uint8_t client);

    // The seat's choice, when `localPlayer` is one of the client's and the character is free;
    // false when nothing changed.
    bool choose(std::uint8_t client, std::uint8_t localPlayer, std::uint8_t character, bool ready);
    // The host's settings; false from anyone else.
    bool setSettings(std::uint8_t client, const LobbySettings& settings);

    // Whether the race may start: at least `players` seats, every one ready with a character.
    bool ready(int players) const;
    // From now on leaving keeps a client's seats (a race runs); off again once it is over, when
    // the seats of those still away are freed.
    void setRacing(bool racing);

    const LobbyState& state() const { return lobby; }
    bool isHost(std::uint8_t client) const;
    // The lobby seats of a client, in the order of its players.
    std::vector<std::uint8_t> seatsOf(std::uint8_t client) const;
    // The client's local player number of a lobby seat, or -1.
    int localPlayerOf(std::uint8_t client, std::uint8_t seat) const;

    // A name as players see it: printable characters only, at most MAX_NAME_LENGTH of them;
    // "player N" (N counting from 1) when none is left.
    static std::string cleanName(const std::string& raw, int seatNumber);

   private:
    void chooseHost();

    LobbyState lobby;
    // By seat: the token its client was given, and whether it is taken at all.
    std::vector<std::uint64_t> tokens;
    bool racing = false;
    bool hasHost = false;
};

}  // namespace Net
