// The replay library: where saved replays go and what their names are.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "replay/replayfile.h"
#include "replay/replaylibrary.h"

namespace {

namespace fs = std::filesystem;

// A short race of eight computer drivers, valid in every field.
Replay shortReplay(int laps = 3) {
    Replay replay;
    replay.gameVersion = "1.2.3";
    RaceOpening& opening = replay.opening;
    opening.circuit = "maple_meadows_1";
    opening.ccOption = CCOption::CC_100;
    opening.series = RaceOpening::Series::TIME_TRIAL;
    opening.laps = laps;
    for (int i = 0; i < NUM_DRIVERS; i++) {
        opening.karts.push_back(RaceOpening::Kart{});
        opening.karts.back().character = i;
        opening.grid.push_back(i);
    }
    opening.karts[0].player = 0;
    opening.karts[0].playersHandling = true;
    replay.runs.push_back({Replay::STEPS_PER_CHECKPOINT * 2, false, {}});
    replay.checkpoints = {1, 2};
    replay.finalHash = 3;
    return replay;
}

// A library folder of the test's own, in the process's temporary folder; the one before is
// restored afterwards.
class ReplayLibraryTest : public ::testing::Test {
   protected:
    void SetUp() override {
        previous = ReplayLibrary::folder();
        base = fs::temp_directory_path() /
               ("rallora-library-" + std::to_string(static_cast<long>(::getpid())));
        fs::remove_all(base);
        folder = base / "data" / ReplayLibrary::FOLDER;
        ReplayLibrary::setFolder(folder);
        // Names are local times: fixed, so that the expected names do not depend on the machine.
        const char* zone = std::getenv("TZ");
        previousZone = zone ? std::optional<std::string>(zone) : std::nullopt;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    void TearDown() override {
        ReplayLibrary::setFolder(previous);
        fs::remove_all(base);
        if (previousZone) {
            ::setenv("TZ", previousZone->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

    fs::path previous, base, folder;
    std::optional<std::string> previousZone;
};

// 2026-12-16 04:04:23 UTC.
constexpr std::time_t A_MOMENT = 1797393863;

TEST_F(ReplayLibraryTest, NamesComeFromTheMomentAndTheAttempt) {
    const struct {
        std::time_t when;
        int attempt;
        const char* name;
    } cases[] = {
        {A_MOMENT, 1, "replay_20261216_040423.rlr"},
        {A_MOMENT, 2, "replay_20261216_040423_2.rlr"},
        {A_MOMENT + 1, 1, "replay_20261216_040424.rlr"},
        {0, 1, "replay_19700101_000000.rlr"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReplayLibrary::fileName(c.when, c.attempt), c.name);
    }
}

TEST_F(ReplayLibraryTest, SavesWithinOneSecondEachGetANameOfTheirOwnAndNothingIsWrittenOver) {
    // Something of the player's already has the first name.
    fs::create_directories(folder);
    std::ofstream(folder / ReplayLibrary::fileName(A_MOMENT, 1)) << "mine";

    std::vector<fs::path> saved;
    for (int laps = 1; laps <= 3; laps++) {
        const auto path = ReplayLibrary::save(shortReplay(laps), A_MOMENT);
        ASSERT_TRUE(path.has_value());
        saved.push_back(*path);
    }
    EXPECT_EQ(saved[0].filename(), "replay_20261216_040423_2.rlr");
    EXPECT_EQ(saved[1].filename(), "replay_20261216_040423_3.rlr");
    EXPECT_EQ(saved[2].filename(), "replay_20261216_040423_4.rlr");
    for (int k = 0; k < 3; k++) {
        const ReplayFile::Decoded decoded = ReplayFile::load(saved[k].string());
        ASSERT_TRUE(decoded.ok) << decoded.problem;
        EXPECT_EQ(decoded.replay.opening.laps, k + 1);
    }
    std::ifstream kept(folder / ReplayLibrary::fileName(A_MOMENT, 1));
    std::string content;
    std::getline(kept, content);
    EXPECT_EQ(content, "mine");
}

TEST_F(ReplayLibraryTest, AFolderThatCannotBeMadeGivesOneLineAndNoFile) {
    fs::create_directories(base);
    std::ofstream(base / "data") << "a file where the data folder should be";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ReplayLibrary::save(shortReplay(), A_MOMENT).has_value());
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find(folder.string()), std::string::npos) << errors;
    EXPECT_TRUE(fs::is_regular_file(base / "data"));
}

}  // namespace
