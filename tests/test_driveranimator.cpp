/*
 * Checks how a kart's sprite gets its frame, mirroring, scale, colour and offset from the driving
 * state, and when textures come into being. A test typically puts an animator into a state with a
 * call such as goRight, hit or star, runs update for a set number of fixed steps, then reads the
 * frame number and the sprite. The number of updates matters, because spin, smoke, sway and the
 * timed effects move on with each one. Frame numbers and scales work without any picture, while
 * frame textures exist only after loadTextures. Colour and angle arithmetic is tested without the
 * fixture's painted sheet.
 */
#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>

#include <cmath>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "entities/driver.h"
#include "entities/driveranimator.h"
#include "map/circuit.h"
#include "map/map.h"
#include "shared/definitions.h"

namespace {


// Frame k of the sheet's second row is painted in a colour of its own; the first row in grey.
sf::Color frameColour(int k) { return sf::Color(static_cast<sf::Uint8>(10 + 20 * k), 100, 200); }

// Paints a throwaway sprite sheet for each test, so a frame can be recognised by its colour alone
// and no game picture is needed.
class DriverAnimatorTest : public ::testing::Test {
   protected:
    void SetUp() override {
        // One folder per test process: ctest runs several of these tests at once.
        directory = std::filesystem::temp_directory_path() /
                    ("rallora_animator_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(directory);
        sheetPath = (directory / "sheet.png").string();
        sf::Image sheet;
        // The first row keeps this grey. Its green value of 90 differs from the 100 in every frame
        // colour, so a frame cut from the wrong row cannot pass as a right one.
        sheet.create(12 * 32, 64, sf::Color(90, 90, 90));
        for (int k = 0; k < 12; k++) {
            for (unsigned y = 32; y < 64; y++) {
                for (unsigned x = 0; x < 32; x++) sheet.setPixel(k * 32 + x, y, frameColour(k));
            }
        }
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a
        // sheet that was never written.
        ASSERT_TRUE(sheet.saveToFile(sheetPath));
    }
    void TearDown() override { std::filesystem::remove_all(directory); }

    // The path passed on points into sheetPath, a fixture member, so it stays valid for as long as
    // the test's animators live.
    DriverAnimator make() { return DriverAnimator(sheetPath.c_str()); }

    std::filesystem::path directory;
    std::string sheetPath;
};

// One steering input and the picture expected for it. speedTurn is positive for a right turn, so a
// sign opposite to direction means the kart is still turning the other way.
struct TurnCase {
    const char* name;
    int direction;  // 1 right, -1 left, 0 forward
    bool hard;
    float speedTurn;
    int frame;
    bool mirrored;
};

TEST_F(DriverAnimatorTest, FrameAndMirrorFollowTurnDirectionSpeedAndDrift) {
    const TurnCase cases[] = {
        {"forward", 0, false, 0.7f, 0, false},
        {"right light", 1, false, 0.1f, 1, false},
        {"right against its turn", 1, false, -0.3f, 1, false},
        {"right medium", 1, false, 0.3f, 2, false},
        {"right hard", 1, false, 0.6f, 3, false},
        {"right drifting", 1, true, 0.6f, 4, false},
        {"right drifting slowly", 1, true, 0.3f, 2, false},
        {"left light", -1, false, -0.1f, 1, true},
        {"left against its turn", -1, false, 0.3f, 1, true},
        {"left medium", -1, false, -0.3f, 2, true},
        {"left hard", -1, false, -0.6f, 3, true},
        {"left drifting", -1, true, -0.6f, 4, true},
    };
    for (const TurnCase& c : cases) {
        // A fresh animator for each row keeps the state of one case out of the next.
        DriverAnimator animator = make();
        if (c.direction > 0) animator.goRight(c.hard);
        if (c.direction < 0) animator.goLeft(c.hard);
        if (c.direction == 0) animator.goForward();
        animator.update(0.1f, c.speedTurn, 0.0f, FIXED_STEP);
        EXPECT_EQ(animator.getFrame(), c.frame) << c.name;
        EXPECT_FLOAT_EQ(animator.sprite.getScale().x, c.mirrored ? -2.0f : 2.0f) << c.name;
        EXPECT_FLOAT_EQ(animator.sprite.getScale().y, 2.0f) << c.name;
    }
}

TEST_F(DriverAnimatorTest, SpinTurnsOnceInSixteenUpdatesMirroringTheSecondHalf) {
    DriverAnimator animator = make();
    animator.hit();
    EXPECT_FALSE(animator.canDrive());
    for (int update = 1; update <= 16; update++) {
        animator.update(0.0f, 0.0f, 0.0f, FIXED_STEP);
        // The index moves two places per update, so update 8 gives 16, not yet mirrored, updates 9
        // to 15 give 18 to 30, mirrored, and update 16 wraps to 0.
        const int index = (2 * update) % 32;
        EXPECT_EQ(animator.spinIndex, index);
        EXPECT_EQ(animator.getFrame(), DriverAnimator::FRAME_TABLE[index]);
        EXPECT_EQ(animator.sprite.getScale().x < 0.0f, index > 16) << "update " << update;
    }
    EXPECT_EQ(animator.getFrame(), 0);
    animator.goForward();
    EXPECT_TRUE(animator.canDrive());
}

TEST_F(DriverAnimatorTest, FallingShrinksTheKartEveryUpdateKeepingItsFrame) {
    DriverAnimator animator = make();
    animator.goRight(false);
    animator.update(0.0f, 0.3f, 0.0f, FIXED_STEP);
    animator.fall();
    for (int k = 0; k < 3; k++) animator.update(0.0f, 0.0f, 0.0f, FIXED_STEP);
    // Start scale 1, three shrinks by 0.9 and the sprite's base scale of 2 give 1.458. The frame
    // stays at 2, from the turn at 0.3, although the falling updates pass a turning speed of 0.
    const float expected = 1.0f * 0.9f * 0.9f * 0.9f * 2.0f;
    EXPECT_FLOAT_EQ(animator.sprite.getScale().x, expected);
    EXPECT_FLOAT_EQ(animator.sprite.getScale().y, expected);
    EXPECT_EQ(animator.getFrame(), 2);
    animator.reset();
    EXPECT_EQ(animator.getFrame(), 0);
    EXPECT_FLOAT_EQ(animator.sprite.getScale().x, 2.0f);
    EXPECT_EQ(animator.getState(), DriverAnimator::GO_FORWARD);
}

TEST_F(DriverAnimatorTest, ShrunkAndFlattenedKartIsHalfAsWideAndAQuarterAsHighUntilBothEnd) {
    DriverAnimator animator = make();
    animator.small(sf::seconds(0.02f));
    animator.smash(sf::seconds(0.04f));
    animator.update(0.0f, 0.0f, 0.0f, FIXED_STEP);
    EXPECT_FLOAT_EQ(animator.sprite.getScale().x, 1.0f);
    EXPECT_FLOAT_EQ(animator.sprite.getScale().y, 0.5f);
    animator.update(0.0f, 0.0f, 0.0f, FIXED_STEP);  // the shrink runs out during this update
    EXPECT_FLOAT_EQ(animator.sprite.getScale().x, 1.0f);
    animator.update(0.0f, 0.0f, 0.0f, FIXED_STEP);  // and the flattening during this one
    EXPECT_FLOAT_EQ(animator.sprite.getScale().x, 2.0f);
    EXPECT_FLOAT_EQ(animator.sprite.getScale().y, 1.0f);
    animator.update(0.0f, 0.0f, 0.0f, FIXED_STEP);
    EXPECT_FLOAT_EQ(animator.sprite.getScale().y, 2.0f);
}

TEST_F(DriverAnimatorTest, StarCyclesTheKartsColourThenReturnsToWhite) {
    DriverAnimator animator = make();
    animator.star(sf::seconds(0.04f));
    animator.update(0.0f, 0.0f, 0.0f, FIXED_STEP);
    EXPECT_EQ(animator.sprite.getColor(), sf::Color(255, 0, 0));
    // The sprite is coloured with the current hue before the hue moves on by 7, so the first
    // update shows hue 0 (red) and the second shows hue 7.
    EXPECT_EQ(animator.getStarHue(), 7);
    animator.update(0.0f, 0.0f, 0.0f, FIXED_STEP);
    EXPECT_EQ(animator.sprite.getColor(), DriverAnimator::hsv(7, 1.0f, 1.0f));
    animator.update(0.0f, 0.0f, 0.0f, FIXED_STEP);
    animator.update(0.0f, 0.0f, 0.0f, FIXED_STEP);
    EXPECT_EQ(animator.sprite.getColor(), sf::Color::White);
    EXPECT_EQ(animator.getStarHue(), 0);
}

TEST(DriverAnimatorColour, HsvWrapsHuesAndClampsSaturationAndValue) {
    struct Case {
        int hue;
        float saturation, value;
        sf::Color expected;
    };
    // Hues wrap by whole turns, so -120 is 240 and 420 is 60. Saturation 2 acts as 1 and value -1
    // as 0. Channels are cut off, not rounded: at hue 30 and half saturation, 191.25 becomes 191
    // and 127.5 becomes 127.
    const Case cases[] = {
        {0, 1.0f, 1.0f, {255, 0, 0}},       {120, 1.0f, 1.0f, {0, 255, 0}},
        {240, 1.0f, 1.0f, {0, 0, 255}},     {-120, 1.0f, 1.0f, {0, 0, 255}},
        {420, 1.0f, 1.0f, {255, 255, 0}},   {30, 0.5f, 1.0f, {255, 191, 127}},
        {30, 2.0f, 1.0f, {255, 127, 0}},    {300, 1.0f, -1.0f, {0, 0, 0}},
        {0, 0.0f, 1.0f, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DriverAnimator::hsv(c.hue, c.saturation, c.value), c.expected) << "hue " << c.hue;
    }
}

TEST(DriverAnimatorView, SectorIsTheNearestOfThirtyTwoAndWrapsPastTheLast) {
    const float sector = PI / 16.0f;
    struct Case {
        float angle;
        int sector;
    };
    // An angle exactly halfway between two sectors, PI / 32, goes to the lower one, and the next
    // larger float goes to sector 1. Just under a full turn the nearest sector would be 32, which
    // must wrap to 0 to stay within a 32-entry table. A negative angle such as -1 gives 0.
    const Case cases[] = {
        {0.0f, 0},
        {-1.0f, 0},
        {PI / 32.0f, 0},
        {std::nextafter(PI / 32.0f, 1.0f), 1},
        {sector, 1},
        {PI, 16},
        {1.5f * PI, 24},
        {31.0f * sector, 31},
        {std::nextafter(2.0f * PI, 0.0f), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DriverAnimator::viewSector(c.angle), c.sector) << "angle " << c.angle;
    }
}

TEST_F(DriverAnimatorTest, ViewSpriteShowsTheSideTheCameraSeesAtCourseScale) {
    DriverAnimator animator = make();
    struct Case {
        float angle;
        int frame;
        bool mirrored;
    };
    // Angles outside one turn must be wrapped before the sector is looked up: -PI has to show
    // frame 11 like PI, whereas viewSector alone gives 0 for a negative angle such as -1.
    const Case cases[] = {
        {0.0f, 0, true},           {PI / 2.0f, 7, true},       {PI, 11, false},
        {1.5f * PI, 7, false},     {2.0f * PI + PI / 2.0f, 7, true},
        {std::nextafter(2.0f * PI, 0.0f), 0, false},
        // A kart facing the camera from the other side: seen from the front, not the back.
        {-PI, 11, false},          {-PI / 2.0f, 7, false},     {-0.01f, 0, false},
    };
    for (const Case& c : cases) {
        animator.setViewSprite(c.angle);
        EXPECT_EQ(animator.getFrame(), c.frame) << "angle " << c.angle;
        EXPECT_FLOAT_EQ(animator.sprite.getScale().x, c.mirrored ? -0.4107143f : 0.4107143f)
            << "angle " << c.angle;
        EXPECT_FLOAT_EQ(animator.sprite.getScale().y, 0.4107143f);
    }
    animator.small(sf::seconds(1.0f));
    animator.smash(sf::seconds(1.0f));
    // No update runs in between: setViewSprite applies the shrink and the flattening itself,
    // giving about 0.205 wide and 0.103 high.
    animator.setViewSprite(PI);
    EXPECT_FLOAT_EQ(animator.sprite.getScale().x, 0.4107143f * 0.5f);
    EXPECT_FLOAT_EQ(animator.sprite.getScale().y, 0.4107143f * 0.5f * 0.5f);
}

TEST_F(DriverAnimatorTest, SpinningKartKeepsItsSpinFrameWhateverTheView) {
    DriverAnimator animator = make();
    animator.hit();
    for (int k = 0; k < 10; k++) animator.update(0.0f, 0.0f, 0.0f, FIXED_STEP);  // spin index 20
    animator.setViewSprite(PI);
    EXPECT_EQ(animator.getFrame(), DriverAnimator::FRAME_TABLE[20]);
    // Index 20 lies in the mirrored half of the spin, hence the minus sign. The view from PI alone
    // would have given frame 11 unmirrored.
    EXPECT_FLOAT_EQ(animator.sprite.getScale().x, -0.4107143f);
}

TEST_F(DriverAnimatorTest, MinimapIconTurnsWithTheKartsHeading) {
    DriverAnimator animator = make();
    // getFrameTexture returns nullptr until the textures are loaded, so loading first makes the
    // comparison below one between real textures.
    animator.loadTextures();
    struct Case {
        float heading;
        int frame;
        bool mirrored;
    };
    // Heading up the course shows the kart from behind; heading down, from the front.
    const Case cases[] = {
        {-PI / 2.0f, 0, false}, {0.0f, 7, false}, {PI / 2.0f, 11, false}, {PI, 7, true},
        {-PI, 7, true},
    };
    for (const Case& c : cases) {
        const sf::Sprite icon = animator.getMinimapSprite(c.heading, 0.75f);
        EXPECT_EQ(icon.getTexture(), animator.getFrameTexture(c.frame)) << c.heading;
        // The requested scale of 0.75 is multiplied by the base scale of 2.
        EXPECT_FLOAT_EQ(icon.getScale().x, c.mirrored ? -1.5f : 1.5f) << c.heading;
        EXPECT_FLOAT_EQ(icon.getScale().y, 1.5f);
    }
    // The kart's own sprite is left as it was.
    EXPECT_EQ(animator.getFrame(), 0);
}

// Pictures are read only by what draws them: an animator that only animates (a kart raced
// without a window) never reads its sheet nor makes a texture.
TEST_F(DriverAnimatorTest, NothingIsReadOrMadeBeforeTheFirstDrawing) {
    DriverAnimator animator = make();
    // With the sheet gone, the updates below have to choose their frame without any picture to
    // read.
    std::filesystem::remove(sheetPath);
    animator.goRight(true);
    for (int k = 0; k < 10; k++) animator.update(0.1f, 0.9f, 0.0f, FIXED_STEP);
    EXPECT_FALSE(animator.hasTextures());
    EXPECT_EQ(animator.getFrameTexture(0), nullptr);
    EXPECT_EQ(animator.sprite.getTexture(), nullptr);
    EXPECT_EQ(animator.getFrame(), 4);
}

TEST_F(DriverAnimatorTest, FramesAreCutFromTheSecondRowOfTheSheet) {
    DriverAnimator animator = make();
    animator.loadTextures();
    for (int k = 0; k < DriverAnimator::NUM_FRAMES; k++) {
        const sf::Image frame = animator.getFrameTexture(k)->copyToImage();
        ASSERT_EQ(frame.getSize(), sf::Vector2u(32, 32));
        // Two opposite corners catch a cut that is off by a pixel, since the neighbouring frames
        // differ in red by 20.
        EXPECT_EQ(frame.getPixel(0, 0), frameColour(k)) << "frame " << k;
        EXPECT_EQ(frame.getPixel(31, 31), frameColour(k)) << "frame " << k;
    }
    animator.goRight(true);
    animator.update(0.0f, 0.9f, 0.0f, FIXED_STEP);
    EXPECT_EQ(animator.sprite.getTexture(), animator.getFrameTexture(4));
    EXPECT_EQ(animator.sprite.getTextureRect(), sf::IntRect(0, 0, 32, 32));
    // The origin is the bottom middle of the frame, so shrinking or flattening leaves the point
    // where the kart meets the ground in place.
    EXPECT_EQ(animator.sprite.getOrigin(), sf::Vector2f(16.0f, 32.0f));
}

TEST_F(DriverAnimatorTest, MissingSheetLeavesAnEmptyKartThatStillAnimates) {
    DriverAnimator animator("no/such/sheet.png");
    animator.loadTextures();
    animator.goLeft(true);
    animator.update(0.0f, -0.9f, 0.0f, FIXED_STEP);
    EXPECT_EQ(animator.getFrame(), 4);
    // After loadTextures the pointer is usable even when the sheet could not be read; the texture
    // behind it is just empty.
    EXPECT_EQ(animator.getFrameTexture(4)->getSize(), sf::Vector2u(0, 0));
}

// Updates serve the five puffs in turn, so puff 1 is handled at updates 1, 6, 11 and 16. It grows
// to 1.3, 1.69 and 2.197, then restarts at 0.1 instead of reaching 2.856.
TEST_F(DriverAnimatorTest, DriftSmokeGrowsOnePuffPerUpdateAndRestartsWhenLarge) {
    DriverAnimator animator = make();
    animator.goRight(true);
    animator.update(0.0f, 0.6f, 0.0f, FIXED_STEP);
    EXPECT_EQ(animator.smokeIndex, 1);
    EXPECT_FLOAT_EQ(animator.getSmokeSprite(1).getScale().x, 1.3f);
    // Four more turns of the five puffs: 1.3^2 = 1.69, 1.3^3 = 2.197, then a restart.
    for (int k = 0; k < 15; k++) animator.update(0.0f, 0.6f, 0.0f, FIXED_STEP);
    EXPECT_EQ(animator.smokeIndex, 1);
    EXPECT_FLOAT_EQ(animator.getSmokeSprite(1).getScale().x, 0.1f);
    animator.goForward();
    animator.update(0.0f, 0.0f, 0.0f, FIXED_STEP);
    EXPECT_EQ(animator.smokeIndex, 0);
}

TEST_F(DriverAnimatorTest, DriftSwaysOnTheGroundAndSettlesInTheAir) {
    DriverAnimator animator = make();
    animator.goLeft(true);
    for (int k = 0; k < 5; k++) animator.update(0.0f, -0.6f, 0.0f, FIXED_STEP);
    EXPECT_NEAR(animator.offset.x, 2.5f, 1e-5f);  // a quarter of the 20-update sway
    EXPECT_NEAR(animator.offset.y, 0.0f, 1e-6f);  // standing still: no road bump
    animator.update(0.0f, -0.6f, 3.0f, FIXED_STEP);
    // Five updates on the ground brought the phase to 5. In the air it is divided by 1.5 each
    // update instead of advancing, which eases the sway out.
    EXPECT_FLOAT_EQ(animator.wobblePhase, 5.0f / 1.5f);
    // Driving on the ground bumps the kart: 0.1 units per second for 1/60 s.
    animator.goForward();
    animator.bumpPhase = 0.0f;
    animator.update(0.1f, 0.0f, 0.0f, FIXED_STEP);
    const float phase = FIXED_STEP.asSeconds() * 0.1f;
    EXPECT_FLOAT_EQ(animator.bumpPhase, phase);
    // The phase is about 0.00167, a ninth of the 0.015 bump length or 40 degrees, so the offset is
    // roughly 0.4 * 0.643 = 0.257.
    EXPECT_NEAR(animator.offset.y, 0.4f * std::sin(6.2831855f * phase / 0.015f), 1e-6f);
}

TEST_F(DriverAnimatorTest, ParticlesSprayOnlyOnGrassAndSmokeOnlyWhileDrifting) {
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(256, 224));
    // A course of road with the materials given.
    const auto course = [](int roadMaterial) {
        CourseObjects objects;
        objects.landMaterials = {roadMaterial, 0, 0};
        return Circuit("", Map::LandGrid{}, objects);
    };
    const Circuit plain = course(0), grass = course(1);
    sf::Sprite kart;
    // This sprite has no texture: it only tells drawParticles where the kart stands, with its
    // bottom middle at (128, 180).
    kart.setTextureRect(sf::IntRect(0, 0, 32, 32));
    kart.setOrigin(16.0f, 32.0f);
    kart.setPosition(128.0f, 180.0f);
    // Counts the pixels that particles changed. Clearing to black first keeps each count
    // independent of the drawing before it, and display must run before the texture is read back.
    auto drawnPixels = [&target](DriverAnimator& animator, const sf::Sprite& kartSprite,
                                 const Circuit& circuit) {
        target.clear(sf::Color::Black);
        animator.drawParticles(target, kartSprite, false, sf::Vector2f(0.5f, 0.5f), circuit);
        target.display();
        const sf::Image picture = target.getTexture().copyToImage();
        int lit = 0;
        for (unsigned y = 0; y < 224; y++) {
            for (unsigned x = 0; x < 256; x++) lit += picture.getPixel(x, y) != sf::Color::Black;
        }
        return lit;
    };
    DriverAnimator animator = make();
    EXPECT_EQ(drawnPixels(animator, kart, plain), 0);
    EXPECT_GT(drawnPixels(animator, kart, grass), 0);
    // Two drawings have been made, but the one on plain road left nothing in the count.
    EXPECT_EQ(animator.sprayCounter, 1);
    animator.goRight(true);
    animator.update(0.0f, 0.6f, 0.0f, FIXED_STEP);
    // The road is plain again, so whatever is lit now comes from the drift smoke and not from
    // grass spray.
    EXPECT_GT(drawnPixels(animator, kart, plain), 0);
}

}  // namespace
