// The ghost on the race's picture: drawn by the other karts' own code at the run's pose, every
// pixel of it a blend of the course behind and the kart's opaque picture at the ghost's alpha;
// on the minimap as a see-through icon; and gone once its run has ended.
#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>

#include <cmath>
#include <cstdlib>
#include <optional>

#include "app/game.h"
#include "gui/gui.h"
#include "gui/lapnotice.h"
#include "gui/textutils.h"
#include "map/map.h"
#include "race/racegrid.h"
#include "replay/ghostmaker.h"
#include "replay/ghosttrack.h"
#include "states/ghostkart.h"
#include "states/racepicture.h"

namespace {

const std::string CIRCUIT = "maple_meadows_1";
// Where the ghost is caught: a few seconds into its run, on the course ahead of the camera.
const sf::Time CAUGHT_AT = sf::seconds(6.0f);
// The camera kart stands this far behind the ghost, along its heading (course widths).
constexpr float CAMERA_BEHIND = 0.03f;
// A colour channel of a blend may be off by rounding.
constexpr int CHANNEL_ROUNDING = 3;
// Opaque pixels this far from the course behind are the kart's own for certain.
constexpr int KART_CONTRAST = 60;
constexpr int CAMERA_CHARACTER = 5;

const GhostTrack& track() {
    static const GhostTrack made = [] {
        const std::optional<Replay> run =
            GhostMaker::record("assets/circuit", CIRCUIT, CCOption::CC_100, 1);
        std::optional<GhostTrack> played =
            run ? GhostTrack::play(*run, "the test's run") : std::nullopt;
        EXPECT_TRUE(played.has_value());
        return *played;
    }();
    return made;
}

struct Scene {
    // The course is drawn at the size of a game's picture.
    Game game{256, 224, 60};
    sf::Vector2u SIZE;
    RacePicture::DriverArray drivers;
    RaceRankingArray ranking{};
    std::unique_ptr<RaceWorld> race;
    std::shared_ptr<Driver> camera;

    Scene() : SIZE(game.getCanvas().getSize()) {
        Map::setGameWindow(game);
        EXPECT_TRUE(Map::loadCourse("assets/circuit/" + CIRCUIT));
        const GhostTrack::Pose& pose = track().poseAt(CAUGHT_AT);
        for (int i = 0; i < NUM_DRIVERS; i++) {
            drivers[i] = RaceGrid::makeKart(i, 0, 1.0f, 1, nullptr);
            drivers[i]->takesPart = false;
        }
        race = std::make_unique<RaceWorld>(Map::sharedCircuit(), drivers, ranking,
                                           std::vector<std::shared_ptr<Driver>>{}, CC_100);
        camera = drivers[CAMERA_CHARACTER];
        camera->takesPart = true;
        const sf::Vector2f back(std::cos(pose.heading), std::sin(pose.heading));
        camera->setPositionAndReset(pose.position - back * CAMERA_BEHIND, pose.heading);
        race->getContext().now = CAUGHT_AT;
    }

    // The view from the camera kart, with the ghost or with an opaque kart of its character
    // at its pose, or neither.
    sf::Image draw(const std::shared_ptr<GhostKart>& ghost, bool opaqueKart) {
        Driver& stand = *drivers[track().getCharacter()];
        stand.takesPart = opaqueKart;
        const GhostTrack::Pose& pose = track().poseAt(race->getContext().now);
        stand.position = pose.position;
        stand.posAngle = pose.heading;
        stand.height = pose.height;
        stand.animator.showLook(pose.look);
        RacePicture picture(RacePicture::Style(), *race, camera, drivers);
        if (ghost) picture.setGhost(ghost);
        sf::RenderTexture target;
        EXPECT_TRUE(target.create(SIZE.x, SIZE.y));
        target.clear(sf::Color::Black);
        picture.drawView(target, camera, nullptr, sf::RenderStates::Default);
        target.display();
        return target.getTexture().copyToImage();
    }
};

int channelGap(const sf::Color& a, const sf::Color& b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// The colour alpha / 255 of the way from behind to front.
sf::Color blend(const sf::Color& behind, const sf::Color& front) {
    const auto mix = [](int b, int f) {
        return static_cast<sf::Uint8>(b + (f - b) * GhostKart::ALPHA / 255);
    };
    return sf::Color(mix(behind.r, front.r), mix(behind.g, front.g), mix(behind.b, front.b));
}

TEST(GhostPicture, TheGhostIsTheOtherKartsPictureSeenThroughWhereItsRunWas) {
    Scene scene;
    const auto ghost = std::make_shared<GhostKart>(track());
    const sf::Image course = scene.draw(nullptr, false);
    const sf::Image opaque = scene.draw(nullptr, true);
    const sf::Image seeThrough = scene.draw(ghost, false);
    if (std::getenv("RALLORA_KEEP_SCREENSHOTS")) {
        seeThrough.saveToFile("/tmp/rallora_ghost_view.png");
        opaque.saveToFile("/tmp/rallora_ghost_opaque.png");
    }
    const sf::Vector2u SIZE = scene.SIZE;
    int kartPixels = 0, blended = 0, elsewhere = 0;
    for (unsigned y = 0; y < SIZE.y; y++) {
        for (unsigned x = 0; x < SIZE.x; x++) {
            const sf::Color behind = course.getPixel(x, y);
            const sf::Color front = opaque.getPixel(x, y);
            const sf::Color seen = seeThrough.getPixel(x, y);
            if (channelGap(behind, front) == 0) {
                elsewhere += channelGap(behind, seen) == 0 ? 0 : 1;
                continue;
            }
            if (channelGap(behind, front) < KART_CONTRAST) continue;
            kartPixels++;
            blended += channelGap(seen, blend(behind, front)) <= CHANNEL_ROUNDING ? 1 : 0;
        }
    }
    // The kart is in view, at a size a player sees.
    EXPECT_GT(kartPixels, 100);
    EXPECT_EQ(blended, kartPixels);
    // Nothing drawn where the opaque kart is not (its shadow included, as the kart is on the
    // ground).
    EXPECT_EQ(elsewhere, 0);

    // Once its run has ended the ghost is gone.
    scene.race->getContext().now = FIXED_STEP * static_cast<sf::Int64>(track().getSteps() + 1);
    const sf::Image after = scene.draw(ghost, false);
    const sf::Image courseAfter = scene.draw(nullptr, false);
    EXPECT_FALSE(ghost->isShown());
    EXPECT_TRUE(std::equal(after.getPixelsPtr(), after.getPixelsPtr() + SIZE.x * SIZE.y * 4,
                           courseAfter.getPixelsPtr()));
}

// On the grid the ghost stands beside the player's kart (its run started where that kart
// stands); after the green light it slides into its own line, ever closer, and from then on it
// is exactly where its run was: a displaced ghost would lie about the gap.
TEST(GhostPicture, StandsBesideOnTheGridThenDrivesExactlyItsRun) {
    GhostKart ghost(track());
    const sf::Vector2f offset(0.016f, -0.023f);
    ghost.standBesideOnTheGrid(offset);
    const auto offBy = [&](const sf::Time& t) {
        ghost.follow(t);
        const sf::Vector2f d = ghost.getKart()->position - track().poseAt(t).position;
        return std::hypot(d.x, d.y);
    };
    EXPECT_NEAR(offBy(sf::Time::Zero), std::hypot(offset.x, offset.y), 1e-6f);
    float before = offBy(sf::Time::Zero);
    for (sf::Time t = FIXED_STEP; t < GhostKart::GRID_MERGE_TIME; t += FIXED_STEP) {
        const float now = offBy(t);
        EXPECT_LE(now, before) << t.asSeconds();
        before = now;
    }
    EXPECT_EQ(offBy(GhostKart::GRID_MERGE_TIME), 0.0f);
    EXPECT_EQ(offBy(CAUGHT_AT), 0.0f);
}

// The gap to the ghost is the race time at the lap line against the ghost's, with the lap
// gap's own wording and colours; a new lap's notice starts without one.
TEST(GhostLapGap, GivesTheGapAtTheLapLineInTheLapGapsWords) {
    const struct {
        sf::Time player, ghost;
        const char* gap;
        bool ahead;
    } cases[] = {
        {sf::milliseconds(44530), sf::milliseconds(44000), "+0\"53", false},
        {sf::milliseconds(43790), sf::milliseconds(44000), "-0\"21", true},
        {sf::milliseconds(44000), sf::milliseconds(44000), "-0\"00", true},
        {sf::milliseconds(108000), sf::milliseconds(44000), "+1'04\"00", false},
    };
    for (const auto& c : cases) {
        LapNotice notice;
        notice.show(2, sf::milliseconds(21000), sf::milliseconds(22000));
        notice.showGhostGap(c.player, c.ghost);
        EXPECT_EQ(notice.getGhostGapText(), c.gap);
        EXPECT_EQ(notice.isAheadOfGhost(), c.ahead) << c.gap;
        EXPECT_EQ(notice.getGapText(), "-1\"00") << "the lap's own gap is kept";
        notice.show(3, sf::milliseconds(21000), sf::milliseconds(22000));
        EXPECT_EQ(notice.getGhostGapText(), "") << c.gap;
    }
}

struct Rows {
    int first = -1, last = -1;
    int leftmost = 1 << 20;
    void add(int x, int y) {
        if (first < 0) first = y;
        last = y;
        leftmost = std::min(leftmost, x);
    }
};

Rows rowsOf(const sf::Image& image, const sf::Color& colour) {
    Rows rows;
    for (unsigned y = 0; y < image.getSize().y; y++) {
        for (unsigned x = 0; x < image.getSize().x; x++) {
            if (image.getPixel(x, y) == colour) rows.add(static_cast<int>(x), static_cast<int>(y));
        }
    }
    return rows;
}

// Under the clock at scale 3: the lap's line, its gap, and under it the ghost's line with its
// label left of the gap; with no lap gap yet (the first lap ever), the ghost's line moves up.
// No two lines share a row.
TEST(GhostLapGap, SitsUnderTheLapsGapWithNothingOverlapping) {
    Gui::loadAssets();
    TextUtils::loadAssets("assets/gui/letters.png", "assets/gui/letters_alpha.png", {1, 1}, {1, 32});
    const sf::Vector2u window(768, 672);
    Gui::setWindowSize(window);
    const sf::FloatRect clock = Gui::getTimer().getBounds();
    for (const bool lapGap : {true, false}) {
        LapNotice notice;
        notice.show(2, sf::milliseconds(21530), lapGap ? sf::milliseconds(21000) : sf::Time::Zero);
        notice.showGhostGap(sf::milliseconds(43790), sf::milliseconds(44000));
        sf::RenderTexture target;
        ASSERT_TRUE(target.create(window.x, window.y));
        target.clear(sf::Color::Black);
        notice.draw(target, clock, 3.0f);
        target.display();
        const sf::Image shot = target.getTexture().copyToImage();
        if (std::getenv("RALLORA_KEEP_SCREENSHOTS")) {
            shot.saveToFile(lapGap ? "/tmp/rallora_ghostgap.png" : "/tmp/rallora_ghostgap_first.png");
        }
        const Rows white = rowsOf(shot, sf::Color::White);
        const Rows slower = rowsOf(shot, LapNotice::SLOWER);
        const Rows ahead = rowsOf(shot, LapNotice::FASTER);
        ASSERT_GE(ahead.first, 0) << lapGap;
        EXPECT_GT(white.first, static_cast<int>(clock.top + clock.height)) << lapGap;
        if (lapGap) {
            ASSERT_GE(slower.first, 0);
            // lap line, then the lap's gap, then the ghost's gap.
            EXPECT_LT(white.first, slower.first);
            EXPECT_LT(slower.last, ahead.first);
        } else {
            EXPECT_LT(slower.first, 0);
        }
        // The label ("ghost") is on the ghost's rows, left of its gap.
        EXPECT_EQ(white.last, ahead.last) << lapGap;
        EXPECT_LT(white.leftmost, ahead.leftmost) << lapGap;
        int labelPixels = 0;
        for (int y = ahead.first; y <= ahead.last; y++) {
            for (int x = 0; x < ahead.leftmost; x++) {
                labelPixels += shot.getPixel(x, y) == sf::Color::White ? 1 : 0;
            }
        }
        EXPECT_GT(labelPixels, 50) << lapGap;
        // The whole notice stays inside the window.
        EXPECT_GE(white.leftmost, 0);
        EXPECT_LT(ahead.last, static_cast<int>(window.y));
    }
}

}  // namespace
