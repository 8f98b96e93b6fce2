// The title screen in the real game: the fresh title on top of the bottom state, the background
// load of the demo circuit and the previews that must wait for it, the launch of a race, the
// settings applied at once and kept in the settings file, and the picture as drawn.
#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>

#include "app/game.h"
#include "audio/audio.h"
#include "audiotestsupport.h"
#include "capture_support.h"
#include "entities/driver.h"
#include "gui/menuline.h"
#include "input/input.h"
#include "map/map.h"
#include "map/mode7.h"
#include "replay/ghostfiles.h"
#include "menuscript.h"
#include "saved/preferences.h"
#include "saved/records.h"
#include "saved/settings.h"
#include "shared/definitions.h"
#include "splash_support.h"
#include "states/racemanager.h"
#include "states/start.h"
#include "states/startmenulayout.h"

namespace {

namespace fs = std::filesystem;
using S = StartMenuState;
using menuscript::FRAME;
using menuscript::play;

// A title whose background load waits until the test lets it go on.
class HeldBackStart : public StateStart {
   public:
    using StateStart::StateStart;
    ~HeldBackStart() override {
        release();
        waitForBackgroundLoad();  // the thread runs this object's loadGuidance
    }
    void release() {
        std::call_once(released, [this] { gate.set_value(); });
    }

   protected:
    void loadGuidance() override {
        opened.wait();
        StateStart::loadGuidance();
    }

   private:
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::once_flag released;
};

// The contrast of a colour against black, as the web's accessibility guidelines define it.
float contrastOnBlack(const sf::Color& c) {
    const auto linear = [](sf::Uint8 channel) {
        const double v = channel / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double luminance = 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
    return static_cast<float>((luminance + 0.05) / 0.05);
}

// The colour of the glyphs' drop shadow in the font picture (drawn as it is, under the face).
sf::Color fontShadow() {
    sf::Image letters;
    EXPECT_TRUE(letters.loadFromFile("assets/gui/letters.png"));
    // The shadow of the first glyph ('a') lies one pixel right and down of its face.
    for (unsigned y = 1; y < 10; y++) {
        for (unsigned x = 1; x < 10; x++) {
            const sf::Color c = letters.getPixel(x, y);
            if (c.a == 255 && c != sf::Color::White) return c;
        }
    }
    return sf::Color::Transparent;
}

class StartTest : public ::testing::Test {
   protected:
    void SetUp() override {
        audiotest::recordingPath();
        dir = audiotest::makeTempDir("start");
        Settings::setFilePath((dir / Settings::FILE_NAME).string());
        Settings::setResolutionIndex(Settings::DEFAULT_RESOLUTION_INDEX);
        Input::resetDefaults();
        Audio::setVolume(0.5f, 0.5f);
        game = std::make_unique<Game>(256, 224, 60);
    }
    void TearDown() override {
        game.reset();
        Settings::setFilePath(Settings::FILE_NAME);
        Settings::setResolutionIndex(Settings::DEFAULT_RESOLUTION_INDEX);
        Audio::setVolume(0.5f, 0.5f);
        fs::remove_all(dir);
    }

    template <typename Title = StateStart>
    std::shared_ptr<Title> pushTitle() {
        auto title = std::make_shared<Title>(*game);
        title->init();
        game->pushState(title);
        return title;
    }
    // One frame of the game loop at the next clock reading.
    void frame() { game->runFrame(clock += FRAME); }
    std::string readSettingsFile() const {
        std::ifstream in(dir / Settings::FILE_NAME);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path dir;
    std::unique_ptr<Game> game;
    sf::Time clock;
};

TEST_F(StartTest, TheBottomStatePushesAFreshTitleWheneverItIsOnTop) {
    clock = splash::runThrough(*game);
    ASSERT_EQ(game->getStackSize(), 2u);
    const std::shared_ptr<State> first = game->getTopState();
    EXPECT_EQ(first->string(), "Start");
    const std::string demoCircuit = Map::getCourse();
    EXPECT_NE(std::find(CIRCUIT_ASSET_NAMES.begin(), CIRCUIT_ASSET_NAMES.end(), demoCircuit),
              CIRCUIT_ASSET_NAMES.end());

    game->popStatesUntil(1);  // a series ends, or is given up
    frame();
    ASSERT_EQ(game->getStackSize(), 1u);
    frame();
    ASSERT_EQ(game->getStackSize(), 2u);
    EXPECT_EQ(game->getTopState()->string(), "Start");
    EXPECT_NE(game->getTopState(), first);
}

TEST_F(StartTest, APreviewWaitsForTheBackgroundLoadBeforeItReplacesTheCourse) {
    auto title = pushTitle<HeldBackStart>();
    const std::string demoCircuit = Map::getCourse();
    const int other = demoCircuit == CIRCUIT_ASSET_NAMES[GRUMAK_CASTLE_1] ? STARLIGHT_WAY
                                                                          : GRUMAK_CASTLE_1;
    EXPECT_FALSE(title->isDemoCircuitLoaded());
    title->loadPreview(static_cast<RaceCircuit>(other));
    // Asked for, but the course singleton still holds the circuit being loaded.
    EXPECT_TRUE(title->isPreviewLoaded());
    EXPECT_FALSE(title->getPreviewCircuit().has_value());
    EXPECT_EQ(Map::getCourse(), demoCircuit);
    title->update(FRAME);
    EXPECT_EQ(Map::getCourse(), demoCircuit);

    title->release();
    for (int i = 0; i < 1000 && !title->isDemoCircuitLoaded(); i++) sf::sleep(sf::milliseconds(5));
    ASSERT_TRUE(title->isDemoCircuitLoaded());
    title->update(FRAME);
    EXPECT_EQ(title->getPreviewCircuit(), std::optional<RaceCircuit>(static_cast<RaceCircuit>(other)));
    EXPECT_EQ(Map::getCourse(), CIRCUIT_ASSET_NAMES[other]);
}

TEST_F(StartTest, ThePreviewIsTheCourseSeenFromBehindTheGridRenderedLargerThanTheWindow) {
    auto title = pushTitle();
    title->waitForBackgroundLoad();
    sf::Vector2u window;
    game->getCurrentResolution(window.x, window.y);
    std::set<sf::Uint32> colours[2];
    sf::Image pictures[2];
    for (int circuit = 0; circuit < 2; circuit++) {
        title->loadPreview(static_cast<RaceCircuit>(circuit));
        EXPECT_EQ(Map::getCourse(), CIRCUIT_ASSET_NAMES[circuit]);
        const sf::Vector2u size = title->getPreviewTexture().getSize();
        EXPECT_EQ(size, Mode7::raceViewSize(StartMenuLayout::previewSize(window)));
        EXPECT_GT(size.x, window.x * 2);
        EXPECT_NEAR(static_cast<float>(size.y), static_cast<float>(window.y), 1.0f);
        pictures[circuit] = title->getPreviewTexture().copyToImage();
        for (unsigned y = 0; y < size.y; y += 7) {
            for (unsigned x = 0; x < size.x; x += 7) {
                colours[circuit].insert(pictures[circuit].getPixel(x, y).toInteger());
            }
        }
        EXPECT_GT(colours[circuit].size(), 8u) << "a course, not a flat picture";
    }
    EXPECT_NE(colours[0], colours[1]);
}

TEST_F(StartTest, VersusLaunchesASeriesOfTheChosenClassOnTheChosenCircuit) {
    auto title = pushTitle();
    title->waitForBackgroundLoad();
    // Versus, 150 cc, on to the next cup and down twice, to its third circuit.
    play(*title, "wait enter wait down enter wait up enter wait right down down");
    EXPECT_EQ(title->getMenu().getState(), S::CIRCUIT);
    EXPECT_EQ(title->getPreviewCircuit(), std::optional<RaceCircuit>(SAFFRON_DUNES_2));
    play(*title, "enter wait");
    // Loading, title, then the series manager with the class's factors and the circuit.
    auto manager = std::dynamic_pointer_cast<StateRaceManager>(game->getTopState());
    ASSERT_TRUE(manager);
    EXPECT_EQ(game->getStackSize(), 3u);
    EXPECT_EQ(manager->getRaceMode(), RaceMode::VERSUS);
    EXPECT_EQ(manager->getCCOption(), CCOption::CC_150);
    EXPECT_EQ(manager->getCurrentCircuit(), SAFFRON_DUNES_2);
    EXPECT_FLOAT_EQ(VehicleProperties::PLAYER_CHARACTER_MULTIPLIER,
                    CC_PLAYER_CHARACTER_MULTIPLIERS[CC_150]);
    // The series opens with the player selection.
    frame();
    EXPECT_EQ(game->getTopState()->string(), "PlayerSelection");
}

TEST_F(StartTest, AGrandPrixLaunchesOnTheFirstCircuitOfTheChosenCup) {
    auto title = pushTitle();
    title->waitForBackgroundLoad();
    play(*title, "wait enter wait enter wait enter wait down down enter wait");
    auto manager = std::dynamic_pointer_cast<StateRaceManager>(game->getTopState());
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->getRaceMode(), RaceMode::GRAND_PRIX);
    EXPECT_EQ(manager->getCCOption(), CCOption::CC_50);
    EXPECT_EQ(manager->getCup(), EMBER_CUP);
    EXPECT_EQ(manager->getCurrentCircuit(), TANGLEWOOD_2);
    EXPECT_FLOAT_EQ(VehicleProperties::PLAYER_CHARACTER_MULTIPLIER,
                    CC_PLAYER_CHARACTER_MULTIPLIERS[CC_50]);
    EXPECT_FALSE(title->getPreviewCircuit().has_value());
}

// The cup menu shows beside each cup the trophies won in it, per class, from the records: a
// trophy's picture where one was won, a dash where none was.
TEST_F(StartTest, TheCupMenuShowsTheTrophiesWonInEachCupAtEachClass) {
    Records::setFilePath((dir / Records::FILE_NAME).string());
    Records::clear();
    ASSERT_TRUE(Records::recordTrophy(EMBER_CUP, CCOption::CC_100, 2));
    ASSERT_TRUE(Records::recordTrophy(SPROUT_CUP, CCOption::CC_150, 1));
    auto title = pushTitle();
    title->waitForBackgroundLoad();
    play(*title, "wait enter wait enter wait enter wait");
    ASSERT_EQ(title->getMenu().getState(), S::CUP);
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(256, 224));
    title->draw(target);
    target.display();
    const sf::Image shot = target.getTexture().copyToImage();
    capture::keepShot(shot, "cup_menu");
    using L = StartMenuLayout;
    // The cell of a cup and a class: a column's width around its centre, a row's height.
    const auto cell = [&](RaceCup cup, CCOption cc) {
        const float x = (L::ABS_CUP.x + L::REL_CUP_TROPHY0.x +
                         static_cast<float>(cc) * L::REL_CUP_TROPHYDX.x) * 256.0f;
        const float y = (L::ABS_CUP.y + L::REL_CUP0.y +
                         static_cast<float>(cup) * L::REL_CUPDY.y) * 224.0f;
        int lit = 0;
        std::set<std::uint32_t> colours;
        for (int py = static_cast<int>(y); py < static_cast<int>(y + L::REL_CUPDY.y * 224.0f); py++) {
            for (int px = static_cast<int>(x) - 12; px < static_cast<int>(x) + 12; px++) {
                const sf::Color c = shot.getPixel(static_cast<unsigned>(px), static_cast<unsigned>(py));
                if (c != sf::Color::Black) {
                    lit++;
                    colours.insert(c.toInteger());
                }
            }
        }
        return std::make_pair(lit, colours.size());
    };
    const auto [emberLit, emberColours] = cell(EMBER_CUP, CCOption::CC_100);
    const auto [sproutLit, sproutColours] = cell(SPROUT_CUP, CCOption::CC_150);
    const auto [dashLit, dashColours] = cell(EMBER_CUP, CCOption::CC_50);
    // A dash is a few pixels of one colour and its shadow; a trophy many of several colours.
    EXPECT_GT(dashLit, 0);
    EXPECT_LT(dashLit, 20);
    EXPECT_GT(emberLit, 3 * dashLit);
    EXPECT_GT(sproutLit, 3 * dashLit);
    EXPECT_GT(emberColours, dashColours);
    // Second and first place are different pictures.
    int differing = 0;
    for (int dy = 0; dy < 16; dy++) {
        for (int dx = -12; dx < 12; dx++) {
            const auto at = [&](RaceCup cup, CCOption cc) {
                const float x = (L::ABS_CUP.x + L::REL_CUP_TROPHY0.x +
                                 static_cast<float>(cc) * L::REL_CUP_TROPHYDX.x) * 256.0f;
                const float y = (L::ABS_CUP.y + L::REL_CUP0.y +
                                 static_cast<float>(cup) * L::REL_CUPDY.y) * 224.0f;
                return shot.getPixel(static_cast<unsigned>(static_cast<int>(x) + dx),
                                     static_cast<unsigned>(static_cast<int>(y) + dy));
            };
            differing += at(EMBER_CUP, CCOption::CC_100) != at(SPROUT_CUP, CCOption::CC_150);
        }
    }
    EXPECT_GT(differing, 10);
    Records::clear();
    Records::setFilePath(Records::FILE_NAME);
}

TEST_F(StartTest, SettingsTakeEffectAtOnceAndTheFileKeepsThemWhenTheGameIsLeft) {
    clock = splash::runThrough(*game);
    auto title = std::static_pointer_cast<StateStart>(game->getTopState());
    ASSERT_EQ(title->string(), "Start");
    ASSERT_EQ(game->getWindow().getSize(), sf::Vector2u(768, 672));
    // Settings, the window scale (three lines up, past auto pause and full screen) up by one,
    // then the music volume up by one step.
    play(*title, "wait enter wait up enter wait up up up right");
    EXPECT_EQ(game->getWindow().getSize(), sf::Vector2u(1024, 896));
    EXPECT_TRUE(game->getWindow().isOpen());
    play(*title, "up up right");
    EXPECT_FLOAT_EQ(Audio::getMusicVolume(), 0.55f);
    // Back to the title and out through the exit question.
    play(*title, "esc wait esc wait esc left enter");
    frame();
    EXPECT_TRUE(game->isExitRequested());
    EXPECT_FALSE(game->getWindow().isOpen());
    const std::string saved = readSettingsFile();
    EXPECT_NE(saved.find("\nmusic_volume=55\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nsfx_volume=50\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nresolution=4\n"), std::string::npos) << saved;
}

// The title as drawn at scale 1 while the main menu is open.
TEST_F(StartTest, AnActionThatGaveItsKeyUpInExchangeFlashesItsLineAndTheHintNamesIt) {
    auto title = pushTitle();
    // The capture for accelerate.
    play(*title, "wait enter wait down down down down down down enter wait enter");
    title->handleEvent(menuscript::keyPress(sf::Keyboard::Down));  // item back's key
    title->update(FRAME);
    ASSERT_EQ(title->getMenu().getExchangedAction(), Key::ITEM_BACK);
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(256, 224));
    sf::Image shot;
    capture::ShotFolder shots("rallora_controls");
    int shotNumber = 0;
    const auto drawn = [&] {
        title->draw(target);
        target.display();
        shot = target.getTexture().copyToImage();
        shot.saveToFile(shots.file("exchange_" + std::to_string(shotNumber++)));
    };
    const auto count = [&](int left, int top, int right, int bottom, const sf::Color& colour) {
        int n = 0;
        for (int y = top; y < bottom; y++) {
            for (int x = left; x < right; x++) n += shot.getPixel(x, y) == colour;
        }
        return n;
    };
    // Line n of the panel starts 20 + 10 (n + 2) native pixels down (item back is line 6), the
    // hint at 194; both from x 12. "item back takes x" ends by x 165, the usual hint "enter
    // rebinds key or pad" reaches 228.
    constexpr int ITEM_BACK_TOP = 100, HINT_TOP = 194, SHORT_HINT_END = 170, LONG_HINT_END = 228;
    drawn();
    EXPECT_GT(count(0, ITEM_BACK_TOP, 256, ITEM_BACK_TOP + 8, Color::MenuActive), 100) << "lit";
    EXPECT_EQ(count(0, 0, 256, 224, Color::MenuActive),
              count(0, ITEM_BACK_TOP, 256, ITEM_BACK_TOP + 8, Color::MenuActive))
        << "only that line";
    EXPECT_GT(count(12, HINT_TOP, SHORT_HINT_END, HINT_TOP + 8, Color::MenuSecondary), 100);
    EXPECT_EQ(count(SHORT_HINT_END, HINT_TOP, LONG_HINT_END, HINT_TOP + 8, Color::MenuSecondary), 0)
        << "the short hint";
    for (int k = 0; k < 20; k++) title->update(FRAME);  // a third of a second later
    drawn();
    EXPECT_EQ(count(0, ITEM_BACK_TOP, 256, ITEM_BACK_TOP + 8, Color::MenuActive), 0) << "unlit";
    play(*title, "wait wait");  // the exchange has been shown
    drawn();
    EXPECT_GT(count(SHORT_HINT_END, HINT_TOP, LONG_HINT_END, HINT_TOP + 8, Color::MenuSecondary), 50)
        << "the usual hint again";
}

// The circuit menu shows the highlighted circuit's layout (its minimap) in the upper half, and
// under the circuits the records and the time of the ghost a time trial there would race.
TEST_F(StartTest, TheCircuitMenuShowsTheCircuitsLayoutAndItsGhostsTime) {
    auto title = pushTitle();
    title->waitForBackgroundLoad();
    play(*title, "wait enter wait down down enter wait enter wait");  // time trial, 50 cc
    ASSERT_EQ(title->getMenu().getState(), S::CIRCUIT);
    std::vector<sf::Image> upperHalves;
    // The second line of the first cup is a new circuit's.
    for (const RaceCircuit circuit : {MAPLE_MEADOWS_1, FENNICK_CIRCUIT_1}) {
        SCOPED_TRACE(circuit);
        if (circuit != MAPLE_MEADOWS_1) play(*title, "down");
        ASSERT_EQ(title->getPreviewCircuit(), std::optional<RaceCircuit>(circuit));
        sf::Texture minimap;
        Map::mapTexture(minimap);
        const sf::Image layout = minimap.copyToImage();
        EXPECT_EQ(title->getLayoutTexture().copyToImage().getSize(), layout.getSize());
        // Drawn at the size the screens draw at, the size the minimap is rendered for.
        const sf::Vector2u size = game->getCanvas().getSize();
        sf::RenderTexture target;
        ASSERT_TRUE(target.create(size.x, size.y));
        title->draw(target);
        target.display();
        const sf::Image shot = target.getTexture().copyToImage();
        capture::keepShot(shot, "circuit_menu_" + std::to_string(circuit));
        // The upper half is the circuit's minimap, pixel for pixel.
        ASSERT_EQ(layout.getSize().x, size.x);
        int differing = 0;
        for (unsigned y = 0; y < size.y / 2; y++) {
            for (unsigned x = 0; x < size.x; x++) {
                differing += shot.getPixel(x, y) != layout.getPixel(x, y);
            }
        }
        EXPECT_EQ(differing, 0);
        const std::string folder =
            std::filesystem::path(CIRCUIT_ASSET_NAMES[circuit]).filename().string();
        const std::optional<sf::Time> ghost = GhostFiles::timeToBeat(folder, CCOption::CC_50);
        ASSERT_TRUE(ghost.has_value()) << "the circuit ships a ghost";
        EXPECT_EQ(title->getGhostTime(), ghost);
        upperHalves.push_back(layout);
    }
    EXPECT_NE(upperHalves[0].getPixel(128, 56), upperHalves[1].getPixel(128, 56));
}

TEST_F(StartTest, TheOpenMainMenuIsABlackPanelWithItsLinesInTheirColours) {
    auto title = pushTitle();
    play(*title, "wait enter wait down");
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(256, 224));
    title->draw(target);
    target.display();
    const sf::Image shot = target.getTexture().copyToImage();

    const auto countIn = [](const sf::Image& image, int left, int top, int right, int bottom,
                            const sf::Color& colour) {
        int count = 0;
        for (int y = top; y < bottom; y++) {
            for (int x = left; x < right; x++) count += image.getPixel(x, y) == colour;
        }
        return count;
    };
    const auto countColour = [&](int left, int top, int right, int bottom,
                                 const sf::Color& colour) {
        return countIn(shot, left, top, right, bottom, colour);
    };
    // The panel covers (50, 106) to (206, 218); the landscape shows around it.
    EXPECT_EQ(shot.getPixel(51, 107), sf::Color::Black);
    EXPECT_EQ(shot.getPixel(204, 216), sf::Color::Black);
    EXPECT_NE(shot.getPixel(48, 107), sf::Color::Black);
    EXPECT_NE(shot.getPixel(208, 216), sf::Color::Black);
    // "versus" (line 1) is highlighted, the cursor before it; the other lines are in the
    // normal colour, with no cursor.
    EXPECT_EQ(countColour(70, 128, 130, 136, Color::MenuPrimary), 0);
    EXPECT_GT(countColour(70, 128, 130, 136, Color::MenuPrimaryOnFocus), 20);
    EXPECT_GT(countColour(60, 128, 68, 136, MenuLine::CURSOR_COLOUR), 5) << "the cursor";
    for (const int top : {116, 140, 152, 164, 176, 188, 200}) {
        SCOPED_TRACE(top);
        EXPECT_GT(countColour(70, top, 150, top + 8, Color::MenuPrimary), 20);
        EXPECT_EQ(countColour(70, top, 150, top + 8, Color::MenuPrimaryOnFocus), 0);
        EXPECT_EQ(countColour(60, top, 68, top + 8, MenuLine::CURSOR_COLOUR), 0);
    }
    // Every text on the panel stands out from its black by 4.5 to 1 at least: nothing but the
    // black, its edge, the glyphs' shadow and text colours that clear that.
    const sf::Color shadow = fontShadow();
    for (unsigned y = 113; y < 199; y++) {
        for (unsigned x = 51; x < 205; x++) {
            const sf::Color c = shot.getPixel(x, y);
            if (c == sf::Color::Black || c == Color::MenuEdge || c == shadow) continue;
            ASSERT_GE(contrastOnBlack(c), 4.5f)
                << int(c.r) << "," << int(c.g) << "," << int(c.b) << " at " << x << "," << y;
        }
    }

    // The exit question covers everything in black; "no!" is the highlighted answer.
    play(*title, "esc wait esc");
    ASSERT_EQ(title->getMenu().getState(), S::EXIT_QUESTION);
    title->draw(target);
    target.display();
    const sf::Image question = target.getTexture().copyToImage();
    int black = 0;
    for (unsigned y = 0; y < 224; y++) {
        for (unsigned x = 0; x < 256; x++) black += question.getPixel(x, y) == sf::Color::Black;
    }
    EXPECT_GT(black, 256 * 224 * 8 / 10);
    // The answers are centred on (90, 134) and (166, 134); the chosen one has the cursor too.
    EXPECT_GT(countIn(question, 150, 124, 182, 144, Color::MenuPrimaryOnFocus), 20);
    EXPECT_GT(countIn(question, 130, 124, 150, 144, MenuLine::CURSOR_COLOUR), 10);
    EXPECT_EQ(countIn(question, 54, 124, 74, 144, MenuLine::CURSOR_COLOUR), 0);
    EXPECT_EQ(countIn(question, 74, 124, 106, 144, Color::MenuPrimaryOnFocus), 0);
    EXPECT_GT(countIn(question, 74, 124, 106, 144, Color::MenuPrimary), 20);
    EXPECT_GT(countIn(question, 60, 64, 196, 92, Color::MenuSecondary), 50);
}

// The online panel as a player sees it at window scales 2 and 3: the name typed with its
// cursor, a refusal, a long address scrolled to its end, and the servers used last. Every text
// stays inside the panel, and the panel clear of the logo.
TEST_F(StartTest, TheOnlinePanelKeepsItsTextsInsideAndClearOfTheLogo) {
    Preferences::resetDefaults();
    Preferences::rememberServer("192.168.1.20");
    Preferences::rememberServer("host.example:4000");
    auto title = pushTitle();
    const auto type = [&](const std::string& text) {
        for (const char c : text) {
            sf::Event event;
            event.type = sf::Event::TextEntered;
            event.text.unicode = static_cast<unsigned char>(c);
            title->handleEvent(event);
            title->update(FRAME);
        }
    };
    capture::ShotFolder shots("rallora_online_menu");
    const auto shoot = [&](const std::string& name, const char* step) {
        for (const unsigned int scale : {2u, 3u}) {
            SCOPED_TRACE(name + " at scale " + std::to_string(scale));
            sf::RenderTexture target;
            ASSERT_TRUE(target.create(256 * scale, 224 * scale));
            title->draw(target);
            target.display();
            const sf::Image shot = target.getTexture().copyToImage();
            shot.saveToFile(shots.file(name + "_x" + std::to_string(scale)));
            // The panel (8, 106) to (248, 216): its texts' colours show only inside it.
            int inside = 0, outside = 0;
            for (unsigned int y = 0; y < 224 * scale; y++) {
                for (unsigned int x = 0; x < 256 * scale; x++) {
                    const sf::Color c = shot.getPixel(x, y);
                    const bool text = c == Color::MenuPrimaryOnFocus || c == Color::MenuSecondary;
                    const bool within = x >= 8 * scale && x < 248 * scale && y >= 106 * scale &&
                                        y < 216 * scale;
                    (within ? inside : outside) += text;
                }
            }
            EXPECT_GT(inside, 100) << step;
            EXPECT_EQ(outside, 0) << step;
        }
    };

    play(*title, "wait enter wait down down down down enter");
    shoot("online_lines", "the lines");
    play(*title, "enter wait");  // host: the name is asked
    type("Tumbo2");
    shoot("name_typed", "a name");
    type("#");
    ASSERT_EQ(title->getMenu().getOnline().getMessage(), "no such sign in a name");
    shoot("name_refused", "a refusal");
    play(*title, "esc wait down enter wait");  // join, without a name yet
    type("Tumbo");
    play(*title, "enter");
    ASSERT_EQ(title->getMenu().getOnline().getStep(), OnlineMenu::Step::SERVERS);
    shoot("servers", "the servers used last");
    play(*title, "up enter");
    type("a-very-long-machine-name.of.someone.example:70000");
    play(*title, "enter");
    ASSERT_EQ(title->getMenu().getOnline().getMessage(), "port 70000 out of range");
    shoot("address_refused", "a long address refused");
    Preferences::resetDefaults();
}

}  // namespace
