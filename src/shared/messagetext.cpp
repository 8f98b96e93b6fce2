/*
 * Turns raw bytes into one line of printable ASCII: quoted wraps the result of printable, which
 * cuts the input to length and hands the kept bytes to appendShown one by one.
 */
#include "shared/messagetext.h"

namespace MessageText {

namespace {

constexpr unsigned char FIRST_PRINTABLE = 0x20;
constexpr unsigned char LAST_PRINTABLE = 0x7e;
const char* const HEX_DIGITS = "0123456789abcdef";

void appendShown(std::string& shown, unsigned char byte) {
    if (byte >= FIRST_PRINTABLE && byte <= LAST_PRINTABLE && byte != '\\') {
        shown += static_cast<char>(byte);
    } else if (byte == '\\') {
        // Doubled so that a backslash in the text cannot be mistaken for the start of an escape
        // written here.
        shown += "\\\\";
    } else if (byte == '\t') {
        shown += "\\t";
    } else {
        // Bytes above 127 too: a lone one may be a terminal's eight-bit control introducer.
        shown += "\\x";
        shown += HEX_DIGITS[byte >> 4];
        shown += HEX_DIGITS[byte & 0x0f];
    }
}

}  // namespace

std::string printable(const std::string& text, std::size_t longest) {
    std::string shown;
    // The limit counts input bytes, not output: one byte may grow to four characters.
    const std::size_t kept = text.size() > longest ? longest : text.size();
    for (std::size_t i = 0; i < kept; i++) {
        appendShown(shown, static_cast<unsigned char>(text[i]));
    }
    if (kept < text.size()) {
        shown += "... (" + std::to_string(text.size() - kept) + " more bytes)";
    }
    return shown;
}

std::string quoted(const std::string& text, std::size_t longest) {
    return "'" + printable(text, longest) + "'";
}

}  // namespace MessageText
