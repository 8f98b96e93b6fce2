// Which ghost a time trial races and when a run becomes the player's ghost: the player's own
// best finished run on the circuit and class, replaced only by a faster one, or the ghost the
// circuit ships with when that is faster (or the player's cannot play). And every shipped ghost still
// plays to the time it was recorded with, so a change that alters driving shows.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "replay/ghostfiles.h"
#include "replay/ghostmaker.h"
#include "replay/replayfile.h"

namespace {

namespace fs = std::filesystem;

const std::string CIRCUIT = "maple_meadows_1";
constexpr CCOption CC = CCOption::CC_100;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Replay shipped() {
    const ReplayFile::Decoded decoded = ReplayFile::load(GhostFiles::shippedGhostPath(CIRCUIT, CC));
    EXPECT_TRUE(decoded.ok) << decoded.problem;
    return decoded.replay;
}

// The run with its commands cut or stretched to `steps` steps (its checkpoints follow): only
// its time is read when runs are compared.
Replay lasting(Replay run, std::uint32_t steps) {
    Replay::Run all;
    all.steps = steps;
    run.runs = {all};
    run.checkpoints.assign(steps / Replay::STEPS_PER_CHECKPOINT, 0);
    return run;
}

class GhostFilesTest : public ::testing::Test {
   protected:
    void SetUp() override {
        std::error_code error;
        fs::remove_all(GhostFiles::getFolder(), error);
    }
    void TearDown() override { SetUp(); }
    std::string own() const { return GhostFiles::playerGhostPath(CIRCUIT, CC); }
};

TEST_F(GhostFilesTest, AFinishedRunBecomesTheGhostOnlyWhenFaster) {
    const Replay base = shipped();
    const std::uint32_t steps = static_cast<std::uint32_t>(base.totalSteps());
    Replay otherVersion = lasting(base, steps - 600);
    otherVersion.gameVersion = "0.0.1-elsewhere";
    const struct {
        const char* what;
        std::optional<Replay> kept;  // nothing: no file; an empty replay: a damaged file
        std::uint32_t newSteps;
        bool replaced;
    } cases[] = {
        {"no ghost yet", std::nullopt, steps, true},
        {"a slower one kept", lasting(base, steps + 60), steps, true},
        {"a faster one kept", lasting(base, steps - 60), steps, false},
        {"as fast", lasting(base, steps), steps, false},
        {"a damaged one kept", Replay(), steps + 6000, true},
        {"another version's, faster", otherVersion, steps, true},
    };
    for (const auto& c : cases) {
        SetUp();
        if (c.kept) {
            fs::create_directories(GhostFiles::getFolder());
            std::ofstream(own(), std::ios::binary)
                << (c.kept->runs.empty() ? std::string("RLRREPLY-cut") : ReplayFile::encode(*c.kept));
        }
        const std::string before = readAll(own());
        const Replay run = lasting(base, c.newSteps);
        EXPECT_EQ(GhostFiles::keepIfFaster(run), c.replaced) << c.what;
        EXPECT_EQ(readAll(own()), c.replaced ? ReplayFile::encode(run) : before) << c.what;
    }
}

TEST_F(GhostFilesTest, TheRaceTakesTheFasterOfThePlayersGhostAndTheShippedOne) {
    const Replay base = shipped();
    const std::optional<GhostTrack> first = GhostFiles::forRace(CIRCUIT, CC);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->getSteps(), base.totalSteps());

    // The player's own run, slower than the computer's (a lap more): kept, but the computer's
    // stays the one to beat.
    const std::optional<Replay> slower =
        GhostMaker::record("assets/circuit", CIRCUIT, CC, RACE_LAPS + 1);
    ASSERT_TRUE(slower.has_value());
    ASSERT_GT(slower->totalSteps(), base.totalSteps());
    ASSERT_TRUE(GhostFiles::keepIfFaster(*slower));
    const std::optional<GhostTrack> stillShipped = GhostFiles::forRace(CIRCUIT, CC);
    ASSERT_TRUE(stillShipped.has_value());
    EXPECT_EQ(stillShipped->getSteps(), base.totalSteps());

    // A faster run of the player's (one lap) is raced from then on.
    const std::optional<Replay> mine = GhostMaker::record("assets/circuit", CIRCUIT, CC, 1);
    ASSERT_TRUE(mine.has_value());
    ASSERT_TRUE(GhostFiles::keepIfFaster(*mine));
    const std::optional<GhostTrack> own = GhostFiles::forRace(CIRCUIT, CC);
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(own->getSteps(), mine->totalSteps());

    // A kept file that cannot play, or that is another class's run: one line, the shipped one.
    Replay otherClass = *mine;
    otherClass.opening.ccOption = CCOption::CC_150;
    const std::string damaged = ReplayFile::encode(*mine).substr(0, 100);
    for (const std::string& bytes : {damaged, ReplayFile::encode(otherClass)}) {
        std::ofstream(this->own(), std::ios::binary | std::ios::trunc) << bytes;
        testing::internal::CaptureStderr();
        const std::optional<GhostTrack> fallback = GhostFiles::forRace(CIRCUIT, CC);
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(fallback.has_value());
        EXPECT_EQ(fallback->getSteps(), base.totalSteps());
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(this->own()), std::string::npos) << said;
    }
}

// The circuit menu's ghost time: the faster of the player's and the shipped run, read from
// their files alone, a file that is no run of this circuit, class and version left out quietly.
TEST_F(GhostFilesTest, TheTimeToBeatIsTheFasterGhostsOfThisCircuitClassAndVersion) {
    const Replay base = shipped();
    const std::uint32_t steps = static_cast<std::uint32_t>(base.totalSteps());
    const sf::Time shippedTime = GhostFiles::runTime(base);
    Replay otherCircuit = lasting(base, steps - 600);
    otherCircuit.opening.circuit = "fennick_circuit_2";
    Replay otherVersion = lasting(base, steps - 600);
    otherVersion.gameVersion = "0.0.1-elsewhere";
    const struct {
        const char* what;
        std::optional<std::string> kept;  // the player's file (none: no file)
        sf::Time expected;
    } cases[] = {
        {"no ghost of the player's", std::nullopt, shippedTime},
        {"a slower one of the player's", ReplayFile::encode(lasting(base, steps + 60)),
         shippedTime},
        {"a faster one of the player's", ReplayFile::encode(lasting(base, steps - 60)),
         FIXED_STEP * static_cast<sf::Int64>(steps - 60)},
        {"a damaged one", std::string("RLRREPLY-cut"), shippedTime},
        {"another circuit's", ReplayFile::encode(otherCircuit), shippedTime},
        {"another version's", ReplayFile::encode(otherVersion), shippedTime},
    };
    for (const auto& c : cases) {
        SetUp();
        if (c.kept) {
            fs::create_directories(GhostFiles::getFolder());
            std::ofstream(own(), std::ios::binary) << *c.kept;
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(GhostFiles::timeToBeat(CIRCUIT, CC), std::optional<sf::Time>(c.expected))
            << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
    }
    EXPECT_FALSE(GhostFiles::timeToBeat("no_such_circuit", CC).has_value());
}

// The game's own tool plays every shipped ghost to the finish time it was made with.
TEST(ShippedGhosts, EveryCircuitAndClassPlaysToItsRecordedTime) {
    std::map<std::string, std::string> recorded;
    std::ifstream fixture(std::string(RALLORA_SOURCE_DIR) + "/tests/fixtures/shipped_ghosts.txt");
    std::string name, seconds, unit;
    while (fixture >> name >> seconds >> unit) recorded[name] = seconds + " " + unit;
    std::size_t expected = 0;
    for (const std::string& path : CIRCUIT_ASSET_NAMES) {
        for (int cc = 0; cc < static_cast<int>(CC_OPTION_TEXTS.size()); cc++) {
            const std::string circuit = fs::path(path).filename().string();
            const std::string file = GhostFiles::fileName(circuit, static_cast<CCOption>(cc));
            expected++;
            ASSERT_EQ(recorded.count(file), 1u) << file;
            FILE* pipe = ::popen(("./rallora-sim --check " + GhostFiles::shippedGhostPath(
                                                                 circuit, static_cast<CCOption>(cc)))
                                     .c_str(),
                                 "r");
            ASSERT_NE(pipe, nullptr);
            std::string out;
            char buffer[4096];
            std::size_t read;
            while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, read);
            const int status = ::pclose(pipe);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << file << "\n" << out;
            EXPECT_NE(out.find("finished " + recorded[file] + "\n"), std::string::npos)
                << file << " should finish at " << recorded[file] << "\n" << out;
        }
    }
    EXPECT_EQ(recorded.size(), expected) << "the fixture names a ghost nobody ships";
}

}  // namespace
