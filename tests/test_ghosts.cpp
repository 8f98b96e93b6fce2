// Ghosts: the computer's run a circuit ships with, and the track of poses a ghost is drawn
// from, played headless from its replay. The track must be where the run's kart was, step for
// step, with the run's lap lines; a run that does not play as recorded gives no ghost, with one
// line; and making the track must leave the game's generator as it found it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "race/headlessrace.h"
#include "replay/ghostmaker.h"
#include "replay/ghosttrack.h"
#include "replay/replayfile.h"
#include "replay/replayplayer.h"
#include "shared/gamerandom.h"

namespace {

constexpr int GHOST_LAPS = 2;
const std::string CIRCUIT = "maple_meadows_1";

// One run made for every test here: making it races the circuit several times.
const Replay& shippedRun() {
    static const Replay run = [] {
        std::optional<Replay> made =
            GhostMaker::record("assets/circuit", CIRCUIT, CCOption::CC_150, GHOST_LAPS);
        EXPECT_TRUE(made.has_value());
        return made ? *made : Replay();
    }();
    return run;
}

int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(GhostMaker, TheComputerDrivesAloneInATimeTrialThatPlaysBackBitForBit) {
    const Replay& run = shippedRun();
    ASSERT_FALSE(run.runs.empty());
    EXPECT_EQ(run.opening.series, RaceOpening::Series::TIME_TRIAL);
    EXPECT_EQ(run.opening.circuit, CIRCUIT);
    EXPECT_EQ(run.opening.laps, GHOST_LAPS);
    EXPECT_EQ(run.opening.grid.front(), GhostMaker::CHARACTER);
    for (std::size_t i = 0; i < run.opening.karts.size(); i++) {
        const RaceOpening::Kart& kart = run.opening.karts[i];
        const bool ghost = static_cast<int>(i) == GhostMaker::CHARACTER;
        EXPECT_EQ(kart.takesPart, ghost) << i;
        EXPECT_EQ(kart.playersHandling, ghost) << i;
    }

    ReplayPlayer playback(run);
    ASSERT_TRUE(playback.load());
    ASSERT_EQ(playback.playToEnd(), ReplayPlayer::Status::FINISHED)
        << ReplayPlayer::describe(playback.getDivergence());
    const HeadlessDriverResult& result =
        playback.getRace().getResults()[GhostMaker::CHARACTER];
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(static_cast<int>(result.lapTimes.size()), GHOST_LAPS);
    // Ends at the finish: a ghost that stood on after it would outlast its run.
    EXPECT_EQ(result.finishTime, FIXED_STEP * static_cast<sf::Int64>(run.totalSteps()));
}

// The track against the same run played by hand: the pose after every step is the kart's.
TEST(GhostTrack, HoldsTheKartOfTheRunAfterEveryStepAndItsLapLines) {
    const Replay& run = shippedRun();
    const std::uint32_t generatorBefore = GameRandom::getState();
    const std::optional<GhostTrack> track = GhostTrack::play(run, "the test's run");
    ASSERT_TRUE(track.has_value());
    EXPECT_EQ(GameRandom::getState(), generatorBefore);
    EXPECT_EQ(track->getCharacter(), GhostMaker::CHARACTER);
    EXPECT_EQ(track->getCCOption(), CCOption::CC_150);
    EXPECT_EQ(track->getSteps(), run.totalSteps());

    HeadlessRace race(run.opening);
    ASSERT_TRUE(race.load("assets/circuit/" + CIRCUIT));
    const Driver& kart = *race.getDrivers()[GhostMaker::CHARACTER];
    const sf::Vector2f grid = kart.position;
    EXPECT_EQ(track->poseAt(sf::Time::Zero).position, grid);
    EXPECT_EQ(track->poseAt(-sf::seconds(3)).position, grid);
    const RaceStep::Input nobody;
    for (std::uint64_t k = 1; k <= run.totalSteps(); k++) {
        race.step(nobody);
        const GhostTrack::Pose& pose = track->poseAt(race.now());
        ASSERT_EQ(pose.position, kart.position) << k;
        ASSERT_EQ(pose.heading, kart.posAngle) << k;
        ASSERT_EQ(pose.height, kart.height) << k;
        ASSERT_EQ(pose.look.frame, kart.animator.getLook().frame) << k;
        ASSERT_EQ(pose.look.state, kart.animator.getLook().state) << k;
        // Between two steps the clock finds the earlier one.
        ASSERT_EQ(track->poseAt(race.now() + FIXED_STEP / sf::Int64(2)).position, kart.position)
            << k;
    }
    const HeadlessDriverResult& result = race.getResults()[GhostMaker::CHARACTER];
    EXPECT_EQ(track->poseAt(race.now() + sf::seconds(30)).position, kart.position);
    ASSERT_EQ(result.lapTimes.size(), static_cast<std::size_t>(GHOST_LAPS));
    EXPECT_EQ(track->lapLineTime(1), result.lapTimes[0]);
    EXPECT_EQ(track->lapLineTime(GHOST_LAPS), result.finishTime);
    EXPECT_FALSE(track->lapLineTime(0).has_value());
    EXPECT_FALSE(track->lapLineTime(GHOST_LAPS + 1).has_value());
}

// Each run that cannot be a ghost is left out with one line saying why.
TEST(GhostTrack, ARunThatCannotBeAGhostIsLeftOutWithOneLine) {
    Replay damaged = shippedRun();
    ASSERT_GT(damaged.checkpoints.size(), 3u);
    damaged.checkpoints[2] ^= 1;
    Replay race = shippedRun();
    race.opening.series = RaceOpening::Series::HEADLESS;
    Replay crowded = shippedRun();
    crowded.opening.karts[5].takesPart = true;
    const struct {
        const char* what;
        const Replay* replay;
        const char* why;
    } cases[] = {
        {"damaged", &damaged, "differs from its recording at checkpoint 3"},
        {"not a time trial", &race, "is no time trial"},
        {"two karts", &crowded, "is not a run of one kart"},
    };
    for (const auto& c : cases) {
        const std::uint32_t generatorBefore = GameRandom::getState();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(GhostTrack::play(*c.replay, "best.rlr").has_value()) << c.what;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lineCount(said), 1) << c.what << ": " << said;
        EXPECT_NE(said.find("best.rlr"), std::string::npos) << said;
        EXPECT_NE(said.find(c.why), std::string::npos) << c.what << ": " << said;
        EXPECT_EQ(GameRandom::getState(), generatorBefore) << c.what;
    }

    // A file cut short, or none at all.
    const std::string path = testing::TempDir() + "rallora_ghost_cut.rlr";
    const std::string bytes = ReplayFile::encode(shippedRun());
    for (const std::string& file : {bytes.substr(0, bytes.size() / 2), std::string()}) {
        std::remove(path.c_str());
        if (!file.empty()) {
            std::FILE* out = std::fopen(path.c_str(), "wb");
            ASSERT_NE(out, nullptr);
            std::fwrite(file.data(), 1, file.size(), out);
            std::fclose(out);
        }
        testing::internal::CaptureStderr();
        EXPECT_FALSE(GhostTrack::load(path).has_value());
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lineCount(said), 1) << said;
        EXPECT_NE(said.find(path), std::string::npos) << said;
    }
    std::remove(path.c_str());
}

}  // namespace
