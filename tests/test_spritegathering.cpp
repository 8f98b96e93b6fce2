/*
 * Checks how course objects become sprites on the screen: their depth, ground point, scale, lift
 * for height and shadow. The expected numbers are worked out here from the depth along the view
 * axis and a few constants, then compared with what Map::placeSprite returns and what the
 * gathering calls leave in the drawables list. Each entry pairs a depth with a pointer to a sprite
 * inside the object, so the object must outlive the entry. The camera kart stands at the course
 * centre, looking along +x.
 */
#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>

#include <cmath>
#include <memory>

#include "entities/item.h"
#include "entities/wallobject.h"
#include "map/map.h"
#include "race_fixture.h"

using namespace racefixture;

namespace {

// On a target 448 pixels high VIEW comes to 184 pixels and BAND_TOP to 40; CAMERA_BACK is 46
// pixels of a 1024 pixel course.
constexpr float VIEW = 0.4107143f;
constexpr float BAND_TOP = 0.08928572f;
constexpr float CAMERA_BACK = 0.044921875f;

// A standing object with a picture of its own, placed in course pixels.
class Post : public WallObject {
   public:
    Post(const sf::Vector2f& pixels, float height) : WallObject(pixels, 4.0f, 2.0f, height, 1024, 1024) {}
    sf::Sprite& getSprite() override { return picture; }
    // Kept apart from the inherited sprite, which carries the shadow, so that a test can tell the
    // two pointers apart.
    sf::Sprite picture;
};

class Thrown : public Item {
   public:
    explicit Thrown(const sf::Vector2f& pixels) : Item(pixels, 2.0f, 2.0f, 3.0f, 1024, 1024) {}
    void update(const sf::Time&) override {}
    std::string name() const override { return "Thrown"; }
};

// The logarithm must stay positive, which holds for z above -0.025; the factor shrinks as z grows.
float distanceFactor(float z) { return 1.0f / (3.6f * std::log(0.8f * z + 1.02f)); }

class SpriteGatheringTest : public ::testing::Test {
   protected:
    void SetUp() override {
        resetCourse();
        ASSERT_TRUE(target.create(512, 448));  // sprite scale 1
        camera = makeKart(DriverControlType::DISABLED, {0.5f, 0.5f}, 0.0f);
    }

    sf::RenderTexture target;
    std::shared_ptr<Driver> camera;
    Map::Drawables drawables;
};

TEST(SpriteShadow, AlphaFadesWithHeightAndVanishesAtForty) {
    EXPECT_EQ(Map::shadowAlpha(0.0f), 220);
    // 220 * (1 - 20 / 40) = 110; at height 39 the result 5.5 is cut to 5, and past 40 it stays at
    // 0.
    EXPECT_EQ(Map::shadowAlpha(20.0f), 110);
    EXPECT_EQ(Map::shadowAlpha(39.0f), 5);
    EXPECT_EQ(Map::shadowAlpha(40.0f), 0);
    EXPECT_EQ(Map::shadowAlpha(55.0f), 0);
}

TEST_F(SpriteGatheringTest, ObjectAheadStandsOnTheViewCentreScaledByDistance) {
    const sf::Vector2f object(0.52f, 0.5f);
    const float radius = 0.004f;
    Map::SpritePlacement placement;
    ASSERT_TRUE(Map::placeSprite(*camera, object, radius, 10.0f, {512.0f, 448.0f}, 1.0f, placement));
    // The depth runs from the camera point to the object's near edge: 0.516 - 0.455078 = 0.060922.
    const float z = (object.x - radius) - (0.5f - CAMERA_BACK);
    EXPECT_NEAR(placement.depth, z, 1e-6f);
    EXPECT_NEAR(placement.ground.x, 256.0f, 1e-3f);
    // 184 * 0.0394912 / 0.060922 + 40 gives row 159.3; the height of 10 then lifts the sprite by
    // 10 * 4.18, to about row 117.5.
    const float y = 448.0f * VIEW * (0.039491218f / z) + 448.0f * BAND_TOP;
    EXPECT_NEAR(placement.ground.y, y, 1e-2f);
    EXPECT_NEAR(placement.distanceFactor, distanceFactor(z), 1e-5f);
    EXPECT_NEAR(placement.position.y, y - 10.0f * distanceFactor(z), 1e-2f);
}

TEST_F(SpriteGatheringTest, ObjectsOnOrBehindTheCameraPlaneAreNotDrawn) {
    Map::SpritePlacement placement;
    const sf::Vector2f cameraPoint(0.5f - CAMERA_BACK, 0.5f);
    EXPECT_FALSE(Map::placeSprite(*camera, {0.4f, 0.5f}, 0.0f, 0.0f, {512.0f, 448.0f}, 1.0f,
                                  placement));
    // The depth is exactly zero here, with a sideways offset; it must be refused because the row
    // comes from dividing by the depth.
    EXPECT_FALSE(Map::placeSprite(*camera, cameraPoint + sf::Vector2f(0.0f, 0.01f), 0.0f, 0.0f,
                                  {512.0f, 448.0f}, 1.0f, placement));
    const std::vector<std::shared_ptr<WallObject>> walls = {
        std::make_shared<Post>(sf::Vector2f(400.0f, 512.0f), 20.0f)};
    // The post at 400 / 1024 = 0.39 lies behind the camera plane at 0.455; the list must stay
    // empty, without even a shadow for its height of 20.
    Map::getWallDrawables(target, camera, 1.0f, walls, drawables);
    EXPECT_TRUE(drawables.empty());
}

TEST_F(SpriteGatheringTest, WallObjectInTheAirCastsAFlattenedShadowBehindEverySprite) {
    auto raised = std::make_shared<Post>(sf::Vector2f(540.0f, 512.0f), 20.0f);
    auto grounded = std::make_shared<Post>(sf::Vector2f(560.0f, 500.0f), 0.0f);
    const std::vector<std::shared_ptr<WallObject>> walls = {raised, grounded};
    Map::getWallDrawables(target, camera, 1.0f, walls, drawables);
    ASSERT_EQ(drawables.size(), 3u);

    EXPECT_EQ(drawables[0].second, &raised->sprite);
    EXPECT_EQ(drawables[1].second, &raised->picture);
    EXPECT_EQ(drawables[2].second, &grounded->picture);
    const float z = drawables[1].first;
    // The added 10000 ranks a shadow as farther away than the sprites, whose depths here are below
    // 1.
    EXPECT_FLOAT_EQ(drawables[0].first, z + 10000.0f);
    EXPECT_GT(drawables[2].first, z);  // the grounded post stands farther away

    const float f = distanceFactor(z);
    EXPECT_NEAR(raised->picture.getScale().x, VIEW * f, 1e-5f);
    EXPECT_NEAR(raised->picture.getScale().y, VIEW * f, 1e-5f);
    EXPECT_NEAR(raised->sprite.getScale().x, VIEW * f, 1e-5f);
    // The divisor stays 1 up to depth 0.2, where the shadow keeps the sprite's proportions; at
    // depth 0.4 it halves the height.
    EXPECT_NEAR(raised->sprite.getScale().y, VIEW * f / std::max(1.0f, 5.0f * z), 1e-5f);
    EXPECT_EQ(raised->sprite.getColor(), sf::Color(255, 255, 255, 110));
    // The shadow lies on the ground, the post is lifted by its height.
    EXPECT_NEAR(raised->sprite.getPosition().y - raised->picture.getPosition().y, 20.0f * f, 1e-2f);
}

TEST_F(SpriteGatheringTest, ItemsAreLiftedByTheirHeightWithoutShadow) {
    auto item = std::make_shared<Thrown>(sf::Vector2f(560.0f, 512.0f));
    testWorld->addItem(item);
    // An empty entry must add no drawable, so the count below stays at one.
    testWorld->addItem(nullptr);
    Map::getItemDrawables(target, camera, 1.0f, testWorld->getItems(), drawables);
    ASSERT_EQ(drawables.size(), 1u);
    EXPECT_EQ(drawables[0].second, &item->sprite);
    Map::SpritePlacement placement;
    ASSERT_TRUE(Map::placeSprite(*camera, item->position, item->visualRadius, 3.0f,
                                 {512.0f, 448.0f}, 1.0f, placement));
    EXPECT_EQ(item->sprite.getPosition(), placement.position);
    EXPECT_FLOAT_EQ(drawables[0].first, placement.depth);
}

TEST_F(SpriteGatheringTest, KartsSkipTheCameraAndInvisibleKartsAndShadowOnlyInTheAir) {
    RaceStep::DriverArray karts;
    karts[0] = camera;
    for (int i = 1; i < 8; i++) {
        // All ahead of the camera, one beside the other.
        karts[i] = makeKart(DriverControlType::DISABLED, {0.53f, 0.47f + 0.008f * i}, 0.0f);
    }
    karts[2]->state |= static_cast<std::uint32_t>(DriverState::INVISIBLE);
    karts[3]->height = 40.0f;
    karts[4]->height = 10.0f;
    Map::getDriverDrawables(target, camera, karts, 1.0f, drawables);

    int shadows = 0, sprites = 0;
    for (const auto& drawable : drawables) {
        EXPECT_NE(drawable.second, &camera->getSprite());
        EXPECT_NE(drawable.second, &karts[2]->getSprite());
        if (drawable.first >= 10000.0f) {
            shadows++;
            EXPECT_TRUE(drawable.second == &karts[3]->sprite || drawable.second == &karts[4]->sprite);
        } else {
            sprites++;
        }
    }
    // Seven karts besides the camera, less the invisible one.
    EXPECT_EQ(sprites, 6);
    EXPECT_EQ(shadows, 2);
    // At height 40 the alpha has reached 0, yet the shadow is still listed and counted above; at
    // height 10 it is 220 * (1 - 10 / 40) = 165.
    EXPECT_EQ(karts[3]->sprite.getColor().a, 0);
    EXPECT_EQ(karts[4]->sprite.getColor().a, 165);
    // Seen from behind, at course scale times the distance factor.
    Map::SpritePlacement placement;
    ASSERT_TRUE(Map::placeSprite(*camera, karts[1]->position, karts[1]->visualRadius, 0.0f,
                                 {512.0f, 448.0f}, 1.0f, placement));
    EXPECT_EQ(karts[1]->animator.getFrame(), 0);
    EXPECT_NEAR(std::fabs(karts[1]->getSprite().getScale().x), VIEW * placement.distanceFactor, 1e-5f);
}

}  // namespace
