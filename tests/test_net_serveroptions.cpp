// rallora-server's command line: what is taken, and one line for whatever is not.
#include <gtest/gtest.h>

#include "net/serveroptions.h"

namespace {

using Net::ServerOptions;

TEST(NetServerOptions, TakesEachOptionAndRefusesTheRestWithOneLine) {
    // The list holds just the options and their values as text, with no program name in front.
    const ServerOptions::Parsed all = ServerOptions::parse(
        {"--port", "4000", "--circuit", "starlight_way", "--cc", "2", "--laps", "3", "--players",
         "8", "--rounds", "2", "--races", "4", "--countdown", "3", "--address", "127.0.0.1"});
    ASSERT_EQ(all.action, ServerOptions::Action::RUN) << all.problem;
    EXPECT_EQ(all.options.port, 4000);
    // The circuit's name is looked up and kept as a number, here 4, while --cc 2 and --laps 3 go
    // in as given.
    EXPECT_EQ(all.options.race, (Net::LobbySettings{4, 2, 3}));
    EXPECT_EQ(all.options.players, 8);
    EXPECT_EQ(all.options.rounds, 2);
    EXPECT_EQ(all.options.races, 4);
    // The countdown is given in seconds and kept in steps of a sixtieth of a second: 3 * 60 = 180.
    EXPECT_EQ(all.options.countdownSteps, 180);
    EXPECT_EQ(all.options.address, "127.0.0.1");
    const ServerOptions::Parsed none = ServerOptions::parse({});
    EXPECT_EQ(none.options.port, Net::DEFAULT_PORT);
    // With no arguments the race falls back to circuit 0, engine class 0 and five laps.
    EXPECT_EQ(none.options.race, (Net::LobbySettings{0, 0, 5}));
    EXPECT_EQ(none.options.countdownSteps, ServerOptions::DEFAULT_COUNTDOWN_STEPS);
    // Zero is a valid number of rounds, though laps and the countdown refuse it below.
    EXPECT_EQ(ServerOptions::parse({"--rounds", "0"}).options.rounds, 0);
    EXPECT_EQ(ServerOptions::parse({"--help"}).action, ServerOptions::Action::HELP);

    // Several rows sit just past a limit: 9 players, where 8 pass above, or no laps at all. "2x"
    // shows that the whole value must be a number, not just its first digits. An option left
    // without a value and an unknown one that has a value get different messages.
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
        {{"--countdown", "0"}, "rallora-server: bad countdown 0"},
        {{"--countdown", "61"}, "rallora-server: bad countdown 61"},
        {{"--colour", "red"}, "rallora-server: unknown option --colour"},
    };
    for (const auto& c : refused) {
        const ServerOptions::Parsed parsed = ServerOptions::parse(c.arguments);
        EXPECT_EQ(parsed.action, ServerOptions::Action::REFUSE) << c.problem;
        EXPECT_EQ(parsed.problem, c.problem);
    }
}

}  // namespace
