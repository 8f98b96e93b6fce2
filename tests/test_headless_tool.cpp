// The headless race tool needs no display: a race is simulated without any picture or window.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/wait.h>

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

TEST(HeadlessRaceTool, RacesWithoutADisplayAndPrintsWhatItPrintsWithOne) {
    if (!std::filesystem::exists("rallora-sim")) GTEST_SKIP() << "rallora-sim is not built here";
    const std::string race = "./rallora-sim maple_meadows_1 1 1";
    const Output without = run("env -u DISPLAY -u WAYLAND_DISPLAY " + race);
    EXPECT_EQ(without.status, 0) << without.output;
    EXPECT_NE(without.output.find("8 of 8 finished"), std::string::npos) << without.output;
    const Output with = run(race);
    EXPECT_EQ(with.output, without.output);
}

}  // namespace
