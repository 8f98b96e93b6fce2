// The trophy ceremony: its texts for every place, series kind and class, its timings, the scene
// it builds on the circuit raced last, its single pop, its tune, and the picture a player sees.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <algorithm>
#include <array>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/game.h"
#include "audio/audio.h"
#include "audiotestsupport.h"
#include "capture_support.h"
#include "entities/driver.h"
#include "entities/item.h"
#include "entities/podium.h"
#include "map/map.h"
#include "race/racegrid.h"
#include "shared/definitions.h"
#include "states/congratulations.h"

namespace {

constexpr int PLAYER = 3;  // "tortel guard": the longest name

// A state under the ceremony, standing for the race manager.
class Below : public State {
   public:
    using State::State;
    std::string string() const override { return "Below"; }
};

// One game serves the whole suite, but the drivers and their ranking are made afresh for each
// test, because a ceremony moves the drivers it is given and disables their control. The fixture
// owns the drivers; standings hold plain pointers to them, so nothing built from standings may be
// used after the test.
class Congratulations : public ::testing::Test {
   protected:
    static void SetUpTestSuite() {
        audiotest::recordingPath();  // a sound device that records, where the machine has none
        game = std::make_unique<Game>(256, 224, 60);
        game->pushState(std::make_shared<Below>(*game));
    }
    // Destroys the game here and not with the other static objects at exit, whose order across
    // source files is not fixed.
    static void TearDownTestSuite() { game.reset(); }

    void SetUp() override {
        for (int c = 0; c < NUM_DRIVERS; c++) {
            drivers[c] = RaceGrid::makeDriver(c, c, CC_100, &positions);
            positions[c] = drivers[c].get();
        }
    }

    // The eight drivers in character order, the player moved to the given place.
    StateCongratulations::Standings standingsWithPlayerAt(int place) const {
        // The others keep their order around the player: for place 2 the characters come out as 0,
        // 3, 1, 2, 4, 5, 6, 7. The place has to lie between 1 and 8, or the insertion would fall
        // outside the list. Points then go down by ten a place, from 80 to 10.
        std::vector<int> order;
        for (int c = 0; c < NUM_DRIVERS; c++) {
            if (c != PLAYER) order.push_back(c);
        }
        order.insert(order.begin() + (place - 1), PLAYER);
        StateCongratulations::Standings standings{};
        for (int i = 0; i < NUM_DRIVERS; i++) {
            standings[i] = {drivers[order[i]].get(), 10 * (NUM_DRIVERS - i)};
        }
        return standings;
    }

    // Runs init by hand and does not push the state, so a test can step and draw it without the
    // game's loop. A test that needs the stack pushes it afterwards.
    std::shared_ptr<StateCongratulations> ceremony(RaceMode mode, CCOption cc, int place,
                                                   int circuit = MAPLE_MEADOWS_1) {
        auto state = std::make_shared<StateCongratulations>(*game, circuit, mode, cc, PLAYER);
        state->init(standingsWithPlayerAt(place));
        return state;
    }

    static std::unique_ptr<Game> game;
    std::array<std::shared_ptr<Driver>, NUM_DRIVERS> drivers;
    RaceRankingArray positions{};
};

std::unique_ptr<Game> Congratulations::game;

using capture::CapturedErrors;

// ---------------------------------------------------------------------------------------------
// Texts and trophies

TEST_F(Congratulations, TextsAndTrophyForTheFirstFourPlacesInEverySeriesKindAndClass) {
    // Indexed by the enum value of the class, which relies on CC_50, CC_100 and CC_150 being 0, 1
    // and 2.
    const std::array<const char*, 3> classes = {"50cc", "100cc", "150cc"};
    const std::array<const char*, 4> ordinals = {"1st", "2nd", "3rd", "4th"};
    for (RaceMode mode : {GRAND_PRIX, VERSUS}) {
        for (CCOption cc : {CC_50, CC_100, CC_150}) {
            // The trophy shelf of the series: small cups in versus, big ones in a grand prix,
            // the hero's cups in a 150cc grand prix.
            const auto& shelf = mode == VERSUS ? StateCongratulations::assetSmallTrophies
                                : cc == CC_150 ? StateCongratulations::assetFennickTrophies
                                               : StateCongratulations::assetBigTrophies;
            for (int place = 1; place <= 4; place++) {
                SCOPED_TRACE(std::string(classes[cc]) + (mode == VERSUS ? " versus" : " gp") +
                             ", place " + std::to_string(place));
                CapturedErrors errors;
                const auto state = ceremony(mode, cc, place);
                EXPECT_EQ(state->getPlayerPlace(), place);
                const auto& lines = state->getTextLines();
                // A grand prix is named by its cup: that of the circuit raced last.
                EXPECT_EQ(lines[0], std::string(classes[cc]) +
                                        (mode == VERSUS ? " versus" : " sprout cup"));
                EXPECT_EQ(lines[1], std::string("tortel guard finished ") + ordinals[place - 1]);
                EXPECT_EQ(lines[2], "thank you for playing!");
                // There is no trophy for the fourth place, so none is asked for. Comparing
                // addresses shows that it is the shelf's own texture and not one that looks the
                // same.
                if (place <= 3) {
                    EXPECT_EQ(&StateCongratulations::trophyTexture(mode, cc, place),
                              &shelf[place - 1]);
                }
                EXPECT_EQ(errors.text(), "");
            }
        }
    }
}

TEST_F(Congratulations, AnUnknownClassOrModeIsReportedOnceAndLeavesItsPartOfTheLineEmpty) {
    sf::RenderTexture target;
    target.create(game->getCanvas().getSize().x, game->getCanvas().getSize().y);
    {
        // Class 7 is outside the enum. Its part of the line stays empty, which leaves ' versus'
        // with its leading space. Three rounds of stepping and drawing must add no further
        // message, or the error stream would fill up with one for each frame.
        CapturedErrors errors;
        const auto state = ceremony(VERSUS, static_cast<CCOption>(7), 1);
        EXPECT_EQ(state->getTextLines()[0], " versus");
        for (int k = 0; k < 3; k++) {
            state->fixedUpdate(FIXED_STEP);
            state->draw(target);
        }
        EXPECT_EQ(errors.text(), "Error: invalid CC option\n");
    }
    {
        CapturedErrors errors;
        const auto state = ceremony(static_cast<RaceMode>(-1), CC_100, 2);
        EXPECT_EQ(state->getTextLines()[0], "100cc");
        state->draw(target);
        EXPECT_EQ(errors.text(), "Error: invalid race mode\n");
    }
}

TEST(CongratulationsTimeline, FadePanelsTrophyCameraAndBannerAtTheirMoments) {
    using S = StateCongratulations;
    // The values lie on straight lines. The fade is 255 * (1 - t / 2) cut to a whole number, so
    // 1.25 s gives 95. The panels start at 4 s and need 6 s for the full width: 5.5 s gives 1.5 /
    // 6 = 0.25, and 12 s gives 8 / 6, as the share is not held at 1. The trophy goes from 0 to 255
    // between 7 and 10 s. The camera distance loses 0.4 a second from 1.02 until it rests at 0.02
    // from 2.5 s on.
    const struct {
        float seconds;
        int fade;
        float panel;  // share of the width each panel has moved
        int trophy;
        float camera;
    } moments[] = {
        {0.0f, 255, 0.0f, 0, 1.02f},    {1.0f, 127, 0.0f, 0, 0.62f},
        {1.25f, 95, 0.0f, 0, 0.52f},    {2.0f, 0, 0.0f, 0, 0.22f},
        {2.5f, 0, 0.0f, 0, 0.02f},      {4.0f, 0, 0.0f, 0, 0.02f},
        {5.5f, 0, 0.25f, 0, 0.02f},     {7.0f, 0, 0.5f, 0, 0.02f},
        {8.5f, 0, 0.75f, 127, 0.02f},   {10.0f, 0, 1.0f, 255, 0.02f},
        {12.0f, 0, 1.333333f, 255, 0.02f},
    };
    for (const auto& m : moments) {
        const sf::Time t = sf::seconds(m.seconds);
        EXPECT_EQ(S::fadeAlpha(t), m.fade) << m.seconds << " s";
        EXPECT_NEAR(S::panelShift(t), m.panel, 1e-5f) << m.seconds << " s";
        EXPECT_EQ(S::trophyAlpha(t), m.trophy) << m.seconds << " s";
        EXPECT_NEAR(S::cameraDistance(t), m.camera, 1e-5f) << m.seconds << " s";
    }
    // The distance of 1.02 times a displacement of 0.35 along y gives the camera's starting offset
    // from the podium.
    EXPECT_FLOAT_EQ(S::cameraDistance(sf::Time::Zero) * S::CAMERA_DISPLACEMENT.y, 0.357f);

    // A frame lasts three updates and there are eight of them, so the count starts over after 24:
    // update 23 shows frame 7 and update 24 frame 0.
    const struct {
        int updates, frame;
    } frames[] = {{0, 0}, {2, 0}, {3, 1}, {5, 1}, {6, 2}, {21, 7}, {23, 7}, {24, 0}, {27, 1}};
    for (const auto& f : frames) {
        EXPECT_EQ(S::animationFrame(f.updates), f.frame) << f.updates << " updates";
    }
}

// ---------------------------------------------------------------------------------------------
// The scene and the state's life

TEST_F(Congratulations, ScenePodiumFishesAndTheFirstThreeOnTheirStepsFacingTheCamera) {
    const auto state = ceremony(GRAND_PRIX, CC_100, 2, GRUMAK_CASTLE_1);
    EXPECT_EQ(Map::getCourse(), CIRCUIT_ASSET_NAMES[GRUMAK_CASTLE_1]);
    EXPECT_EQ(state->getTextLines()[0], "100cc ember cup") << "the cup of the circuit raced last";
    // Start positions are in pixels, so the midpoint between the first two places is divided by
    // 1024 before it is compared with anything in the scene.
    const sf::Vector2f centre =
        (Map::getPlayerInitialPosition(2) + Map::getPlayerInitialPosition(1)) / 2.0f;
    EXPECT_EQ(state->getPodiumCentre(), centre / 1024.0f);

    std::vector<std::string> items;
    for (const auto& item : state->getScene().getItems()) items.push_back(item->name());
    EXPECT_EQ(items, (std::vector<std::string>{"Podium", "FloatingFish", "FloatingFish",
                                               "FloatingFish"}));
    EXPECT_EQ(state->getScene().getItems()[0]->position, centre / 1024.0f);

    const auto standings = standingsWithPlayerAt(2);
    const auto& scene = state->getDrivers();
    for (int i = 0; i < 3; i++) {
        const Driver& driver = *standings[i].first;
        EXPECT_EQ(scene[i].get(), &driver) << "place " << i + 1;
        const auto& step = StateCongratulations::PODIUM_DISPLACEMENTS[i];
        EXPECT_EQ(driver.position, state->getPodiumCentre() + sf::Vector2f(step[0], step[1]));
        EXPECT_EQ(driver.height, step[2]);
        // This faces positive y, the side the camera comes from; the camera looks back at them
        // along -PI / 2.
        EXPECT_FLOAT_EQ(driver.posAngle, PI / 2.0f);
        EXPECT_EQ(driver.controlType, DriverControlType::DISABLED);
        EXPECT_TRUE(driver.isVisible());
    }
    // The array has a place for each of the eight drivers. The five behind the podium are not in
    // the scene, and the camera fills their places so that none is null.
    for (int i = 3; i < NUM_DRIVERS; i++) EXPECT_EQ(scene[i], state->getCamera());
    // The drivers stay the race manager's.
    EXPECT_EQ(drivers[PLAYER].use_count(), 1);
}

TEST_F(Congratulations, CameraGlidesUpToThePodiumAndTheStatePopsItselfOnceAfterFifteenSeconds) {
    const auto state = ceremony(VERSUS, CC_50, 4);
    // Taken before the push: after a single pop the stack must be back at this size, with Below on
    // top.
    const std::size_t stack = game->getStackSize();
    game->pushState(state);
    const sf::Vector2f centre = state->getPodiumCentre();
    const Driver& camera = *state->getCamera();
    EXPECT_FLOAT_EQ(camera.position.y - centre.y, 0.357f);
    EXPECT_FLOAT_EQ(camera.posAngle, -PI / 2.0f);
    EXPECT_EQ(camera.position.x, centre.x);

    // 75 steps come to just under 1.25 s, where the distance is 1.02 - 0.5 = 0.52. Times 0.35 this
    // makes 0.182, the same as 0.357 - 0.175.
    for (int k = 0; k < 75; k++) state->fixedUpdate(FIXED_STEP);
    EXPECT_NEAR(camera.position.y - centre.y, 0.357f - 0.175f, 1e-4f);
    // 150 steps end a little short of 2.5 s, so it takes the 151st for the camera to come to rest,
    // at 0.02 * 0.35 = 0.007.
    for (int k = 75; k < 151; k++) state->fixedUpdate(FIXED_STEP);
    EXPECT_NEAR(camera.position.y - centre.y, 0.007f, 1e-6f);

    // 900 steps of 16666 microseconds are just under 15 s; the pop comes with the next.
    for (int k = 151; k < 900; k++) state->fixedUpdate(FIXED_STEP);
    EXPECT_FALSE(state->isPopped());
    state->fixedUpdate(FIXED_STEP);
    EXPECT_TRUE(state->isPopped());
    // None of these steps may ask for another pop, which would take Below off the stack too, nor
    // move the camera any further.
    for (int k = 0; k < 30; k++)
        state->fixedUpdate(FIXED_STEP);  // steps go on until the pop is done
    EXPECT_EQ(camera.position, centre + 0.02f * StateCongratulations::CAMERA_DISPLACEMENT);

    // The pop asked for above takes effect in the game's frame. With a frame time of zero, the
    // frame adds no time of its own to the ceremony.
    game->runFrame(sf::Time::Zero);
    EXPECT_EQ(game->getStackSize(), stack) << "exactly one pop";
    EXPECT_EQ(game->getTopState()->string(), "Below");
}

TEST_F(Congratulations, TheTuneFitsThePlayersPlaceAndAFittingTuneAlreadyPlayingGoesOn) {
    if (!Audio::getBuffer(SFX::DING)) GTEST_SKIP() << "no sound device";
    Audio::play(Music::TOURNAMENT_WIN, true);
    // The returned state is dropped at the end of the statement and the music plays on, so the
    // tune does not depend on the ceremony still being there.
    ceremony(GRAND_PRIX, CC_100, 4);
    EXPECT_TRUE(Audio::isMusicPlaying(Music::TOURNAMENT_LOSE));
    EXPECT_FALSE(Audio::isMusicPlaying(Music::TOURNAMENT_WIN));

    ceremony(GRAND_PRIX, CC_100, 3);
    EXPECT_TRUE(Audio::isMusicPlaying(Music::TOURNAMENT_WIN));

    Audio::stopMusic();
    ceremony(VERSUS, CC_150, 1);
    EXPECT_TRUE(Audio::isMusicPlaying(Music::TOURNAMENT_WIN)) << "never a silent ceremony";
    Audio::stopMusic();
}

// ---------------------------------------------------------------------------------------------
// The picture

// Pictures of one ceremony at chosen moments, saved for a look when RALLORA_KEEP_SCREENSHOTS
// is set. Boxes are given on the 256 x 224 canvas.
class CeremonyPictures {
   public:
    CeremonyPictures(const Game& game, std::shared_ptr<StateCongratulations> state,
                     const std::string& name)
        : state(std::move(state)), name(name), shots("rallora_ceremony") {
        target.create(game.getCanvas().getSize().x, game.getCanvas().getSize().y);
        // Target pixels to one canvas pixel. The boxes are given for a canvas 256 wide and are
        // scaled by this, so the checks do not depend on the real size.
        unit = static_cast<float>(target.getSize().x) / 256.0f;
        font.loadFromFile("assets/gui/letters.png");
    }

    // Runs fixed steps up to the moment and takes the picture there.
    const sf::Image& at(float seconds) {
        // Adding half a step ends the loop at the step nearest to the moment: for 0.5 s it stops
        // after 30 steps, at 0.49998 s. The state cannot go back, so the moments have to be asked
        // for in rising order.
        while (state->getTime() + FIXED_STEP / 2LL <= sf::seconds(seconds))
            state->fixedUpdate(FIXED_STEP);
        // Whatever the state leaves unpainted stays magenta, and magenta() counts it.
        target.clear(sf::Color::Magenta);
        state->draw(target);
        target.display();
        picture = target.getTexture().copyToImage();
        std::ostringstream file;
        file << name << "_" << seconds << "s";
        picture.saveToFile(shots.file(file.str()));
        return picture;
    }

    // Pixels in the box that are not black (inside) or, with outside set, in the band but
    // outside the box.
    int lit(float left, float top, float right, float bottom) const {
        int count = 0;
        forEach(left, top, right, bottom, [&](const sf::Color& c) {
            count += c.r > 0 || c.g > 0 || c.b > 0;
        });
        return count;
    }
    int brightest(float left, float top, float right, float bottom) const {
        int most = 0;
        forEach(left, top, right, bottom, [&](const sf::Color& c) {
            most = std::max({most, int(c.r), int(c.g), int(c.b)});
        });
        return most;
    }
    int magenta() const {
        int count = 0;
        forEach(0, 0, 256, 224, [&](const sf::Color& c) { count += c == sf::Color::Magenta; });
        return count;
    }
    // Pixels of a colour of `colours` that neither black nor the font have: the font's ink
    // outlines, like the pictures', tell nothing.
    int ofColours(const sf::Image& colours, float left, float top, float right, float bottom) const {
        std::vector<sf::Uint32> palette = paletteOf(colours);
        std::vector<sf::Uint32> common = paletteOf(font);
        common.push_back(sf::Color::Black.toInteger());
        // Black was added at the end, and binary_search needs a sorted list. The palette needs no
        // second sort, because remove_if keeps the order of what is left.
        std::sort(common.begin(), common.end());
        palette.erase(std::remove_if(palette.begin(), palette.end(),
                                     [&](sf::Uint32 c) {
                                         return std::binary_search(common.begin(), common.end(), c);
                                     }),
                      palette.end());
        int count = 0;
        forEach(left, top, right, bottom, [&](const sf::Color& c) {
            // The match is exact, so a picture that is half faded, and thus mixed with what lies
            // behind it, is not counted. The tests judge such a moment by brightness instead.
            count += std::binary_search(palette.begin(), palette.end(), c.toInteger());
        });
        return count;
    }

   private:
    static std::vector<sf::Uint32> paletteOf(const sf::Image& image) {
        std::vector<sf::Uint32> palette;
        for (unsigned y = 0; y < image.getSize().y; y++) {
            for (unsigned x = 0; x < image.getSize().x; x++) {
                const sf::Color c = image.getPixel(x, y);
                // A half-transparent pixel is mixed with its background when drawn, so its own
                // colour would not turn up in the picture.
                if (c.a == 255) palette.push_back(c.toInteger());
            }
        }
        std::sort(palette.begin(), palette.end());
        palette.erase(std::unique(palette.begin(), palette.end()), palette.end());
        return palette;
    }

    template <typename F>
    void forEach(float left, float top, float right, float bottom, F f) const {
        const sf::Vector2u size = picture.getSize();
        // The right and bottom edges are left out, so boxes side by side share no pixel, and what
        // lies past the picture is skipped. The left edge is held at 0 because turning a negative
        // float into an unsigned number is undefined.
        for (unsigned y = unsigned(top * unit); y < unsigned(bottom * unit) && y < size.y; y++) {
            for (unsigned x = unsigned(std::max(0.0f, left) * unit);
                 x < unsigned(right * unit) && x < size.x; x++) {
                f(picture.getPixel(x, y));
            }
        }
    }

    std::shared_ptr<StateCongratulations> state;
    std::string name;
    sf::RenderTexture target;
    sf::Image picture;
    sf::Image font;
    capture::ShotFolder shots;
    float unit;
};

// The canvas rows of the parts of the picture: under a trophy the bottom band starts higher.
constexpr float TOP_BAND_END = 50.0f, BOTTOM_BAND_TOP = 162.0f, TROPHY_BAND_TOP = 146.0f,
                CANVAS_HEIGHT = 224.0f;
// The trophy's box on the canvas (16 x 16 pixels at two canvas pixels each), and the first of
// the three lines under it.
constexpr float TROPHY_LEFT = 112.0f, TROPHY_TOP = 149.0f, TROPHY_SIZE = 32.0f;
constexpr float LINES_UNDER_TROPHY = 187.0f;

TEST_F(Congratulations, AWinnersCeremonyFadesInRevealsTheTrophyAndShowsTheTexts) {
    CeremonyPictures shots(*game, ceremony(GRAND_PRIX, CC_150, 1), "win");
    const sf::Image trophy = StateCongratulations::assetFennickTrophies[0].copyToImage();
    const sf::Image podium = Podium::assetPodium.get()->copyToImage();

    shots.at(0.5f);
    EXPECT_EQ(shots.magenta(), 0) << "the whole window is drawn";
    // The fade's alpha at 0.5 s is 255 * 0.75, cut to 191, so even a white pixel keeps no more
    // than 64 levels. The 2 allows for rounding in the blend.
    EXPECT_LE(shots.brightest(0, 0, 256, CANVAS_HEIGHT), 255 - 191 + 2) << "three quarters dark";

    // A quiet moment: the fade ended at 2 s and the panels do not move before 4 s, so scene,
    // banner and closed panels can be checked at full brightness.
    shots.at(3.0f);
    EXPECT_GT(shots.lit(0, TOP_BAND_END, 256, TROPHY_BAND_TOP), 0.9f * 256 * 96)
        << "the scene fills its band";
    EXPECT_GT(shots.ofColours(podium, 64, TOP_BAND_END, 192, TROPHY_BAND_TOP), 300)
        << "the podium in the middle of the scene";
    EXPECT_GT(shots.lit(40, 0, 216, TOP_BAND_END), 1500) << "ribbon, banner and digit";
    // The closed panels hide the texts: only the whole trophy stands on them.
    EXPECT_EQ(shots.lit(0, TROPHY_BAND_TOP, TROPHY_LEFT, CANVAS_HEIGHT), 0);
    EXPECT_EQ(shots.lit(TROPHY_LEFT + TROPHY_SIZE, TROPHY_BAND_TOP, 256, CANVAS_HEIGHT), 0);
    EXPECT_EQ(shots.lit(0, TROPHY_TOP + TROPHY_SIZE, 256, CANVAS_HEIGHT), 0);
    EXPECT_GT(shots.ofColours(trophy, TROPHY_LEFT, TROPHY_TOP, TROPHY_LEFT + TROPHY_SIZE,
                              TROPHY_TOP + TROPHY_SIZE),
              200);

    // Half-way through the opening each half of the trophy has moved a quarter of the width.
    shots.at(5.5f);
    // The trophy spans columns 112 to 144 and splits at 128. A quarter of 256 is 64, which puts
    // the left half at 48 to 64 and the right half at 192 to 208, with nothing of it left in
    // between.
    EXPECT_GT(shots.ofColours(trophy, TROPHY_LEFT - 64, TROPHY_TOP, TROPHY_LEFT - 48,
                              TROPHY_TOP + TROPHY_SIZE),
              40);
    EXPECT_GT(shots.ofColours(trophy, TROPHY_LEFT + 16 + 64, TROPHY_TOP, TROPHY_LEFT + 96,
                              TROPHY_TOP + TROPHY_SIZE),
              40);
    EXPECT_EQ(shots.ofColours(trophy, TROPHY_LEFT, TROPHY_TOP, TROPHY_LEFT + TROPHY_SIZE,
                              TROPHY_TOP + TROPHY_SIZE),
              0);
    // Each panel has moved 64 away from the middle at 128, so the texts show between columns 64
    // and 192.
    EXPECT_GT(shots.lit(64, LINES_UNDER_TROPHY, 192, CANVAS_HEIGHT), 500) << "texts uncovered";

    const float trophyBottom = TROPHY_TOP + TROPHY_SIZE;
    shots.at(8.5f);
    const int halfLit = shots.brightest(TROPHY_LEFT, TROPHY_TOP, TROPHY_LEFT + TROPHY_SIZE, trophyBottom);
    shots.at(12.0f);
    const int fullLit = shots.brightest(TROPHY_LEFT, TROPHY_TOP, TROPHY_LEFT + TROPHY_SIZE, trophyBottom);
    // At alpha 127 the trophy's exact colours are gone, so the brightest channel is compared: a
    // full 255 should come down to about 127. The multiplication has to come first, as 127 / 255
    // in whole numbers is 0.
    EXPECT_NEAR(halfLit, fullLit * 127 / 255, 3) << "the trophy half faded in at 8.5 s";
    EXPECT_GT(shots.ofColours(trophy, TROPHY_LEFT, TROPHY_TOP, TROPHY_LEFT + TROPHY_SIZE, trophyBottom),
              50);
    // The three lines under the trophy, nothing of them beside it.
    EXPECT_GT(shots.lit(0, LINES_UNDER_TROPHY, 256, CANVAS_HEIGHT), 1500) << "three lines of text";
    EXPECT_EQ(shots.lit(0, TROPHY_BAND_TOP, TROPHY_LEFT, LINES_UNDER_TROPHY - 1), 0);
    EXPECT_EQ(shots.lit(TROPHY_LEFT + TROPHY_SIZE, TROPHY_BAND_TOP, 256, LINES_UNDER_TROPHY - 1), 0);
}

TEST_F(Congratulations, AFourthPlaceGetsAWordOfComfortTheTextsAtOnceAndNoTrophy) {
    CeremonyPictures shots(*game, ceremony(VERSUS, CC_50, 4), "fourth");
    const sf::Image ribbon = StateCongratulations::assetRibbon.copyToImage();
    // These are in rising order, as at() needs, and cover the fade and the time in which a trophy
    // would be revealed. The words are found at 0.5 s too, because lit() counts anything that is
    // not black, however dark.
    for (float seconds : {0.5f, 3.0f, 5.5f, 8.5f, 12.0f}) {
        SCOPED_TRACE(std::to_string(seconds) + " s");
        shots.at(seconds);
        EXPECT_EQ(shots.magenta(), 0);
        EXPECT_GT(shots.lit(20, 20, 236, 28), 300) << "better luck next time!";
        EXPECT_EQ(shots.lit(0, 0, 256, 19), 0) << "nothing above the words";
        EXPECT_EQ(shots.ofColours(ribbon, 0, 0, 256, TOP_BAND_END), 0);
        EXPECT_GT(shots.lit(0, 176, 256, 208), 1500) << "three lines of text from the start";
        // Without a trophy the bottom band starts at row 162 instead of 146, and it stays black
        // down to the first line of text.
        EXPECT_EQ(shots.lit(0, BOTTOM_BAND_TOP, 256, 175), 0) << "no trophy above them";
    }
}

}  // namespace
