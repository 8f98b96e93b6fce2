/*
 * Tests the preview screen in two ways. The kart's path is checked by numbers alone, sampling its
 * position and heading round one lap; the layout is checked on a real picture, drawn off screen
 * after one update and read back as pixels. The picture test works row by row, with helpers that
 * ask whether a colour fills a row or occurs in it.
 */
#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>

#include <cmath>
#include <memory>

#include "game.h"
#include "map/mode7.h"
#include "states/preview.h"

namespace {

// Compared pixel by pixel with no tolerance, alpha (255 here) included, so a blended or smoothed
// shade of red does not count as the kart.
const sf::Color KART_RED(224, 32, 32);

bool rowHasColour(const sf::Image& image, unsigned row, const sf::Color& colour) {
    for (unsigned x = 0; x < image.getSize().x; x++)
        if (image.getPixel(x, row) == colour) return true;
    return false;
}

bool rowIsAll(const sf::Image& image, unsigned row, const sf::Color& colour) {
    for (unsigned x = 0; x < image.getSize().x; x++)
        if (image.getPixel(x, row) != colour) return false;
    return true;
}

TEST(Preview, KartHeadsAlongItsLap) {
    for (float lap = 0.0f; lap < 1.0f; lap += 0.05f) {
        const sf::Vector2f here = StatePreview::kartPosition(lap);
        const sf::Vector2f ahead = StatePreview::kartPosition(lap + 0.001f);
        const float heading = StatePreview::kartHeading(lap);
        const sf::Vector2f step = ahead - here;
        // Turns the step into the kart's own axes: forwards along the heading, and sideways at
        // right angles to it. Their ratio is the tangent of the heading's error, so 0.02 allows a
        // little over one degree.
        const float along = step.x * std::cos(heading) + step.y * std::sin(heading);
        const float across = step.y * std::cos(heading) - step.x * std::sin(heading);
        EXPECT_GT(along, 0.0f) << lap;
        EXPECT_NEAR(across / along, 0.0f, 0.02f) << lap;
        EXPECT_GT(here.x, 0.0f);
        EXPECT_LT(here.x, 1.0f);
    }
}

// The screen is laid out as the race lays it out: sky from the top, the course view from
// 20/224 of the height (its first row black), the minimap from half the height (its first row
// black too), and the kart marked in both views.
TEST(Preview, DrawsSkyCourseAndMinimapInTheirBands) {
    Game game(256, 224, 60);
    StatePreview preview(game);
    preview.fixedUpdate(sf::seconds(1.0f));
    const sf::Vector2u size = game.getWindow().getSize();
    ASSERT_EQ(size.x % 256, 0u);
    // Turns rows of the 224-line layout into window pixels. In a window 512 wide the scale is 2,
    // so the course view starts at row 40 and the minimap at row 224.
    const unsigned scale = size.x / 256;
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(size.x, size.y));
    preview.draw(target);
    // The drawing has to be completed with display() before the texture is copied.
    target.display();
    const sf::Image screen = target.getTexture().copyToImage();
    const unsigned viewTop = 20 * scale, mapTop = 112 * scale;
    for (unsigned row = 0; row < viewTop; row++) {
        ASSERT_FALSE(rowIsAll(screen, row, sf::Color::Black)) << "sky row " << row;
    }
    EXPECT_TRUE(rowIsAll(screen, viewTop, sf::Color::Black));
    EXPECT_FALSE(rowIsAll(screen, viewTop + 1, sf::Color::Black));
    EXPECT_TRUE(rowIsAll(screen, mapTop, sf::Color::Black));
    EXPECT_FALSE(rowIsAll(screen, mapTop + 1, sf::Color::Black));
    bool kartInView = false, kartOnMap = false;
    for (unsigned row = viewTop; row < mapTop; row++) kartInView = kartInView || rowHasColour(screen, row, KART_RED);
    for (unsigned row = mapTop; row < size.y; row++) kartOnMap = kartOnMap || rowHasColour(screen, row, KART_RED);
    EXPECT_TRUE(kartInView);
    EXPECT_TRUE(kartOnMap);
}

}  // namespace
