/*
 * Turns arbitrary bytes into one line of visible text. printable() walks the kept bytes once:
 * plain ASCII is copied, a well-formed multi-byte letter is copied whole, and any other byte is
 * escaped by itself, after which the walk resumes at the very next byte. quoted() and path() only
 * wrap printable(), so the escaping rules live in one place.
 */
#include "shared/messagetext.h"

namespace MessageText {

namespace {

constexpr unsigned char FIRST_PRINTABLE = 0x20;
constexpr unsigned char LAST_PRINTABLE = 0x7e;
const char* const HEX_DIGITS = "0123456789abcdef";

// UTF-8: the lead byte says how many continuation bytes (10xxxxxx) follow.
constexpr unsigned char CONTINUATION_MASK = 0xc0;
constexpr unsigned char CONTINUATION = 0x80;
// Indexed by sequence length in bytes. A code point below its entry was written longer than
// needed: C0 AF decodes to 0x2f, below 0x80, and is rejected.
constexpr char32_t SMALLEST_OF_LENGTH[] = {0, 0, 0x80, 0x800, 0x10000};
constexpr char32_t LARGEST_CODE_POINT = 0x10ffff;
constexpr char32_t FIRST_SURROGATE = 0xd800;
constexpr char32_t LAST_SURROGATE = 0xdfff;
// Code points that steer a terminal or the order text is shown in, and so are no letters.
constexpr char32_t LAST_C1_CONTROL = 0x9f;
constexpr char32_t FIRST_EMBEDDING = 0x202a;
constexpr char32_t LAST_EMBEDDING = 0x202e;
constexpr char32_t FIRST_ISOLATE = 0x2066;
constexpr char32_t LAST_ISOLATE = 0x2069;
constexpr char32_t LINE_SEPARATOR = 0x2028;
constexpr char32_t PARAGRAPH_SEPARATOR = 0x2029;

void appendEscaped(std::string& shown, unsigned char byte) {
    // Doubled so that a literal \x1b in the text can't be mistaken for an escaped byte.
    if (byte == '\\') {
        shown += "\\\\";
    } else if (byte == '\t') {
        shown += "\\t";
    } else {
        shown += "\\x";
        shown += HEX_DIGITS[byte >> 4];
        shown += HEX_DIGITS[byte & 0x0f];
    }
}

std::size_t sequenceLength(unsigned char lead) {
    if ((lead & 0xe0) == 0xc0) return 2;
    if ((lead & 0xf0) == 0xe0) return 3;
    if ((lead & 0xf8) == 0xf0) return 4;
    return 0;
}

bool isShownCodePoint(char32_t code) {
    return code > LAST_C1_CONTROL && code <= LARGEST_CODE_POINT &&
           !(code >= FIRST_SURROGATE && code <= LAST_SURROGATE) &&
           !(code >= FIRST_EMBEDDING && code <= LAST_EMBEDDING) &&
           !(code >= FIRST_ISOLATE && code <= LAST_ISOLATE) && code != LINE_SEPARATOR &&
           code != PARAGRAPH_SEPARATOR;
}

// The length of the well-formed UTF-8 letter at `at` (shortest form, within `end`), or zero.
std::size_t letterAt(const std::string& text, std::size_t at, std::size_t end) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = sequenceLength(lead);
    // Tested before reading on: a letter that the cut at `end` splits is escaped byte by byte.
    if (length == 0 || at + length > end) return 0;
    // The shift leaves the lead's payload bits: masks 0x1f, 0x0f and 0x07 for lengths 2, 3 and 4.
    char32_t code = lead & (0x7f >> length);
    for (std::size_t k = 1; k < length; k++) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & CONTINUATION_MASK) != CONTINUATION) return 0;
        // C3 A8 gives (3 << 6) | 0x28 = 0xe8, the è of "très".
        code = (code << 6) | (next & ~CONTINUATION_MASK);
    }
    if (code < SMALLEST_OF_LENGTH[length] || !isShownCodePoint(code)) return 0;
    return length;
}

}  // namespace

std::string printable(const std::string& text, std::size_t longest) {
    std::string shown;
    // The limit counts input bytes; escaping can make the result four times as long.
    const std::size_t kept = text.size() > longest ? longest : text.size();
    for (std::size_t at = 0; at < kept;) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= FIRST_PRINTABLE && byte <= LAST_PRINTABLE && byte != '\\') {
            shown += static_cast<char>(byte);
            at++;
        } else if (const std::size_t letter = letterAt(text, at, kept)) {
            shown.append(text, at, letter);
            at += letter;
        } else {
            appendEscaped(shown, byte);
            at++;
        }
    }
    // 100 bytes with a limit of 60 end in "... (40 more bytes)".
    if (kept < text.size()) {
        const std::size_t more = text.size() - kept;
        shown += "... (" + std::to_string(more) + (more == 1 ? " more byte)" : " more bytes)");
    }
    return shown;
}

std::string quoted(const std::string& text, std::size_t longest) {
    return "'" + printable(text, longest) + "'";
}

std::string path(const std::filesystem::path& path) { return printable(path.string(), LONGEST_PATH); }

}  // namespace MessageText
