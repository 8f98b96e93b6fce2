#include <gtest/gtest.h>

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <memory>

#include "audio/audio.h"
#include "capture_support.h"
#include "gui/menuline.h"
#include "raceflow_fixture.h"
#include "shared/definitions.h"
#include "states/racepause.h"

using namespace raceflow;

namespace {


// Whatever state the menu pauses.
class Paused : public State {
   public:
    explicit Paused(Game& game) : State(game) {}
    std::string string() const override { return "Paused"; }
};

// A picture with a red band over its top tenth and blue below it.
void drawBandedPicture(sf::RenderTarget& target) {
    target.clear(sf::Color::Blue);
    // The picture test samples rows by this height: 1 and height / 20 lie in the red band, height
    // / 2 and height - 2 in the blue.
    sf::RectangleShape band(sf::Vector2f(target.getSize().x, target.getSize().y / 10.0f));
    band.setFillColor(sf::Color::Red);
    target.draw(band);
}

class RacePauseTest : public RaceFlowTest {
   protected:
    void SetUp() override {
        RaceFlowTest::SetUp();
        game->pushState(std::make_shared<Paused>(*game));
        picture = StateRacePause::takePicture(*game, drawBandedPicture);
        pause = std::make_shared<StateRacePause>(*game, picture);
        game->pushState(pause);
    }
    void TearDown() override {
        pause.reset();
        Audio::stopMusic();
        Audio::stopSFX();
        RaceFlowTest::TearDown();
    }

    sf::Image picture;
    std::shared_ptr<StateRacePause> pause;
};

TEST_F(RacePauseTest, NoIsOfferedFirstAndASecondAcceptFindsNothingToResume) {
    EXPECT_EQ(pause->lines(), (std::vector<std::string>{"yes", "no"}));
    EXPECT_EQ(pause->cursorLine(), 1u);
    frame(FIXED_STEP);
    pause->handleEvent(keyEvent(Key::ACCEPT));
    pause->handleEvent(keyEvent(Key::ACCEPT));
    EXPECT_TRUE(pause->isDone());
    frame(sf::Time::Zero);
    ASSERT_EQ(game->getStackSize(), baseStack + 1);  // only the menu went
    EXPECT_EQ(game->getTopState()->string(), "Paused");
}

TEST_F(RacePauseTest, YesFadesToBlackThenLeavesEverythingButTheBottomState) {
    pause->handleEvent(keyEvent(Key::MENU_UP));
    EXPECT_EQ(pause->cursorLine(), 0u);
    frame(sf::seconds(1.0f));  // time spent in the menu does not count for the fade
    pause->handleEvent(keyEvent(Key::ACCEPT));
    EXPECT_EQ(pause->getSelected(), StateRacePause::GIVING_UP);
    EXPECT_EQ(pause->fadeAlpha(), 0);

    // Nothing moves the marker during the fade.
    pause->handleEvent(keyEvent(Key::MENU_DOWN));
    EXPECT_EQ(pause->getSelected(), StateRacePause::GIVING_UP);
    EXPECT_EQ(pause->cursorLine(), 0u);

    frame(sf::milliseconds(750));
    EXPECT_NEAR(pause->fadeAlpha(), 127, 3);
    EXPECT_EQ(game->getStackSize(), baseStack + 2);
    frame(sf::milliseconds(700));
    EXPECT_GT(pause->fadeAlpha(), 240);
    EXPECT_EQ(game->getStackSize(), baseStack + 2);
    frame(sf::milliseconds(100));
    EXPECT_EQ(pause->fadeAlpha(), 255);
    EXPECT_EQ(game->getStackSize(), 1u);
}

TEST_F(RacePauseTest, FrozenPictureIsShownUprightUnderTheMenu) {
    sf::RenderTexture screen;
    ASSERT_TRUE(screen.create(picture.getSize().x, picture.getSize().y));
    pause->draw(screen);
    // Both pictures come out of render textures the same way up: where the menu draws no
    // text they must agree, red band and blue alike.
    const sf::Image shown = screen.getTexture().copyToImage();
    const unsigned height = picture.getSize().y;
    for (unsigned y : {1u, height / 20, height / 2, height - 2}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(shown.getPixel(2, y).toInteger(), picture.getPixel(2, y).toInteger());
    }
    // The two ends must differ, or a picture of one colour would pass the comparison above even
    // when drawn upside down.
    EXPECT_NE(picture.getPixel(2, 1).toInteger(), picture.getPixel(2, height - 2).toInteger());
}

// "retry" under yes and no: the cursor walks the three lines and stops at the ends; accepted, the
// menu fades out (faster than giving up) and then hands over to what runs the race again,
// once, taking nothing away itself.
TEST_F(RacePauseTest, RetryIsTheThirdLineAndRunsTheRaceAgainAfterAShortFade) {
    EXPECT_FALSE(pause->offersRetry());
    int retries = 0;
    auto withRetry = std::make_shared<StateRacePause>(*game, picture, [&retries] { retries++; });
    game->pushState(withRetry);
    EXPECT_EQ(withRetry->lines(), (std::vector<std::string>{"yes", "no", "retry"}));
    frame(FIXED_STEP);
    const struct {
        Key key;
        std::size_t line;
    } walk[] = {{Key::MENU_DOWN, 2}, {Key::MENU_DOWN, 2}, {Key::MENU_UP, 1},
                {Key::MENU_UP, 0},   {Key::MENU_UP, 0},   {Key::MENU_DOWN, 1},
                {Key::MENU_DOWN, 2}};
    for (const auto& step : walk) {
        withRetry->handleEvent(keyEvent(step.key));
        EXPECT_EQ(withRetry->cursorLine(), step.line);
    }
    withRetry->handleEvent(keyEvent(Key::ACCEPT));
    EXPECT_EQ(withRetry->getSelected(), StateRacePause::RETRYING);
    withRetry->handleEvent(keyEvent(Key::MENU_UP));  // nothing moves during the fade
    EXPECT_EQ(withRetry->cursorLine(), 2u);
    frame(StateRacePause::RETRY_FADE_TIME / 2.0f);
    EXPECT_NEAR(withRetry->fadeAlpha(), 127, 10);
    EXPECT_EQ(retries, 0);
    frame(StateRacePause::RETRY_FADE_TIME / 2.0f + FIXED_STEP);
    EXPECT_EQ(retries, 1);
    EXPECT_TRUE(withRetry->isDone());
    withRetry->handleEvent(keyEvent(Key::ACCEPT));
    frame(FIXED_STEP);
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(game->getStackSize(), baseStack + 3) << "the retry takes the screens away, not the menu";
}

// A key event of one player's action.
sf::Event playerKey(Key action, std::size_t player,
                    sf::Event::EventType type = sf::Event::KeyPressed) {
    sf::Event event = keyEvent(action, type);
    event.key.code = Input::get(action, player);
    return event;
}

// Opened by player 2 in a two-player race: in player 2's half, worked by either player's keys;
// P, player 2's pause and way back, answers no once the press that opened the menu is over.
TEST_F(RacePauseTest, EitherPlayerWorksTheMenuPlayerTwoOpenedInTheirHalf) {
    const StateRacePause::Players byPlayer2{2, Input::PLAYER_2};
    auto twoPlayers = std::make_shared<StateRacePause>(*game, picture, [] {}, byPlayer2);
    game->pushState(twoPlayers);
    // P, which opened it, is still down.
    Input::useTestKeyboard(Input::TestKeyboard{{Input::get(Key::PAUSE, Input::PLAYER_2)}, true});
    frame(FIXED_STEP);
    const sf::Vector2f window(game->getCanvas().getSize());
    EXPECT_GE(twoPlayers->panelArea(window).top, window.y / 2.0f);
    EXPECT_LE(pause->panelArea(window).top + pause->panelArea(window).height, window.y / 2.0f)
        << "player 1's (or the one player's) in the upper half";

    const struct {
        Key key;
        std::size_t player;
        std::size_t line;
    } walk[] = {{Key::MENU_DOWN, Input::PLAYER_2, 2}, {Key::MENU_UP, Input::PLAYER_1, 1},
                {Key::MENU_UP, Input::PLAYER_2, 0}, {Key::MENU_DOWN, Input::PLAYER_1, 1}};
    for (const auto& step : walk) {
        twoPlayers->handleEvent(playerKey(step.key, step.player));
        EXPECT_EQ(twoPlayers->cursorLine(), step.line) << Input::getActionName(step.key);
    }
    // The opening press repeats while held: it closes nothing.
    twoPlayers->handleEvent(playerKey(Key::PAUSE, Input::PLAYER_2));
    EXPECT_FALSE(twoPlayers->isDone());
    Input::useTestKeyboard(Input::TestKeyboard{{}, true});
    frame(FIXED_STEP);
    twoPlayers->handleEvent(playerKey(Key::PAUSE, Input::PLAYER_2));
    EXPECT_TRUE(twoPlayers->isDone());
    frame(FIXED_STEP);
    EXPECT_EQ(game->getTopState(), pause);

    // Player 2's accept takes an answer as player 1's does.
    auto again = std::make_shared<StateRacePause>(*game, picture, nullptr, byPlayer2);
    game->pushState(again);
    frame(FIXED_STEP);
    again->handleEvent(playerKey(Key::ACCEPT, Input::PLAYER_2));
    EXPECT_TRUE(again->isDone());
}

// With one player, cancel answers no as well (pause and cancel share Escape by default).
TEST_F(RacePauseTest, CancelAnswersNoOnceTheOpeningPressIsOver) {
    Input::useTestKeyboard(Input::TestKeyboard{{Input::get(Key::PAUSE)}, true});
    frame(FIXED_STEP);
    pause->handleEvent(keyEvent(Key::CANCEL));
    EXPECT_FALSE(pause->isDone());
    Input::useTestKeyboard(Input::TestKeyboard{{}, true});
    frame(FIXED_STEP);
    pause->handleEvent(keyEvent(Key::CANCEL));
    EXPECT_TRUE(pause->isDone());
    frame(sf::Time::Zero);
    EXPECT_EQ(game->getTopState()->string(), "Paused");
}

// The texts stand on a black panel, whatever the frozen picture under them: over a white
// picture no white shows inside the panel, and the focused line and its cursor are there.
TEST_F(RacePauseTest, TheTextsStandOnAPanelOverAnyPicture) {
    for (const unsigned scale : {2u, 3u}) {
        SCOPED_TRACE(scale);
        sf::RenderTexture blank;
        ASSERT_TRUE(blank.create(NATIVE_WIDTH * scale, NATIVE_HEIGHT * scale));
        blank.clear(sf::Color::White);
        StateRacePause menu(*game, blank.getTexture().copyToImage(), [] {});
        sf::RenderTexture screen;
        ASSERT_TRUE(screen.create(NATIVE_WIDTH * scale, NATIVE_HEIGHT * scale));
        menu.draw(screen);
        screen.display();
        const sf::Image shot = screen.getTexture().copyToImage();
        capture::keepShot(shot, "pause_panel_" + std::to_string(scale));
        const sf::Vector2f size(screen.getSize());
        const sf::FloatRect panel = menu.panelArea(size);
        int white = 0, focused = 0, cursor = 0;
        for (unsigned y = unsigned(panel.top); y < unsigned(panel.top + panel.height); y++) {
            for (unsigned x = unsigned(panel.left); x < unsigned(panel.left + panel.width); x++) {
                const sf::Color c = shot.getPixel(x, y);
                white += c == sf::Color::White;
                focused += c == Color::MenuPrimaryOnFocus;
            }
        }
        const sf::FloatRect noLine = menu.lineArea(1, size);
        for (unsigned y = unsigned(noLine.top); y < unsigned(noLine.top + noLine.height); y++) {
            for (unsigned x = unsigned(panel.left); x < unsigned(noLine.left); x++) {
                cursor += shot.getPixel(x, y) == MenuLine::CURSOR_COLOUR;
            }
        }
        EXPECT_GT(focused, 0) << "the focused line";
        EXPECT_GT(cursor, 0) << "the cursor before it";
        EXPECT_EQ(white - cursor, 0) << "the picture shows through the panel";
        EXPECT_TRUE(menu.layout(size).overlaps().empty());
        for (std::size_t line = 0; line < menu.lines().size(); line++) {
            const sf::FloatRect area = menu.lineArea(line, size);
            EXPECT_GE(area.left, panel.left);
            EXPECT_LE(area.left + area.width, panel.left + panel.width);
            EXPECT_LE(area.top + area.height, panel.top + panel.height) << line;
        }
    }
}

class RacePauseSoundTest : public RacePauseTest {
   protected:
    void SetUp() override {
        // Skipping returns from here with dir still empty, and TearDown runs all the same, hence
        // its check before removing anything.
        RacePauseTest::SetUp();
        // The game of this test process has opened the sound device by now.
        if (Audio::isSilent()) GTEST_SKIP() << "no sound device";
        dir = audiotest::makeTempDir("pause");
        audiotest::writeTone(dir / "tune.wav", 5.0f, 440.0f);
        ASSERT_TRUE(Audio::load(Music::CIRCUIT_NORMAL, (dir / "tune.wav").string()));
        Audio::play(Music::CIRCUIT_NORMAL, true);
        ASSERT_TRUE(Audio::isMusicPlaying(Music::CIRCUIT_NORMAL));
    }
    void TearDown() override {
        // Comes first because it stops the music before the file behind it is deleted.
        RacePauseTest::TearDown();
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }

    // Finds the effect by the address of its buffer. A voice keeps its buffer after it has
    // finished, so the status is checked too.
    static bool voicePlaying(SFX sfx) {
        for (int v = 0; v < Audio::NUM_VOICES; v++) {
            const sf::Sound* voice = Audio::getVoice(v);
            if (voice && voice->getBuffer() == Audio::getBuffer(sfx) &&
                voice->getStatus() == sf::SoundSource::Playing) {
                return true;
            }
        }
        return false;
    }

    std::filesystem::path dir;
};

TEST_F(RacePauseSoundTest, FirstStepPausesAllSoundAndNoResumesIt) {
    pause->fixedUpdate(FIXED_STEP);
    EXPECT_FALSE(Audio::isMusicPlaying(Music::CIRCUIT_NORMAL));
    // The menu's own sound has to start after everything else is paused, or it would be silenced
    // with the rest.
    EXPECT_TRUE(voicePlaying(SFX::MENU_MOVE));
    pause->fixedUpdate(FIXED_STEP);
    pause->handleEvent(keyEvent(Key::ACCEPT));
    EXPECT_TRUE(Audio::isMusicPlaying(Music::CIRCUIT_NORMAL));
}

TEST_F(RacePauseSoundTest, NoAnsweredBeforeTheFirstStepLeavesNothingPaused) {
    // The music is paused in the first step, not when the menu is made. Once the answer is given
    // that step must pause nothing, since no later answer would resume it.
    pause->handleEvent(keyEvent(Key::ACCEPT));
    pause->fixedUpdate(FIXED_STEP);  // the rest of that frame
    EXPECT_TRUE(Audio::isMusicPlaying(Music::CIRCUIT_NORMAL));
}

}  // namespace
