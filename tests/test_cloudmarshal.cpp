/*
 * Drives the static Cloudmarshal through fixed updates of a sixtieth of a second and checks what
 * he shows, where he is, how long a display lasts and which sounds he asks for. His state outlives
 * a test, so most tests build an Official, which loads, sizes and resets him first and resets him
 * again at the end. A test asks for a display, moves time on with run or runUntil, then reads the
 * position, texture, state, priority or recorded sounds. Durations are counted in updates and
 * compared by expectAbout. Others check which display may replace which, the window scales and the
 * drawn pixels, and the last one plays through the real audio manager.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "audio/audio.h"
#include "audiotestsupport.h"
#include "entities/rescue.h"
#include "gui/cloudmarshal.h"
#include "gui/gui.h"
#include "gui/lapnotice.h"
#include "gui/screenlayout.h"
#include "hudfixture.h"

using hudfixture::fixedStep;
using hudfixture::HudPictures;
using hudfixture::RecordedSounds;

namespace {

// One, two and three times the native 256 by 224 view, so an expected native distance is
// multiplied by 1, 2 or 3.
const sf::Vector2u SCALE_1(256, 224);
const sf::Vector2u SCALE_2(512, 448);
const sf::Vector2u SCALE_3(768, 672);
constexpr int UPDATES_PER_SECOND = 60;

// The official with its pictures, asleep, for a window of that size.
class Official {
   public:
    explicit Official(sf::Vector2u window = SCALE_1) {
        Cloudmarshal::loadAssets();
        Cloudmarshal::setWindowSize(window);
        Cloudmarshal::reset();
        // Cleared last, so that a stop requested by the reset above is not counted by the test.
        sounds.plays.clear();
        sounds.stops.clear();
    }
    // The state is static and would otherwise reach the next test, with a display still running.
    ~Official() { Cloudmarshal::reset(); }

    void run(int updates) {
        for (int i = 0; i < updates; i++) Cloudmarshal::update(fixedStep());
    }
    // Runs until the condition holds; returns the number of updates it took (or -1).
    template <class Condition>
    int runUntil(Condition condition, int limit = 2000) {
        // The condition is tested after each update and not before the first, so the result is at
        // least 1 even if it held already. The default limit of 2000 is about 33 seconds.
        for (int i = 1; i <= limit; i++) {
            Cloudmarshal::update(fixedStep());
            if (condition()) return i;
        }
        // An expired limit also fails expectAbout, since -1 is below any expected count.
        return -1;
    }

    // Members are built before the constructor's body and destroyed after the destructor's, so
    // both are in place while the official is loaded and reset.
    HudPictures pictures;
    RecordedSounds sounds;
};

sf::Vector2f position() { return Cloudmarshal::getSprite().getPosition(); }
// Compares addresses, not pictures: two textures with the same content still count as different.
bool shows(const sf::Texture& texture) { return Cloudmarshal::getShownTexture() == &texture; }
bool lightIs(int k) { return Cloudmarshal::getLightsSprite().getTexture() == &Cloudmarshal::getLightTexture(k); }

// Updates (at 60 a second) needed for the given seconds, with one update of slack for the
// rounding of the fixed step.
void expectAbout(int updates, float seconds, const char* what) {
    // Never early, and at most four updates late: 2 seconds are 120 updates, and 120 to 124 pass.
    const int expected = static_cast<int>(std::lround(seconds * UPDATES_PER_SECOND));
    EXPECT_GE(updates, expected) << what;
    EXPECT_LE(updates, expected + 4) << what;
}

}  // namespace

TEST(Cloudmarshal, StartDescendsThenCountsDownTheLightsAndLeaves) {
    Official official;
    Cloudmarshal::showStart();
    EXPECT_EQ(Cloudmarshal::getState(), CloudmarshalState::START);
    EXPECT_EQ(Cloudmarshal::getCurrentPriority(), 8);
    // A quarter of the way across the 256-pixel view, and 20 pixels above its top edge, out of
    // sight.
    EXPECT_EQ(position(), sf::Vector2f(64, -20));
    EXPECT_EQ(Cloudmarshal::getSprite().getScale(), sf::Vector2f(-1, 1)) << "mirrored";

    // 29 updates bring it from -20 to 38, the first height at or below 224 / 6.
    official.run(28);
    // Each update moves him 2 pixels: -20 + 28 * 2 = 36, still above 224 / 6 = 37.3, so one more
    // step is due.
    EXPECT_EQ(position().y, 36);
    official.run(1);
    EXPECT_EQ(position().y, 38);
    EXPECT_TRUE(lightIs(0));
    // The sound waits for the update after the one that reached 38, when he finds himself arrived.
    EXPECT_EQ(official.sounds.playCount(SFX::RACE_START), 0);
    official.run(1);
    EXPECT_EQ(position().y, 38) << "arrived";
    EXPECT_EQ(official.sounds.playCount(SFX::RACE_START), 1) << "start sound on arrival";
    EXPECT_EQ(Cloudmarshal::getLightsSprite().getPosition(), sf::Vector2f(64 + 19, 38));

    // Counting starts at the arrival, so the descent is not part of the times below.
    const int light1 = official.runUntil([] { return lightIs(1); });
    expectAbout(light1, 2.0f, "first light");
    EXPECT_FALSE(Cloudmarshal::hasStarted());
    const int light2 = official.runUntil([] { return lightIs(2); });
    // The counts are added up and compared with the time since arrival, so the slack of one stage
    // does not pile up on the next: 3 seconds allow 180 to 184 updates in total.
    expectAbout(light1 + light2, 3.0f, "second light");
    const int go = official.runUntil([] { return Cloudmarshal::hasStarted(); });
    EXPECT_TRUE(lightIs(3)) << "the race starts with the last light";
    EXPECT_TRUE(shows(Cloudmarshal::getGoTexture()));
    expectAbout(light1 + light2 + go, 4.0f, "green light");
    EXPECT_EQ(official.sounds.playCount(SFX::RACE_START), 1);

    const float beforeClimb = position().y;
    // The first update that lifts him marks the climb. One second lies between the green light and
    // this.
    const int climb = official.runUntil([&] { return position().y < beforeClimb; });
    expectAbout(light1 + light2 + go + climb, 5.0f, "climb-out");
    const float climbing = position().y;
    official.run(1);
    EXPECT_EQ(position().y, climbing - 2);

    const int asleep = official.runUntil([] { return Cloudmarshal::isSleeping(); });
    // The 1 is the single update run above to measure the climbing speed.
    expectAbout(light1 + light2 + go + climb + 1 + asleep, 10.0f, "end of the start display");
    // The started flag belongs to the display: it goes back to false when he falls asleep, so a
    // race has to read it while he is still shown.
    EXPECT_FALSE(Cloudmarshal::hasStarted());
    EXPECT_EQ(Cloudmarshal::getCurrentPriority(), 0);
}

TEST(Cloudmarshal, StartSoundPlaysOncePerRace) {
    Official official;
    Cloudmarshal::showStart();
    // Forty updates are enough for the descent, which takes 29, and the sound on the 30th.
    official.run(40);
    // A second request without a reset descends or stays silently. The reset further down is what
    // lets the sound play again.
    Cloudmarshal::showStart();
    official.run(40);
    EXPECT_EQ(official.sounds.playCount(SFX::RACE_START), 1);
    Cloudmarshal::reset();
    Cloudmarshal::showStart();
    official.run(40);
    EXPECT_EQ(official.sounds.playCount(SFX::RACE_START), 2);
}

TEST(Cloudmarshal, WrongWaySignSwingsWithOneLoopedWarning) {
    Official official;
    Cloudmarshal::setWrongDir(false);
    EXPECT_TRUE(official.sounds.plays.empty() && official.sounds.stops.empty())
        << "nothing to end while asleep";

    Cloudmarshal::setWrongDir(true);
    // Asking again while the sign is shown must change nothing, or a caller that repeats the
    // request would start the loop again and again.
    Cloudmarshal::setWrongDir(true);
    EXPECT_EQ(Cloudmarshal::getState(), CloudmarshalState::WRONG_DIR);
    ASSERT_EQ(official.sounds.plays.size(), 1u);
    // The second value records that the sound was asked for as a loop.
    EXPECT_EQ(official.sounds.plays[0], std::make_pair(SFX::CLOUDMARSHAL_WARNING, true));

    // Between 32 and 96 native pixels from the left, clear of the texts at the right.
    official.run(1);
    EXPECT_TRUE(shows(Cloudmarshal::getFrameTexture(3)));
    // The swing starts at its left end, 32 pixels in, at a fixed height of 0.2 * 224 = 44.8.
    EXPECT_FLOAT_EQ(position().x, 32);
    EXPECT_FLOAT_EQ(position().y, 0.2f * 224);
    const int nextFrame = official.runUntil([] { return shows(Cloudmarshal::getFrameTexture(4)); });
    expectAbout(nextFrame, 0.5f, "sign frames alternate");
    // Takes off the updates already run, which brings the total to 150, or 2.5 seconds. He goes
    // from 32 to 96 in 5 seconds, so he should then be half-way at 64.
    official.run(150 - 1 - nextFrame);
    EXPECT_NEAR(position().x, 64, 1.0f) << "half-way at 2.5 s";
    official.run(150);
    EXPECT_NEAR(position().x, 96, 1.0f) << "at the far end at 5 s";
    official.run(150);
    EXPECT_NEAR(position().x, 64, 1.0f) << "swinging back";
    EXPECT_EQ(Cloudmarshal::getState(), CloudmarshalState::WRONG_DIR) << "no timeout";

    Cloudmarshal::setWrongDir(false);
    EXPECT_TRUE(Cloudmarshal::isSleeping());
    // More than one stop is harmless, but the count of plays below must be exactly one.
    EXPECT_GE(official.sounds.stopCount(SFX::CLOUDMARSHAL_WARNING), 1);
    EXPECT_EQ(official.sounds.playCount(SFX::CLOUDMARSHAL_WARNING), 1);
}

TEST(Cloudmarshal, LapSignRisesAcrossTheLeftOfTheView) {
    Official official;
    Cloudmarshal::showLap(1);
    Cloudmarshal::showLap(6);
    EXPECT_TRUE(Cloudmarshal::isSleeping()) << "laps 1 and 6 have no sign";

    Cloudmarshal::showLap(3);
    EXPECT_EQ(Cloudmarshal::getState(), CloudmarshalState::LAP);
    EXPECT_EQ(Cloudmarshal::getCurrentPriority(), 5);
    // Signs exist for laps 2 to 5 and are numbered from 0, so lap 3 uses texture 1.
    EXPECT_EQ(Cloudmarshal::getLapSignSprite().getTexture(), &Cloudmarshal::getLapSignTexture(1));
    // In from the left edge at 0.3 of the height, up to the top at 100 native pixels.
    official.run(1);
    EXPECT_TRUE(shows(Cloudmarshal::getLapTexture()));
    EXPECT_FLOAT_EQ(position().x, -20);
    EXPECT_NEAR(position().y, 0.3f * 224, 1e-3);
    // The sign moves with him at a fixed offset, 5 to the right and 17 up.
    EXPECT_EQ(Cloudmarshal::getLapSignSprite().getPosition(), position() + sf::Vector2f(5, -17));
    official.run(150);
    // After 2.5 of the 5 seconds he is midway between -20 and 100, which is 40. The height has
    // gone from 0.3 to 0.175 of the view, about 39 pixels.
    EXPECT_NEAR(position().x, 40, 1.0f);
    EXPECT_NEAR(position().y, (0.3f - 0.5f * 0.25f) * 224, 0.5f);
    const int asleep = official.runUntil([] { return Cloudmarshal::isSleeping(); });
    expectAbout(1 + 150 + asleep, 5.0f, "lap sign");
    EXPECT_EQ(Cloudmarshal::getCurrentPriority(), 0);
}

// The official, and the sign or lights he holds, in the picture now (nothing while asleep).
sf::FloatRect officialArea() {
    // The empty rectangle has no width, which is how the check below knows that there is nothing
    // to compare.
    if (Cloudmarshal::isSleeping()) return {};
    sf::FloatRect area = Cloudmarshal::getSprite().getGlobalBounds();
    if (Cloudmarshal::getState() == CloudmarshalState::LAP) {
        area = ScreenLayout::together(area, Cloudmarshal::getLapSignSprite().getGlobalBounds());
    } else if (Cloudmarshal::getState() == CloudmarshalState::START) {
        area = ScreenLayout::together(area, Cloudmarshal::getLightsSprite().getGlobalBounds());
    }
    return area;
}

// Whatever he shows during the race, the official never hides a text of the HUD: the clock,
// the item box, the place, the coins, the lap, and the lap's time and gaps under the clock.
TEST(Cloudmarshal, KeepsClearOfTheHudsTextsInEveryDisplay) {
    constexpr int STEPS_PER_SECOND = 60;
    for (const sf::Vector2u window : {SCALE_2, SCALE_3}) {
        SCOPED_TRACE(window.x);
        Official official(window);
        // The HUD must be laid out for the same window as the official, because the two areas are
        // compared in window pixels.
        Gui::setWindowSize(window);
        Gui::showLap(5, 5);
        ScreenLayout hud;
        Gui::layout(hud);
        // The lap notice is added by hand, placed from the timer's bounds and with the window's
        // scale: 512 / 256 = 2.
        hud.add("lap notice", LapNotice::area(Gui::getTimer().getBounds(),
                                              static_cast<float>(window.x) / 256.0f));
        int checked = 0;
        const auto expectClear = [&](const char* display) {
            const sf::FloatRect area = officialArea();
            // Updates on which he is not drawn are not counted, so checked says how often a real
            // comparison was made.
            if (area.width <= 0.0f) return;
            checked++;
            for (const ScreenLayout::Item& item : hud.getItems()) {
                // A failing ASSERT leaves this lambda only, so the run goes on and later updates
                // can still report.
                ASSERT_FALSE(area.intersects(item.area))
                    << display << " covers the " << item.name << " (" << item.area.left << ","
                    << item.area.top << " " << item.area.width << "x" << item.area.height
                    << ") at " << area.left << "," << area.top << " " << area.width << "x"
                    << area.height;
            }
        };
        const auto throughout = [&](const char* display, int updates) {
            // Stops early once he sleeps. The limits passed in are well above the lengths of the
            // timed displays, so those are followed to their end.
            for (int i = 0; i < updates && !Cloudmarshal::isSleeping(); i++) {
                Cloudmarshal::update(fixedStep());
                expectClear(display);
            }
        };
        Cloudmarshal::showStart();
        throughout("the start", 20 * STEPS_PER_SECOND);
        for (int lap = 2; lap <= 5; lap++) {
            Cloudmarshal::showLap(lap);
            throughout("a lap sign", 10 * STEPS_PER_SECOND);
        }
        Cloudmarshal::setWrongDir(true);
        // This display has no timeout, so all 25 seconds run. One swing there and back takes 10
        // seconds, so both ends are visited more than once.
        throughout("the wrong-way sign", 25 * STEPS_PER_SECOND);
        Cloudmarshal::setWrongDir(false);
        Cloudmarshal::showFinish();
        throughout("the flag", 10 * STEPS_PER_SECOND);
        // Fails if the displays did not appear and nothing was compared. The wrong-way sign alone
        // should give 1500 checks.
        EXPECT_GT(checked, 20 * STEPS_PER_SECOND);
    }
    // The Gui is static as well and has no guard object here, so its lap and layout are cleared by
    // hand.
    Gui::reset(true);
}

TEST(Cloudmarshal, WrongWayWaitsForTheLapSignToEnd) {
    Official official;
    Cloudmarshal::showLap(2);
    official.run(10);
    Cloudmarshal::setWrongDir(true);
    EXPECT_EQ(Cloudmarshal::getState(), CloudmarshalState::LAP);
    // The refused warning must stay silent too, not just unseen.
    EXPECT_EQ(official.sounds.playCount(SFX::CLOUDMARSHAL_WARNING), 0);
    official.runUntil([] { return Cloudmarshal::isSleeping(); });
    // Asked again after the sign has gone, as by a caller that repeats the request while the kart
    // faces the wrong way.
    Cloudmarshal::setWrongDir(true);
    EXPECT_EQ(Cloudmarshal::getState(), CloudmarshalState::WRONG_DIR);
}

TEST(Cloudmarshal, LapSignOverTheWarningSilencesIt) {
    Official official;
    Cloudmarshal::setWrongDir(true);
    Cloudmarshal::showLap(4);
    EXPECT_EQ(Cloudmarshal::getState(), CloudmarshalState::LAP);
    // Ending the display is not enough: a looped sound goes on until it is stopped.
    EXPECT_EQ(official.sounds.stopCount(SFX::CLOUDMARSHAL_WARNING), 1);
}

TEST(Cloudmarshal, FinishWavesTheFlagInItsFrameOrderForSixSeconds) {
    Official official;
    Cloudmarshal::showFinish();
    EXPECT_EQ(Cloudmarshal::getCurrentPriority(), 10);
    std::vector<int> frames;
    int updates = 0;
    // Six seconds are 360 updates, so 1000 is only a stop for a flag that does not end.
    while (!Cloudmarshal::isSleeping() && updates < 1000) {
        official.run(1);
        updates++;
        for (int k = 0; k < 3; k++) {
            // A frame is noted only when it differs from the last one noted, so the list gives the
            // order of the frames and not how long each was shown.
            if (shows(Cloudmarshal::getFrameTexture(k)) && (frames.empty() || frames.back() != k)) {
                frames.push_back(k);
            }
        }
    }
    expectAbout(updates, 6.0f, "finish display");
    // Fatal, because the comparison below reads eight frames from the start of the list.
    ASSERT_GE(frames.size(), 8u);
    // The flag goes forth and back, 0 1 2 1, and the outer frames are not shown twice in a row.
    const std::vector<int> expected = {0, 1, 2, 1, 0, 1, 2, 1};
    EXPECT_EQ(std::vector<int>(frames.begin(), frames.begin() + 8), expected);
}

// The race runs the rescue; the official is drawn where it says he is, in the window's size.
TEST(Cloudmarshal, RescueDisplayFollowsTheRescueInTheWindowsSizeThenClimbsAway) {
    for (const sf::Vector2u window : {SCALE_1, SCALE_3}) {
        SCOPED_TRACE(window.x);
        Official official(window);
        Rescue rescue;
        rescue.begin();
        Cloudmarshal::showRescue();
        EXPECT_EQ(Cloudmarshal::getState(), CloudmarshalState::PICKUP);
        EXPECT_TRUE(shows(Cloudmarshal::getPickUpTexture()));
        // The rescue gives heights in its own view, VIEW_HEIGHT high, and this turns them into
        // window pixels.
        const float toWindow = static_cast<float>(window.y) / Rescue::VIEW_HEIGHT;
        int steps = 0;
        while (rescue.isHolding() && steps < 600) {
            // The order matters: the rescue moves first, the official is told, then he updates. In
            // another order his position would lag a step behind the height it is compared with.
            rescue.advance(fixedStep().asSeconds());
            Cloudmarshal::followRescue(rescue);
            official.run(1);
            // On the step that lets go he is no longer tied to the rescue's height, so it is not
            // compared.
            if (rescue.isHolding()) {
                EXPECT_FLOAT_EQ(position().y, rescue.getOfficialY() * toWindow) << steps;
            }
            steps++;
        }
        ASSERT_FALSE(rescue.isHolding());
        const float y = position().y;
        official.run(3);
        // One window pixel an update in both windows, so the climb is not scaled.
        EXPECT_EQ(position().y, y - 3) << "rises a pixel an update once he let go";
        const int asleep = official.runUntil([] { return Cloudmarshal::isSleeping(); });
        // The display's time counts from the release, so the 3 updates of climbing above are
        // added.
        expectAbout(asleep + 3, Cloudmarshal::PICKUP_SECONDS, "rescue display after the release");
    }
}

TEST(Cloudmarshal, RescueTakesOverLowerDisplaysButNotTheFinish) {
    const struct {
        // Each case shows one display, then asks for the rescue. The rescue stops the warning once
        // whatever it replaces, and replacing the warning itself adds a second stop. A refused
        // rescue stops nothing.
        const char* name;
        void (*show)();
        bool taken;
        int warningStops;
    } cases[] = {
        {"start", [] { Cloudmarshal::showStart(); }, true, 1},
        {"lap", [] { Cloudmarshal::showLap(2); }, true, 1},
        {"wrong way", [] { Cloudmarshal::setWrongDir(true); }, true, 2},
        {"finish", [] { Cloudmarshal::showFinish(); }, false, 0},
    };
    for (const auto& c : cases) {
        Official official;
        c.show();
        official.run(5);
        Cloudmarshal::showRescue();
        // The rescue goes above the start display, which has priority 8, and below the finish,
        // which has 10.
        EXPECT_EQ(Cloudmarshal::getState() == CloudmarshalState::PICKUP, c.taken) << c.name;
        EXPECT_EQ(official.sounds.stopCount(SFX::CLOUDMARSHAL_WARNING), c.warningStops) << c.name;
    }
}

TEST(Cloudmarshal, ALapSignWaitsForTheRescueToEnd) {
    Official official;
    Rescue rescue;
    rescue.begin();
    Cloudmarshal::showRescue();
    official.run(10);
    Cloudmarshal::showLap(3);
    // The refused lap sign leaves the rescue as it was, so he does not drop out of it half-way.
    EXPECT_EQ(Cloudmarshal::getState(), CloudmarshalState::PICKUP);
}

TEST(Cloudmarshal, ShowUntilEndsADisplayShownLongerThanAsked) {
    Official official;
    Cloudmarshal::showLap(5);
    // Even a limit of zero leaves a display alone before its first update, as no time has passed.
    // After one update it has been shown for longer than zero and is ended.
    Cloudmarshal::showUntil(0.0f, fixedStep());
    EXPECT_EQ(Cloudmarshal::getState(), CloudmarshalState::LAP) << "not shown yet";
    official.run(1);
    Cloudmarshal::showUntil(0.0f, fixedStep());
    EXPECT_TRUE(Cloudmarshal::isSleeping());
    EXPECT_EQ(Cloudmarshal::getCurrentPriority(), 0);
}

TEST(Cloudmarshal, ScalesWithTheWindow) {
    Official official(SCALE_2);
    EXPECT_FLOAT_EQ(Cloudmarshal::getScale(), 2.0f);
    Cloudmarshal::showStart();
    // The x is scaled, 64 * 2 = 128, but the starting height is -20 in any window.
    EXPECT_EQ(position(), sf::Vector2f(128, -20));
    EXPECT_EQ(Cloudmarshal::getSprite().getScale(), sf::Vector2f(-2, 2));
    EXPECT_EQ(Cloudmarshal::getLightsSprite().getScale(), sf::Vector2f(2, 2));
    // The integer division gives 448 / 6 = 74. That is 94 pixels below the start, and at 2 pixels
    // an update takes 47 updates against 29 in the small window.
    const int arrival = official.runUntil([] { return position().y >= 448 / 6; });
    EXPECT_EQ(arrival, 47) << "from -20 to 74 at 2 window pixels an update";
    // The size is changed in the middle of a display, and the sprites must take the new scale at
    // once.
    Cloudmarshal::setWindowSize(SCALE_1);
    EXPECT_EQ(Cloudmarshal::getSprite().getScale(), sf::Vector2f(-1, 1)) << "follows a new window";
    Cloudmarshal::setWindowSize(SCALE_2);
}

// The sign is held 5 pixels right of the official's hand and 17 above it, in the pixels of his
// picture, so the same part of him shows under it in every window.
TEST(Cloudmarshal, LapSignIsHeldTheSameWayAtEveryScale) {
    const struct {
        sf::Vector2u window;
        float scale;
    } cases[] = {{SCALE_1, 1}, {SCALE_2, 2}, {SCALE_3, 3}};
    for (const auto& c : cases) {
        Official official(c.window);
        Cloudmarshal::showLap(4);
        // Any moment while the sign is shown would do, since the offset does not depend on where
        // he is.
        official.run(45);
        const sf::Sprite& sign = Cloudmarshal::getLapSignSprite();
        const sf::Vector2f offset = sign.getPosition() - position();
        EXPECT_NEAR(offset.x, 5 * c.scale, 1e-3f) << c.scale;
        EXPECT_NEAR(offset.y, -17 * c.scale, 1e-3f) << c.scale;
        EXPECT_EQ(sign.getScale(), sf::Vector2f(c.scale, c.scale));
        // The sign of the x scale only says whether the pose is mirrored, so its size is what is
        // compared.
        const sf::Vector2f poseScale = Cloudmarshal::getSprite().getScale();
        EXPECT_EQ(sf::Vector2f(std::fabs(poseScale.x), poseScale.y), sf::Vector2f(c.scale, c.scale));
    }
}

TEST(Cloudmarshal, DrawsPoseWithItsSignOrLightsAndAShadowThatDarkensAsItDescends) {
    Official official(SCALE_2);
    Cloudmarshal::showLap(2);
    official.run(60);
    const sf::Vector2f p = position();
    const sf::Image lap = hudfixture::render(SCALE_2, [](sf::RenderTarget& t) { Cloudmarshal::draw(t); });
    EXPECT_EQ(lap.getPixel(p.x, p.y + 20), HudPictures::officialColor(5)) << "lap pose";
    // At scale 2 the sign's offset of 5 and -17 becomes 10 and -34, so this is the point where the
    // sign is placed.
    EXPECT_EQ(lap.getPixel(p.x + 10, p.y - 34), HudPictures::officialColor(7)) << "sign of lap 2";
    // The sign's lower edge is 9 picture pixels above the hand: the official shows below it.
    EXPECT_EQ(lap.getPixel(p.x, p.y - 19), HudPictures::officialColor(7)) << "sign's lower edge";
    // The edge 9 picture pixels up is 18 window pixels at scale 2: -19 still falls on the sign and
    // -17 is just beneath it.
    EXPECT_EQ(lap.getPixel(p.x, p.y - 17), HudPictures::officialColor(5)) << "official under the sign";

    Cloudmarshal::showStart();
    // From -20, 20 updates of 2 pixels bring him to 20: in view, but still on his way down.
    official.run(20);
    const float y = position().y;
    ASSERT_GT(y, 0);
    const sf::Image start = hudfixture::render(SCALE_2, [](sf::RenderTarget& t) {
        Cloudmarshal::drawShadow(t);
        Cloudmarshal::draw(t);
    });
    const sf::Vector2f s = position();
    EXPECT_EQ(start.getPixel(s.x - 30, s.y), HudPictures::officialColor(11)) << "start pose";
    EXPECT_EQ(start.getPixel(s.x + 40, s.y + 30), HudPictures::officialColor(13)) << "lights off";
    // The shadow grows darker in proportion to his height on the screen, measured against 0.45 of
    // the view. At y 20 that is 20 / 201.6 * 255, about 25.
    const int expectedAlpha = static_cast<int>(y / (0.45f * 448) * 255);
    EXPECT_NEAR(start.getPixel(s.x, 0.45f * 448 - 1).a, expectedAlpha, 1) << "shadow";

    Cloudmarshal::sleep();
    const sf::Image asleep = hudfixture::render(SCALE_2, [](sf::RenderTarget& t) {
        Cloudmarshal::drawShadow(t);
        Cloudmarshal::draw(t);
    });
    // Samples every eighth pixel in both directions. An alpha of 0 shows that neither the shadow
    // nor the official was drawn there.
    for (unsigned int x = 0; x < 512; x += 8) {
        for (unsigned int yy = 0; yy < 448; yy += 8) ASSERT_EQ(asleep.getPixel(x, yy).a, 0);
    }
}

// No Official is built here, so no recorder is in place and the requests reach the real Audio.
TEST(CloudmarshalAudio, WarningLoopsThroughTheAudioManagerUntilTheWayIsRight) {
    audiotest::recordingPath();
    const std::filesystem::path dir = audiotest::makeTempDir("official-warning");
    // A tone of 0.3 seconds stands in for the warning, so the test needs no game assets.
    audiotest::writeTone(dir / "warning.ogg", 0.3f, 660.0f);
    ASSERT_TRUE(Audio::load(SFX::CLOUDMARSHAL_WARNING, (dir / "warning.ogg").string()));
    Cloudmarshal::setWindowSize(SCALE_1);
    Cloudmarshal::reset();
    Cloudmarshal::setWrongDir(true);
    Cloudmarshal::update(fixedStep());
    EXPECT_TRUE(Audio::isPlaying(SFX::CLOUDMARSHAL_WARNING));
    Cloudmarshal::setWrongDir(false);
    // Checked without another update: the sound has to stop within the call itself.
    EXPECT_FALSE(Audio::isPlaying(SFX::CLOUDMARSHAL_WARNING));
    Audio::stopSFX();
    std::filesystem::remove_all(dir);
}
