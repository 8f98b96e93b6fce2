/*
 * Tidies a typed name and finds the first thing wrong with it. Lengths and emptiness are judged on
 * the tidied name, so spare spaces don't count.
 */
#include "net/playername.h"

#include <algorithm>

namespace Net::PlayerName {

namespace {

const char* const EMPTY = "type a name first";
const char* const BAD_CHARACTER = "no such sign in a name";
const char* const TOO_LONG = "at most 12 letters";
static_assert(MAX_NAME_LENGTH == 12, "the screen's line names the longest name");

}  // namespace

bool allowedCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
}

std::string tidy(const std::string& typed) {
    std::string name;
    for (const char c : typed) {
        // Skips leading and repeated spaces, so at most one can be left at the end for the line
        // below the loop to remove.
        if (c == ' ' && (name.empty() || name.back() == ' ')) continue;
        name += c;
    }
    if (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

std::string problem(const std::string& typed) {
    const std::string name = tidy(typed);
    // Signs are checked before length, so a long name with a bad sign reports the sign.
    if (!std::all_of(name.begin(), name.end(), allowedCharacter)) return BAD_CHARACTER;
    if (name.empty()) return EMPTY;
    if (name.size() > MAX_NAME_LENGTH) return TOO_LONG;
    return "";
}

}  // namespace Net::PlayerName
