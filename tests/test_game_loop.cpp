/*
 * Checks how clock readings become updates, fixed steps, draws and stack changes. FrameTimer is
 * first tested alone, then a whole Game is driven through runFrame. Both are handed absolute
 * readings, not frame lengths: a frame lasts the difference from the reading before, so the
 * results don't hang on the machine's speed. Recording states pushed on top count the calls that
 * reach them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "app/frametimer.h"
#include "app/game.h"

namespace {

constexpr int UPDATES_PER_SECOND = 60;

// A state that records what the loop asked of it.
class RecordingState : public State {
   public:
    RecordingState(Game& game, bool reportChange) : State(game), reportChange(reportChange) {}

    // Reports no change, so reportChange, returned by fixedUpdate, alone decides whether this
    // state asks to be drawn.
    bool update(const sf::Time& deltaTime) override {
        updates++;
        lastDelta = deltaTime;
        return false;
    }
    bool fixedUpdate(const sf::Time&) override {
        fixedUpdates++;
        return reportChange;
    }
    void draw(sf::RenderTarget&) override { draws++; }
    std::string string() const override { return "Recording"; }

    bool reportChange;
    int updates = 0;
    int fixedUpdates = 0;
    int draws = 0;
    sf::Time lastDelta;
};

TEST(FrameTimer, FixedStepTruncatesToWholeMicroseconds) {
    FrameTimer timer(UPDATES_PER_SECOND);
    // 1000000 / 60 is 16666.67; the fraction is dropped.
    EXPECT_EQ(timer.getFixedStep().asMicroseconds(), 16666);
}

TEST(FrameTimer, FortyMillisecondsGiveTwoStepsAndKeepTheRest) {
    FrameTimer timer(UPDATES_PER_SECOND);
    const sf::Time delta = timer.measure(sf::milliseconds(40));
    timer.accumulate(delta);
    int steps = 0;
    while (timer.takeFixedStep()) steps++;
    EXPECT_EQ(steps, 2);
    // 40000 - 33332 leaves 6668 microseconds, less than a step, which stay for the next frame.
    EXPECT_EQ(timer.getAccumulator().asMicroseconds(), 40000 - 2 * 16666);
}

TEST(FrameTimer, OnlyFramesStrictlyLongerThanOneSecondAreDropped) {
    EXPECT_FALSE(FrameTimer::isDropped(sf::seconds(1.0f)));
    EXPECT_TRUE(FrameTimer::isDropped(sf::microseconds(1000001)));
    EXPECT_TRUE(FrameTimer::isDropped(sf::seconds(1.5f)));
}

TEST(FrameTimer, MeasureCountsFromThePreviousReadingEvenAfterAStall) {
    FrameTimer timer(UPDATES_PER_SECOND);
    EXPECT_EQ(timer.measure(sf::milliseconds(1500)), sf::milliseconds(1500));
    // The long reading still becomes the new starting point. Otherwise this frame would measure
    // 1520 ms, and one stall would get the following frames dropped too.
    EXPECT_EQ(timer.measure(sf::milliseconds(1520)), sf::milliseconds(20));
}

class GameLoopTest : public ::testing::Test {
   protected:
    // The first frame leaves the clock at 1 ms, which is why the tests' readings often end in 1:
    // 1001 makes a frame of exactly one second.
    void SetUp() override {
        game = std::make_unique<Game>(256, 224, UPDATES_PER_SECOND);
        // A first frame of the bottom state (the splash), then recording states go on top.
        game->runFrame(sf::milliseconds(1));
        baseSize = game->getStackSize();
    }

    // The caller shares ownership, so the counts can still be read after the game has popped the
    // state.
    std::shared_ptr<RecordingState> pushRecorder(bool reportChange) {
        auto state = std::make_shared<RecordingState>(*game, reportChange);
        game->pushState(state);
        return state;
    }

    std::unique_ptr<Game> game;
    std::size_t baseSize = 0;
};

TEST_F(GameLoopTest, StalledFrameDoesNothingAndTheNextOneRunsNormally) {
    auto state = pushRecorder(true);
    game->runFrame(sf::milliseconds(1501));
    EXPECT_EQ(state->updates, 0);
    EXPECT_EQ(state->fixedUpdates, 0);
    EXPECT_EQ(state->draws, 0);

    game->runFrame(sf::milliseconds(1541));
    EXPECT_EQ(state->updates, 1);
    EXPECT_EQ(state->lastDelta, sf::milliseconds(40));
    // Two steps fit into 40 ms. Had the stalled 1500 ms been accumulated as well, there would be
    // about 92.
    EXPECT_EQ(state->fixedUpdates, 2);
    EXPECT_EQ(state->draws, 1);
}

TEST_F(GameLoopTest, FrameOfExactlyOneSecondIsNotDropped) {
    auto state = pushRecorder(true);
    game->runFrame(sf::milliseconds(1001));
    EXPECT_EQ(state->updates, 1);
    // 60 steps of 16666 take 999960 microseconds; the 40 left over make no further step.
    EXPECT_EQ(state->fixedUpdates, 60);
}

TEST_F(GameLoopTest, UnchangedStateIsNeverDrawn) {
    auto state = pushRecorder(false);
    for (int frame = 1; frame <= 10; frame++) {
        // 17 ms is just over one step, so fixed updates do run and the missing draws come from the
        // unchanged state.
        game->runFrame(sf::milliseconds(1 + frame * 17));
    }
    EXPECT_EQ(state->updates, 10);
    EXPECT_GT(state->fixedUpdates, 0);
    EXPECT_EQ(state->draws, 0);
}

TEST_F(GameLoopTest, PopsTakeEffectAtTheEndOfTheFrame) {
    pushRecorder(false);
    auto top = pushRecorder(false);
    game->popState();
    game->popState();
    // Both requests are pending and add up; neither has touched the stack yet.
    EXPECT_EQ(game->getStackSize(), baseSize + 2);
    game->runFrame(sf::milliseconds(20));
    EXPECT_EQ(top->updates, 1);  // the frame still ran on the old top
    EXPECT_EQ(game->getStackSize(), baseSize);
    EXPECT_FALSE(game->isExitRequested());
}

TEST_F(GameLoopTest, PopStatesUntilKeepsExactlyTheGivenNumber) {
    for (int i = 0; i < 3; i++) pushRecorder(false);
    game->popStatesUntil(1);
    game->runFrame(sf::milliseconds(20));
    EXPECT_EQ(game->getStackSize(), 1u);

    // With one state left already, the same request must pop nothing and keep the game running.
    game->popStatesUntil(1);
    game->runFrame(sf::milliseconds(40));
    EXPECT_FALSE(game->isExitRequested());
}

TEST_F(GameLoopTest, PoppingTooManyStatesReportsAndEndsTheGame) {
    std::stringstream captured;
    std::streambuf* old = std::cerr.rdbuf(captured.rdbuf());
    for (std::size_t i = 0; i < baseSize + 1; i++) game->popState();
    game->runFrame(sf::milliseconds(20));
    // Restored before captured goes out of scope, or std::cerr would keep a pointer to a destroyed
    // buffer.
    std::cerr.rdbuf(old);
    EXPECT_NE(captured.str().find("Error: Popped too many states\n"), std::string::npos);
    EXPECT_TRUE(game->isExitRequested());
    EXPECT_FALSE(game->getWindow().isOpen());
}

TEST_F(GameLoopTest, EmptyingTheStackEndsTheGame) {
    game->popStatesUntil(0);
    game->runFrame(sf::milliseconds(20));
    EXPECT_EQ(game->getStackSize(), 0u);
    EXPECT_TRUE(game->isExitRequested());
    EXPECT_FALSE(game->getWindow().isOpen());
}

TEST_F(GameLoopTest, WindowHasNativeSizeTimesScale) {
    unsigned int width = 0, height = 0;
    game->getCurrentResolution(width, height);
    EXPECT_EQ(game->getWindow().getSize(), sf::Vector2u(width, height));
    // Cross-multiplied to compare the two scales without the rounding of a division: at three
    // times, 768 * 224 equals 672 * 256.
    EXPECT_EQ(width * 224, height * 256);
}

}  // namespace
