// Online races on the real game under a virtual display, against headless bots
// (`rallora-sim --join ... --bot`), everything on loopback: the game hosts from its own menus,
// a bot joins, the host picks the race, both are ready, the race runs to its results on both
// machines and they agree. A game killed in the middle of a race on a dedicated server,
// started again with --join, takes its own kart back and ends with the server's race. And the
// game races two bots through a relay that delays and loses datagrams, to the server's results.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "gamecopy.h"
#include "net/udprelay.h"

namespace {

namespace fs = std::filesystem;

constexpr int SERVER_WAIT_TRIES = 100;
const char* const LISTENING = "listening on UDP port ";

// The host's menus, as a player goes through them: "online" (the fifth line of the main menu),
// "host a race", then in the lobby a driver and ready, the next circuit, 150 cc and one lap,
// and start. The game's window then gives the keyboard away, so that the computer drives the
// host's kart to the finish. $4 is the folder of rallora-sim and the assets.
const char* const HOST_A_RACE = R"SH(
out=$3
tools=$4
wait_for_title
xdotool key Return; sleep 1
xdotool key Down Down Down Down; sleep 0.5; shot online_line
xdotool key Return; sleep 1
xdotool key Return
# The host's own client first: the first to join hosts.
wait_for_line "$out/game.log" 'joined: ada' 100 || { kill $game; exit 4; }
port=$(sed -n 's/.*listening on UDP port \([0-9]*\).*/\1/p' "$out/game.log" | head -1)
start_bot "127.0.0.1:$port" ""
wait_for_line "$out/game.log" 'joined: bot' 100 || { kill $game; exit 5; }
sleep 1; shot lobby
xdotool key Return; sleep 0.3; xdotool key Return; sleep 0.3
xdotool key Down; sleep 0.2; xdotool key Right; sleep 0.2
xdotool key Down; sleep 0.2; xdotool key Left; sleep 0.2
xdotool key Down; sleep 0.2; xdotool key Left Left Left Left; sleep 0.2
xdotool key Down; sleep 0.8; shot lobby_ready
xdotool key Return
wait_for_line "$out/game.log" 'race 1 starts' 50 || { kill $game; exit 6; }
sleep 4; shot fly_over
sleep 12; shot racing
look_away
sleep 2; shot away
wait_for_bots 1200 ""
sleep 1; shot results
sleep 4; shot results_later
sleep 4; shot after_results
kill -0 $game || exit 7
kill $game; wait $game
exit 0
)SH";

// The shell functions the scripts use ($out: the output folder).
const char* const HELPERS = R"SH(
shot() { import -window "$window" "$out/$1.png" 2> /dev/null; }
# Until the file $1 has a line matching $2, $3 tenths of a second at most.
wait_for_line() {
  for i in $(seq 1 "$3"); do
    grep -q "$2" "$1" 2> /dev/null && return 0
    sleep 0.1
  done
  return 1
}
# A headless bot joins the server at $1 as "bot$2" (the only one: ""), its kart on the computer
# steering; its lines go to $out/bot$2.out and .err, its exit status to $out/bot$2.status.
start_bot() {
  (cd "$tools" && timeout 150 ./rallora-sim --join "$1" --bot > "$out/bot$2.out" 2> "$out/bot$2.err"; echo $? > "$out/bot$2.status") &
}
# Until each bot named after $1 has ended, $1 tenths of a second at most.
wait_for_bots() {
  local tenths=$1
  shift
  for i in $(seq 1 "$tenths"); do
    local ended=1
    for bot in "$@"; do [ -f "$out/bot$bot.status" ] || ended=0; done
    [ "$ended" = 1 ] && return 0
    sleep 0.1
  done
  return 1
}
# The game's window gives the keyboard away: the computer drives this machine's kart on.
look_away() {
  xdotool windowfocus "$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')"
}
)SH";

// A dedicated server for two players and one lap, a bot, and the game straight in its lobby
// with --join: ready, racing, killed outright once the race runs; the server drives its kart
// on; started again with --join, it comes back into its kart (the token kept in its
// preferences) and races to the end under the computer's hands, its window given away.
const char* const KILLED_AND_BACK = R"SH(
out=$3
tools=$4
(cd "$tools" && timeout 150 ./rallora-server --port 0 --players 2 --laps 2 --cc 2 > "$out/server.log" 2>&1) &
wait_for_line "$out/server.log" 'listening on UDP port' 50 || exit 4
port=$(sed -n 's/.*listening on UDP port \([0-9]*\).*/\1/p' "$out/server.log" | head -1)
start_bot "127.0.0.1:$port" ""
cd "$2"
"$1" --join "127.0.0.1:$port" > "$out/game.log" 2>&1 &
game=$!
wait_for_window || exit 3
wait_for_line "$out/server.log" 'joined: ada' 150 || exit 5
sleep 1; shot lobby
xdotool key Return; sleep 0.3; xdotool key Return
wait_for_line "$out/server.log" 'race 1 starts' 100 || exit 6
sleep 17; shot before_the_kill
kill -KILL $game; wait $game 2> /dev/null
wait_for_line "$out/server.log" 'left: ada' 100 || exit 7
"$1" --join "127.0.0.1:$port" > "$out/game_again.log" 2>&1 &
game=$!
window=
wait_for_window || exit 8
wait_for_line "$out/server.log" 'back: ada' 150 || exit 9
sleep 3; shot back_in_the_race
look_away
sleep 2; shot away
wait_for_line "$out/game_again.log" "the race's results" 600 || exit 10
sleep 1; shot results
wait_for_bots 100 ""
kill $game; wait $game
exit 0
)SH";

// Two bots and the game, all through the relay ($5, its port) to a dedicated server: the game
// ready in the lobby, its window given away once the race runs (the computer drives its kart in
// the pack), a burst of pictures of the other karts close by and on the minimap, then the end.
const char* const THROUGH_THE_RELAY = R"SH(
out=$3
tools=$4
relay=$5
start_bot "127.0.0.1:$relay" 1; start_bot "127.0.0.1:$relay" 2
cd "$2"
"$1" --join "127.0.0.1:$relay" > "$out/game.log" 2>&1 &
game=$!
wait_for_window || exit 3
wait_for_line "$out/server.log" 'joined: ada' 150 || exit 5
sleep 1.5; xdotool key Return; sleep 0.5; xdotool key Return
wait_for_line "$out/server.log" 'race 1 starts' 100 || exit 6
sleep 15
look_away
sleep 4
for i in $(seq 10 29); do shot "race_$i"; sleep 0.1; done
wait_for_line "$out/game.log" "the race's results" 900 || exit 10
sleep 1; shot results
wait_for_bots 100 1 2
kill $game; wait $game
exit 0
)SH";

// The game started with --join at a server it cannot have ($5): its window, then the line on
// the error stream saying why, the title's online lines under the same words (the picture
// "$6"), the game still running. Exit 11 when no line comes within ten seconds.
const char* const JOIN_REFUSED = R"SH(
out=$3
cd "$2"
"$1" --join "$5" > "$out/$6.log" 2>&1 &
game=$!
wait_for_window || exit 3
wait_for_line "$out/$6.log" '^Online: ' 100 || exit 11
sleep 1; shot "$6"
kill -0 $game || exit 12
kill $game; wait $game
window=
exit 0
)SH";

// Two bots race on a dedicated server ($5, its port); the game comes to watch from its menus
// ("online", "watch a race", a new address typed) while they race, and watches to the end.
const char* const WATCH_A_RACE = R"SH(
out=$3
tools=$4
port=$5
start_bot "127.0.0.1:$port" 1; start_bot "127.0.0.1:$port" 2
cd "$2"
"$1" > "$out/game.log" 2>&1 &
game=$!
wait_for_window || exit 3
wait_for_title
wait_for_line "$out/server.log" 'race 1 starts' 150 || exit 6
xdotool key Return; sleep 1
xdotool key Down Down Down Down; sleep 0.5; xdotool key Return; sleep 1
xdotool key Down Down; sleep 0.3; xdotool key Return; sleep 1
xdotool key Return; sleep 0.5; xdotool type "127.0.0.1:$port"; sleep 0.5
xdotool key Return
wait_for_line "$out/server.log" 'watching: ' 100 || exit 7
sleep 20; shot watching
xdotool key Tab; sleep 1; shot next_kart
wait_for_line "$out/game.log" "the race's results" 900 || exit 10
sleep 2; shot after_the_race
kill -0 $game || exit 12
kill $game; wait $game
exit 0
)SH";

class OnlineEndToEnd : public ::testing::Test {
   protected:
    void SetUp() override {
        for (const char* tool : {"xvfb-run", "xdotool", "import", "xwininfo"}) {
            if (!gamecopy::toolAvailable(tool)) GTEST_SKIP() << tool << " is not installed";
        }
        if (!fs::exists("rallora") || !fs::exists("rallora-sim")) {
            GTEST_SKIP() << "the game and rallora-sim are not in the working folder";
        }
    }
};

// A loopback UDP port nothing listens on: one the system gives, given back at once.
int freeUdpPort() {
    const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (socket < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(socket);
    return port;
}

// A dedicated server on loopback in the background, its results in server.out and its events
// in server.log beside the game's copy; the port it listens on (0 when it does not).
int startServer(const gamecopy::GameCopy& game, const std::string& options) {
    const std::string command = "timeout 200 ./rallora-server --port 0 --address 127.0.0.1 " +
                                options + " > '" + (game.root / "server.out").string() +
                                "' 2> '" + (game.root / "server.log").string() + "' &";
    if (std::system(command.c_str()) != 0) return 0;
    for (int tries = 0; tries < SERVER_WAIT_TRIES; tries++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::string said = game.read("server.log");
        const std::size_t at = said.find(LISTENING);
        if (at != std::string::npos) return std::atoi(said.c_str() + at + std::strlen(LISTENING));
    }
    return 0;
}

// The race's results a game wrote to its error stream: the lines after its heading, through
// the summary.
std::string resultsIn(const std::string& log) {
    const std::string heading = "online: the race's results:\n";
    const std::size_t at = log.find(heading);
    if (at == std::string::npos) return "";
    const std::size_t from = at + heading.size();
    const std::size_t summary = log.find("summary: ", from);
    const std::size_t end = summary == std::string::npos ? std::string::npos : log.find('\n', summary);
    return end == std::string::npos ? log.substr(from) : log.substr(from, end + 1 - from);
}

TEST_F(OnlineEndToEnd, TheGameHostsABotJoinsAndBothSeeTheSameResults) {
    gamecopy::GameCopy game("online-host", true);
    // The name is known (else it is asked first); any free port for the hosted server.
    std::ofstream(game.gameFolder / "rlr_preferences.cfg")
        << "RALLORA PREFERENCES\nonline_name=ada\nonline_host_port=0\n";
    const std::string script = gamecopy::startAndWaitForWindow() +
                               std::string(gamecopy::WAIT_FOR_TITLE) + HELPERS + HOST_A_RACE;
    const int status =
        game.run(script, "1024x768", " '" + fs::current_path().string() + "'", 240);
    const std::string log = game.read("game.log");
    ASSERT_EQ(status, 0) << log << game.read("bot.err");
    EXPECT_EQ(game.read("bot.status"), "0\n") << game.read("bot.err");

    // The bot's race and the host's are the server's, karts and times alike.
    const std::string bot = game.read("bot.out");
    EXPECT_NE(bot.find("8 of 8 finished"), std::string::npos) << bot;
    EXPECT_EQ(resultsIn(log), bot) << log;
    EXPECT_EQ(log.find("otherwise than the server's"), std::string::npos) << log;
    EXPECT_NE(log.find("server: race 1 finished"), std::string::npos) << log;

    // Kept as the last race: the headless tool plays it back to its end, every checkpoint met.
    const fs::path lastRace = game.gameFolder / "rlr_last_race.rlr";
    ASSERT_TRUE(fs::exists(lastRace)) << log;
    const fs::path checked = game.root / "checked.txt";
    EXPECT_EQ(std::system(("./rallora-sim --check '" + lastRace.string() + "' > '" +
                           checked.string() + "' 2>&1")
                              .c_str()),
              0)
        << game.read("checked.txt");
    EXPECT_NE(game.read("checked.txt").find("every checkpoint matches"), std::string::npos)
        << game.read("checked.txt");
}

TEST_F(OnlineEndToEnd, AGameKilledMidRaceComesBackIntoItsKartAndEndsWithTheServersRace) {
    gamecopy::GameCopy game("online-rejoin", true);
    std::ofstream(game.gameFolder / "rlr_preferences.cfg")
        << "RALLORA PREFERENCES\nonline_name=ada\n";
    const std::string script =
        std::string(gamecopy::WAIT_FOR_WINDOW_AND_END) + HELPERS + KILLED_AND_BACK;
    const int status =
        game.run(script, "1024x768", " '" + fs::current_path().string() + "'", 240);
    const std::string server = game.read("server.log");
    const std::string again = game.read("game_again.log");
    ASSERT_EQ(status, 0) << server << game.read("game.log") << again;
    EXPECT_NE(server.find("left: ada (the computer drives on for it)"), std::string::npos)
        << server;
    EXPECT_EQ(server.find("joined: ada", server.find("left: ada")), std::string::npos)
        << "back in the seat it had, not a new one: " << server;
    EXPECT_EQ(game.read("bot.status"), "0\n") << game.read("bot.err");
    const std::string bot = game.read("bot.out");
    EXPECT_NE(bot.find("8 of 8 finished"), std::string::npos) << bot;
    EXPECT_EQ(resultsIn(again), bot) << again;
    EXPECT_EQ(again.find("otherwise than the server's"), std::string::npos) << again;
    // Its machine did not run the race from the start: no replay of it.
    EXPECT_NE(again.find("not kept as the last race"), std::string::npos) << again;
    EXPECT_FALSE(fs::exists(game.gameFolder / "rlr_last_race.rlr"));
}

TEST_F(OnlineEndToEnd, TheGameAndTwoBotsThroughASlowLossyRelayEndWithTheServersRace) {
    gamecopy::GameCopy game("online-relay", true);
    std::ofstream(game.gameFolder / "rlr_preferences.cfg")
        << "RALLORA PREFERENCES\nonline_name=ada\n";
    const int port = startServer(game, "--players 3 --laps 1 --cc 2");
    ASSERT_NE(port, 0) << game.read("server.log");
    // 150 ms there and back, a little jitter, one datagram in twenty lost each way.
    const Net::UdpRelay::Conditions link{75, 10, 0.05};
    Net::UdpRelay relay(static_cast<std::uint16_t>(port), link, link, 21);
    std::string problem;
    ASSERT_TRUE(relay.start(problem)) << problem;
    const std::string script =
        std::string(gamecopy::WAIT_FOR_WINDOW_AND_END) + HELPERS + THROUGH_THE_RELAY;
    const int status = game.run(script, "1024x768",
                                " '" + fs::current_path().string() + "' " +
                                    std::to_string(relay.port()),
                                240);
    for (int tries = 0; tries < SERVER_WAIT_TRIES && game.read("server.out").empty(); tries++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    relay.stop();
    const std::string log = game.read("game.log");
    ASSERT_EQ(status, 0) << game.read("server.log") << log;
    const std::string results = game.read("server.out");
    EXPECT_NE(results.find("8 of 8 finished"), std::string::npos) << results;
    for (const char* bot : {"bot1", "bot2"}) {
        EXPECT_EQ(game.read(std::string(bot) + ".status"), "0\n") << game.read(std::string(bot) + ".err");
        EXPECT_EQ(game.read(std::string(bot) + ".out"), results);
    }
    EXPECT_EQ(resultsIn(log), results) << log;
    EXPECT_EQ(log.find("otherwise than the server's"), std::string::npos) << log;
    EXPECT_GT(relay.counts().dropped, 0u);
}

// A viewer's race is the server's: no repair asked, the same results as the racers'.
TEST_F(OnlineEndToEnd, TheGameWatchesARunningRaceFromItsMenusToTheServersResults) {
    gamecopy::GameCopy game("online-watch", true);
    std::ofstream(game.gameFolder / "rlr_preferences.cfg")
        << "RALLORA PREFERENCES\nonline_name=ada\n";
    const int port = startServer(game, "--players 2 --laps 2 --cc 2");
    ASSERT_NE(port, 0) << game.read("server.log");
    const std::string script = std::string(gamecopy::WAIT_FOR_WINDOW_AND_END) +
                               gamecopy::WAIT_FOR_TITLE + HELPERS + WATCH_A_RACE;
    const int status = game.run(
        script, "1024x768", " '" + fs::current_path().string() + "' " + std::to_string(port), 240);
    const std::string log = game.read("game.log");
    const std::string server = game.read("server.log");
    ASSERT_EQ(status, 0) << server << log;
    const std::string bot = game.read("bot1.out");
    EXPECT_NE(bot.find("8 of 8 finished"), std::string::npos) << bot;
    EXPECT_EQ(game.read("bot2.out"), bot);
    EXPECT_EQ(resultsIn(log), bot) << log;
    EXPECT_EQ(server.find("resynced"), std::string::npos) << server;
}

// An address whose name cannot be found, and a port where nothing answers: each a clear line
// (on the title, and on the error stream) within a few seconds, and the game goes on.
TEST_F(OnlineEndToEnd, ServersThatCannotBeHadAreAnsweredInOneLineAndTheGameGoesOn) {
    gamecopy::GameCopy game("online-refused", true);
    std::ofstream(game.gameFolder / "rlr_preferences.cfg")
        << "RALLORA PREFERENCES\nonline_name=ada\n";
    const int silentPort = freeUdpPort();
    ASSERT_NE(silentPort, 0);
    const struct {
        std::string server, picture, line;
    } cases[] = {
        {"nowhere.invalid", "no_such_name", "Online: cannot join nowhere.invalid: "},
        {"127.0.0.1:" + std::to_string(silentPort), "no_answer",
         "Online: cannot join 127.0.0.1:" + std::to_string(silentPort) +
             ": the server does not answer"},
    };
    for (const auto& each : cases) {
        const std::string script =
            std::string(gamecopy::WAIT_FOR_WINDOW_AND_END) + HELPERS + JOIN_REFUSED;
        const int status = game.run(script, "1024x768",
                                    " '' '" + each.server + "' '" + each.picture + "'", 60);
        const std::string log = game.read(each.picture + ".log");
        EXPECT_EQ(status, 0) << each.server << ": " << log;
        EXPECT_NE(log.find(each.line), std::string::npos) << log;
    }
}

}  // namespace
