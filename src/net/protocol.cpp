/*
 * Gives each reason for a refusal or a closing a line of text to show the player. The texts are
 * string literals, so the pointers stay valid and nobody frees them.
 */
#include "net/protocol.h"

namespace Net {

const char* describe(RefusalReason reason) {
    switch (reason) {
        case RefusalReason::PROTOCOL_VERSION:
            return "the server speaks another version of the online protocol";
        case RefusalReason::GAME_VERSION:
            return "the server runs another version of the game";
        case RefusalReason::ASSETS:
            return "the server's circuits or karts differ from this game's";
        case RefusalReason::FULL:
            return "the server has no seat left";
        case RefusalReason::RACE_RUNNING:
            return "a race is under way: only watching is possible now";
        case RefusalReason::UNKNOWN_TOKEN:
            return "the server does not know this player any more";
        case RefusalReason::MALFORMED:
            return "the server could not read what this game sent";
        case RefusalReason::FLOODING:
            return "this game sent more than the server takes";
    }
    // Reached for a number that is no enumerator. The switch has no default, so a compiler can
    // warn when a new reason lacks its text.
    return "the server refused for an unknown reason";
}

const char* describe(ClosingReason reason) {
    switch (reason) {
        case ClosingReason::SERVER_STOPPED:
            return "the server has stopped";
        case ClosingReason::RACE_OVER:
            return "the race is over";
        case ClosingReason::KICKED:
            return "the server ended the connection";
        case ClosingReason::REPLACED:
            return "this player has joined again from another connection";
    }
    // Also the answer for an unknown closing reason, so a caller gets a text and not null.
    return "the connection has ended";
}

}  // namespace Net
