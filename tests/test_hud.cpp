/*
 * Checks the HUD at three levels: values from getters, positions and bounds of sprites, and pixels
 * of a rendered frame. Tests of a single part build their own clock, item box or place number
 * object, while the others go through Gui, whose state is static and carries over from one test to
 * the next. Those tests therefore set the window size or start a new series first. Time moves
 * through explicit updates, mostly of one fixed step, so a duration is checked as a number of
 * updates. Tests that look at pictures create the picture set, load the HUD and then lay it out,
 * in that order.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/game.h"
#include "audiotestsupport.h"
#include "gui/cloudmarshal.h"
#include "gui/gui.h"
#include "gui/textutils.h"
#include "hudfixture.h"
#include "saved/settings.h"

using hudfixture::cellColor;
using hudfixture::fixedStep;
using hudfixture::HudPictures;
using hudfixture::RecordedSounds;

namespace {

// The three sizes are whole multiples of 256 x 224, so a native pixel times the multiple gives the
// window pixel. Positions taken as a percentage of the window are cut to whole pixels afterwards
// and can differ from that by a pixel or two.
const sf::Vector2u SCALE_1(256, 224);
const sf::Vector2u SCALE_2(512, 448);
const sf::Vector2u SCALE_3(768, 672);

// PowerUps values as the item box receives them.
constexpr int NONE = 0;
// The item box shows an item in the picture cell of the same number, so these values are also
// compared with the shown cell.
constexpr int STAR = 3;
constexpr int THUNDER = 7;

// Each test that calls this creates its HudPictures object first, because the files have to be in
// their intended state, present or absent, when the loading reads them.
void loadHud() {
    Gui::loadAssets();
    TextUtils::loadAssets("assets/gui/letters.png", "assets/gui/letters_alpha.png", {1, 1}, {1, 32});
}

// A fresh HUD laid out for the window, as at the start of a series.
void startSeries(sf::Vector2u window) {
    // The size is set before the reset so that whatever the reset places is placed for this
    // window.
    Gui::setWindowSize(window);
    Gui::reset(true);
    Gui::setPowerUp(NONE);
    // The count stops at zero, so taking off the maximum empties it whatever an earlier test left:
    // with a maximum of 10, 7 coins become 0 and not -3.
    Gui::addCoin(-Others::MAX_COINS);
}

// Compares the four values one by one, so a failure tells which edge moved. The comparison allows
// a few units of float rounding but no visible shift.
void expectBounds(const sf::FloatRect& bounds, const sf::FloatRect& expected, const char* what) {
    EXPECT_FLOAT_EQ(bounds.left, expected.left) << what;
    EXPECT_FLOAT_EQ(bounds.top, expected.top) << what;
    EXPECT_FLOAT_EQ(bounds.width, expected.width) << what;
    EXPECT_FLOAT_EQ(bounds.height, expected.height) << what;
}

// Allows for the rounding of the blending, channel by channel. The 8-bit channels are compared as
// doubles, so 0 against 1 is a difference of 1 and does not wrap.
void expectNear(const sf::Color& actual, const sf::Color& expected, int tolerance, const char* what) {
    EXPECT_NEAR(actual.r, expected.r, tolerance) << what;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << what;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << what;
    EXPECT_NEAR(actual.a, expected.a, tolerance) << what;
}

// A picture cell drawn with the rank number's alpha over a transparent target.
sf::Color withRankAlpha(const sf::Color& c) {
    // Alpha blending over transparent black scales each colour channel by the alpha and leaves the
    // alpha itself as it was. With an alpha of 180, a channel of 200 becomes 200 * 180 / 255 =
    // 141.
    const int a = Others::RANK_ALPHA;
    return sf::Color(c.r * a / 255, c.g * a / 255, c.b * a / 255, a);
}

}  // namespace

// The digits are tens of minutes, minutes, tens of seconds, seconds, tenths and hundredths, cut
// and not rounded: 62345 ms is 1 minute and 2.345 seconds, shown as 01 02 34.
TEST(HudTimer, ShowsMinutesSecondsAndHundredths) {
    const struct {
        int milliseconds;
        std::array<int, 6> digits;
    } cases[] = {
        {0, {0, 0, 0, 0, 0, 0}},
        {62345, {0, 1, 0, 2, 3, 4}},
        {599999, {0, 9, 5, 9, 9, 9}},
        {600000, {1, 0, 0, 0, 0, 0}},
        {754321, {1, 2, 3, 4, 3, 2}},
        // No picture exists for 10 tens of minutes: the clock stops at its last time.
        {100 * 60000, {9, 9, 5, 9, 9, 9}},
        {3 * 3600000, {9, 9, 5, 9, 9, 9}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Timer::digitsOf(sf::milliseconds(c.milliseconds)), c.digits) << c.milliseconds;
    }
}

TEST(HudTimer, AddsEveryUpdateAndResetsToZero) {
    Timer timer;
    for (int i = 0; i < 60; i++) timer.update(fixedStep());
    // Sixty steps come to 999960 microseconds, a little short of a second, so the clock shows 99
    // hundredths; rounding would already show a full second.
    EXPECT_EQ(timer.getTime(), sf::microseconds(60 * 16666));
    EXPECT_EQ(timer.getShownDigits(), (std::array<int, 6>{0, 0, 0, 0, 9, 9}));
    // The full time is kept, not the shown one: 0.99996 + 62.345 = 63.34496 seconds ends in 34,
    // while adding to the shown 0.99 would end in 33.
    timer.update(sf::milliseconds(62345));
    EXPECT_EQ(timer.getShownDigits(), (std::array<int, 6>{0, 1, 0, 3, 3, 4}));
    timer.reset();
    EXPECT_EQ(timer.getTime(), sf::Time::Zero);
    EXPECT_EQ(timer.getShownDigits(), (std::array<int, 6>{0, 0, 0, 0, 0, 0}));
}

// The clock's eight glyphs are 8 native pixels wide, one step (glyph + gap) apart, and the last
// one ends at 98 % of the window width: 250 of 256 at scale 1 (glyphs from 250 - 8 - 7 x 9 = 179),
// 501 of 512 at scale 2 (gap 2, step 18), 752 of 768 at scale 3 (gap 3, step 27). The item box
// anchor is one step left of the first glyph, and the box sits 13 cells and a gap of 5 to its left.
TEST(HudLayout, ClockAndItemBoxAtScalesOneToThree) {
    HudPictures pictures;
    loadHud();
    const struct {
        sf::Vector2u window;
        float firstGlyphX, glyphStep, top, scale, clockRight;
        sf::Vector2f itemAnchor, itemBoxCentre;
    } cases[] = {
        {SCALE_1, 179, 9, 4, 1, 250, {170, 11}, {152, 11}},
        {SCALE_2, 359, 18, 8, 2, 501, {341, 22}, {305, 22}},
        {SCALE_3, 539, 27, 13, 3, 752, {512, 34}, {458, 34}},
    };
    // Nothing is reset between the cases, so the layout has to follow from the window size alone,
    // also when it changes from one size to another.
    for (const auto& c : cases) {
        Gui::setWindowSize(c.window);
        const Timer& timer = Gui::getTimer();
        for (int k = 0; k < 8; k++) {
            const sf::Sprite& glyph = timer.getGlyph(k);
            // The comparison is exact, as glyphs belong on whole pixels. The tops agree with 2 %
            // of the height cut down: 4.48 gives 4, 8.96 gives 8 and 13.44 gives 13, which is why
            // the last is not 3 x 4.
            EXPECT_EQ(glyph.getPosition(), sf::Vector2f(c.firstGlyphX + k * c.glyphStep, c.top)) << k;
            EXPECT_EQ(glyph.getScale(), sf::Vector2f(c.scale, c.scale)) << k;
        }
        // The hundredths are whole on screen.
        const sf::FloatRect last = timer.getGlyph(7).getGlobalBounds();
        EXPECT_FLOAT_EQ(last.left + last.width, c.clockRight);
        EXPECT_LE(last.left + last.width, static_cast<float>(c.window.x));
        // The anchor is level with the middle of the clock, half a glyph of 14 pixels below its
        // top: 4 + 7 = 11, 8 + 14 = 22, 13 + 21 = 34.
        EXPECT_EQ(timer.getItemPos(), c.itemAnchor);
        const sf::Sprite& box = Gui::getItemIndicator().getSprite();
        EXPECT_EQ(box.getPosition(), c.itemBoxCentre);
        // The box sprite is positioned by its centre, so its bounds reach half a cell of 26 x 18
        // to each side. At scale 1 it covers x from 139 to 165, five pixels short of the anchor at
        // 170.
        expectBounds(box.getGlobalBounds(),
                     {c.itemBoxCentre.x - 13 * c.scale, c.itemBoxCentre.y - 9 * c.scale,
                      26 * c.scale, 18 * c.scale},
                     "item box");
    }
}

// The rank number and the coin icon stand on one baseline and are placed by their bottom right
// corners. The anchors at scale 2 are not all twice those at scale 1 (201 against 100, 387 against
// 193), so doubling the small layout would put them a pixel off.
TEST(HudLayout, RankAndCoinsAtScalesOneAndTwo) {
    HudPictures pictures;
    loadHud();
    const struct {
        sf::Vector2u window;
        sf::Vector2f rankAnchor, coinTextAnchor;
        float coinRight, scale;
    } cases[] = {
        {SCALE_1, {243, 100}, {224, 100}, 193.0f, 1},
        {SCALE_2, {486, 201}, {448, 201}, 387.0f, 2},
    };
    for (const auto& c : cases) {
        startSeries(c.window);
        const Others& others = Gui::getOthers();
        // The bounds checked next include the sprite's current scale, and a number that has just
        // popped is up to 2.5 times as large, so they hold for a number at rest.
        EXPECT_EQ(others.getRankPosition(), c.rankAnchor);
        // Both pictures one picture pixel to a canvas pixel, as the rest of the picture.
        expectBounds(others.getRankSprite().getGlobalBounds(),
                     {c.rankAnchor.x - 16 * c.scale, c.rankAnchor.y - 20 * c.scale, 16 * c.scale,
                      20 * c.scale},
                     "rank number");
        EXPECT_EQ(others.getCoinTextPosition(), c.coinTextAnchor);
        EXPECT_FLOAT_EQ(others.getTextScale(), c.scale);
        const float coinWidth = 10.0f * c.scale, coinHeight = 14.0f * c.scale;
        expectBounds(others.getCoinSprite().getGlobalBounds(),
                     {c.coinRight - coinWidth, c.rankAnchor.y - coinHeight, coinWidth, coinHeight},
                     "coin icon");
    }
}

TEST(HudLayout, EffectsCoverTheWindowOrTheRaceView) {
    for (const sf::Vector2u window : {SCALE_1, SCALE_2}) {
        Gui::setWindowSize(window);
        const Effects& effects = Gui::getEffects();
        // The race view is the upper half of the window. The flash covers the whole window, while
        // the speed lines and the fade must stay off the lower half.
        const sf::Vector2f whole(window), upperHalf(window.x, window.y / 2);
        EXPECT_EQ(effects.getFlashShape().getSize(), whole);
        EXPECT_EQ(effects.getSpeedShape().getSize(), upperHalf);
        EXPECT_EQ(effects.getFadeShape().getSize(), upperHalf);
        EXPECT_EQ(effects.getFadeShape().getPosition(), sf::Vector2f(0, 0));
    }
}

TEST(HudDrawing, FrameShowsEachPartWhereItIsLaidOut) {
    HudPictures pictures;
    loadHud();
    const struct {
        sf::Vector2u window;
        int m;
        unsigned int clockRight;  // 98 % of the width, in window pixels
    } cases[] = {{SCALE_1, 1, 250}, {SCALE_2, 2, 501}};
    for (const auto& c : cases) {
        startSeries(c.window);
        // Place 8 keeps the sampled colour predictable: it is outside the top four, whose tint
        // changes, and being the last place it can't count as a gain, which would enlarge the
        // number.
        Gui::setRanking(8);
        Gui::showLap(2, 5);
        // One long update sets the clock to 01'02"34 from zero, so the expected digits depend on
        // the fresh start above.
        Gui::update(sf::milliseconds(62345));
        const sf::Image frame = hudfixture::render(
            c.window, [](sf::RenderTarget& target) { Gui::draw(target, sf::Color::White); });
        const int m = c.m;
        // Clock: 01'02"34, glyph k starting at x = 179 + 9k native pixels, 8 x 14 pixels; the
        // last one ends at 98 % of the width, its right column drawn, nothing right of it.
        const int shown[8] = {0, 1, 10, 0, 2, 11, 3, 4};
        // Cells 10 and 11 of the digit picture are the minute and second marks, at glyphs 2 and 5.
        // The sample is taken near the middle of each glyph, 4 pixels in and 7 down, where a
        // rounding of the position by one pixel does no harm.
        for (int k = 0; k < 8; k++) {
            const unsigned int x = static_cast<unsigned int>((179 + 9 * k + 4) * m);
            EXPECT_EQ(frame.getPixel(x, 11 * m), cellColor(hudfixture::DIGITS, shown[k])) << k;
        }
        // Pixel 249 covers 249 to 250, so it is the last one of a clock that ends at 250, and
        // pixel 250 is the first that must stay empty.
        EXPECT_EQ(frame.getPixel(c.clockRight - 1, 11 * m), cellColor(hudfixture::DIGITS, 4));
        EXPECT_EQ(frame.getPixel(c.clockRight, 11 * m).a, 0) << "right of the clock";
        EXPECT_EQ(frame.getPixel(152 * m, 11 * m), cellColor(hudfixture::ITEMS, 0)) << "empty box";
        // The number covers x 227 to 243 and y 80 to 100 at scale 1, so this point is inside it
        // near its top left corner.
        expectNear(frame.getPixel(231 * m, 85 * m), withRankAlpha(cellColor(hudfixture::RANKS, 8)),
                   1, "rank 8");
        // The icon covers x 183 to 193 and y 86 to 100 at scale 1, and its centre column is
        // sampled.
        EXPECT_EQ(frame.getPixel(188 * m, 95 * m), cellColor(hudfixture::COIN, 0)) << "coin icon";
        // "x00" right-aligned on x = 224, its glyphs white over their base, outlined.
        EXPECT_EQ(frame.getPixel(198 * m, 95 * m), cellColor(hudfixture::FONT_A, getCharIndex('x')));
        // Each character takes 9 native pixels, so three of them start at 224 - 27 = 197. Pixel
        // 198 is column 1 of the x, 203 is its column 6, and 207 is column 1 of the first zero,
        // which starts at 206.
        EXPECT_EQ(frame.getPixel(203 * m, 95 * m), HudPictures::maskGrey(getCharIndex('x'), true));
        EXPECT_EQ(frame.getPixel(207 * m, 95 * m), cellColor(hudfixture::FONT_A, getCharIndex('0')));
        EXPECT_EQ(frame.getPixel(225 * m, 95 * m).a, 0) << "nothing right of the coin text";
        // "lap 2/5" from 5 % of the width on the place number's baseline: each glyph's base,
        // its face in white, and the outline one glyph pixel right of the face.
        const std::string lap = "lap 2/5";
        // Whole-number division gives 12 at scale 1 and 25 at scale 2, not 24, so the left edge is
        // added in window pixels after the columns are scaled.
        const unsigned int lapLeft = 5 * c.window.x / 100;
        for (std::size_t k = 0; k < lap.size(); k++) {
            // A space has no picture to sample but still takes its step, as k counts characters:
            // the 2 at index 4 starts 36 native pixels from the left edge.
            if (lap[k] == ' ') continue;
            const int cell = getCharIndex(lap[k]);
            // Turns a column within glyph k into a window pixel, on a row that crosses the glyphs
            // a little above their baseline.
            const auto at = [&](int column) {
                return frame.getPixel(lapLeft + static_cast<unsigned int>((9 * int(k) + column) * m),
                                      95 * m);
            };
            EXPECT_EQ(at(1), cellColor(hudfixture::FONT_A, cell)) << lap[k];
            EXPECT_EQ(at(5), HudPictures::maskGrey(cell, true)) << lap[k];
            EXPECT_EQ(at(8), sf::Color::Black) << lap[k];
        }
        EXPECT_EQ(frame.getPixel(20 * m, 30 * m).a, 0) << "no effect over the view";
    }
}

// The given colour multiplies the picture, so pure red leaves the red channel and clears the other
// two. A digit and the second mark therefore end in the same colour although their cells differ.
TEST(HudDrawing, ClockTakesTheGivenColour) {
    HudPictures pictures;
    loadHud();
    startSeries(SCALE_1);
    const sf::Image frame = hudfixture::render(
        SCALE_1, [](sf::RenderTarget& target) { Gui::draw(target, sf::Color(255, 0, 0)); });
    EXPECT_EQ(frame.getPixel(183, 11), sf::Color(hudfixture::DIGITS, 0, 0));
    EXPECT_EQ(frame.getPixel(228, 11), sf::Color(hudfixture::DIGITS, 0, 0)) << "second mark";
}

TEST(HudDrawing, MissingPicturesGiveOneLineEachAndNothingIsDrawn) {
    HudPictures pictures(false);
    std::ostringstream errors;
    // The error stream is caught just for the loading and put back at once. It must not keep
    // pointing at this local buffer, which is gone when the test ends.
    std::streambuf* saved = std::cerr.rdbuf(errors.rdbuf());
    loadHud();
    std::cerr.rdbuf(saved);
    const std::string text = errors.str();
    // digits, items, letters, ranks, five speed frames, and the font's two pictures.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 11) << text;
    for (const char* file : {"assets/gui/digits.png", "assets/gui/items.png", "assets/gui/ranks.png",
                             "assets/speed/pixel/speed4.png"}) {
        EXPECT_NE(text.find(file), std::string::npos) << file;
    }
    startSeries(SCALE_1);
    // A spinning item box, speed lines and the thunder are all started, so that a part without its
    // picture would have a reason to draw something.
    Gui::setPowerUp(STAR);
    Gui::speed(1.0f);
    Gui::thunder();
    Gui::update(fixedStep());
    // Without the flash the frame would be empty and the colour checks below would say nothing, so
    // the test stops here if it is off.
    ASSERT_TRUE(Gui::getEffects().isFlashOn());
    const sf::Image frame = hudfixture::render(
        SCALE_1, [](sf::RenderTarget& target) { Gui::draw(target, sf::Color::White); });
    // Only the thunder flash, a plain shape, remains; no blocks where pictures are missing.
    const sf::Color flash(255 * 175 / 255, 255 * 175 / 255, 255 * 175 / 255, 175);
    // The first point is in the open view, the second on the second clock digit and the third on
    // the place number. All three must show the same flash colour; a blank block drawn under it
    // would change the last two.
    expectNear(frame.getPixel(20, 30), flash, 1, "flash");
    expectNear(frame.getPixel(191, 11), flash, 1, "no clock");
    expectNear(frame.getPixel(231, 85), flash, 1, "no rank");
    // Gui outlives this test, so the spin and the effects started here are ended before another
    // test sees them.
    Gui::reset(true);
    Gui::stopEffects();
}

TEST(HudItemBox, RouletteSpinsTwoSecondsThenShowsTheItemWithItsSound) {
    RecordedSounds sounds;
    ItemIndicator box;
    box.setItem(STAR);
    // The roulette moves two cells at a time through cells 1 to 7 and skips the empty cell 0:
    // after 6 comes 1, after 7 comes 2. As 2 and 7 share no factor, seven steps visit every item.
    const int expectedCells[8] = {2, 4, 6, 1, 3, 5, 7, 2};
    int updates = 0;
    float spun = 0.0f;
    // The limit on updates makes a spin that never ends fail the test instead of hanging it.
    while (box.isSpinning() && updates < 1000) {
        EXPECT_EQ(sounds.playCount(SFX::ITEM), 0);
        box.update(fixedStep());
        spun += fixedStep().asSeconds();
        if (updates < 8) {
            EXPECT_EQ(box.getShownCell(), expectedCells[updates]) << updates;
        }
        updates++;
        // Together with the check after the loop this fixes the end of the spin: it lasts while
        // the summed time is at most the limit and stops on the first update that passes it.
        if (box.isSpinning()) {
            EXPECT_LE(spun, ItemIndicator::SPIN_SECONDS);
        }
    }
    EXPECT_GT(spun, ItemIndicator::SPIN_SECONDS);
    // 120 steps of 16666 microseconds make 1.99992 seconds, still within two seconds, so one more
    // update is needed.
    EXPECT_EQ(updates, 121) << "just over two seconds of updates";
    EXPECT_EQ(box.getShownCell(), STAR);
    // This must stop the test on failure, as the next line reads the first entry.
    ASSERT_EQ(sounds.plays.size(), 1u);
    EXPECT_EQ(sounds.plays[0], std::make_pair(SFX::ITEM, false));
    box.update(fixedStep());
    EXPECT_EQ(box.getShownCell(), STAR) << "idle box keeps its item";
}

TEST(HudItemBox, SpinsUntilTheUpdateThatPlaysTheItemSound) {
    RecordedSounds sounds;
    startSeries(SCALE_1);
    EXPECT_FALSE(Gui::getItemIndicator().isSpinning());
    Gui::setPowerUp(THUNDER);
    int updates = 0;
    // The spin is checked before each update and the sound after it, so the box must count as
    // spinning right up to the update that plays the sound, with no gap between the two.
    while (sounds.playCount(SFX::ITEM) == 0 && updates < 1000) {
        EXPECT_TRUE(Gui::getItemIndicator().isSpinning()) << updates;
        Gui::update(fixedStep());
        updates++;
    }
    EXPECT_FALSE(Gui::getItemIndicator().isSpinning()) << "on the update that plays the item sound";
    EXPECT_EQ(Gui::getItemIndicator().getShownCell(), THUNDER);
    // An idle box takes the empty item at once, without a spin, unlike a box that is still
    // turning.
    Gui::setPowerUp(NONE);
    EXPECT_EQ(Gui::getItemIndicator().getShownCell(), 0);
}

TEST(HudItemBox, EmptyingDuringASpinLetsItFinishOnTheEmptyBox) {
    RecordedSounds sounds;
    ItemIndicator box;
    box.setItem(STAR);
    for (int i = 0; i < 30; i++) box.update(fixedStep());
    // Emptying changes what the spin ends on but neither stops nor silences it. The sound still
    // comes once, although the box ends empty.
    box.setItem(NONE);
    EXPECT_TRUE(box.isSpinning());
    // A whole spin takes 121 updates, so 200 are enough even if the spin had started over.
    for (int i = 0; i < 200 && box.isSpinning(); i++) box.update(fixedStep());
    EXPECT_FALSE(box.isSpinning());
    EXPECT_EQ(box.getShownCell(), 0);
    EXPECT_EQ(sounds.playCount(SFX::ITEM), 1);
}

TEST(HudItemBox, ResetBetweenRacesDropsASpinWithoutItsSound) {
    RecordedSounds sounds;
    ItemIndicator box;
    box.setItem(STAR);
    for (int i = 0; i < 30; i++) box.update(fixedStep());
    box.reset();
    EXPECT_FALSE(box.isSpinning());
    // The updates go on for longer than a whole spin, so a sound that was merely delayed by the
    // reset would still be noticed.
    for (int i = 0; i < 200; i++) box.update(fixedStep());
    EXPECT_EQ(box.getShownCell(), 0);
    EXPECT_EQ(sounds.playCount(SFX::ITEM), 0);
    // The next spin lasts its full two seconds again.
    box.setItem(STAR);
    int updates = 0;
    while (box.isSpinning() && updates < 1000) {
        box.update(fixedStep());
        updates++;
    }
    // Had the reset kept the 30 updates already spun, this spin would end after 91.
    EXPECT_EQ(updates, 121);
}

// The limits apply at each addition and not to a running sum: 9 + 3 is cut to 10, so taking off 8
// leaves 2 and not 4.
TEST(HudCoins, CountStaysWithinZeroToTenAndShowsTwoDigits) {
    Others others;
    const struct {
        int add, coins;
        const char* text;
    } steps[] = {{9, 9, "09"}, {3, 10, "10"}, {-8, 2, "02"}, {-4, 0, "00"}, {0, 0, "00"}, {25, 10, "10"}};
    for (const auto& s : steps) {
        others.addCoin(s.add);
        EXPECT_EQ(others.getCoins(), s.coins);
        // The count is right as soon as coins are added, while the text is read after an update.
        // After a reset both are checked without one.
        others.update(fixedStep());
        EXPECT_EQ(others.getCoinText(), s.text);
    }
    others.reset(false);
    EXPECT_EQ(others.getCoins(), 0);
    EXPECT_EQ(others.getCoinText(), "00");
}

TEST(HudRank, GainingAPlacePopsTheNumberWhichShrinksBack) {
    Others others;
    others.setWindowSize(SCALE_2);
    const float normal = others.getNormalRankScale();
    ASSERT_FLOAT_EQ(normal, 2.0f);
    // A gain is measured against the place set before, so place 5 comes first to give the move to
    // 4 something to improve on.
    others.setRanking(5, false);
    others.setRanking(4, false);
    EXPECT_FLOAT_EQ(others.getRankSprite().getScale().x, 2.5f * normal);
    EXPECT_EQ(others.getShownRank(), 4);
    float previous = others.getRankSprite().getScale().x;
    int updates = 0;
    while (others.getRankSprite().getScale().x > normal && updates < 100) {
        others.update(fixedStep());
        const float now = others.getRankSprite().getScale().x;
        EXPECT_LT(now, previous);
        EXPECT_GE(now, normal);
        // Each update multiplies the scale by 0.95, except the last, which is held at the normal
        // size: 17 updates leave about 1.045 times the normal size, and the next would give 0.993.
        if (now > normal) {
            EXPECT_FLOAT_EQ(now, previous * 0.95f);
        }
        previous = now;
        updates++;
    }
    EXPECT_EQ(others.getRankSprite().getScale().x, normal) << "ends exactly at its size";
    // 2.5 x 0.95^n falls below 1 at n = 18; one update either way is allowed for rounding.
    EXPECT_GE(updates, 17);
    EXPECT_LE(updates, 19);

    others.setRanking(5, false);
    EXPECT_EQ(others.getRankSprite().getScale().x, normal) << "losing a place does not pop";
    // The place is still 5, so nothing is gained here, and it is the second argument that makes
    // the number pop.
    others.setRanking(5, true);
    EXPECT_FLOAT_EQ(others.getRankSprite().getScale().x, 2.5f * normal) << "the finish pops";
}

// Both the shown and the stored place are cut to the range: 0 becomes 1, and 12 becomes 8.
TEST(HudRank, RanksOutsideOneToEightAreClamped) {
    Others others;
    others.setRanking(0, false);
    EXPECT_EQ(others.getShownRank(), 1);
    others.setRanking(12, false);
    EXPECT_EQ(others.getShownRank(), 8);
    EXPECT_EQ(others.getCurrentRank(), 8);
}

TEST(HudRank, TopFourFlashBlueCyanWhiteOthersStayWhite) {
    const sf::Color blue(0, 0, 255, 180), cyan(0, 255, 255, 180), white(255, 255, 255, 180);
    const struct {
        int rank;
        std::vector<sf::Color> changes;
    } cases[] = {{3, {blue, cyan, white, blue}}, {6, {}}};
    // A new object for each case starts in white with its colour timer at the beginning. An empty
    // list of changes means the tint must stay as it is for all 30 updates.
    for (const auto& c : cases) {
        Others others;
        others.setRanking(c.rank, false);
        std::vector<sf::Color> changes;
        std::vector<int> changeUpdates;
        sf::Color last = others.getRankSprite().getColor();
        EXPECT_EQ(last, white);
        for (int update = 1; update <= 30; update++) {
            others.update(fixedStep());
            const sf::Color now = others.getRankSprite().getColor();
            if (now != last) {
                changes.push_back(now);
                changeUpdates.push_back(update);
            }
            last = now;
        }
        EXPECT_EQ(changes, c.changes) << "rank " << c.rank;
        EXPECT_EQ(last.a, 180);
        // A colour step every tenth of a second.
        for (std::size_t i = 1; i < changeUpdates.size(); i++) {
            // Six steps make 99.996 ms, just short of a tenth of a second, so a change can need a
            // seventh update. That also leaves room for four changes, not five, in 30 updates.
            const int gap = changeUpdates[i] - changeUpdates[i - 1];
            EXPECT_TRUE(gap == 6 || gap == 7) << gap;
        }
    }
}

// The race runs the fade of a fall; the HUD shows the alpha it is given, over the race view.
TEST(HudEffects, TheFadeShowsTheAlphaTheRaceGivesOverTheRaceView) {
    startSeries(SCALE_1);
    for (const int alpha : {0, 2, 128, 253, 255}) {
        Gui::showFade(alpha);
        // The update must leave the alpha alone: the HUD has no fade timing of its own that would
        // move the value between two calls.
        Gui::update(fixedStep());
        EXPECT_EQ(Gui::getEffects().getFadeAlpha(), alpha);
    }
    EXPECT_EQ(Gui::getEffects().getFadeShape().getSize(), sf::Vector2f(256.0f, 112.0f));
    // A reset between races, not just one for a new series, has to clear the fade, or the next
    // race would start under it.
    Gui::reset(false);
    EXPECT_EQ(Gui::getEffects().getFadeAlpha(), 0);
}

TEST(HudEffects, ThunderBlinksForAFifthOfASecond) {
    startSeries(SCALE_1);
    Gui::thunder();
    std::vector<bool> flashes;
    for (int update = 0; update < 20; update++) {
        Gui::update(fixedStep());
        flashes.push_back(Gui::getEffects().isFlashOn());
    }
    // The flash is on at the first update and then alternates, so even indices are on and odd ones
    // off.
    for (int update = 0; update < 12; update++) {
        EXPECT_EQ(flashes[update], update % 2 == 0) << update;
    }
    // Index 12 is left open: twelve steps make 199.992 ms, a hair less than a fifth of a second,
    // so rounding decides whether the thirteenth update still flashes.
    for (int update = 13; update < 20; update++) EXPECT_FALSE(flashes[update]) << update;
}

TEST(HudEffects, SpeedLinesStepFramesUntilTheirTimeIsUpOrStopped) {
    HudPictures pictures;
    loadHud();
    startSeries(SCALE_1);
    Gui::speed(0.5f);
    std::vector<int> frames;
    for (int update = 0; update < 40; update++) {
        Gui::update(fixedStep());
        if (Gui::getEffects().showsSpeedLines()) frames.push_back(Gui::getEffects().getSpeedFrame());
    }
    // Thirty steps fall just short of half a second, hence one update either way. The 40 updates
    // above run past the end, so lines that never stopped would exceed the upper limit.
    ASSERT_GE(frames.size(), 29u);
    ASSERT_LE(frames.size(), 31u);
    // Cycling through the five pictures.
    int changes = 0;
    for (std::size_t i = 1; i < frames.size(); i++) {
        if (frames[i] != frames[i - 1]) {
            // After the last of the five pictures, number 4, comes number 0 again.
            EXPECT_EQ(frames[i], (frames[i - 1] + 1) % 5);
            changes++;
        }
    }
    // The frame timer is checked before it counts down, so at 60 updates a second each picture
    // stays for six updates.
    EXPECT_EQ(changes, 5);

    Gui::speed(2.0f);
    Gui::update(fixedStep());
    const sf::Image withLines = hudfixture::render(
        SCALE_1, [](sf::RenderTarget& target) { Gui::draw(target, sf::Color::White); });
    // The race view ends at row 112, so row 100 must have the lines and row 120 must not.
    EXPECT_EQ(withLines.getPixel(20, 100).r, hudfixture::SPEED) << "speed lines over the view";
    EXPECT_EQ(withLines.getPixel(20, 120).a, 0) << "not over the minimap";
    // Most of the two seconds are still left here, so it is the call and not the timer that ends
    // the lines.
    Gui::stopEffects();
    EXPECT_FALSE(Gui::getEffects().showsSpeedLines());
}

TEST(HudWindow, TheGameLaysTheHudAndTheOfficialOutForItsWindow) {
    audiotest::recordingPath();
    const std::filesystem::path dir = audiotest::makeTempDir("hud-window");
    const std::filesystem::path settings = dir / Settings::FILE_NAME;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the game reads it.
    std::ofstream(settings) << Settings::HEADER << "\nmusic_volume=50\nsfx_volume=50\nresolution=2\n";
    Settings::setFilePath(settings.string());
    {
        // The game is asked for 256 x 224, and the stored resolution of 2 doubles that. The inner
        // block destroys it while the settings path still points at the temporary folder, which is
        // removed further down.
        Game game(256, 224, 60);
        ASSERT_EQ(game.getWindow().getSize(), SCALE_2);
        EXPECT_EQ(Gui::getWindowSize(), SCALE_2);
        // The last glyph at scale 2 starts at 359 + 7 x 18 = 485.
        EXPECT_EQ(Gui::getTimer().getGlyph(7).getPosition(), sf::Vector2f(485, 8));
        EXPECT_FLOAT_EQ(Cloudmarshal::getScale(), 2.0f);
        EXPECT_EQ(Cloudmarshal::getSprite().getPosition().x, 128);
    }
    // The path is shared by the whole program, so it is put back before the folder it points into
    // disappears.
    Settings::setFilePath(Settings::FILE_NAME);
    std::filesystem::remove_all(dir);
}
