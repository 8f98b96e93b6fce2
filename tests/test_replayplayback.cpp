// Watching a replay: the replays menu's list, and the playback on the race's picture with its
// keys (pause, speeds, laps, another kart), stopping at a checkpoint that differs.
#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

#include "app/game.h"
#include "app/shutdownsignal.h"
#include "audio/audio.h"
#include "audiotestsupport.h"
#include "capture_support.h"
#include "input/input.h"
#include "race/headlessrace.h"
#include "replay/racerecording.h"
#include "replay/replayfile.h"
#include "replay/replaylibrary.h"
#include "saved/settings.h"
#include "replay/replayrecorder.h"
#include "states/replayplayback.h"
#include "states/replaysmenu.h"

namespace {

namespace fs = std::filesystem;

constexpr int LAPS = 2;
// The game's fixed step (read at run time: another file defines it).
sf::Time frame() { return HeadlessRace::STEP; }

sf::Event keyEvent(sf::Keyboard::Key code) {
    sf::Event event;
    event.type = sf::Event::KeyPressed;
    event.key = sf::Event::KeyEvent{code, false, false, false, false};
    return event;
}
sf::Event actionEvent(Key action) { return keyEvent(Input::get(action)); }

// A race of eight computer drivers on Maple Meadows 1, recorded step by step.
Replay recordedRace(int laps) {
    HeadlessRace race(CCOption::CC_150, laps, 7);
    if (!race.load("assets/circuit/maple_meadows_1")) return Replay();
    ReplayRecorder recorder(race.getOpening());
    while (!race.allFinished() && race.now() < sf::seconds(60.0f * static_cast<float>(laps))) {
        race.step();
        recorder.recordStep(RaceStep::Input(), false, race.getDrivers());
    }
    return recorder.getReplay();
}

const Replay& shortRace() {
    static const Replay replay = recordedRace(LAPS);
    return replay;
}

// Long enough that a jump to its last laps waits for the scout a few frames.
constexpr int LONG_LAPS = 8;
const Replay& longRace() {
    static const Replay replay = recordedRace(LONG_LAPS);
    return replay;
}

// The world of the replay's race after that many steps, run straight through.
std::uint64_t worldAfter(const Replay& replay, std::uint64_t steps) {
    ReplayPlayer straight(replay);
    if (!straight.load()) return 0;
    while (straight.getStepsRun() < steps && straight.step() == ReplayPlayer::Status::PLAYING) {
    }
    return straight.getRace().getWorld().hash();
}

class ReplayPlayback : public ::testing::Test {
   protected:
    static void SetUpTestSuite() {
        audiotest::recordingPath();
        game = std::make_unique<Game>(256, 224, 60);
    }
    static void TearDownTestSuite() { game.reset(); }

    void SetUp() override {
        ASSERT_GT(shortRace().totalSteps(), 600u);
        Input::useTestKeyboard(Input::TestKeyboard());
        baseStack = game->getStackSize();
    }
    void TearDown() override {
        playback.reset();
        game->popStatesUntil(static_cast<unsigned int>(baseStack));
        game->runFrame(sf::Time::Zero);
        Input::useRealKeyboard();
    }

    void open(const Replay& replay) {
        playback = std::make_shared<StateReplayPlayback>(
            *game, replay, "test.rlr", [this](const std::string& why) { reported = why; });
        game->pushState(playback);
        ASSERT_TRUE(playback->init());
    }
    // Frames as the game runs them: the frame's update, then one fixed step.
    void frames(int count) {
        for (int k = 0; k < count && !playback->isStopped(); k++) {
            playback->update(frame());
            playback->fixedUpdate(frame());
        }
    }
    // The frames' updates until the jump asked for is made (the race stands still meanwhile).
    void awaitJump() {
        for (int k = 0; k < MOST_FRAMES_TO_WAIT && playback->isJumpWaiting(); k++) {
            playback->update(frame());
        }
        ASSERT_FALSE(playback->isJumpWaiting());
    }
    std::uint64_t stepsRun() const { return playback->getPlayer().getStepsRun(); }
    std::uint64_t worldNow() const { return playback->getPlayer().getRace().getWorld().hash(); }
    static constexpr int MOST_FRAMES_TO_WAIT = 100;
    sf::Time raceTime() const { return playback->getPlayer().getRace().now(); }

    // The playback's picture at window scale 3.
    sf::Image picture() {
        sf::RenderTexture target;
        EXPECT_TRUE(target.create(768, 672));
        target.clear(sf::Color::Magenta);
        playback->draw(target);
        target.display();
        return target.getTexture().copyToImage();
    }

    // The playback's picture as a player sees it, kept under that name.
    void keep(const std::string& name) {
        sf::RenderTexture picture;
        ASSERT_TRUE(picture.create(768, 672));
        picture.clear(sf::Color::Magenta);
        playback->draw(picture);
        picture.display();
        picture.getTexture().copyToImage().saveToFile(shots.file(name));
    }

    static inline std::unique_ptr<Game> game;
    capture::ShotFolder shots{"rallora_playback"};
    std::size_t baseStack = 0;
    std::shared_ptr<StateReplayPlayback> playback;
    std::string reported;
};

TEST_F(ReplayPlayback, EachSpeedRunsThatShareOfStepsAndPauseHoldsTheRace) {
    const struct {
        int upPresses, downPresses;
        float speed;
        int stepsIn60Frames;
    } cases[] = {
        {0, 0, 1.0f, 60}, {1, 0, 2.0f, 120}, {2, 0, 4.0f, 240}, {5, 0, 4.0f, 240},
        {0, 1, 0.5f, 30}, {0, 2, 0.25f, 15}, {0, 4, 0.25f, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        open(shortRace());
        for (int k = 0; k < c.upPresses; k++) playback->handleEvent(actionEvent(Key::MENU_UP));
        for (int k = 0; k < c.downPresses; k++) playback->handleEvent(actionEvent(Key::MENU_DOWN));
        EXPECT_EQ(playback->getSpeed(), c.speed);
        frames(60);
        EXPECT_EQ(playback->getPlayer().getStepsRun(), static_cast<std::uint64_t>(c.stepsIn60Frames));
        // Paused, nothing moves; accept goes on.
        playback->handleEvent(actionEvent(Key::ACCEPT));
        frames(30);
        EXPECT_TRUE(playback->isPaused());
        EXPECT_EQ(playback->getPlayer().getStepsRun(), static_cast<std::uint64_t>(c.stepsIn60Frames));
        playback->handleEvent(actionEvent(Key::ACCEPT));
        frames(4);
        EXPECT_GT(playback->getPlayer().getStepsRun(), static_cast<std::uint64_t>(c.stepsIn60Frames));
        TearDown();
        SetUp();
    }
}

// Watched from the title, the race plays with its circuit's tune; back in the list, the title's
// tune plays again, whether the player left or a difference stopped the playback.
// A picture drawn again with no step of the race between shows the same: paused, or between
// the steps of the slowest speed, the followed kart stays as it is (it used to grow out of the
// picture with every drawing at window scales above 2).
TEST_F(ReplayPlayback, PicturesDrawnBetweenTheRacesStepsStayTheSame) {
    open(shortRace());
    frames(240);
    ASSERT_EQ(playback->captionAlpha(), 0) << "the caption has faded";
    playback->handleEvent(actionEvent(Key::ACCEPT));
    frames(1);
    const sf::Image paused = picture();
    for (int k = 0; k < 3; k++) {
        frames(10);
        const sf::Image again = picture();
        ASSERT_EQ(std::memcmp(again.getPixelsPtr(), paused.getPixelsPtr(), 768 * 672 * 4), 0) << k;
    }
    playback->handleEvent(actionEvent(Key::ACCEPT));
    for (int k = 0; k < 2; k++) playback->handleEvent(actionEvent(Key::MENU_DOWN));
    ASSERT_EQ(playback->getSpeed(), 0.25f);
    int samePictures = 0;
    sf::Time shownAt = raceTime();
    sf::Image shown = picture();
    for (int k = 0; k < 12; k++) {
        frames(1);
        const sf::Image now = picture();
        if (raceTime() == shownAt) {
            EXPECT_EQ(std::memcmp(now.getPixelsPtr(), shown.getPixelsPtr(), 768 * 672 * 4), 0)
                << k;
            samePictures++;
        }
        shownAt = raceTime();
        shown = now;
    }
    EXPECT_GE(samePictures, 6);
}

TEST_F(ReplayPlayback, TheCircuitsTunePlaysWhileWatchingAndTheTitlesComesBack) {
    Replay damaged = shortRace();
    damaged.checkpoints[1] ^= 1u;
    const Replay* const replays[] = {&shortRace(), &damaged};
    for (const Replay* replay : replays) {
        Audio::play(Music::MENU_TITLE_SCREEN, true);
        open(*replay);
        EXPECT_TRUE(Audio::isMusicPlaying(Music::CIRCUIT_NORMAL));
        EXPECT_FALSE(Audio::isMusicPlaying(Music::MENU_TITLE_SCREEN));
        testing::internal::CaptureStderr();
        frames(30);
        if (replay == &shortRace()) playback->handleEvent(actionEvent(Key::CANCEL));
        frames(200);
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(playback->isStopped());
        EXPECT_TRUE(Audio::isMusicPlaying(Music::MENU_TITLE_SCREEN));
        EXPECT_FALSE(Audio::isMusicPlaying(Music::CIRCUIT_NORMAL));
        TearDown();
        SetUp();
    }
}

TEST_F(ReplayPlayback, TheWholeRacePlaysToItsEndWhateverThePlayersKeysDo) {
    Input::TestKeyboard keyboard;
    keyboard.heldKeys = {Input::get(Key::ACCELERATE), Input::get(Key::TURN_LEFT),
                         Input::get(Key::ITEM_FRONT)};
    Input::useTestKeyboard(keyboard);
    open(shortRace());
    playback->handleEvent(actionEvent(Key::MENU_UP));
    playback->handleEvent(actionEvent(Key::MENU_UP));
    frames(static_cast<int>(shortRace().totalSteps() / 4) + 10);
    EXPECT_EQ(playback->getPlayer().getStatus(), ReplayPlayer::Status::FINISHED)
        << ReplayPlayer::describe(playback->getPlayer().getDivergence());
    EXPECT_FALSE(playback->isStopped());
    EXPECT_EQ(playback->keyLines()[0], StateReplayPlayback::END_TEXT);
    EXPECT_TRUE(reported.empty());
}

TEST_F(ReplayPlayback, JumpingToALapLandsOnItsStartForwardsAndBackwards) {
    // The race as it runs straight through: when the followed kart (the first, in a race of
    // computer drivers) starts lap 2.
    sf::Time lapTwo;
    std::uint64_t lapTwoStep = 0;
    {
        HeadlessRace straight(shortRace().opening);
        ASSERT_TRUE(straight.load("assets/circuit/maple_meadows_1"));
        const auto& kart = straight.getDrivers()[0];
        while (kart->laps < 2) {
            straight.step();
            lapTwoStep++;
        }
        lapTwo = straight.now();
    }
    const std::uint64_t atLapTwo = worldAfter(shortRace(), lapTwoStep);
    open(shortRace());
    ASSERT_EQ(playback->getFollowed(), 0u);

    playback->handleEvent(actionEvent(Key::MENU_RIGHT));
    awaitJump();
    EXPECT_EQ(playback->currentLap(), 2);
    EXPECT_EQ(raceTime(), lapTwo);
    EXPECT_EQ(worldNow(), atLapTwo);
    frames(200);
    // Back to the start of the lap it is on, then, from there, to the first.
    playback->handleEvent(actionEvent(Key::MENU_LEFT));
    awaitJump();
    EXPECT_EQ(raceTime(), lapTwo);
    EXPECT_EQ(worldNow(), atLapTwo);
    playback->handleEvent(actionEvent(Key::MENU_LEFT));
    awaitJump();
    EXPECT_EQ(playback->currentLap(), 1);
    EXPECT_EQ(raceTime(), sf::Time::Zero);
    EXPECT_EQ(worldNow(), worldAfter(shortRace(), 0));
    playback->jumpToLap(2);
    awaitJump();
    EXPECT_EQ(raceTime(), lapTwo);
    // Past the last lap: the last.
    playback->jumpToLap(LAPS + 3);
    awaitJump();
    EXPECT_EQ(playback->currentLap(), LAPS);
    EXPECT_EQ(playback->getPlayer().getStatus(), ReplayPlayer::Status::PLAYING);
    // And it plays on from there as the race went.
    const std::uint64_t lapStart = stepsRun();
    frames(90);
    EXPECT_EQ(worldNow(), worldAfter(shortRace(), lapStart + 90));
}

TEST_F(ReplayPlayback, BackspaceGoesFiveSecondsBackAtOnceAndTwiceTenSeconds) {
    const std::uint64_t back = StateReplayPlayback::STEPS_BACK;
    open(shortRace());
    frames(static_cast<int>(3 * back));
    ASSERT_EQ(stepsRun(), 3 * back);
    const sf::Event backspace = keyEvent(StateReplayPlayback::BACK_KEY);
    playback->handleEvent(backspace);
    frames(1);
    // Made in the frame's update; the frame's step then ran on from there.
    EXPECT_EQ(stepsRun(), 2 * back + 1);
    EXPECT_EQ(worldNow(), worldAfter(shortRace(), 2 * back + 1));
    // Two presses before the frame: two jumps' worth, one jump made.
    playback->handleEvent(backspace);
    playback->handleEvent(backspace);
    awaitJump();
    EXPECT_EQ(stepsRun(), 1);
    playback->handleEvent(backspace);
    awaitJump();
    EXPECT_EQ(stepsRun(), 0u);
    EXPECT_EQ(worldNow(), worldAfter(shortRace(), 0));
}

// Right far more often than there are laps, then left a few times, all before a frame: one jump,
// to where the last press asked, made once the scout gets there; the race holds meanwhile, each
// frame runs the scout a slice only, and the keys still work.
TEST_F(ReplayPlayback, JumpsAskedForQuicklyNeverQueueAndWaitingHoldsNoFrameUp) {
    ASSERT_GT(longRace().totalSteps(), 6 * StateReplayPlayback::SCOUT_STEPS_PER_FRAME);
    open(longRace());
    const std::uint64_t scoutedAtOpening = playback->getTimeline().getScoutedSteps();
    for (int k = 0; k < 20; k++) playback->handleEvent(actionEvent(Key::MENU_RIGHT));
    for (int k = 0; k < 3; k++) playback->handleEvent(actionEvent(Key::MENU_LEFT));
    // Asking ran nothing.
    EXPECT_EQ(stepsRun(), 0u);
    EXPECT_EQ(playback->getTimeline().getScoutedSteps(), scoutedAtOpening);
    EXPECT_TRUE(playback->isJumpWaiting());
    keep("jump_waiting");

    int waited = 0;
    std::uint64_t scouted = scoutedAtOpening;
    while (playback->isJumpWaiting() && waited < MOST_FRAMES_TO_WAIT) {
        EXPECT_EQ(stepsRun(), 0u);
        frames(1);
        const std::uint64_t now = playback->getTimeline().getScoutedSteps();
        EXPECT_LE(now - scouted, StateReplayPlayback::SCOUT_STEPS_PER_FRAME);
        scouted = now;
        waited++;
    }
    EXPECT_GT(waited, 1) << "the scout should have needed several frames to get there";
    const int lap = LONG_LAPS - 3;
    EXPECT_EQ(playback->currentLap(), lap);
    const std::optional<std::uint64_t> start = playback->getTimeline().lapStart(0, lap);
    ASSERT_TRUE(start);
    // Nothing else queued: the race plays on from the lap's start.
    EXPECT_EQ(stepsRun(), *start + 1);
    frames(30);
    EXPECT_FALSE(playback->isJumpWaiting());
    EXPECT_EQ(stepsRun(), *start + 31);
    EXPECT_EQ(worldNow(), worldAfter(longRace(), *start + 31));

    // A jump waiting does not keep the player from leaving.
    playback->jumpToLap(LONG_LAPS);
    ASSERT_TRUE(playback->isJumpWaiting() || playback->getTimeline().isScouted());
    playback->handleEvent(actionEvent(Key::CANCEL));
    EXPECT_TRUE(playback->isStopped());
}

// Played up to it, or jumped past it: the playback stops at the checkpoint, never beyond.
TEST_F(ReplayPlayback, ACheckpointThatDiffersStopsThePlaybackThereWithOneLine) {
    Replay damaged = shortRace();
    damaged.checkpoints[4] ^= 1;
    for (const bool jumpPast : {false, true}) {
        SCOPED_TRACE(jumpPast ? "jumped past" : "played up to");
        testing::internal::CaptureStderr();
        open(damaged);
        if (jumpPast) {
            playback->handleEvent(actionEvent(Key::MENU_RIGHT));
            for (int k = 0; k < MOST_FRAMES_TO_WAIT && !playback->isStopped(); k++) {
                playback->update(frame());
            }
        } else {
            frames(600);
        }
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(playback->isStopped());
        EXPECT_EQ(playback->getPlayer().getStepsRun(), 5 * Replay::STEPS_PER_CHECKPOINT);
        EXPECT_EQ(reported, "stopped at checkpoint 5");
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_NE(errors.find("test.rlr differs from its recording at checkpoint 5"),
                  std::string::npos)
            << errors;
        // It asked to be popped: the list is on top again after the frame.
        game->runFrame(sf::Time::Zero);
        EXPECT_EQ(game->getStackSize(), baseStack);
        TearDown();
        SetUp();
    }
}

TEST_F(ReplayPlayback, TabFollowsAnotherKartAndSpaceWatchesItFromBehind) {
    open(shortRace());
    frames(300);
    keep("riding");
    const std::size_t first = playback->getFollowed();
    playback->handleEvent(keyEvent(sf::Keyboard::Tab));
    EXPECT_NE(playback->getFollowed(), first);
    EXPECT_TRUE(playback->isRiding());
    playback->handleEvent(keyEvent(sf::Keyboard::Space));
    EXPECT_FALSE(playback->isRiding());
    playback->handleEvent(actionEvent(Key::MENU_DOWN));
    playback->handleEvent(actionEvent(Key::ACCEPT));
    frames(60);
    keep("behind_paused");
    playback->handleEvent(actionEvent(Key::ACCEPT));
    playback->handleEvent(actionEvent(Key::MENU_UP));
    // Following another kart changes nothing of the race.
    frames(static_cast<int>(shortRace().totalSteps()));
    EXPECT_EQ(playback->getPlayer().getStatus(), ReplayPlayer::Status::FINISHED);
}

// A kill from a terminal while a far jump waits for the scout: the game ends in the next frame,
// the jump still waiting (each frame runs the scout a slice and no more).
TEST(ReplayPlaybackSignal, ATerminateWhileAJumpWaitsEndsTheGameInTheNextFrame) {
    audiotest::recordingPath();
    const fs::path dir = audiotest::makeTempDir("playback_signal");
    Settings::setFilePath((dir / Settings::FILE_NAME).string());
    Input::useTestKeyboard(Input::TestKeyboard());
    {
        Game game(256, 224, 60);
        const auto playback =
            std::make_shared<StateReplayPlayback>(game, longRace(), "long.rlr", nullptr);
        game.pushState(playback);
        ASSERT_TRUE(playback->init());
        sf::Time clock;
        game.runFrame(clock);
        for (int k = 0; k < 20; k++) game.deliverEvent(actionEvent(Key::MENU_RIGHT));
        game.runFrame(clock += frame());
        ASSERT_TRUE(playback->isJumpWaiting());
        ShutdownSignal::install();
        std::raise(SIGTERM);
        game.runFrame(clock += frame());
        EXPECT_TRUE(game.isExitRequested());
        EXPECT_FALSE(game.getWindow().isOpen());
        EXPECT_TRUE(playback->isJumpWaiting());
        EXPECT_LE(playback->getTimeline().getScoutedSteps(),
                  3 * StateReplayPlayback::SCOUT_STEPS_PER_FRAME);
    }
    ShutdownSignal::uninstall();
    ShutdownSignal::clear();
    Settings::setFilePath(Settings::FILE_NAME);
    Input::useRealKeyboard();
    fs::remove_all(dir);
}

// The keys' panel leaves the minimap's foot a few seconds after the last key while the replay
// runs, comes back with any key, and stays while the replay is paused; the followed driver and
// the view are named for a moment at the start and after tab and space.
TEST_F(ReplayPlayback, TheKeysPanelFadesUntilAKeyAndTheDriverAndViewAreNamedOnChange) {
    const int second = static_cast<int>(std::lround(1.0f / frame().asSeconds()));
    open(shortRace());
    const auto followedName = [&] {
        return DRIVER_DISPLAY_NAMES[static_cast<std::size_t>(
            playback->getPlayer().getRace().getDrivers()[playback->getFollowed()]->id)];
    };
    EXPECT_EQ(playback->keysAlpha(), 255);
    EXPECT_EQ(playback->captionAlpha(), 255);
    EXPECT_EQ(playback->caption(), followedName() + ", riding along");
    frames(3 * second);
    EXPECT_EQ(playback->captionAlpha(), 0);
    EXPECT_EQ(playback->keysAlpha(), 255);
    frames(2 * second);
    EXPECT_EQ(playback->keysAlpha(), 0);
    // Any key, even one the playback has no use for.
    playback->handleEvent(keyEvent(sf::Keyboard::F5));
    EXPECT_EQ(playback->keysAlpha(), 255);
    frames(5 * second);
    EXPECT_EQ(playback->keysAlpha(), 0);

    playback->handleEvent(keyEvent(sf::Keyboard::Tab));
    EXPECT_EQ(playback->captionAlpha(), 255);
    EXPECT_EQ(playback->caption(), followedName() + ", riding along");
    frames(3 * second);
    playback->handleEvent(keyEvent(sf::Keyboard::Space));
    EXPECT_EQ(playback->captionAlpha(), 255);
    EXPECT_EQ(playback->caption(), followedName() + ", from behind");

    playback->handleEvent(actionEvent(Key::ACCEPT));
    frames(10 * second);
    EXPECT_EQ(playback->keysAlpha(), 255) << "paused, the panel says so";
    EXPECT_EQ(playback->captionAlpha(), 0);
}

}  // namespace
