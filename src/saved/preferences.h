#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "input/input.h"
#include "net/protocol.h"
#include "saved/playerfile.h"

// The player's preferences beyond the settings file: full screen, pausing when the window loses
// the focus, the pad bindings and player 2's keys and pad buttons (all kept in Input, like
// player 1's keys), and for online races the players' names, how many play on this machine and
// the servers last joined. Player 2's keys are kept as key numbers, as the settings file keeps player
// 1's; player 2's keys that would lock the game are put back on their defaults with one line. The file sits beside the
// settings, in the same plain "name=value" style, read once at start and written at exit.
//
// Reading is lenient: a line that is not "name=value", names nothing known or holds a value that
// does not fit is reported once on the error stream and skipped; every other line still counts.
// A file with such lines is then set aside as it was (see PlayerFile), and the next save writes
// every preference afresh. A save keeps what another copy of the game saved meanwhile, except
// where this run changed the same preference (see ChangedLines).
class Preferences {
   public:
    static constexpr const char* FILE_NAME = "rlr_preferences.cfg";
    static constexpr const char* HEADER = "RALLORA PREFERENCES";
    static constexpr const char* FULLSCREEN = "fullscreen";
    static constexpr const char* PAUSE_ON_FOCUS_LOSS = "pause_on_focus_loss";
    // Pad bindings are "pad_" and the action's name with underscores for spaces
    // ("pad_item_front=east").
    static constexpr const char* PAD_PREFIX = "pad_";
    // Player 2's are the same with "p2_" before them: "p2_accelerate=10" (the key's number),
    // "p2_pad_accelerate=south".
    static constexpr const char* PLAYER_2_PREFIX = "p2_";
    // "online_name=Tumbo", "online_name_2=..." (player 2's), "online_players=1" (or 2),
    // "online_servers=host.example 192.168.1.20:4000" (the last one joined first, a space
    // between two: an address has none).
    static constexpr const char* ONLINE_NAME = "online_name";
    static constexpr const char* ONLINE_NAME_2 = "online_name_2";
    static constexpr const char* ONLINE_PLAYERS = "online_players";
    static constexpr const char* ONLINE_SERVERS = "online_servers";
    // "online_rejoin=host.example 8f3a9c01d2e4b567": the race this machine's players may still
    // come back to (the server, and the token it gave them), until the race is over.
    static constexpr const char* ONLINE_REJOIN = "online_rejoin";
    // "online_host_port=37412": the UDP port "host a race" listens on (0: any free one).
    static constexpr const char* ONLINE_HOST_PORT = "online_host_port";
    static constexpr std::size_t RECENT_SERVERS = 5;
    static constexpr const char* ON = "on";
    static constexpr const char* OFF = "off";
    // Past this many skipped lines the rest are counted, not listed (a file that is not a
    // preferences file at all would otherwise flood the error stream).
    static constexpr int MAX_REPORTED_LINES = 8;

    static Preferences instance;

    bool fullscreen = false;
    // When the window loses the focus during the start sequence, the race or the race end, the
    // pause menu opens as if the pause key had been pressed.
    bool pauseOnFocusLoss = true;

    // The names the players race under online (empty until asked), by player.
    std::string onlineNames[Input::NUM_PLAYERS];
    // Players of this machine in an online race: 1, or 2 sharing the screen.
    int onlinePlayers = 1;
    // The servers last joined or watched, the last one first, as the player would type them.
    std::vector<std::string> recentServers;
    // The race to come back to: its server (as typed) and token; none when the token is 0.
    std::string rejoinServer;
    std::uint64_t rejoinToken = 0;
    std::uint16_t hostPort = Net::DEFAULT_PORT;

    static bool isFullscreen() { return instance.fullscreen; }
    static void setFullscreen(bool on) { instance.fullscreen = on; }
    static bool isPauseOnFocusLoss() { return instance.pauseOnFocusLoss; }
    static void setPauseOnFocusLoss(bool on) { instance.pauseOnFocusLoss = on; }
    static const std::string& getOnlineName(std::size_t player) {
        return instance.onlineNames[player < Input::NUM_PLAYERS ? player : Input::PLAYER_1];
    }
    // A name that is no player name (see Net::PlayerName) is not taken: false.
    static bool setOnlineName(std::size_t player, const std::string& name);
    static int getOnlinePlayers() { return instance.onlinePlayers; }
    static std::uint16_t getHostPort() { return instance.hostPort; }
    static void setHostPort(std::uint16_t port) { instance.hostPort = port; }
    static void setOnlinePlayers(int players) { instance.onlinePlayers = players == 2 ? 2 : 1; }
    static const std::vector<std::string>& getRecentServers() { return instance.recentServers; }
    // Puts the server first in the list (once), the oldest going beyond RECENT_SERVERS.
    static void rememberServer(const std::string& address);
    // The token to come back to a race on that server with (0: none).
    static std::uint64_t getRejoinToken(const std::string& server);
    static void setRejoin(const std::string& server, std::uint64_t token);

    // Reads the file. A missing file leaves the defaults and is written at once.
    static void load();
    // Writes the file with the values in force; the old file is replaced only by a complete new
    // one. False (with a message on the error stream) when it cannot be written, and at once
    // while a damaged file could not be set aside.
    static bool save();
    // The defaults: windowed, pause on focus loss, default pad buttons, player 2's default keys.
    static void resetDefaults();

    // Applies one line; false (with `problem` saying why) when the line is skipped.
    static bool applyLine(const std::string& line, std::string& problem);
    // The whole file as save() writes it.
    static std::string serialise();

    static void setFilePath(const std::string& path) { instance.file.setPath(path); }
    static const std::string& getFilePath() { return instance.file.getPath(); }

   private:
    static bool applyValue(const std::string& name, const std::string& value, std::string& problem);
    // Applies every line of a file's text, reporting and setting aside one with bad lines.
    static void applyText(const std::string& contents);
    // Takes another copy's file, then this run's own changes over it.
    static void takeNewer(const std::string& text);
    static std::string groupOf(const std::string& name);
    static bool applyPlayer2Key(Key action, const std::string& value, std::string& problem);
    static bool applyOnline(const std::string& name, const std::string& value,
                            std::string& problem, bool& known);
    static void reportSkipped(int lineNumber, const std::string& problem);
    // Player 2's keys that lock the game go back to their defaults, with one line saying so.
    static void refuseLockingBindings();

    // The preferences as this run last read or wrote them, as a save writes them.
    std::string lastKnown;
    PlayerFile file{
        FILE_NAME, {"preferences", "preferences file", "Error: ", "the lines that read are in force"}};
};
