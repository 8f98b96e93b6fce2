// The headless race tool needs no display: a race is simulated without any picture or window.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Output {
    int status = -1;
    std::string output;
};

// Runs a command line in the build folder and takes what it prints on both streams.
Output run(const std::string& command) {
    Output result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    std::size_t read;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.output.append(buffer, read);
    }
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

namespace fs = std::filesystem;

// Whether a message could reach the terminal as anything but text on one line.
bool isPlainLines(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return c == '\n' || (c >= 0x20 && c < 0x7f);
    });
}

TEST(HeadlessRaceTool, RacesWithoutADisplayAndPrintsWhatItPrintsWithOne) {
    if (!std::filesystem::exists("rallora-sim")) GTEST_SKIP() << "rallora-sim is not built here";
    const std::string race = "./rallora-sim maple_meadows_1 1 1";
    const Output without = run("env -u DISPLAY -u WAYLAND_DISPLAY " + race);
    EXPECT_EQ(without.status, 0) << without.output;
    EXPECT_NE(without.output.find("8 of 8 finished"), std::string::npos) << without.output;
    const Output with = run(race);
    EXPECT_EQ(with.output, without.output);
}

// A circuit is a name from the game's list, never a path: a folder outside the assets that
// holds a circuit's files is neither raced nor written into, whichever way it is asked for, and
// a name that would drive the terminal is shown escaped.
TEST(RaceToolArguments, ACircuitIsANameOfTheGamesListNeverAPath) {
    if (!fs::exists("rallora-sim")) GTEST_SKIP() << "rallora-sim is not built here";
    const fs::path outside =
        fs::temp_directory_path() / ("rallora-outside-" + std::to_string(::getpid()));
    fs::remove_all(outside);
    fs::create_directories(outside);
    for (const auto& entry : fs::directory_iterator("assets/circuit/maple_meadows_1")) {
        const std::string name = entry.path().filename().string();
        if (name != "gradient.txt" && name != "position.txt") fs::copy(entry.path(), outside / name);
    }
    const std::string way = fs::relative(outside, fs::absolute("assets/circuit")).string();
    const fs::path written = outside / "written.rlr";
    for (const std::string& arguments :
         {way + " 1 1", "--record " + written.string() + " " + way + " 1 1",
          "--record-ghost " + written.string() + " " + way + " 1"}) {
        SCOPED_TRACE(arguments);
        const Output refused = run("./rallora-sim " + arguments);
        EXPECT_EQ(refused.status, 2) << refused.output;
        EXPECT_EQ(std::count(refused.output.begin(), refused.output.end(), '\n'), 1)
            << refused.output;
        EXPECT_NE(refused.output.find("'" + way + "' is no circuit of the game (maple_meadows_1, "),
                  std::string::npos)
            << refused.output;
        for (const char* file : {"gradient.txt", "position.txt", "written.rlr"}) {
            EXPECT_FALSE(fs::exists(outside / file)) << file;
        }
    }
    const Output escaped = run("./rallora-sim \"$(printf 'x\\033[2J\\233')\" 1 1");
    EXPECT_EQ(escaped.status, 2);
    EXPECT_TRUE(isPlainLines(escaped.output)) << escaped.output;
    EXPECT_NE(escaped.output.find("'x\\x1b[2J\\x9b' is no circuit"), std::string::npos)
        << escaped.output;
    fs::remove_all(outside);
}

// A replay's file name may hold anything; the check's line shows it escaped.
TEST(RaceToolArguments, AReplaysFileNameIsShownEscaped) {
    if (!fs::exists("rallora-sim")) GTEST_SKIP() << "rallora-sim is not built here";
    const fs::path folder =
        fs::temp_directory_path() / ("rallora-escaped-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "bad\x1b]0;pwned\x07\xc2\x9b.rlr") << "not a replay at all";
    const Output checked = run("./rallora-sim --check " + folder.string() + "/bad*.rlr");
    EXPECT_EQ(checked.status, 2);
    EXPECT_TRUE(isPlainLines(checked.output)) << checked.output;
    EXPECT_NE(checked.output.find("/bad\\x1b]0;pwned\\x07\\xc2\\x9b.rlr is not a replay"),
              std::string::npos)
        << checked.output;
    fs::remove_all(folder);
}

}  // namespace
