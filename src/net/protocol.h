#pragma once

// The online race's wire protocol: its version, its limits and its message types.
//
// Rules of the protocol:
// - One UDP port (DEFAULT_PORT unless the server is told another), carried by ENet: channel
//   RELIABLE for what must arrive, in order (the lobby, the race's start, snapshots, the end),
//   channel UNRELIABLE for what is sent again anyway (commands, confirmations, fingerprints).
// - The race is deterministic, so only the players' commands travel. A client sends each of its
//   players' commands with the last ones the server has not confirmed yet repeated (a lost
//   packet costs nothing); the server decides which command counts for every step of every
//   human kart and sends those to every client. Computer drivers cost no bandwidth: every
//   machine computes them. The server never takes a position or a result from a client.
// - Every message starts with its type byte; every integer is little-endian; a message has
//   exactly the length its type and counts say (Net::Messages reads them, strictly). Anything
//   else is dropped and counted.
// - Two builds race only with the same protocol version, the same game version and the same
//   fingerprint of the race-relevant assets (the circuits, the karts' handling); otherwise the
//   server refuses with a reason the player can read.
#include <cstddef>
#include <cstdint>

namespace Net {

// Raised whenever a message changes its layout or meaning.
constexpr std::uint16_t PROTOCOL_VERSION = 2;
constexpr std::uint16_t DEFAULT_PORT = 37412;

// A player's name: at most this many printable characters (longer ones are cut).
constexpr std::size_t MAX_NAME_LENGTH = 12;
// Players on one machine (two on one keyboard join as two).
constexpr int MAX_SEATS_PER_CLIENT = 2;
// Human karts in one race; the computer drivers fill the rest of the field.
constexpr int MAX_HUMAN_KARTS = 8;
constexpr int NUM_KARTS = 8;
// The longest game version text a HELLO carries.
constexpr std::size_t MAX_VERSION_LENGTH = 16;

// A client repeats its commands the server has not confirmed, up to this many.
constexpr int COMMAND_WINDOW = 16;
// The most steps one COMMANDS message covers (the window, and room for a burst).
constexpr int MAX_COMMAND_STEPS = 32;
// The most steps one CONFIRMED message covers; a client further behind gets a snapshot.
constexpr int MAX_CONFIRMED_STEPS = 64;
// Commands are taken for steps from this many behind the server's step (late ones are only
// counted) to this many ahead of it (a client far ahead is wrong about the time).
constexpr std::uint32_t STEPS_BEHIND_ACCEPTED = 2 * MAX_COMMAND_STEPS;
constexpr std::uint32_t STEPS_AHEAD_ACCEPTED = 4 * 60;

// A snapshot of a whole race (every kart, item and floor object) fits in far less.
constexpr std::size_t MAX_SNAPSHOT_SIZE = 64 * 1024;
// A race's opening, as a replay of no steps.
constexpr std::size_t MAX_OPENING_SIZE = 4 * 1024;
// The longest message of all; ENet's own limits are lowered to it (its default is 32 MiB).
constexpr std::size_t MAX_MESSAGE_SIZE = MAX_SNAPSHOT_SIZE + 64;
// What ENet may hold waiting for a peer's reliable messages to complete.
constexpr std::size_t MAX_WAITING_DATA = 4 * MAX_MESSAGE_SIZE;
// A peer sending more messages than this in a second floods the server and is cut off (a
// client sends about sixty, and a few more for the lobby and its fingerprints).
constexpr int MAX_MESSAGES_PER_SECOND = 300;

enum class Channel : std::uint8_t { RELIABLE = 0, UNRELIABLE = 1 };
constexpr std::size_t NUM_CHANNELS = 2;

enum class MessageType : std::uint8_t {
    // client to server
    HELLO = 1,           // versions, fingerprint, the names of its players (none: watch)
    LOBBY_CHOICE = 2,    // a player's character and whether they are ready
    LOBBY_SETTINGS = 3,  // the host's circuit, class and laps
    START_REQUEST = 4,   // the host starts the race
    COMMANDS = 5,        // a player's commands for a span of steps
    FINGERPRINT = 6,     // the client's world's hash at a confirmed step
    ACK = 7,             // the last step the client holds every confirmation of (watchers)
    // server to client
    WELCOME = 20,      // the client's seats and its token to come back with
    REFUSED = 21,      // why it cannot join (the connection then ends)
    LOBBY_STATE = 22,  // every seat and the settings, after each change
    RACE_START = 23,   // the race's opening, its first step and which kart each seat drives
    CONFIRMED = 24,    // the commands that count for a span of steps, of every human kart
    SNAPSHOT = 25,     // the whole world at a step (watching, coming back, repairing)
    RACE_END = 26,     // the results as the server ran them
    CLOSING = 27,      // the server stops
    COUNTDOWN = 28,    // how long until the first step, every step of the countdown
};

enum class RefusalReason : std::uint8_t {
    PROTOCOL_VERSION = 1,
    GAME_VERSION = 2,
    ASSETS = 3,
    FULL = 4,
    RACE_RUNNING = 5,
    UNKNOWN_TOKEN = 6,
    MALFORMED = 7,
    FLOODING = 8,
};
constexpr std::uint8_t MAX_REFUSAL_REASON = 8;

// Why the server ends a client's connection on its own (ENet's disconnect data).
// REPLACED: the same player came back on another connection (its token), this one is over.
enum class ClosingReason : std::uint8_t {
    SERVER_STOPPED = 1,
    RACE_OVER = 2,
    KICKED = 3,
    REPLACED = 4,
};
constexpr std::uint8_t MAX_CLOSING_REASON = 4;

// The text a player reads for a refusal ("the server runs another version of the game").
const char* describe(RefusalReason reason);
const char* describe(ClosingReason reason);

}  // namespace Net
