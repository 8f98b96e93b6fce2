#pragma once

#include <cstdint>
#include <string>

#include "net/protocol.h"

namespace Net {

// A race server as a player names it: a machine and a port, typed in the game's address entry
// or given to `rallora --join`. The machine is a name ("host.example"), an IPv4 address
// ("192.168.1.20") or an IPv6 address in brackets ("[::1]"); a port may follow a colon
// ("host.example:37412", "[::1]:37412"), else it is DEFAULT_PORT. An IPv6 address without
// brackets ("::1") is taken whole, without a port.
//
// Nothing is looked up here: a name is only checked to be one a machine can have (labels of
// letters, digits and hyphens), a numeric address to be well formed.
struct ServerAddress {
    static constexpr std::size_t LONGEST_TEXT = 255;
    static constexpr std::uint16_t LOWEST_PORT = 1;
    static constexpr std::uint16_t HIGHEST_PORT = 65535;

    std::string host;  // without brackets
    std::uint16_t port = DEFAULT_PORT;
    bool ipv6 = false;

    // False, with a short line for the screen in `problem` ("port 70000 is out of range"), when
    // the text names no server. Spaces around the text are ignored.
    static bool parse(const std::string& text, ServerAddress& address, std::string& problem);
    // Whether c may appear in an address at all (what the address entry lets be typed).
    static bool allowedCharacter(char c);

    // The address as the player would type it again: brackets around IPv6, the port only when
    // it is not the default one ("host.example", "[::1]:4000").
    std::string text() const;
    // Whether the host is a numeric IPv4 address (nothing to look up).
    bool isNumericIpv4() const;

    bool operator==(const ServerAddress& other) const {
        return host == other.host && port == other.port && ipv6 == other.ipv6;
    }
};

}  // namespace Net
