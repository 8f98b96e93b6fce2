#pragma once

#include <string>

#include "net/protocol.h"

namespace Net {

// The name a player races under online: letters, digits and spaces, at most MAX_NAME_LENGTH of
// them, at least one that is not a space. The game's font draws every one of them, and the
// other players read it in the lobby, in the notices of the race and in the results.
namespace PlayerName {

bool allowedCharacter(char c);
// The name as it is kept: without spaces at either end, and runs of spaces made one.
std::string tidy(const std::string& typed);
// Empty when the tidied name is fine; otherwise one short line for the screen ("letters,
// digits and spaces only").
std::string problem(const std::string& typed);

}  // namespace PlayerName

}  // namespace Net
