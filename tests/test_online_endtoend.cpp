// Online races on the real game under a virtual display, against headless bots
// (`rallora-sim --join ... --bot`), everything on loopback: the game hosts from its own menus,
// a bot joins, the host picks the race, both are ready, the race runs to its results on both
// machines and they agree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gamecopy.h"

namespace {

namespace fs = std::filesystem;

// The host's menus, as a player goes through them: "online" (the fifth line of the main menu),
// "host a race", then in the lobby a driver and ready, the next circuit, 150 cc and one lap,
// and start. The game's window then gives the keyboard away, so that the computer drives the
// host's kart to the finish. $4 is the folder of rallora-sim and the assets.
const char* const HOST_A_RACE = R"SH(
out=$3
tools=$4
shot() { import -window "$window" "$out/$1.png" 2> /dev/null; }
# Until the game's log has a line matching $1, $2 tenths of a second at most.
wait_for_log() {
  for i in $(seq 1 "$2"); do
    grep -q "$1" "$out/game.log" && return 0
    sleep 0.1
  done
  return 1
}
wait_for_title
xdotool key Return; sleep 1
xdotool key Down Down Down Down; sleep 0.5; shot online_line
xdotool key Return; sleep 1
xdotool key Return
# The host's own client first: the first to join hosts.
wait_for_log 'joined: ada' 100 || { kill $game; exit 4; }
port=$(sed -n 's/.*listening on UDP port \([0-9]*\).*/\1/p' "$out/game.log" | head -1)
(cd "$tools" && timeout 150 ./rallora-sim --join "127.0.0.1:$port" --bot > "$out/bot.out" 2> "$out/bot.err"; echo $? > "$out/bot.status") &
wait_for_log 'joined: bot' 100 || { kill $game; exit 5; }
sleep 1; shot lobby
xdotool key Return; sleep 0.3; xdotool key Return; sleep 0.3
xdotool key Down; sleep 0.2; xdotool key Right; sleep 0.2
xdotool key Down; sleep 0.2; xdotool key Left; sleep 0.2
xdotool key Down; sleep 0.2; xdotool key Left Left Left Left; sleep 0.2
xdotool key Down; sleep 0.8; shot lobby_ready
xdotool key Return
wait_for_log 'race 1 starts' 50 || { kill $game; exit 6; }
sleep 4; shot fly_over
sleep 12; shot racing
xdotool windowfocus "$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')"
sleep 2; shot away
for i in $(seq 1 1200); do
  [ -f "$out/bot.status" ] && break
  sleep 0.1
done
sleep 1; shot results
sleep 4; shot results_later
sleep 4; shot after_results
kill -0 $game || exit 7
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

// The lines after `marker` in `text`, through its end.
std::string after(const std::string& text, const std::string& marker) {
    const std::size_t at = text.find(marker);
    return at == std::string::npos ? "" : text.substr(at + marker.size());
}

TEST_F(OnlineEndToEnd, TheGameHostsABotJoinsAndBothSeeTheSameResults) {
    gamecopy::GameCopy game("online-host", true);
    // The name is known (else it is asked first); any free port for the hosted server.
    std::ofstream(game.gameFolder / "rlr_preferences.cfg")
        << "RALLORA PREFERENCES\nonline_name=ada\nonline_host_port=0\n";
    const std::string script = gamecopy::startAndWaitForWindow() +
                               std::string(gamecopy::WAIT_FOR_TITLE) + HOST_A_RACE;
    const int status =
        game.run(script, "1024x768", " '" + fs::current_path().string() + "'", 240);
    const std::string log = game.read("game.log");
    ASSERT_EQ(status, 0) << log << game.read("bot.err");
    EXPECT_EQ(game.read("bot.status"), "0\n") << game.read("bot.err");

    // The bot's race and the host's are the server's, karts and times alike.
    const std::string bot = game.read("bot.out");
    EXPECT_NE(bot.find("8 of 8 finished"), std::string::npos) << bot;
    EXPECT_EQ(after(log, "online: the race's results:\n"), bot) << log;
    EXPECT_EQ(log.find("otherwise than the server's"), std::string::npos) << log;
    EXPECT_NE(log.find("server: race 1 finished"), std::string::npos) << log;
}

}  // namespace
