// Full screen: the whole-number multiplier that fits the screen, the canvas shown centred with
// black borders, F11 and Alt+Enter on any screen, and the settings file left exactly as the
// windowed game writes it.
#include <gtest/gtest.h>

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Window/VideoMode.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/letterbox.h"
#include "audio/audio.h"
#include "audiotestsupport.h"
#include "gamecopy.h"
#include "gui/gui.h"
#include "input/input.h"
#include "saved/preferences.h"
#include "saved/settings.h"

namespace {

namespace fs = std::filesystem;

const sf::Vector2u NATIVE(256, 224);

TEST(LetterboxTest, LargestWholeMultiplierThatFitsAndCentredPlacement) {
    const struct {
        sf::Vector2u screen;
        unsigned int multiplier;
        sf::Vector2i corner;
    } table[] = {
        {{2560, 1600}, 7, {384, 16}},
        {{1920, 1080}, 4, {448, 92}},
        {{1920, 1200}, 5, {320, 40}},
        {{3840, 2160}, 9, {768, 72}},
        {{1367, 768}, 3, {299, 48}},   // an odd border: the extra pixel goes right
        {{1792, 1568}, 7, {0, 0}},     // an exact fit
        {{1791, 1568}, 6, {127, 112}},
        {{200, 150}, 1, {-28, -37}},   // smaller than the picture: cut evenly
    };
    for (const auto& row : table) {
        EXPECT_EQ(Letterbox::largestMultiplier(row.screen, NATIVE), row.multiplier)
            << row.screen.x << "x" << row.screen.y;
        EXPECT_EQ(Letterbox::placement(row.screen, NATIVE * row.multiplier), row.corner)
            << row.screen.x << "x" << row.screen.y;
    }
    EXPECT_EQ(Letterbox::largestMultiplier({1920, 1080}, {0, 0}), 1u);
}

TEST(LetterboxTest, CanvasIsShownPixelForPixelInTheMiddleOfBlackBorders) {
    Letterbox letterbox;
    const sf::Vector2u canvasSize = NATIVE * 2u;
    ASSERT_TRUE(letterbox.resize(canvasSize));
    // A picture every pixel of which tells where it is: a red frame one pixel wide, blue inside,
    // and one green pixel at (5, 3).
    sf::RenderTarget& canvas = letterbox.getCanvas();
    canvas.clear(sf::Color::Red);
    sf::RectangleShape inside(sf::Vector2f(canvasSize) - sf::Vector2f(2.0f, 2.0f));
    inside.setPosition(1.0f, 1.0f);
    inside.setFillColor(sf::Color::Blue);
    canvas.draw(inside);
    sf::RectangleShape dot(sf::Vector2f(1.0f, 1.0f));
    dot.setPosition(5.0f, 3.0f);
    dot.setFillColor(sf::Color::Green);
    canvas.draw(dot);

    sf::RenderTexture screen;
    ASSERT_TRUE(screen.create(600, 500));
    screen.clear(sf::Color::White);
    letterbox.present(screen);
    screen.display();
    const sf::Image shot = screen.getTexture().copyToImage();

    const sf::Vector2i corner = Letterbox::placement({600, 500}, canvasSize);
    ASSERT_EQ(corner, sf::Vector2i(44, 26));
    const auto at = [&](int x, int y) { return shot.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)); };
    const int right = corner.x + static_cast<int>(canvasSize.x) - 1;
    const int bottom = corner.y + static_cast<int>(canvasSize.y) - 1;
    // The frame lands exactly on the canvas's place; everything around it is black.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{
             {corner.x, corner.y}, {right, corner.y}, {corner.x, bottom}, {right, bottom}}) {
        EXPECT_EQ(at(x, y), sf::Color::Red) << x << "," << y;
    }
    EXPECT_EQ(at(corner.x + 1, corner.y + 1), sf::Color::Blue);
    EXPECT_EQ(at(corner.x + 5, corner.y + 3), sf::Color::Green) << "the canvas is not turned over";
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0},
                                                             {corner.x - 1, corner.y},
                                                             {corner.x, corner.y - 1},
                                                             {right + 1, bottom},
                                                             {right, bottom + 1},
                                                             {599, 499}}) {
        EXPECT_EQ(at(x, y), sf::Color::Black) << x << "," << y;
    }
}

// A screen that records the events it is given and the size it is drawn at.
class ScreenProbe : public State {
   public:
    explicit ScreenProbe(Game& game) : State(game) {}
    void handleEvent(const sf::Event& event) override { events.push_back(event); }
    void draw(sf::RenderTarget& target) override { drawnAt.push_back(target.getSize()); }
    std::string string() const override { return "Probe"; }

    std::vector<sf::Event> events;
    std::vector<sf::Vector2u> drawnAt;
};

sf::Event keyPress(sf::Keyboard::Key code, bool alt = false) {
    sf::Event event{};
    event.type = sf::Event::KeyPressed;
    event.key.code = code;
    event.key.alt = alt;
    return event;
}

class FullscreenGameTest : public ::testing::Test {
   protected:
    void SetUp() override {
        audiotest::recordingPath();
        dir = audiotest::makeTempDir("fullscreen");
        Settings::setFilePath((dir / Settings::FILE_NAME).string());
        previousPreferences = Preferences::getFilePath();
        Preferences::setFilePath((dir / Preferences::FILE_NAME).string());
        Preferences::resetDefaults();
        Input::resetDefaults();
        Audio::setVolume(0.5f, 0.5f);
        Settings::setResolutionIndex(Settings::DEFAULT_RESOLUTION_INDEX);
    }
    void TearDown() override {
        Settings::setFilePath(Settings::FILE_NAME);
        Preferences::setFilePath(previousPreferences);
        Preferences::resetDefaults();
        Input::resetDefaults();
        Settings::setResolutionIndex(Settings::DEFAULT_RESOLUTION_INDEX);
        fs::remove_all(dir);
    }

    static std::string read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Ends the game as closing the window does, in the frame after the request.
    static void endGame(Game& game) {
        game.popStatesUntil(0);
        game.runFrame(sf::milliseconds(20));
        ASSERT_FALSE(game.getWindow().isOpen());
    }

    fs::path dir;
    std::string previousPreferences;
};

TEST_F(FullscreenGameTest, F11AndAltEnterSwitchOnAnyScreenAndScreensDrawAtTheWholeMultiplier) {
    Game game(256, 224, 60);
    auto probe = std::make_shared<ScreenProbe>(game);
    game.pushState(probe);
    ASSERT_EQ(game.getWindow().getSize(), sf::Vector2u(768, 672));

    const sf::Vector2u screen(sf::VideoMode::getDesktopMode().width,
                              sf::VideoMode::getDesktopMode().height);
    const unsigned int fitting = std::min(screen.x / 256, screen.y / 224);
    ASSERT_GT(fitting, 3u) << "the tests' virtual screen is larger than the window";

    game.deliverEvent(keyPress(sf::Keyboard::F11));
    EXPECT_TRUE(Preferences::isFullscreen());
    EXPECT_EQ(game.getWindow().getSize(), screen);
    EXPECT_EQ(game.getMultiplier(), fitting);
    unsigned int width = 0, height = 0;
    game.getCurrentResolution(width, height);
    EXPECT_EQ(sf::Vector2u(width, height), NATIVE * fitting);
    EXPECT_EQ(game.getCanvas().getSize(), NATIVE * fitting);
    EXPECT_EQ(Gui::getWindowSize(), NATIVE * fitting) << "the HUD lays itself out on the canvas";
    // The screen redraws at once, at the canvas's size, although it reported no change.
    game.runFrame(sf::milliseconds(1));
    ASSERT_EQ(probe->drawnAt.size(), 1u);
    EXPECT_EQ(probe->drawnAt[0], NATIVE * fitting);
    game.runFrame(sf::milliseconds(2));
    EXPECT_EQ(probe->drawnAt.size(), 1u) << "and only once";

    game.deliverEvent(keyPress(sf::Keyboard::Enter, true));
    EXPECT_FALSE(Preferences::isFullscreen());
    EXPECT_EQ(game.getWindow().getSize(), sf::Vector2u(768, 672));
    EXPECT_EQ(game.getCanvas().getSize(), sf::Vector2u(768, 672));
    game.runFrame(sf::milliseconds(3));
    ASSERT_EQ(probe->drawnAt.size(), 2u);
    EXPECT_EQ(probe->drawnAt[1], sf::Vector2u(768, 672));

    // The screens never saw the switches; they see every other key, Enter without Alt as well.
    const auto keysSeen = [&probe] {
        std::vector<sf::Keyboard::Key> keys;
        for (const sf::Event& event : probe->events) {
            if (event.type == sf::Event::KeyPressed) keys.push_back(event.key.code);
        }
        return keys;
    };
    EXPECT_TRUE(keysSeen().empty());
    game.deliverEvent(keyPress(sf::Keyboard::Enter));
    game.deliverEvent(keyPress(sf::Keyboard::F10));
    EXPECT_EQ(keysSeen(), (std::vector<sf::Keyboard::Key>{sf::Keyboard::Enter, sf::Keyboard::F10}));
    EXPECT_FALSE(Preferences::isFullscreen());
    // No action can take F11 from the game: the controls menu refuses it.
    EXPECT_FALSE(Input::tryRebind(Key::ACCELERATE, sf::Keyboard::F11));
    EXPECT_TRUE(Input::tryRebind(Key::ACCELERATE, sf::Keyboard::F10));
}

TEST_F(FullscreenGameTest, FullScreenIsKeptInThePreferencesAndTheSettingsFileStaysAsItWas) {
    // What the settings file of the windowed game holds for these choices, byte for byte.
    const struct {
        int musicPercent, sfxPercent, resolutionIndex;
        std::vector<std::pair<Key, sf::Keyboard::Key>> keys;
        const char* file;
    } choices[] = {
        {50, 50, 2, {},
         "RALLORA SETTINGS. DO NOT EDIT THIS FILE.\nmusic_volume=50\nsfx_volume=50\nresolution=3\n"
         "0=23\n1=25\n2=2\n3=71\n4=72\n5=73\n6=74\n7=36\n8=58\n9=36\n10=73\n11=74\n12=71\n13=72\n14=21\n"},
        {35, 0, 1, {{Key::ACCELERATE, sf::Keyboard::Space}, {Key::PAUSE, sf::Keyboard::P}},
         "RALLORA SETTINGS. DO NOT EDIT THIS FILE.\nmusic_volume=35\nsfx_volume=0\nresolution=2\n"
         "0=57\n1=25\n2=2\n3=71\n4=72\n5=73\n6=74\n7=15\n8=58\n9=36\n10=73\n11=74\n12=71\n13=72\n14=21\n"},
        {100, 5, 6, {{Key::BRAKE, sf::Keyboard::B}, {Key::MENU_RIGHT, sf::Keyboard::Numpad6}},
         "RALLORA SETTINGS. DO NOT EDIT THIS FILE.\nmusic_volume=100\nsfx_volume=5\nresolution=8\n"
         "0=23\n1=1\n2=2\n3=71\n4=72\n5=73\n6=74\n7=36\n8=58\n9=36\n10=73\n11=74\n12=71\n13=81\n14=21\n"},
    };
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.file);
        fs::remove(dir / Settings::FILE_NAME);
        fs::remove(dir / Preferences::FILE_NAME);
        Input::resetDefaults();
        Preferences::resetDefaults();
        Settings::setResolutionIndex(choice.resolutionIndex);
        {
            Game game(256, 224, 60);
            game.pushState(std::make_shared<ScreenProbe>(game));
            // The player sets things, plays in full screen and rebinds a pad button.
            Audio::setVolume(static_cast<float>(choice.musicPercent) / 100.0f,
                             static_cast<float>(choice.sfxPercent) / 100.0f);
            Settings::setResolutionIndex(choice.resolutionIndex);
            for (const auto& [action, key] : choice.keys) Input::set(action, key);
            game.deliverEvent(keyPress(sf::Keyboard::F11));
            ASSERT_TRUE(Preferences::isFullscreen());
            Input::setPad(Key::DRIFT, PadButton::L_TRIGGER);
            game.runFrame(sf::milliseconds(1));
            endGame(game);
        }
        EXPECT_EQ(read(dir / Settings::FILE_NAME), choice.file);
        const std::string preferences = read(dir / Preferences::FILE_NAME);
        EXPECT_NE(preferences.find("\nfullscreen=on\n"), std::string::npos) << preferences;
        EXPECT_NE(preferences.find("\npad_drift=l trigger\n"), std::string::npos) << preferences;
    }

    // The next start opens in full screen with the pad as it was left.
    Preferences::resetDefaults();
    Input::resetDefaults();
    Game next(256, 224, 60);
    EXPECT_TRUE(Preferences::isFullscreen());
    EXPECT_EQ(next.getWindow().getSize(), sf::Vector2u(sf::VideoMode::getDesktopMode().width,
                                                       sf::VideoMode::getDesktopMode().height));
    EXPECT_EQ(Input::getPad(Key::DRIFT), PadButton::L_TRIGGER);
}

// The smallest rectangle holding every pixel that is not black.
sf::IntRect pictureBounds(const sf::Image& image) {
    int left = static_cast<int>(image.getSize().x), top = static_cast<int>(image.getSize().y);
    int right = -1, bottom = -1;
    for (unsigned int y = 0; y < image.getSize().y; y++) {
        for (unsigned int x = 0; x < image.getSize().x; x++) {
            const sf::Color c = image.getPixel(x, y);
            if (c.r == 0 && c.g == 0 && c.b == 0) continue;
            left = std::min(left, static_cast<int>(x));
            right = std::max(right, static_cast<int>(x));
            top = std::min(top, static_cast<int>(y));
            bottom = std::max(bottom, static_cast<int>(y));
        }
    }
    return {left, top, right - left + 1, bottom - top + 1};
}

TEST(FullscreenEndToEnd, F11MidRaceFillsTheScreenWithTheRaceAtFourTimesAndAltEnterGoesBack) {
    for (const char* tool : {"xvfb-run", "xdotool", "import"}) {
        if (!gamecopy::toolAvailable(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    if (!fs::exists("rallora")) GTEST_SKIP() << "the game binary is not in the working folder";
    const gamecopy::GameCopy copy("fullscreen", true);
    const std::string script = std::string(gamecopy::startAndWaitForWindow()) +
                               gamecopy::WAIT_FOR_TITLE + gamecopy::INTO_A_VERSUS_RACE + R"(
xdotool windowfocus --sync "$window" 2>/dev/null
into_a_versus_race
# Past the fly-over, into the race.
xdotool key Return
sleep 3
# The window is made anew on each switch: wait (ten seconds at most, the machine may be busy)
# until the game's window has the width given, then a little for its first pictures.
wait_for_window_width() {
  for i in $(seq 1 100); do
    window=$(xdotool search --name '^Rallora$' 2>/dev/null | head -1)
    width=$(xdotool getwindowgeometry "$window" 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
    [ "$width" = "$1" ] && break
    sleep 0.1
  done
  sleep 1
}
xdotool key F11
wait_for_window_width 1920
xdotool windowfocus --sync "$window" 2>/dev/null
sleep 0.5
import -window root "$3/full.png"
xdotool key alt+Return
wait_for_window_width 768
import -window "$window" "$3/windowed.png"
kill $game
wait $game 2>/dev/null
exit 0
)";
    ASSERT_EQ(copy.run(script, "1920x1080"), 0) << copy.read("game.log");

    sf::Image full, windowed;
    ASSERT_TRUE(full.loadFromFile((copy.root / "full.png").string()));
    ASSERT_TRUE(windowed.loadFromFile((copy.root / "windowed.png").string()));
    // The race four times its native size, centred, black all around.
    EXPECT_EQ(full.getSize(), sf::Vector2u(1920, 1080));
    EXPECT_EQ(pictureBounds(full), sf::IntRect(448, 92, 1024, 896));
    // The switch made a new window, whose old one lost the focus: that is no reason to pause,
    // so the pause's "give up?" (black letters, native 70,24 to 186,40) is not over the race.
    int black = 0;
    for (unsigned int y = 92 + 24 * 4; y < 92 + 40 * 4; y++) {
        for (unsigned int x = 448 + 70 * 4; x < 448 + 186 * 4; x++) {
            black += full.getPixel(x, y) == sf::Color::Black;
        }
    }
    EXPECT_LT(black, 500) << "the pause menu opened";
    // Back in a window of the settings' scale, drawn to its edges.
    EXPECT_EQ(windowed.getSize(), sf::Vector2u(768, 672));
    EXPECT_EQ(pictureBounds(windowed), sf::IntRect(0, 0, 768, 672));
}

}  // namespace
