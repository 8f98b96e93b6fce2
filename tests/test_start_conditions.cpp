// The real game started where it cannot show itself as asked: with no display at all, and with
// a settings file asking for a window larger than the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "gamecopy.h"
#include "saved/settings.h"

namespace {

namespace fs = std::filesystem;

class StartConditions : public ::testing::Test {
   protected:
    void SetUp() override {
        if (!fs::exists("rallora")) GTEST_SKIP() << "the game binary is not in the working folder";
    }
};

// Without a display the window library would end the program with an abort and a core dump.
TEST_F(StartConditions, WithoutADisplayOneLineSaysSoAndTheGameEndsWithStatusOne) {
    const gamecopy::GameCopy copy("nodisplay", true);
    const struct {
        const char* what;
        const char* environment;
        const char* says;
    } cases[] = {
        {"no display variable", "env -u DISPLAY", "Error: no display to open the game's window on"},
        {"an empty display variable", "env DISPLAY=", "Error: no display to open the game's window on"},
        {"a display that does not exist", "env DISPLAY=:987",
         "Error: cannot open the display ':987' for the game's window"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // No core file, should the game still abort.
        const int status = copy.run(std::string("ulimit -c 0\ncd \"$2\"\n") + c.environment +
                                    " \"$1\" > \"$3/out.txt\" 2> \"$3/errors.txt\"\n");
        EXPECT_EQ(status, 1);
        const std::string errors = copy.read("errors.txt");
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_EQ(errors.rfind(c.says, 0), 0u) << errors;
        EXPECT_EQ(copy.read("out.txt"), "");
        EXPECT_FALSE(fs::exists(copy.gameFolder / Settings::FILE_NAME)) << "nothing written";
    }
}

// Reads the window's size as the X server has it, then asks the window to close.
const char* const MEASURE_AND_CLOSE = R"(sleep 2
xdotool getwindowgeometry "$window" > "$3/geometry.txt"
"$closewindow" "$window"
for i in $(seq 1 300); do
  kill -0 $game 2> /dev/null || break
  sleep 0.1
done
wait $game
echo $? > "$3/status"
)";

// The settings menu offers no scale whose window is taller than the screen; the file may hold
// one all the same. The game then opens the largest window that fits, and says so.
TEST_F(StartConditions, AWindowScaleTooLargeForTheScreenBecomesTheLargestThatFits) {
    for (const char* tool : {"xvfb-run", "xdotool"}) {
        if (!gamecopy::toolAvailable(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    if (!fs::exists("rallora-closewindow")) GTEST_SKIP() << "rallora-closewindow is missing";
    const gamecopy::GameCopy copy("bigwindow", true);
    std::ofstream(copy.gameFolder / Settings::FILE_NAME)
        << Settings::HEADER << "\nmusic_volume=50\nsfx_volume=50\nresolution=8\n";
    const std::string script = "closewindow='" + fs::absolute("rallora-closewindow").string() +
                               "'\n" + gamecopy::startAndWaitForWindow() + MEASURE_AND_CLOSE;
    // 224 x 3 = 672 pixels fit on a screen 800 pixels high; 224 x 4 = 896 do not.
    ASSERT_EQ(copy.run(script, "1280x800"), 0) << copy.read("game.log");
    EXPECT_EQ(copy.read("status"), "0\n");
    EXPECT_NE(copy.read("geometry.txt").find("Geometry: 768x672"), std::string::npos)
        << copy.read("geometry.txt");
    const std::string log = copy.read("game.log");
    EXPECT_NE(log.find("The window at scale 8 (2048 x 1792) is larger than the screen (1280 x 800); "
                       "using scale 3\n"),
              std::string::npos)
        << log;
    std::ifstream saved(copy.gameFolder / Settings::FILE_NAME);
    const std::string settings((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(settings.find("\nresolution=3\n"), std::string::npos) << settings;
}

}  // namespace
