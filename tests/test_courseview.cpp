/*
 * Checks that CourseView puts the right pixels into SFML textures. Gradient images stand in for
 * the course, edge and sky pictures, so a misplaced view or cut shows up as a wrong colour.
 * CourseView fills textures the test owns, and the tests read them back with copyToImage and
 * compare them with what Mode7 computes for the same window and heading. The fixture holds an
 * OpenGL context open around each test body, since textures cannot work without one.
 */
#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <algorithm>

#include "map/courseview.h"
#include "map/mode7.h"

namespace {

// Red and green repeat every 256 pixels, and blue rises by 40 for every 256 columns, so columns 10
// and 266 differ only in blue (0 and 40). That keeps every pixel of a 1024-wide sky image
// distinct.
sf::Image gradientImage(unsigned width, unsigned height) {
    sf::Image image;
    image.create(width, height);
    for (unsigned y = 0; y < height; y++)
        for (unsigned x = 0; x < width; x++)
            image.setPixel(x, y, sf::Color(x % 256, y % 256, (x / 256) * 40, 255));
    return image;
}

// Textures need an OpenGL context; a render texture provides one.
class CourseViewTest : public ::testing::Test {
   protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test touches a texture
    // without a context.
    void SetUp() override { ASSERT_TRUE(context.create(4, 4)); }
    sf::RenderTexture context;
};

TEST_F(CourseViewTest, RaceViewTextureHoldsTheRenderedViewAndIsReusedAcrossFrames) {
    const sf::Image course = gradientImage(256, 256);
    const sf::Image edges = gradientImage(8, 8);
    CourseView view;
    sf::Texture texture;
    const sf::Vector2u window(512, 448);
    view.raceView(course, edges, {0.5f, 0.5f}, 1.0f, window, texture);
    ASSERT_EQ(texture.getSize(), Mode7::raceViewSize(window));
    const unsigned handle = texture.getNativeHandle();
    // Position and angle both change, so pixels left over from the first frame would fail the
    // comparison below.
    view.raceView(course, edges, {0.4f, 0.6f}, -2.0f, window, texture);
    EXPECT_EQ(texture.getNativeHandle(), handle);
    const sf::Image expected =
        Mode7::renderReference(course, edges, Mode7::raceCamera({0.4f, 0.6f}, -2.0f), texture.getSize());
    const sf::Image shown = texture.copyToImage();
    ASSERT_EQ(shown.getSize(), expected.getSize());
    // Four bytes per pixel, 4 * 512 * 184 = 376832 in all. The count is written for this window
    // and has to change with it, or the comparison would miss rows or run past the buffers.
    EXPECT_TRUE(std::equal(shown.getPixelsPtr(), shown.getPixelsPtr() + 4 * 512 * 184, expected.getPixelsPtr()));

    // A bigger window makes a bigger texture.
    view.raceView(course, edges, {0.4f, 0.6f}, -2.0f, {768, 672}, texture);
    EXPECT_EQ(texture.getSize(), sf::Vector2u(768, 276));
}

TEST_F(CourseViewTest, SkyLayersShowTheCutOfEachImage) {
    const sf::Image back = gradientImage(1024, 64);
    const sf::Image front = gradientImage(1024, 48);
    CourseView view;
    sf::Texture backTexture, frontTexture;
    const sf::Vector2u window(256, 224);
    const float heading = 2.5f;
    view.sky(back, front, heading, window, backTexture, frontTexture);
    const Mode7::SkyCut cut = Mode7::skyCut(window, back.getSize(), front.getSize(), heading);
    ASSERT_EQ(backTexture.getSize(), sf::Vector2u(cut.back.width, cut.back.height));
    ASSERT_EQ(frontTexture.getSize(), sf::Vector2u(cut.front.width, cut.front.height));
    const sf::Image shownBack = backTexture.copyToImage();
    const sf::Image shownFront = frontTexture.copyToImage();
    // The far corner comes from the back cut but is read from both layers, so the front cut must
    // be at least as large.
    for (const auto& [x, y] : {std::pair<unsigned, unsigned>{0, 0}, {17, 3}, {cut.back.width - 1, cut.back.height - 1}}) {
        EXPECT_EQ(shownBack.getPixel(x, y), back.getPixel(cut.back.left + x, cut.back.top + y));
        EXPECT_EQ(shownFront.getPixel(x, y), front.getPixel(cut.front.left + x, cut.front.top + y));
    }
}

TEST_F(CourseViewTest, MissingSkyImagesGiveANeutralBandThatFillsTheSky) {
    CourseView view;
    sf::Texture backTexture, frontTexture;
    const sf::Vector2u window(768, 672);
    view.sky(sf::Image(), gradientImage(1024, 48), 0.3f, window, backTexture, frontTexture);
    ASSERT_EQ(backTexture.getSize(), sf::Vector2u(768, 60));
    EXPECT_EQ(backTexture.copyToImage().getPixel(100, 30), Mode7::NEUTRAL_COLOR);
    // Drawn at window width, the band is exactly the sky band.
    EXPECT_EQ(backTexture.getSize().y * window.x / backTexture.getSize().x, Mode7::skyBandHeight(window));
    // A missing back image must not cost the front layer its texture.
    EXPECT_GT(frontTexture.getSize().x, 0u);
}

TEST_F(CourseViewTest, UploadReusesTheTextureAndIgnoresEmptyImages) {
    sf::Texture texture;
    CourseView::upload(gradientImage(40, 20), texture);
    ASSERT_EQ(texture.getSize(), sf::Vector2u(40, 20));
    const unsigned handle = texture.getNativeHandle();
    sf::Image second;
    second.create(40, 20, sf::Color(9, 99, 199, 255));
    CourseView::upload(second, texture);
    EXPECT_EQ(texture.getNativeHandle(), handle);
    // The last pixel was (39, 19, 0) in the gradient, so finding the new colour there shows that
    // the second upload reached the far corner.
    EXPECT_EQ(texture.copyToImage().getPixel(39, 19), second.getPixel(39, 19));
    CourseView::upload(sf::Image(), texture);
    EXPECT_EQ(texture.getSize(), sf::Vector2u(40, 20));
}

}  // namespace
