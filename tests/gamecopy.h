#pragma once

// A copy of the built game in a folder of its own, for tests that start the real program from
// somewhere else: the program (copied, so that it is not found beside build/assets by accident)
// with or without a link to the built assets beside it, an empty folder to start it from, and
// sound written to a file. The tests run in build/, where the game and its assets are built.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace gamecopy {

namespace fs = std::filesystem;

inline bool toolAvailable(const std::string& tool) {
    return std::system(("command -v " + tool + " > /dev/null 2>&1").c_str()) == 0;
}

// On a busy machine two virtual displays started at the same moment now and then end up with
// one number, and the game then cannot open its display at all. Such a run says nothing about
// the game: runs the attempt (a script that starts the game on a display found anew, its output
// in `gameLog`) again, twice at most, while it fails and the game's log says so.
inline int retriedWithoutDisplay(const std::function<int()>& attempt, const fs::path& gameLog) {
    constexpr int RETRIES = 2;
    // What the game says when the display cannot be opened (and what the window library says,
    // should it get that far).
    const std::string noDisplay[] = {"Error: cannot open the display", "Failed to open X11 display"};
    const auto saysNoDisplay = [&] {
        std::ifstream in(gameLog, std::ios::binary);
        const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const std::string& words : noDisplay) {
            if (log.find(words) != std::string::npos) return true;
        }
        return false;
    };
    fs::remove(gameLog);
    int status = attempt();
    for (int retry = 0; retry < RETRIES && status != 0 && saysNoDisplay(); retry++) {
        fs::remove(gameLog);
        status = attempt();
    }
    return status;
}

class GameCopy {
   public:
    static constexpr int FIRST_DISPLAY = 1000;
    static constexpr int DISPLAY_SPREAD = 4000;
    static constexpr int DEFAULT_SECONDS = 90;

    // Where a run's search for a free virtual display starts: a number of its own, far above
    // the numbers where other virtual displays start looking, since two processes that look at
    // the same moment from the same number could both take it.
    static int firstDisplay() {
        static int runs = 0;
        return FIRST_DISPLAY + (::getpid() * 7 + runs++) % DISPLAY_SPREAD;
    }

    GameCopy(const std::string& name, bool withAssets)
        : root(fs::temp_directory_path() /
               ("rallora-" + name + "-" + std::to_string(static_cast<long>(::getpid())))),
          gameFolder(root / "game"),
          program(gameFolder / "rallora"),
          elsewhere(root / "elsewhere") {
        fs::remove_all(root);
        fs::create_directories(gameFolder);
        fs::create_directories(elsewhere);
        fs::copy_file("rallora", program);
        if (withAssets) fs::create_directory_symlink(fs::absolute("assets"), gameFolder / "assets");
        std::ofstream(root / "alsoft.conf")
            << "[general]\ndrivers=wave\n[wave]\nfile=" << (root / "played.wav").string() << "\n";
    }
    ~GameCopy() {
        if (!std::getenv("RALLORA_KEEP_SCREENSHOTS")) fs::remove_all(root);
    }
    GameCopy(const GameCopy&) = delete;
    GameCopy& operator=(const GameCopy&) = delete;

    // Runs a bash script given the program, the folder to start it from and the folder for its
    // output as $1, $2 and $3 (then any further arguments, already quoted), on a virtual screen
    // of its own when a screen size is given (so that no other window takes the keyboard
    // focus), for at most `seconds`. Returns the script's exit status.
    int run(const std::string& script, const std::string& screen = "",
            const std::string& moreArguments = "", int seconds = DEFAULT_SECONDS) const {
        std::ofstream(root / "run.sh") << "#!/bin/bash\nexport ALSOFT_CONF='"
                                       << (root / "alsoft.conf").string() << "'\n"
                                       << script;
        const auto once = [&] { return runOnce(screen, moreArguments, seconds); };
        return screen.empty() ? once() : retriedWithoutDisplay(once, root / "game.log");
    }

    std::string read(const std::string& file) const {
        std::ifstream in(root / file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    fs::path root, gameFolder, program, elsewhere;

   private:
    int runOnce(const std::string& screen, const std::string& moreArguments, int seconds) const {
        const std::string arguments = "'" + program.string() + "' '" + elsewhere.string() +
                                      "' '" + root.string() + "'" + moreArguments;
        const std::string display =
            screen.empty() ? ""
                           : "xvfb-run -a -n " + std::to_string(firstDisplay()) +
                                 " -s '-screen 0 " + screen + "x24 -noreset' ";
        const int status = std::system(
            ("timeout " + std::to_string(seconds) + " " + display + "bash '" + (root / "run.sh").string() + "' " + arguments)
                .c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// Shell functions for the scripts of the real-game tests, which keep the game's process in
// $game. Until the game's window exists (fifteen seconds at most), its id in $window; until the
// game ends by itself (thirty seconds at most), then its exit status in the file given, or
// "hung" once it had to be killed.
inline const char* const WAIT_FOR_WINDOW_AND_END = R"SH(
wait_for_window() {
  for i in $(seq 1 150); do
    window=$(xdotool search --name '^Rallora$' 2>/dev/null | head -1)
    [ -n "$window" ] && return 0
    sleep 0.1
  done
  return 1
}
wait_for_end() {
  for i in $(seq 1 300); do
    kill -0 $game 2> /dev/null || break
    sleep 0.1
  done
  if kill -0 $game 2> /dev/null; then
    kill -KILL $game
    echo hung > "$1"
    return
  fi
  wait $game
  echo $? > "$1"
}
)SH";

// The script lines that start the game from $2 with its output in $3/game.log and wait for its
// window (exit status 3 when it never appears).
inline std::string startAndWaitForWindow() {
    return std::string(WAIT_FOR_WINDOW_AND_END) + R"(cd "$2"
"$1" > "$3/game.log" 2>&1 &
game=$!
wait_for_window || { kill $game; exit 3; }
)";
}

// Shell function for the scripts of the real-game tests (needs $window).
inline const char* const WAIT_FOR_TITLE = R"SH(
# Until the title shows (the sky in its top left corner, after the splash and the title's fade
# in), a minute at most, however long the game takes to start on a busy machine.
wait_for_title() {
  for i in $(seq 1 600); do
    blue=$(import -window "$window" -crop 1x1+4+4 +repage txt:- 2>/dev/null | tail -1 |
           sed -n 's/.*srgb(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\3/p')
    [ -n "$blue" ] && [ "$blue" -gt 200 ] && break
    sleep 0.1
  done
  sleep 0.5
}
)SH";

// Shell function (needs $window and wait_for_title): from the title through the menus into a
// versus race at 100 cc on the first circuit with the first driver; returns once the player
// selection has faded out and the start sequence has begun.
inline const char* const INTO_A_VERSUS_RACE = R"SH(
into_a_versus_race() {
  wait_for_title
  xdotool key Return
  sleep 1; xdotool key Down; xdotool key Return
  sleep 1; xdotool key Down; sleep 0.3; xdotool key Return
  sleep 1.2; xdotool key Return
  sleep 2.5; xdotool key Return
  sleep 0.3; xdotool key Return
  sleep 1.5
}
)SH";

}  // namespace gamecopy
