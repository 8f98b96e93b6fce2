// Server addresses as players type them, and the names they race under: what is taken, how it
// is kept, and the line the screen shows for what is not.
#include <gtest/gtest.h>

#include <string>

#include "net/playername.h"
#include "net/serveraddress.h"

namespace {

// A refusal is one line of a menu panel: 25 characters of the game's font.
constexpr std::size_t LONGEST_SCREEN_LINE = 25;

using Net::ServerAddress;

// A row of input that parse() must accept, with the fields it must fill in and the text that
// text() must then give.
struct Taken {
    const char* typed;
    const char* host;
    // Leading zeros are read as decimal, so "00080" gives 80; a row typed without a port expects
    // Net::DEFAULT_PORT.
    std::uint16_t port;
    bool ipv6;
    const char* kept;  // as the list of recent servers keeps it
};

// Ports 1 and 65535 are both ends of the range. A typed 37412 is dropped from the kept text while
// 4000 stays. Outer spaces go, but capitals and a name's closing dot stay. A bare "::1" is all
// host, so its last colon starts no port, and it is kept in brackets.
const Taken TAKEN[] = {
    {"192.168.1.20", "192.168.1.20", Net::DEFAULT_PORT, false, "192.168.1.20"},
    {"host.example:37412", "host.example", 37412, false, "host.example"},
    {"host.example:4000", "host.example", 4000, false, "host.example:4000"},
    {"  Host-2.Example.  ", "Host-2.Example.", Net::DEFAULT_PORT, false, "Host-2.Example."},
    {"localhost:1", "localhost", 1, false, "localhost:1"},
    {"10.0.0.1:65535", "10.0.0.1", 65535, false, "10.0.0.1:65535"},
    {"127.0.0.1:00080", "127.0.0.1", 80, false, "127.0.0.1:80"},
    {"[::1]", "::1", Net::DEFAULT_PORT, true, "[::1]"},
    {"[::1]:4000", "::1", 4000, true, "[::1]:4000"},
    {"[fe80::1:2]:37412", "fe80::1:2", 37412, true, "[fe80::1:2]"},
    {"::1", "::1", Net::DEFAULT_PORT, true, "[::1]"},
    {"2001:db8::7", "2001:db8::7", Net::DEFAULT_PORT, true, "[2001:db8::7]"},
};

TEST(ServerAddress, TakesNamesIpv4AndBracketedIpv6WithAnOptionalPort) {
    for (const Taken& c : TAKEN) {
        ServerAddress address;
        std::string problem;
        // A refused row ends the whole test here, since the fields checked below would mean
        // nothing.
        ASSERT_TRUE(ServerAddress::parse(c.typed, address, problem)) << c.typed << ": " << problem;
        EXPECT_EQ(address.host, c.host) << c.typed;
        EXPECT_EQ(address.port, c.port) << c.typed;
        EXPECT_EQ(address.ipv6, c.ipv6) << c.typed;
        EXPECT_EQ(address.text(), c.kept) << c.typed;
        // What is kept reads back to the same server.
        ServerAddress again;
        ASSERT_TRUE(ServerAddress::parse(address.text(), again, problem)) << address.text();
        EXPECT_EQ(again, address);
    }
}

// The typed text is a std::string because some rows build theirs by repeating a letter.
struct Refused {
    std::string typed;
    const char* problem;
};

TEST(ServerAddress, RefusesWhatNamesNoServerWithALineThatFitsTheScreen) {
    // Which rule speaks first matters: 256 letters also break the rule that refuses 64 in one part
    // of a name, yet the length is what gets reported. The port is quoted for 70000 but not for
    // 123456789, whose line would take 27 characters.
    const Refused cases[] = {
        {"", "no address typed"},
        {"   ", "no address typed"},
        {"host.example:70000", "port 70000 out of range"},
        {"host.example:0", "port 0 out of range"},
        {"host.example:123456789", "the port is out of range"},
        {"host.example:", "a port must follow :"},
        {"host.example:-1", "the port must be a number"},
        {"host.example:8o", "the port must be a number"},
        {":37412", "the machine is missing"},
        {"[::1", "the ] is missing"},
        {"[::1]37412", "only :port may follow ]"},
        {"[]", "the machine is missing"},
        {"[host.example]", "not an ipv6 address"},
        {"1:2:3:4:5:6:7:8:9", "not an ipv6 address"},
        {"192.168.1.300", "not an ipv4 address"},
        {"192.168.1", "not an ipv4 address"},
        {"-host.example", "not a machine's name"},
        {"host..example", "not a machine's name"},
        {std::string(64, 'a') + ".example", "not a machine's name"},
        {"host example", "no such sign in addresses"},
        {"host\x1b[2J.example", "no such sign in addresses"},
        {"h\xc3\xb6st.example", "no such sign in addresses"},
        {"host]:4000", "no such sign in addresses"},
        {std::string(256, 'a'), "the address is too long"},
    };
    for (const Refused& c : cases) {
        ServerAddress address;
        // Fresh for each row, so a line left from the row before can't pass for this one's.
        std::string problem;
        EXPECT_FALSE(ServerAddress::parse(c.typed, address, problem)) << c.typed;
        EXPECT_EQ(problem, c.problem) << c.typed;
        // The limit is reached exactly: "the port must be a number" has 25 characters.
        EXPECT_LE(problem.size(), LONGEST_SCREEN_LINE) << problem;
    }
}

TEST(ServerAddress, TellsANumericIpv4FromANameToLookUp) {
    ServerAddress address;
    std::string problem;
    ASSERT_TRUE(ServerAddress::parse("127.0.0.1:4000", address, problem));
    EXPECT_TRUE(address.isNumericIpv4());
    ASSERT_TRUE(ServerAddress::parse("localhost", address, problem));
    EXPECT_FALSE(address.isNumericIpv4());
    // Numeric too, but IPv6, so the answer must still be no.
    ASSERT_TRUE(ServerAddress::parse("[::1]", address, problem));
    EXPECT_FALSE(address.isNumericIpv4());
}

TEST(PlayerName, LettersDigitsAndSpacesUpToTwelveAreAName) {
    const struct {
        const char* typed;
        // Tidying trims the ends and joins runs of spaces, but doesn't shorten or clean a refused
        // name: thirteen letters stay thirteen, and a tab stays a tab.
        const char* kept;
        // Empty when the name is accepted.
        const char* problem;
    } cases[] = {
        {"Tumbo", "Tumbo", ""},
        {"  big   tumbo 2 ", "big tumbo 2", ""},
        {"abcdefghijkl", "abcdefghijkl", ""},
        {"007", "007", ""},
        {"abcdefghijklm", "abcdefghijklm", "at most 12 letters"},
        {"   ", "", "type a name first"},
        {"", "", "type a name first"},
        {"tu\x1b[31mmbo", "tu\x1b[31mmbo", "no such sign in a name"},
        {"tab\there", "tab\there", "no such sign in a name"},
        {"t\xc3\xbcmbo", "t\xc3\xbcmbo", "no such sign in a name"},
        {"tumbo!", "tumbo!", "no such sign in a name"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Net::PlayerName::tidy(c.typed), c.kept) << c.typed;
        // The check gets the text as typed but counts it tidied: "  big   tumbo 2 " is 16
        // characters long, yet passes as the 11 of "big tumbo 2".
        EXPECT_EQ(Net::PlayerName::problem(c.typed), c.problem) << c.typed;
        EXPECT_LE(Net::PlayerName::problem(c.typed).size(), LONGEST_SCREEN_LINE);
    }
}

}  // namespace
