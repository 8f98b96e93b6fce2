// rallora-server's command line and the HOST:PORT a client is given: what is taken, and one
// line for whatever is not.
#include <gtest/gtest.h>

#include "net/serveroptions.h"

namespace {

using Net::HostPort;
using Net::ServerOptions;

TEST(NetServerOptions, TakesEachOptionAndRefusesTheRestWithOneLine) {
    const ServerOptions::Parsed all = ServerOptions::parse(
        {"--port", "4000", "--circuit", "starlight_way", "--cc", "2", "--laps", "3", "--players",
         "8", "--rounds", "2", "--races", "4", "--address", "127.0.0.1"});
    ASSERT_EQ(all.action, ServerOptions::Action::RUN) << all.problem;
    EXPECT_EQ(all.options.port, 4000);
    EXPECT_EQ(all.options.race, (Net::LobbySettings{4, 2, 3}));
    EXPECT_EQ(all.options.players, 8);
    EXPECT_EQ(all.options.rounds, 2);
    EXPECT_EQ(all.options.races, 4);
    EXPECT_EQ(all.options.address, "127.0.0.1");
    const ServerOptions::Parsed none = ServerOptions::parse({});
    EXPECT_EQ(none.options.port, Net::DEFAULT_PORT);
    EXPECT_EQ(none.options.race, (Net::LobbySettings{0, 0, 5}));
    EXPECT_EQ(ServerOptions::parse({"--help"}).action, ServerOptions::Action::HELP);

    const struct {
        std::vector<std::string> arguments;
        const char* problem;
    } refused[] = {
        {{"--port", "70000"}, "rallora-server: bad port 70000"},
        {{"--circuit", "nowhere"}, "rallora-server: no circuit named nowhere"},
        {{"--cc", "3"}, "rallora-server: bad engine class 3"},
        {{"--laps", "0"}, "rallora-server: bad laps 0"},
        {{"--players", "9"}, "rallora-server: bad players 9"},
        {{"--players", "2x"}, "rallora-server: bad players 2x"},
        {{"--races"}, "rallora-server: --races needs a value (or is unknown)"},
        {{"--races", "65"}, "rallora-server: bad races 65"},
        {{"--colour", "red"}, "rallora-server: unknown option --colour"},
    };
    for (const auto& c : refused) {
        const ServerOptions::Parsed parsed = ServerOptions::parse(c.arguments);
        EXPECT_EQ(parsed.action, ServerOptions::Action::REFUSE) << c.problem;
        EXPECT_EQ(parsed.problem, c.problem);
    }
}

TEST(NetHostPort, ReadsAHostAndAnOptionalPort) {
    HostPort at;
    std::string problem;
    ASSERT_TRUE(HostPort::parse("127.0.0.1:4000", at, problem));
    EXPECT_EQ(at.host, "127.0.0.1");
    EXPECT_EQ(at.port, 4000);
    ASSERT_TRUE(HostPort::parse("racer.example", at, problem));
    EXPECT_EQ(at.port, Net::DEFAULT_PORT);
    EXPECT_FALSE(HostPort::parse("127.0.0.1:0", at, problem));
    EXPECT_EQ(problem, "bad port in 127.0.0.1:0");
    EXPECT_FALSE(HostPort::parse(":4000", at, problem));
    EXPECT_EQ(problem, "no server named in :4000");
}

}  // namespace
