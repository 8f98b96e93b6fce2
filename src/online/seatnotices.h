#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "net/message.h"

// What the players of an online race are told about the others while it runs: a player whose
// connection went ("TUMBO LEFT: THE COMPUTER DRIVES", their kart driving on by the computer's
// steering) and one who came back ("TUMBO IS BACK"), found by comparing the lobby as the server
// said it before and now. Seats are matched by their place in the lobby and their name: a seat
// freed and taken by another player is no one coming back.
namespace SeatNotices {

std::vector<std::string> between(const Net::LobbyState& before, const Net::LobbyState& now);

// The text of each: the name as the lobby has it, in capitals as the notices are written.
std::string left(const std::string& name);
std::string back(const std::string& name);

// Each kart's player's name in a race (empty for the computer's karts): the lobby seat that
// drives it, by the race start's kart of each seat.
std::array<std::string, Net::NUM_KARTS> namesByKart(const Net::LobbyState& lobby,
                                                   const std::vector<std::uint8_t>& kartOfSeat);

}  // namespace SeatNotices
