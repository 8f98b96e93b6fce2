/*
 * Checks the pictures that Map makes from its stored images against the plain renderer in Mode7,
 * byte for byte where whole pictures are compared. The fixture refills the images of the shared
 * Map::instance before each of its tests, and the Map functions read them from there. Tests that
 * depend on a window size create a Game first and ask it for its window; one test does without a
 * window on purpose. The last test uses no images, as it compares only coordinates and a colour.
 */
#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/game.h"
#include "map/map.h"
#include "map/mode7.h"
#include "race_fixture.h"

namespace {

// Red and green give the column and row, repeating after 256, and the salt shifts blue so that the
// fixture's pictures do not look alike. Blue wraps on overflow: with salt 200 and an x ^ y part of
// 63, the sum 263 is stored as 7.
sf::Image patternImage(unsigned width, unsigned height, sf::Uint8 salt) {
    sf::Image image;
    image.create(width, height);
    for (unsigned y = 0; y < height; y++)
        for (unsigned x = 0; x < width; x++)
            image.setPixel(x, y, sf::Color(x % 256, y % 256, salt + (x ^ y) % 64, 255));
    return image;
}

// The sizes must be equal before memcmp runs, since the byte count is taken from a alone and would
// overrun a smaller b.
bool sameImages(const sf::Image& a, const sf::Image& b) {
    return a.getSize() == b.getSize() &&
           std::memcmp(a.getPixelsPtr(), b.getPixelsPtr(), 4u * a.getSize().x * a.getSize().y) == 0;
}

// The course's pictures for one test: a live course, its tile and both skies.
class MapRender : public ::testing::Test {
   protected:
    // Map::instance outlives a test, so the images are set anew each time. The live course is a
    // copy of the base; a test may repaint assetCourse without the change reaching the next test.
    void SetUp() override {
        Map::instance.assetCourseBase = patternImage(256, 256, 0);
        Map::instance.assetCourse = Map::instance.assetCourseBase;
        Map::instance.assetEdges = patternImage(8, 8, 100);
        Map::instance.assetSkyBack = patternImage(1024, 64, 150);
        Map::instance.assetSkyFront = patternImage(1024, 48, 200);
    }
};

TEST_F(MapRender, Mode7ProjectsTheLiveCourse) {
    const Mode7::Camera camera = Mode7::raceCamera({0.3f, 0.8f}, -0.9f);
    const sf::Image picture = Map::mode7(camera.position, camera.angle, camera.fovHalf, camera.nearDistance,
                                         camera.farDistance, {200, 70}, true);
    EXPECT_TRUE(sameImages(picture, Mode7::renderReference(Map::instance.assetCourse, Map::instance.assetEdges,
                                                           camera, {200, 70})));
    // Painting on the live course shows in the next picture.
    Map::instance.assetCourse.create(256, 256, sf::Color(1, 2, 3, 255));
    // Same camera and size as before, so only the repainted course can make the two pictures
    // differ.
    const sf::Image repainted = Map::mode7(camera.position, camera.angle, camera.fovHalf, camera.nearDistance,
                                           camera.farDistance, {200, 70}, true);
    EXPECT_FALSE(sameImages(picture, repainted));
}

TEST_F(MapRender, ViewsFollowTheWindowSizeAndTheMinimapOnlyChangesWhenUpdated) {
    Game game(256, 224, 60);
    const sf::Vector2u window = game.getWindow().getSize();
    sf::Texture view;
    // A size of {0, 0} stands for the window's own size; another size takes its place. For 512 by
    // 448 the view is 184 rows high, as 448 * 92 / 224 = 184.
    Map::circuitTexture({0.5f, 0.5f}, 0.2f, view, {0, 0});
    EXPECT_EQ(view.getSize(), Mode7::raceViewSize(window));
    Map::circuitTexture({0.5f, 0.5f}, 0.2f, view, {512, 448});
    EXPECT_EQ(view.getSize(), sf::Vector2u(512, 184));
    EXPECT_TRUE(sameImages(view.copyToImage(),
                           Mode7::renderReference(Map::instance.assetCourse, Map::instance.assetEdges,
                                                  Mode7::raceCamera({0.5f, 0.5f}, 0.2f), {512, 184})));

    sf::Texture back, front;
    Map::skyTextures(1.0f, back, front);
    // The sky sizes repeat those in SetUp by hand; a change there has to be made here and in the
    // kart test below as well.
    const Mode7::SkyCut cut = Mode7::skyCut(window, {1024, 64}, {1024, 48}, 1.0f);
    EXPECT_EQ(back.getSize(), sf::Vector2u(cut.back.width, cut.back.height));
    EXPECT_EQ(front.getSize(), sf::Vector2u(cut.front.width, cut.front.height));

    Map::updateMinimap();
    // A copy, not a reference: updateMinimap replaces the stored picture further down, and the old
    // one is still needed for comparison.
    const sf::Image before = Map::instance.assetMinimap;
    ASSERT_EQ(before.getSize(), Mode7::minimapSize(window));
    EXPECT_TRUE(sameImages(before, Mode7::renderReference(Map::instance.assetCourse, Map::instance.assetEdges,
                                                          Mode7::minimapCamera(), Mode7::minimapSize(window))));
    sf::Texture minimap;
    Map::mapTexture(minimap);
    EXPECT_TRUE(sameImages(minimap.copyToImage(), before));

    // A changed course reaches the minimap only through updateMinimap.
    Map::instance.assetCourse.create(256, 256, sf::Color(1, 2, 3, 255));
    Map::mapTexture(minimap);
    EXPECT_TRUE(sameImages(minimap.copyToImage(), before));
    Map::updateMinimap();
    Map::mapTexture(minimap);
    EXPECT_FALSE(sameImages(minimap.copyToImage(), before));
}

TEST_F(MapRender, WithoutAWindowNothingIsDrawnAndNothingBreaks) {
    // No Game is created in this test. If a window were still registered, the test would stop
    // here, because the empty sizes expected below hold only without one.
    ASSERT_EQ(Map::instance.gameWindow, nullptr);
    // Nothing is drawn into it; creating it sets up an OpenGL context while there is no window to
    // bring one.
    sf::RenderTexture context;
    ASSERT_TRUE(context.create(4, 4));
    Map::updateMinimap();
    EXPECT_EQ(Map::instance.assetMinimap.getSize(), sf::Vector2u(0, 0));
    sf::Texture view, back, front, minimap;
    Map::circuitTexture({0.5f, 0.5f}, 0.0f, view, {0, 0});
    Map::skyTextures(0.0f, back, front);
    Map::mapTexture(minimap);
    EXPECT_EQ(view.getSize(), sf::Vector2u(0, 0));
    EXPECT_EQ(minimap.getSize(), sf::Vector2u(0, 0));
}

TEST_F(MapRender, AKartsViewSkyAndSpritesFollowItsPositionAndHeading) {
    Game game(256, 224, 60);
    const sf::Vector2u window = game.getWindow().getSize();
    const auto kart = racefixture::makeKart(DriverControlType::DISABLED, {0.4f, 0.7f}, -1.3f);
    sf::Texture view, back, front;
    Map::circuitTexture(kart, view, {0, 0});
    EXPECT_TRUE(sameImages(view.copyToImage(),
                           Mode7::renderReference(Map::instance.assetCourse, Map::instance.assetEdges,
                                                  Mode7::raceCamera(kart->position, kart->posAngle),
                                                  Mode7::raceViewSize(window))));
    Map::skyTextures(kart, back, front);
    const Mode7::SkyCut cut = Mode7::skyCut(window, {1024, 64}, {1024, 48}, kart->posAngle);
    const sf::Image shown = back.copyToImage();
    // Pixel (3, 2) of the texture must be the sky image's pixel that far in from the corner of the
    // cut, which ties the kart's heading to the place the strip is taken from.
    EXPECT_EQ(shown.getPixel(3, 2), Map::instance.assetSkyBack.getPixel(cut.back.left + 3, cut.back.top + 2));
    // Something ahead of the kart is drawable, something behind it is not.
    sf::Vector2f screen;
    float z = 0.0f;
    const sf::Vector2f ahead(kart->position.x + 0.02f * std::cos(kart->posAngle),
                             kart->position.y + 0.02f * std::sin(kart->posAngle));
    EXPECT_TRUE(Map::mapToScreen(kart, ahead, screen, z));
    EXPECT_NEAR(screen.x, 0.5f, 1e-4f);
    // The race camera stands 46 / 1024, about 0.045, behind the kart, so the point must lie
    // further back than that. One only 0.02 behind the kart would still be in front of the camera.
    const sf::Vector2f behind(kart->position.x - 0.1f * std::cos(kart->posAngle),
                              kart->position.y - 0.1f * std::sin(kart->posAngle));
    EXPECT_FALSE(Map::mapToScreen(kart, behind, screen, z));
}

TEST(MapRenderGeometry, MinimapIconsAndSpriteProjectionMatchTheRenderer) {
    sf::Vector2f position(0.25f, 0.75f);
    // The position is passed as a variable so that the next check can tell whether the call
    // changed it.
    EXPECT_EQ(Map::mapCoordinates(position), Mode7::minimapCoordinates({0.25f, 0.75f}));
    EXPECT_EQ(position, sf::Vector2f(0.25f, 0.75f));
    sf::Vector2f screen;
    float z = 0.0f;
    // A point straight ahead of the kart is drawn on the view's centre line.
    EXPECT_TRUE(Map::mapToScreen({0.5f, 0.5f}, 0.0f, {0.52f, 0.5f}, screen, z));
    EXPECT_FLOAT_EQ(screen.x, 0.5f);
    EXPECT_GT(z, 0.0f);
    EXPECT_EQ(Map::NEUTRAL_COLOR, Mode7::NEUTRAL_COLOR);
}

}  // namespace
