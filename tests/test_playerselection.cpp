// The player selection: moves on the grid of eight drivers, choosing, confirming or cancelling,
// the fades and the removal from the stack, and the pictures as drawn.
#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>

#include <filesystem>
#include <memory>

#include "app/game.h"
#include "audiotestsupport.h"
#include "input/input.h"
#include "capture_support.h"
#include "entities/vehicleproperties.h"
#include "menuscript.h"
#include "race/racegrid.h"
#include "saved/settings.h"
#include "states/playerselection.h"

namespace {

namespace fs = std::filesystem;

using PS = StatePlayerSelection;
const sf::Time STEP = sf::microseconds(16666);

// Stands in for the series manager and the title beneath the selection.
class PlaceHolder : public State {
   public:
    explicit PlaceHolder(Game& game) : State(game) {}
    std::string string() const override { return "PlaceHolder"; }
};

using menuscript::keyPress;

TEST(PlayerSelectionGrid, MovesWrapAroundTheEightCells) {
    const struct {
        int from, step, to;
    } moves[] = {{0, -1, 7}, {7, 1, 0}, {3, 1, 4}, {4, -1, 3}, {2, 4, 6},
                 {6, -4, 2}, {1, -4, 5}, {5, 4, 1}, {6, 1, 7}};
    for (const auto& m : moves) {
        EXPECT_EQ(PS::moveOnGrid(m.from, m.step), m.to) << m.from << " by " << m.step;
    }
}

TEST(PlayerSelectionGrid, FadesHopsAndBlinks) {
    EXPECT_EQ(PS::fadeAlpha(PS::FADE_IN, 0.0f), 255);
    EXPECT_EQ(PS::fadeAlpha(PS::FADE_IN, 0.5f), 127);
    EXPECT_EQ(PS::fadeAlpha(PS::CONFIRMED_FADE_OUT, 0.5f), 127);
    EXPECT_EQ(PS::fadeAlpha(PS::BACK_FADE_OUT, 1.2f), 255);
    EXPECT_EQ(PS::fadeAlpha(PS::CHOOSING, 0.5f), 0);
    // Three groups hop in turn, ten updates each; the chosen driver never hops.
    EXPECT_TRUE(PS::hops(0, 0, 3));
    EXPECT_TRUE(PS::hops(3, 0, 5));
    EXPECT_FALSE(PS::hops(1, 0, 3));
    EXPECT_TRUE(PS::hops(1, 20, 3));  // (5 x 1) mod 3 = 2
    EXPECT_TRUE(PS::hops(2, 10, 3));  // (5 x 2) mod 3 = 1
    EXPECT_FALSE(PS::hops(3, 0, 3));
}

class PlayerSelectionTest : public ::testing::Test {
   protected:
    static void SetUpTestSuite() {
        audiotest::recordingPath();
        dir = audiotest::makeTempDir("player-selection");
        Settings::setFilePath((dir / Settings::FILE_NAME).string());
        game = std::make_unique<Game>(256, 224, 60);
    }
    static void TearDownTestSuite() {
        game.reset();
        Settings::setFilePath(Settings::FILE_NAME);
        fs::remove_all(dir);
    }

    void SetUp() override {
        Input::resetDefaults();
        base = game->getStackSize();
        game->pushState(std::make_shared<PlaceHolder>(*game));
        game->pushState(std::make_shared<PlaceHolder>(*game));
        selection = std::make_shared<PS>(*game, &chosen);
        selection->init();
        game->pushState(selection);
    }
    void TearDown() override {
        // Never a frame with the bottom state on top: it would push a title.
        if (game->getStackSize() > base) {
            game->popStatesUntil(static_cast<unsigned int>(base));
            flushPops();
        }
    }

    void steps(float seconds) {
        const int count = static_cast<int>(seconds / STEP.asSeconds()) + 1;
        for (int i = 0; i < count; i++) selection->fixedUpdate(STEP);
    }
    void press(sf::Keyboard::Key code) { selection->handleEvent(keyPress(code)); }
    // Carries out the pops asked for, in a frame of no time (nothing else runs).
    void flushPops() { game->runFrame(clock); }

    static fs::path dir;
    static std::unique_ptr<Game> game;
    static sf::Time clock;
    std::size_t base = 0;
    int chosen = -1;
    std::shared_ptr<PS> selection;
};

fs::path PlayerSelectionTest::dir;
std::unique_ptr<Game> PlayerSelectionTest::game;
sf::Time PlayerSelectionTest::clock;

// A key pressed during the fade-in is not lost: it moves the choice once the fade is over.
TEST_F(PlayerSelectionTest, KeysPressedDuringTheFadeInCountOnceItIsOver) {
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(selection->getSelectionState(), PS::FADE_IN);
    press(sf::Keyboard::Right);
    EXPECT_EQ(chosen, 0);
    steps(0.5f);
    EXPECT_EQ(chosen, 0) << "still fading in";
    steps(0.5f);
    ASSERT_EQ(selection->getSelectionState(), PS::CHOOSING);
    EXPECT_EQ(chosen, 1);

    // Right, down, left from cell 1 give 2, 6, 5; up swaps back to the first row.
    const struct {
        sf::Keyboard::Key key;
        int cell;
    } moves[] = {{sf::Keyboard::Right, 2}, {sf::Keyboard::Down, 6}, {sf::Keyboard::Left, 5},
                 {sf::Keyboard::Left, 4},  {sf::Keyboard::Right, 5}, {sf::Keyboard::Up, 1},
                 {sf::Keyboard::Left, 0},  {sf::Keyboard::Down, 4}};
    for (const auto& move : moves) {
        press(move.key);
        EXPECT_EQ(chosen, move.cell);
    }
    // The accelerate key accepts in the title menu, not here.
    press(sf::Keyboard::X);
    EXPECT_EQ(selection->getSelectionState(), PS::CHOOSING);

    // A pad's directions move the same way.
    sf::Event pad;
    pad.type = sf::Event::JoystickButtonPressed;
    pad.joystickButton = {0, Gamepads::DIRECTION_BUTTON + static_cast<unsigned int>(PadDirection::RIGHT)};
    selection->handleEvent(pad);
    EXPECT_EQ(chosen, 5);
}

TEST_F(PlayerSelectionTest, ConfirmingTurnsTheDriverAndRemovesOnlyThisStateOnce) {
    steps(1.0f);
    press(sf::Keyboard::Left);
    press(sf::Keyboard::Enter);
    EXPECT_EQ(selection->getSelectionState(), PS::CONFIRMING);
    steps(0.2f);
    EXPECT_GT(selection->getAngle(7), 0.45f);
    EXPECT_EQ(selection->getAngle(0), 0.0f);

    // Cancel returns to choosing without a fade and keeps the cell; the driver turns back.
    press(sf::Keyboard::Escape);
    EXPECT_EQ(selection->getSelectionState(), PS::CHOOSING);
    EXPECT_EQ(chosen, 7);
    steps(0.2f);
    EXPECT_EQ(selection->getAngle(7), 0.0f);

    press(sf::Keyboard::Enter);
    press(sf::Keyboard::Enter);
    EXPECT_EQ(selection->getSelectionState(), PS::CONFIRMED_FADE_OUT);
    // Keys during the fade change nothing.
    press(sf::Keyboard::Right);
    press(sf::Keyboard::Escape);
    EXPECT_EQ(selection->getSelectionState(), PS::CONFIRMED_FADE_OUT);
    EXPECT_EQ(chosen, 7);

    steps(0.9f);
    flushPops();
    EXPECT_EQ(game->getStackSize(), base + 3);  // still fading
    // Updates go on past the end of the fade before the pop is carried out: one pop only.
    steps(0.2f);
    steps(0.5f);
    EXPECT_FLOAT_EQ(selection->getAngle(7), HALF_PI);
    flushPops();
    EXPECT_EQ(game->getStackSize(), base + 2);
    EXPECT_EQ(chosen, 7);
}

TEST_F(PlayerSelectionTest, CancelFadesOutAndRemovesTheManagerAndTheTitleToo) {
    steps(1.0f);
    press(sf::Keyboard::Right);
    press(sf::Keyboard::Escape);
    EXPECT_EQ(selection->getSelectionState(), PS::BACK_FADE_OUT);
    press(sf::Keyboard::Enter);
    EXPECT_EQ(selection->getSelectionState(), PS::BACK_FADE_OUT);
    steps(1.5f);
    steps(1.5f);
    flushPops();
    EXPECT_EQ(game->getStackSize(), base);
    EXPECT_EQ(chosen, 1);
}

// The drawn picture at window scale 2 against the source picture.
TEST_F(PlayerSelectionTest, EveryPictureIsDrawnAtTheWholeScaleOfTheWindow) {
    steps(1.0f);
    press(sf::Keyboard::Right);
    press(sf::Keyboard::Right);  // cell 2
    selection->fixedUpdate(STEP);
    ASSERT_NE(selection->getFrameCounter() % PS::BLINK_PERIOD, 0);

    sf::RenderTexture target;
    ASSERT_TRUE(target.create(512, 448));
    selection->draw(target);
    target.display();
    const sf::Image shot = target.getTexture().copyToImage();
    sf::Image source;
    ASSERT_TRUE(source.loadFromFile("assets/gui/player_selection.png"));

    // A native pixel (x, y) of a picture placed at native (left, top) covers 2 x 2 pixels.
    const auto expectPicture = [&](float left, float top, const sf::IntRect& area) {
        int compared = 0;
        for (int y = 0; y < area.height; y++) {
            for (int x = 0; x < area.width; x++) {
                const sf::Color expected = source.getPixel(area.left + x, area.top + y);
                if (expected.a != 255) continue;
                const unsigned sx = static_cast<unsigned>(left * 2.0f) + 2 * x + 1;
                const unsigned sy = static_cast<unsigned>(top * 2.0f) + 2 * y + 1;
                ASSERT_EQ(shot.getPixel(sx, sy), expected) << "at " << x << "," << y;
                compared++;
            }
        }
        EXPECT_GT(compared, 0);
    };
    // The screen's frame picture over everything (the handling under the name takes the bottom
    // strip's left part, the confirmation sign its right), then the 1P marker over cell 2.
    expectPicture(0, 0, {0, 0, 256, 12});
    expectPicture(192, 188, {192, 188, 64, 36});
    // The highlighted driver's name ("grumak") in the bottom strip's left part.
    int white = 0;
    for (unsigned y = 2 * 192; y < 2 * 200; y++) {
        for (unsigned x = 2 * 12; x < 2 * 66; x++) white += shot.getPixel(x, y) == sf::Color::White;
    }
    EXPECT_GT(white, 100);
    expectPicture(133 + 11, 64, {352, 57, 16, 8});
    // Every cell's stage shows through its window (its top rows, above the drivers).
    for (int cell = 0; cell < 8; cell++) {
        SCOPED_TRACE(cell);
        const sf::Vector2f origin = PS::PLAYER_CELL_ORIGINS[cell];
        expectPicture(origin.x * 256.0f, origin.y * 224.0f + 14.0f, {281, 146, 38, 2});
    }
}

// Each driver's handling as the vehicle sets make them differ: the heavy karts the fastest and
// heaviest but the slowest to pick up speed, the light ones the best at turning, the same steps
// at every engine class; the selection draws the highlighted driver's as filled pips.
TEST(DriverHandling, TheSelectionShowsHowTheDriversDiffer) {
    const struct {
        const VehicleProperties* set;
        std::array<int, 4> steps;  // speed, acceleration, weight, turning
    } sets[] = {{&VehicleProperties::BALANCED, {3, 2, 2, 3}},
                {&VehicleProperties::ACCELERATION, {2, 5, 2, 1}},
                {&VehicleProperties::HEAVY, {5, 1, 5, 1}},
                {&VehicleProperties::HANDLING, {1, 3, 1, 5}}};
    for (const CCOption cc : {CC_50, CC_100, CC_150}) {
        VehicleProperties::setScaleFactor(CC_SPEED_SCALE_FACTORS[cc],
                                          CC_PLAYER_CHARACTER_MULTIPLIERS[cc]);
        for (int character = 0; character < NUM_DRIVERS; character++) {
            SCOPED_TRACE(character);
            for (const auto& set : sets) {
                if (RaceGrid::DRIVER_PROPERTIES[character] != set.set) continue;
                EXPECT_EQ(PS::handlingSteps(character), set.steps) << cc;
            }
        }
    }
    VehicleProperties::restoreInitialSets();
}

TEST_F(PlayerSelectionTest, TheHighlightedDriversHandlingIsDrawnAsPips) {
    steps(1.0f);
    for (const unsigned scale : {2u, 3u}) {
        for (int character : {2, 3}) {
            SCOPED_TRACE(character);
            chosen = character;
            sf::RenderTexture target;
            ASSERT_TRUE(target.create(256 * scale, 224 * scale));
            selection->draw(target);
            target.display();
            const sf::Image shot = target.getTexture().copyToImage();
            capture::keepShot(shot, "selection_" + std::to_string(character) + "_x" +
                                        std::to_string(scale));
            // Filled pips are whole blocks of the focus colour in the bottom strip.
            int filled = 0;
            for (unsigned y = 203 * scale; y < 221 * scale; y++) {
                for (unsigned x = 12 * scale; x < 196 * scale; x++) {
                    filled += shot.getPixel(x, y) == Color::MenuPrimaryOnFocus;
                }
            }
            const std::array<int, 4> steps = PS::handlingSteps(character);
            const int pips = steps[0] + steps[1] + steps[2] + steps[3];
            EXPECT_EQ(filled, pips * static_cast<int>(PS::PIP_WIDTH * PS::PIP_HEIGHT) *
                                  static_cast<int>(scale * scale));
        }
    }
}

}  // namespace
