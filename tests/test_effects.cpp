// The short-lived effects on the course and the ceremony's scenery, with the game's own
// pictures loaded as at start-up.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "entities/effectbreak.h"
#include "entities/effectcoin.h"
#include "entities/effectdrown.h"
#include "entities/effectsparkles.h"
#include "entities/floatingfish.h"
#include "entities/greenshell.h"
#include "entities/podium.h"
#include "entities/redshell.h"
#include "hudfixture.h"
#include "race_fixture.h"
#include "states/initload.h"
#include "states/racefeedback.h"

using namespace racefixture;

namespace {


// Checks the short-lived race effects and the ceremony scenery by stepping them with a fixed time
// step and comparing position, height, picture and lifetime with expected values. Some tests build
// an item directly and update it themselves; others let the shared test world create the items and
// then look through its list. Sounds take a longer path: updates raise events on the test race,
// and these reach the recorded sounds only when a test calls hear(). Asset pictures are loaded
// once for the whole suite, while the course, the kart and the sound record are set up anew for
// each test.
class EffectTest : public ::testing::Test {
   protected:
    static void SetUpTestSuite() { StateInitLoad::loadItemAssets(); }

    void SetUp() override {
        resetCourse();
        fillLand(MapLand::TRACK);
        kart = makeKart(DriverControlType::PLAYER, sf::Vector2f(0.5f, 0.5f), 0.0f);
    }

    // What the player of the test's kart hears of the events raised so far.
    void hear() {
        // Shows the events as the fixture's own kart would notice them, so events raised for
        // another driver can pass through here without a sound.
        RaceFeedback(kart.get(), RACE_LAPS).show(testRace().events);
        // Without this, the next call would play the same events again, and the tests that count
        // one chime per coin would count too many.
        testRace().events.clear();
    }

    // Updates the item until it is finished; the time that took.
    static sf::Time lifetime(Item& item) {
        sf::Time t;
        // The ten-second cap makes an item that never finishes fail the caller's time check
        // instead of hanging the run. The update that finishes the item is included in the time
        // returned.
        while (!item.used && t < sf::seconds(10.0f)) {
            item.update(STEP);
            t += STEP;
        }
        return t;
    }

    // Picks the coins out of the world's items by their dynamic type and keeps the world's order,
    // which the delay checks rely on. The pointers are borrowed: they are valid only while the
    // world still holds the coins.
    std::vector<const EffectCoin*> coins() const {
        std::vector<const EffectCoin*> found;
        for (const auto& item : testWorld->getItems()) {
            if (const auto* coin = dynamic_cast<const EffectCoin*>(item.get())) found.push_back(coin);
        }
        return found;
    }

    // Coins are given this kart as a raw pointer and a gained coin follows its position on later
    // updates, so the kart has to outlive them.
    std::shared_ptr<Driver> kart;
    hudfixture::RecordedSounds sounds;
};

TEST_F(EffectTest, EveryEffectIsNamedAndNoneIsSteeredAroundOrHurtsAKart) {
    GreenShell shell(sf::Vector2f(0.5f, 0.5f), 0.0f, true, 0.0f);
    const std::vector<std::pair<std::shared_ptr<Item>, std::string>> raceEffects = {
        {std::make_shared<EffectBreak>(&shell), "EffectBreak"},
        {std::make_shared<EffectCoin>(kart.get(), sf::Time::Zero, true), "EffectCoin"},
        {std::make_shared<EffectDrown>(kart->position, sf::Color::White), "EffectDrown"},
        {std::make_shared<EffectSparkles>(kart->position), "EffectSparkles"},
    };
    CollisionData data;
    for (const auto& [effect, name] : raceEffects) {
        EXPECT_EQ(effect->name(), name);
        EXPECT_FALSE(effect->registersCollisions()) << name;
        // The point tested is the effect's own position and height, the place where a solid item
        // would surely be hit.
        EXPECT_FALSE(effect->solveCollision(data, sf::Vector2f(0.1f, 0.0f), effect->position, 1.0f,
                                            effect->height, false, 0.0f))
            << name;
    }
    // The ceremony's scenery is solid: a kart bumps off it.
    const sf::Vector2f pixel(512.0f, 512.0f);
    Podium podium(pixel);
    FloatingFish fish(pixel, sf::Vector2f(0.0f, 0.0f), false);
    EXPECT_EQ(podium.name(), "Podium");
    EXPECT_EQ(fish.name(), "FloatingFish");
    // The casts give both list entries the one type that a braced list in a range-for needs.
    for (Item* scenery : {static_cast<Item*>(&podium), static_cast<Item*>(&fish)}) {
        EXPECT_FALSE(scenery->registersCollisions());
        // The kart stands just beside the scenery on the +x side and the speed passed below points
        // towards -x, so it is moving into the item.
        const sf::Vector2f kartAt = scenery->position + sf::Vector2f(0.001f, 0.0f);
        EXPECT_TRUE(scenery->solveCollision(data, sf::Vector2f(-0.1f, 0.0f), kartAt, 1.0f, 0.0f,
                                            false, 1e-6f));
        EXPECT_EQ(data.type, CollisionType::BUMP);
    }
}

TEST_F(EffectTest, BrokenItemTumblesWithItsCurrentPictureForAboutHalfASecond) {
    GreenShell shell(sf::Vector2f(0.25f, 0.75f), 0.0f, true, 0.0f);
    // Whatever the item shows at that moment is what breaks.
    shell.sprite.setTexture(*RedShell::assetShell.get(), true);
    // The green shell was given the red shell's picture first, so finding the red texture on the
    // effect proves that it took the sprite's current picture and not the one belonging to the
    // item's class.
    EffectBreak effect(&shell);
    EXPECT_EQ(effect.sprite.getTexture(), RedShell::assetShell.get());
    EXPECT_EQ(effect.sprite.getOrigin(), sf::Vector2f(8.0f, 16.0f));
    EXPECT_EQ(effect.position, shell.position);
    EXPECT_EQ(effect.height, 0.01f);
    float top = 0.0f;
    sf::Time t;
    while (!effect.used && t < sf::seconds(2.0f)) {
        effect.update(STEP);
        top = std::max(top, effect.height);
        t += STEP;
    }
    EXPECT_GT(top, 7.4f);  // about 8, stepped at 60 updates a second
    EXPECT_LT(top, 8.3f);
    EXPECT_NEAR(t.asSeconds(), 0.44f, 0.03f);
}

TEST_F(EffectTest, DelayedCoinIsHiddenAndStillThenHopsOntoThePlayersKartAndChimesOnce) {
    EffectCoin coin(kart.get(), sf::seconds(0.3f), true);
    const sf::Vector2f start = coin.position;
    int hiddenUpdates = 0;
    while (!coin.isShown() && hiddenUpdates < 60) {
        EXPECT_EQ(coin.position, start);
        EXPECT_EQ(coin.height, kart->height);
        EXPECT_EQ(sounds.playCount(SFX::COIN), 0);
        // Moving the kart before the update separates the two positions: a hidden coin must still
        // be at its start, while the update that reveals it must bring it to where the kart is
        // now.
        kart->position.x += 0.001f;  // the kart drives on meanwhile
        coin.update(STEP);
        hear();
        hiddenUpdates++;
    }
    // SFML times are whole microseconds. With a sixtieth of a second cut to 16666, 18 updates make
    // 299988 of the 300000 needed, so the 19th reveals the coin.
    EXPECT_EQ(hiddenUpdates, 19);  // 18 updates are still short of 0.3 s
    EXPECT_EQ(coin.position, kart->position);
    EXPECT_EQ(sounds.playCount(SFX::COIN), 1);

    float top = 0.0f;
    // Starts at one step because the update that ended the loop above already showed the coin.
    sf::Time shown = STEP;
    while (!coin.used && shown < sf::seconds(3.0f)) {
        kart->position.y += 0.001f;
        coin.update(STEP);
        hear();
        EXPECT_EQ(coin.position, kart->position);
        top = std::max(top, coin.localHeight);
        shown += STEP;
    }
    EXPECT_GT(top, 18.5f);  // about 19, stepped at 60 updates a second
    EXPECT_LT(top, 19.7f);
    EXPECT_NEAR(shown.asSeconds(), 0.66f, 0.03f);
    EXPECT_EQ(sounds.playCount(SFX::COIN), 1);
}

TEST_F(EffectTest, LostCoinFliesOffAlongTheHeadingAndFallsFaster) {
    auto computer = makeKart(DriverControlType::DISABLED, sf::Vector2f(0.5f, 0.5f), 0.6f);
    computer->speedForward = 0.1f;
    computer->height = 3.0f;
    EffectCoin coin(computer.get(), sf::Time::Zero, false);
    EXPECT_TRUE(coin.isShown());  // no delay: it shows at once
    EXPECT_NEAR(coin.horizontalSpeed, 0.25f, 1e-6f);
    // Turning the kart after the coin was made tells a heading stored at creation (0.6) from one
    // read on each update (2.0).
    computer->posAngle = 2.0f;  // the kart turns; the coin keeps its way
    const sf::Vector2f start = coin.position;
    const sf::Time t = lifetime(coin);
    EXPECT_NEAR(t.asSeconds(), 0.44f, 0.03f);
    const sf::Vector2f moved = coin.position - start;
    EXPECT_NEAR(std::atan2(moved.y, moved.x), 0.6f, 1e-4f);
    // At 0.25 a second for about 0.44 s the coin covers roughly 0.11. The tolerance is a little
    // more than one update's travel, 0.25 / 60 = 0.0042.
    EXPECT_NEAR(std::hypot(moved.x, moved.y), 0.25f * t.asSeconds(), 0.005f);
    hear();
    EXPECT_TRUE(sounds.plays.empty());  // a computer driver's coins make no sound
}

TEST_F(EffectTest, CoinsComeOneAfterAnotherGainedSlowerThanLost) {
    testWorld->addEffectCoin(kart.get(), 3, true);
    testWorld->addEffectCoin(kart.get(), 3, false);
    const auto all = coins();
    ASSERT_EQ(all.size(), 6u);
    // Gained coins are 0.3 s apart and lost ones 0.1 s. The second call starts again at zero, so
    // its coins do not queue behind those of the first.
    const float delays[6] = {0.0f, 0.3f, 0.6f, 0.0f, 0.1f, 0.2f};
    for (int k = 0; k < 6; k++) {
        EXPECT_NEAR(all[k]->delay.asSeconds(), delays[k], 1e-6f) << k;
        EXPECT_EQ(all[k]->gained, k < 3);
    }
}

TEST_F(EffectTest, PlayerLosingTenCoinsThrowsTenCoinsAlongItsHeading) {
    kart->coins = 10;
    kart->posAngle = 1.0f;
    kart->addCoin(-10);
    kart->posAngle = -2.0f;
    // Read these pointers before the world is updated below: it lets go of finished items, and the
    // first coins are over well before the last one appears.
    const auto lost = coins();
    ASSERT_EQ(lost.size(), 10u);
    for (int k = 0; k < 10; k++) {
        EXPECT_NEAR(lost[k]->delay.asSeconds(), 0.1f * k, 1e-6f);
        EXPECT_FALSE(lost[k]->gained);
        EXPECT_EQ(lost[k]->angle, 1.0f);
    }
    // They chime one by one as they appear.
    for (int k = 0; k < 66; k++) testWorld->updateObjects(STEP);
    // The 66 updates last 1.1 s, past the last coin's delay of 0.9 s. Events pile up until they
    // are heard, so one call at the end is enough for all ten chimes.
    hear();
    EXPECT_EQ(sounds.playCount(SFX::COIN), 10);
}

TEST_F(EffectTest, SplashShowsFiveFramesInItsTintOverOneSecond) {
    for (const auto& [material, tint] :
         {std::make_pair(4, sf::Color::White), std::make_pair(5, sf::Color::Red)}) {
        // A new world for each round, so the splash of the previous material cannot upset the
        // count of one item.
        openWorld();
        setLandMaterials({0, 0, material});
        testWorld->addEffectDrown(sf::Vector2f(0.5f, 0.5f));
        ASSERT_EQ(testWorld->getItems().size(), 1u);
        auto& splash = dynamic_cast<EffectDrown&>(*testWorld->getItems()[0]);
        std::vector<int> frames;
        sf::Time t;
        while (!splash.used && t < sf::seconds(3.0f)) {
            // Notes a frame only when it changes, so the list ends up as the order of frames, and
            // the picture checks run once for each of them.
            if (frames.empty() || frames.back() != splash.frame) {
                frames.push_back(splash.frame);
                EXPECT_EQ(splash.sprite.getTexture(),
                          EffectDrown::assetTextures[splash.frame].get());
                EXPECT_EQ(splash.sprite.getColor(), tint);
                const sf::Vector2f size(EffectDrown::assetTextures[splash.frame].getSize());
                // The first three frames stand on their bottom edge; frames 3 and 4 are centred on
                // the point instead.
                const float originY = splash.frame >= 3 ? size.y / 2.0f : size.y;
                EXPECT_EQ(splash.sprite.getOrigin(), sf::Vector2f(size.x / 2.0f, originY));
            }
            // Updates the splash directly and not through the world, so the world does not drop it
            // while the reference is in use.
            splash.update(STEP);
            t += STEP;
        }
        EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3, 4}));
        EXPECT_NEAR(t.asSeconds(), 1.05f, 0.05f);
    }
    // A fall into the void leaves nothing to see.
    openWorld();
    setLandMaterials({0, 0, 0});
    testWorld->addEffectDrown(sf::Vector2f(0.5f, 0.5f));
    EXPECT_TRUE(testWorld->getItems().empty());
}

TEST_F(EffectTest, SparkShowsFourFramesInAFifthOfASecond) {
    testWorld->addEffectSparkles(sf::Vector2f(0.25f, 0.5f));
    ASSERT_EQ(testWorld->getItems().size(), 1u);
    // Held here too: the course lets go of the spark once it is used, and the loop still reads it.
    const std::shared_ptr<Item> held = testWorld->getItems()[0];
    auto& spark = dynamic_cast<EffectSparkles&>(*held);
    EXPECT_EQ(spark.position, sf::Vector2f(0.25f, 0.5f));
    std::vector<int> frames;
    int updates = 0;
    while (!spark.used && updates < 60) {
        if (frames.empty() || frames.back() != spark.frame) {
            frames.push_back(spark.frame);
            const sf::Vector2f size(EffectSparkles::assetTextures[spark.frame].getSize());
            EXPECT_EQ(spark.sprite.getOrigin(), sf::Vector2f(size.x / 2.0f, size.y / 1.5f));
        }
        // Goes through the world, unlike the splash test, because the removal of the finished
        // spark is checked as well.
        testWorld->updateObjects(STEP);
        updates++;
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3}));
    // The tolerance admits 8 to 12 updates.
    EXPECT_NEAR(updates / 60.0f, 0.17f, 0.04f);
    EXPECT_TRUE(testWorld->getItems().empty());  // gone once finished
}

TEST_F(EffectTest, FishDriftsBobsAndFlapsAndFacesTheWayItIsMirrored) {
    // The constructor takes map pixels, while position is a fraction of a 1024-pixel map: 512
    // becomes 0.5. The second argument is the drift per second in those fractions.
    FloatingFish left(sf::Vector2f(512.0f, 256.0f), sf::Vector2f(0.05f, 0.0f), false);
    FloatingFish right(sf::Vector2f(512.0f, 256.0f), sf::Vector2f(-0.05f, 0.0f), true);
    const sf::Image leftFrame = left.frameTextures[0].copyToImage();
    const sf::Image rightFrame = right.frameTextures[0].copyToImage();
    EXPECT_EQ(leftFrame.getSize(), sf::Vector2u(90, 95));
    EXPECT_EQ(rightFrame.getSize(), sf::Vector2u(90, 95));
    // The right-facing frame is the left-facing one mirrored.
    int mirroredMatches = 0, total = 0;
    for (unsigned y = 0; y < 95; y++) {
        for (unsigned x = 0; x < 90; x++) {
            total++;
            // Columns run from 0 to 89, so column 0 is compared with 89 and column 1 with 88.
            mirroredMatches += leftFrame.getPixel(x, y) == rightFrame.getPixel(89 - x, y);
        }
    }
    // Of the 90 x 95 = 8550 pixels more than 7695 must match, which leaves room for small
    // differences between the frames.
    EXPECT_GT(mirroredMatches, total * 9 / 10);
    EXPECT_EQ(left.sprite.getTexture(), &left.frameTextures[0]);

    std::vector<const sf::Texture*> shown;
    for (int k = 0; k < 120; k++) {
        left.update(STEP);
        if (shown.empty() || shown.back() != left.sprite.getTexture()) {
            shown.push_back(left.sprite.getTexture());
        }
    }
    const float t = 120.0f / 60.0f;
    // After two seconds x is 0.5 + 0.05 * 2 = 0.6, and the bobbing height is 6 * sin(2), about
    // 5.46.
    EXPECT_NEAR(left.position.x, 0.5f + 0.05f * t, 1e-4f);
    EXPECT_NEAR(left.height, 6.0f * std::sin(t), 1e-3f);
    // Three entries mean at least two changes of picture, so the fish has gone to the other frame
    // and back again.
    EXPECT_GE(shown.size(), 3u);  // it flaps between its two frames
    for (const sf::Texture* texture : shown) {
        EXPECT_TRUE(texture == &left.frameTextures[0] || texture == &left.frameTextures[1]);
    }
    EXPECT_FALSE(left.used);
}

TEST_F(EffectTest, PodiumStandsStillOnItsBottomCentre) {
    Podium podium(sf::Vector2f(256.0f, 512.0f));
    EXPECT_EQ(podium.sprite.getTexture(), Podium::assetPodium.get());
    // Half the width and the full height, which puts the picture's bottom centre on the podium's
    // position.
    EXPECT_EQ(podium.sprite.getOrigin(), sf::Vector2f(52.0f, 30.0f));
    for (int k = 0; k < 60; k++) podium.update(STEP);
    EXPECT_EQ(podium.position, sf::Vector2f(0.25f, 0.5f));
    EXPECT_FALSE(podium.used);
}

}  // namespace
