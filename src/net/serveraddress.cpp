/*
 * Turns a typed server address into a host, a port and an IPv6 flag, or into one short line that
 * says what is wrong. parse trims and screens the whole text first, then takes one of three paths:
 * a bracketed IPv6 address, a bare IPv6 address, or a name or IPv4 address with an optional port.
 * The helpers rely on that screening and return false with the problem set at the first fault.
 * text goes the other way and writes an accepted address in a form that parse reads.
 */
#include "net/serveraddress.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace Net {

namespace {

// A name's labels, between dots, and the whole name (RFC 1035).
constexpr std::size_t LONGEST_LABEL = 63;
constexpr std::size_t LONGEST_NAME = 253;
// A port given with more digits than this is only said to be out of range, not repeated.
constexpr std::size_t LONGEST_PORT_SHOWN = 7;

const char* const NOTHING_TYPED = "no address typed";
const char* const TOO_LONG = "the address is too long";
const char* const BAD_CHARACTER = "no such sign in addresses";
const char* const NO_PORT = "a port must follow :";
const char* const PORT_NOT_NUMBER = "the port must be a number";
const char* const UNCLOSED = "the ] is missing";
const char* const AFTER_BRACKET = "only :port may follow ]";
const char* const NOT_IPV6 = "not an ipv6 address";
const char* const NOT_IPV4 = "not an ipv4 address";
const char* const NOT_A_NAME = "not a machine's name";
const char* const NO_MACHINE = "the machine is missing";

// The result is a view into the caller's characters and is valid only as long as they are. Only
// spaces are cut: a tab stays, and parse then refuses it as a bad character.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Writes port only on success, so the default set by parse survives a failure. A hyphen passes
// parse's screening but not the digit test, so "-80" is refused as not a number.
bool parsePort(std::string_view text, std::uint16_t& port, std::string& problem) {
    if (text.empty()) {
        problem = NO_PORT;
        return false;
    }
    if (!std::all_of(text.begin(), text.end(), isDigit)) {
        problem = PORT_NOT_NUMBER;
        return false;
    }
    // Leading zeros do not count towards the length: "0080" becomes "80". For "000" nothing is
    // found, min turns npos into the text's size, and the empty rest gives value 0, which is below
    // LOWEST_PORT.
    const std::string_view significant =
        text.substr(std::min(text.find_first_not_of('0'), text.size()));
    unsigned long value = 0;
    // 65535 has five digits, so a longer number is out of range. The flag is needed because value
    // may wrap around in the loop for a very long one.
    const bool tooLong = significant.size() > 5;
    for (const char c : significant) value = value * 10 + static_cast<unsigned long>(c - '0');
    if (tooLong || value < ServerAddress::LOWEST_PORT || value > ServerAddress::HIGHEST_PORT) {
        problem = text.size() <= LONGEST_PORT_SHOWN ? "port " + std::string(text) + " out of range"
                                                    : std::string("the port is out of range");
        return false;
    }
    port = static_cast<std::uint16_t>(value);
    return true;
}

bool isIpv6(const std::string& text) {
    in6_addr parsed{};
    return inet_pton(AF_INET6, text.c_str(), &parsed) == 1;
}

bool isIpv4(const std::string& text) {
    in_addr parsed{};
    return inet_pton(AF_INET, text.c_str(), &parsed) == 1;
}

// Labels of letters, digits and hyphens, none empty, none starting or ending with a hyphen; a
// final dot (the root) is allowed. Digits and dots alone must make an IPv4 address.
bool checkHost(const std::string& host, std::string& problem) {
    if (host.empty()) {
        problem = NO_MACHINE;
        return false;
    }
    const bool numeric =
        std::all_of(host.begin(), host.end(), [](char c) { return isDigit(c) || c == '.'; });
    // Digits and dots never fall through to the name rules: "192.168.1" is refused as an IPv4
    // address instead of passing as three labels.
    if (numeric) {
        if (isIpv4(host)) return true;
        problem = NOT_IPV4;
        return false;
    }
    std::string_view name(host);
    if (name.back() == '.') name.remove_suffix(1);
    if (name.empty() || name.size() > LONGEST_NAME) {
        problem = NOT_A_NAME;
        return false;
    }
    std::size_t start = 0;
    // The bound is <= so that a dot at the end yields one more, empty label. "a.." has lost one
    // dot above and is "a.", of size 2: the second turn starts at 2, finds an empty label and
    // refuses it. For "a.b" start runs 0, 2, 4 and the loop ends.
    while (start <= name.size()) {
        const std::size_t dot = std::min(name.find('.', start), name.size());
        const std::string_view label = name.substr(start, dot - start);
        const bool fine = !label.empty() && label.size() <= LONGEST_LABEL && label.front() != '-' &&
                          label.back() != '-' &&
                          std::all_of(label.begin(), label.end(),
                                      [](char c) { return isLetter(c) || isDigit(c) || c == '-'; });
        if (!fine) {
            problem = NOT_A_NAME;
            return false;
        }
        start = dot + 1;
    }
    return true;
}

// Needs text to begin with [, which parse has checked. In "[::1]:4000" the ] is at 4, so the host
// is the 3 characters from 1 and the port text is "4000". The host is stored before it is checked,
// so address may hold a refused one after false.
bool parseBracketed(std::string_view text, ServerAddress& address, std::string& problem) {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) {
        problem = UNCLOSED;
        return false;
    }
    address.host = std::string(text.substr(1, close - 1));
    address.ipv6 = true;
    if (!isIpv6(address.host)) {
        problem = address.host.empty() ? NO_MACHINE : NOT_IPV6;
        return false;
    }
    const std::string_view rest = text.substr(close + 1);
    if (rest.empty()) return true;
    if (rest.front() != ':') {
        problem = AFTER_BRACKET;
        return false;
    }
    return parsePort(rest.substr(1), address.port, problem);
}

}  // namespace

bool ServerAddress::allowedCharacter(char c) {
    return isLetter(c) || isDigit(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
}

bool ServerAddress::parse(const std::string& typed, ServerAddress& address, std::string& problem) {
    // Nothing of an earlier address may stay, and a text without a port must end up with
    // DEFAULT_PORT.
    address = ServerAddress();
    const std::string_view text = trimmed(typed);
    if (text.empty()) {
        problem = NOTHING_TYPED;
        return false;
    }
    if (text.size() > LONGEST_TEXT) {
        problem = TOO_LONG;
        return false;
    }
    if (!std::all_of(text.begin(), text.end(), allowedCharacter)) {
        problem = BAD_CHARACTER;
        return false;
    }
    if (text.front() == '[') return parseBracketed(text, address, problem);
    // Brackets pass allowedCharacter, but none can be valid from here on: the form that opens with
    // [ has already been handed to parseBracketed.
    if (text.find(']') != std::string_view::npos || text.find('[') != std::string_view::npos) {
        problem = BAD_CHARACTER;
        return false;
    }
    // One colon sets off a port, more mean IPv6: "::1:4000" has three and is read whole, with 4000
    // as its last group.
    const std::size_t colons = static_cast<std::size_t>(std::count(text.begin(), text.end(), ':'));
    if (colons > 1) {
        // Several colons: an IPv6 address written without brackets, which leaves no room for a
        // port.
        address.host = std::string(text);
        address.ipv6 = true;
        if (isIpv6(address.host)) return true;
        problem = NOT_IPV6;
        return false;
    }
    const std::size_t colon = text.find(':');
    // Without a colon, npos makes substr take the whole text. For ":4000" the host is empty, and
    // checkHost reports the missing machine before the port is looked at.
    address.host = std::string(text.substr(0, colon));
    if (!checkHost(address.host, problem)) return false;
    if (colon == std::string_view::npos) return true;
    return parsePort(text.substr(colon + 1), address.port, problem);
}

std::string ServerAddress::text() const {
    // The brackets keep the last group of an IPv6 address apart from a port that follows.
    const std::string machine = ipv6 ? "[" + host + "]" : host;
    return port == DEFAULT_PORT ? machine : machine + ":" + std::to_string(port);
}

bool ServerAddress::isNumericIpv4() const { return !ipv6 && isIpv4(host); }

}  // namespace Net
