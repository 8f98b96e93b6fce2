// Where the title screen puts its panels and texts, how far the panels are open during a panel
// change, the fades, the settings values as shown, and the kart parade.
#include <gtest/gtest.h>

#include "gui/menuline.h"
#include "gui/menupanel.h"
#include "shared/gamerandom.h"
#include "states/kartparade.h"
#include "states/startmenu.h"
#include "states/startmenulayout.h"

namespace {

using L = StartMenuLayout;
using P = StartMenuLayout::Panel;
using S = StartMenuState;

// The layout constants are fractions of the screen, so every position here is multiplied by this
// 256 by 224 size, and three times it stands for a window at scale 3.
const sf::Vector2f NATIVE(256.0f, 224.0f);

// Multiplies each axis by its own native length, so a fraction of 0.5 becomes 128 across but 112
// down.
sf::Vector2f native(const sf::Vector2f& fraction) {
    return {fraction.x * NATIVE.x, fraction.y * NATIVE.y};
}

// The tolerance of a thousandth of a pixel absorbs the float rounding from adding fractions and
// scaling them back up.
void expectPoint(const sf::Vector2f& actual, float x, float y) {
    EXPECT_NEAR(actual.x, x, 1e-3f);
    EXPECT_NEAR(actual.y, y, 1e-3f);
}

void expectRect(const sf::FloatRect& actual, float left, float top, float width, float height) {
    EXPECT_NEAR(actual.left, left, 1e-3f);
    EXPECT_NEAR(actual.top, top, 1e-3f);
    EXPECT_NEAR(actual.width, width, 1e-3f);
    EXPECT_NEAR(actual.height, height, 1e-3f);
}

TEST(StartMenuLayout, TextsAndPanelsFallOnTheirNativePixelsAtScaleOne) {
    for (int line = 0; line < StartMenu::MENU_LINES; line++) {
        expectPoint(native(L::ABS_MENU + L::menuLine(line)), 70, 116 + 12 * line);
    }
    // Eight lines fit between the logo (down to 102) and the foot of the screen.
    EXPECT_GE(L::MENU_TOP, 102.0f);
    EXPECT_LE(L::MENU_TOP + L::MENU_LINE_GAP * L::MOST_MENU_LINES + L::MENU_BELOW_LINES, 224.0f);
    expectPoint(native(L::ABS_LOGO), 128, 26);
    expectPoint(native(L::ABS_CC + L::REL_CC0 + 2.0f * L::REL_CCDY), 68, 160);
    // The circuit menu's cup heading, centred, then its five circuits.
    expectPoint(native(L::ABS_CIRCUIT + L::REL_CIRCUIT_CUP), 128, 117);
    expectPoint(native(L::ABS_CIRCUIT + L::REL_CIRCUIT0 + 4.0f * L::REL_CIRCUITDY), 56, 172);
    expectPoint(native(L::ABS_CIRCUIT_CENTER), 128, 149);
    // The last cup's name and its trophies at 50 and 150 cc, under their heads.
    expectPoint(native(L::ABS_CUP + L::REL_CUP0 + 3.0f * L::REL_CUPDY + L::REL_CUP_NAME), 46, 182);
    expectPoint(native(L::ABS_CUP + L::REL_CUP_TROPHY0 + L::REL_CUP_HEADS), 148, 120);
    expectPoint(native({(L::ABS_CUP + L::REL_CUP_TROPHY0 + 2.0f * L::REL_CUP_TROPHYDX).x,
                        (L::ABS_CUP + L::REL_CUP0 + 3.0f * L::REL_CUPDY).y}),
                208, 178);
    // The last controls line's key and pad button, and the settings value box centre.
    expectPoint(native(L::ABS_CONTROLS + L::REL_CONTROL0 + 15.0f * L::REL_CONTROLDY +
                       L::REL_CONTROLDX),
                114, 170);
    expectPoint(native(L::ABS_CONTROLS + L::REL_CONTROL0 + 15.0f * L::REL_CONTROLDY +
                       L::REL_CONTROL_PAD_DX),
                190, 170);
    // The circuit records' second line, and where its time ends.
    expectPoint(native(L::ABS_CIRCUIT_RECORDS + L::REL_RECORD0 + L::REL_RECORDDY), 46, 201);
    expectPoint(native(L::ABS_CIRCUIT_RECORDS + L::REL_RECORD_TIME_END), 212, 188);
    expectPoint(native(L::ABS_SETTINGS + L::REL_SETTING0 + L::REL_SETTINGDX +
                       L::REL_SETTING_VALUE_CENTER + 4.0f * L::REL_SETTINGDY),
                200, 160);

    // Each open panel covers its corner to its corner plus its size.
    const struct {
        P panel;
        float left, top, width, height;
    } panels[] = {{P::MENU, 50, 106, 156, 112},   {P::CC, 50, 128, 156, 48},
                  {P::CUP, 28, 112, 200, 88},
                  {P::CIRCUIT, 38, 113, 180, 72}, {P::CIRCUIT_RECORDS, 38, 188, 180, 34},
                  {P::CONTROLS, 0, 12, 256, 200}, {P::SETTINGS, 8, 112, 240, 86},
                  {P::ONLINE, 8, 106, 240, 110}};
    for (const auto& p : panels) {
        SCOPED_TRACE(static_cast<int>(p.panel));
        expectRect(L::panelArea(L::panelCenter(p.panel), L::panelSize(p.panel), 1.0f, NATIVE),
                   p.left, p.top, p.width, p.height);
    }
}

// Every menu's lines leave room inside their panel for the cursor before them, as in every
// menu of the game.
TEST(StartMenuLayout, EveryMenuLineHasRoomForTheCursorInsideItsPanel) {
    const struct {
        P panel;
        sf::Vector2f firstLine;
    } menus[] = {{P::MENU, L::ABS_MENU + L::menuLine(0)},
                 {P::CC, L::ABS_CC + L::REL_CC0},
                 {P::CIRCUIT, L::ABS_CIRCUIT + L::REL_CIRCUIT0},
                 {P::CONTROLS, L::ABS_CONTROLS + L::REL_CONTROL0},
                 {P::SETTINGS, L::ABS_SETTINGS + L::REL_SETTING0}};
    for (const auto& m : menus) {
        SCOPED_TRACE(static_cast<int>(m.panel));
        const sf::FloatRect panel =
            L::panelArea(L::panelCenter(m.panel), L::panelSize(m.panel), 1.0f, NATIVE);
        const sf::FloatRect cursor = MenuLine::cursorBounds(1, native(m.firstLine), 1.0f);
        EXPECT_GE(cursor.left, panel.left + MenuPanel::EDGE);
    }
}

TEST(StartMenuLayout, HalfwayThroughTheMenuOpeningThePanelIsHalfItsSizeAroundItsCentre) {
    const float opening = L::panelOpening(P::MENU, S::TITLE_TO_MENU, 0.125f);
    EXPECT_FLOAT_EQ(opening, 0.5f);
    expectRect(L::panelArea(L::ABS_MENU_CENTER, L::MENU_SIZE, opening, NATIVE), 89, 134, 78, 56);
    // At scale 3 the same panel in window pixels.
    expectRect(L::panelArea(L::ABS_MENU_CENTER, L::MENU_SIZE, opening, 3.0f * NATIVE), 267, 402,
               234, 168);
}

TEST(StartMenuLayout, EachPanelChangeClosesOnePanelThenOpensTheNext) {
    const struct {
        P panel;
        S state;
        float t;
        float opening;
    } cases[] = {
        {P::MENU, S::MENU, 3.0f, 1.0f},
        {P::MENU, S::TITLE_TO_MENU, 0.3f, 1.0f},
        {P::MENU, S::MENU_TO_TITLE, 0.125f, 0.5f},
        {P::MENU, S::MENU_TO_TITLE, 0.3f, 0.0f},
        // Main menu to controls: the main panel shrinks for 0.25 s, then the controls panel
        // grows for 0.5 s.
        {P::MENU, S::MENU_TO_CONTROLS, 0.125f, 0.5f},
        {P::MENU, S::MENU_TO_CONTROLS, 0.5f, 0.0f},
        {P::CONTROLS, S::MENU_TO_CONTROLS, 0.125f, 0.0f},
        {P::CONTROLS, S::MENU_TO_CONTROLS, 0.5f, 0.5f},
        {P::CONTROLS, S::MENU_TO_CONTROLS, 0.8f, 1.0f},
        {P::CONTROLS, S::CONTROLS_TO_MENU, 0.25f, 0.5f},
        {P::MENU, S::CONTROLS_TO_MENU, 0.25f, 0.0f},
        {P::MENU, S::CONTROLS_TO_MENU, 0.625f, 0.5f},
        {P::MENU, S::MENU_TO_ONLINE, 0.125f, 0.5f},
        {P::ONLINE, S::MENU_TO_ONLINE, 0.125f, 0.0f},
        {P::ONLINE, S::MENU_TO_ONLINE, 0.375f, 0.5f},
        {P::ONLINE, S::ONLINE, 9.0f, 1.0f},
        {P::ONLINE, S::ONLINE_TO_MENU, 0.125f, 0.5f},
        {P::MENU, S::ONLINE_TO_MENU, 0.375f, 0.5f},
        {P::MENU, S::MENU_TO_CC, 0.125f, 0.5f},
        {P::CC, S::MENU_TO_CC, 0.125f, 0.0f},
        {P::CC, S::MENU_TO_CC, 0.375f, 0.5f},
        {P::CC, S::CC_TO_MENU, 0.125f, 0.5f},
        {P::MENU, S::CC_TO_MENU, 0.375f, 0.5f},
        {P::CC, S::CC_TO_CIRCUIT, 0.125f, 0.5f},
        {P::CIRCUIT, S::CC_TO_CIRCUIT, 0.125f, 0.0f},
        {P::CIRCUIT, S::CC_TO_CIRCUIT, 0.375f, 0.5f},
        {P::CIRCUIT, S::CIRCUIT_TO_CC, 0.125f, 0.5f},
        // The circuit's records open and close with the circuits.
        {P::CIRCUIT_RECORDS, S::CC_TO_CIRCUIT, 0.125f, 0.0f},
        {P::CIRCUIT_RECORDS, S::CC_TO_CIRCUIT, 0.375f, 0.5f},
        {P::CIRCUIT_RECORDS, S::CIRCUIT, 2.0f, 1.0f},
        {P::CIRCUIT_RECORDS, S::CIRCUIT_TO_CC, 0.125f, 0.5f},
        {P::CIRCUIT_RECORDS, S::CC, 1.0f, 0.0f},
        {P::CC, S::CIRCUIT_TO_CC, 0.375f, 0.5f},
        // A grand prix's class, then its cup.
        {P::CC, S::CC_TO_CUP, 0.125f, 0.5f},
        {P::CUP, S::CC_TO_CUP, 0.125f, 0.0f},
        {P::CUP, S::CC_TO_CUP, 0.375f, 0.5f},
        {P::CUP, S::CUP, 2.0f, 1.0f},
        {P::CUP, S::CUP_TO_CC, 0.125f, 0.5f},
        {P::CC, S::CUP_TO_CC, 0.375f, 0.5f},
        {P::CUP, S::RACE_FADE_OUT, 0.1f, 0.0f},
        {P::SETTINGS, S::MENU_TO_SETTINGS, 0.375f, 0.5f},
        {P::SETTINGS, S::SETTINGS_TO_MENU, 0.125f, 0.5f},
        {P::MENU, S::SETTINGS_TO_MENU, 0.375f, 0.5f},
        // Panels that have no part in a state stay closed.
        {P::CC, S::MENU, 1.0f, 0.0f},
        {P::MENU, S::TITLE, 1.0f, 0.0f},
        {P::MENU, S::EXIT_QUESTION, 1.0f, 0.0f},
        {P::CC, S::RACE_FADE_OUT, 0.1f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "panel " << static_cast<int>(c.panel) << " state "
                                          << static_cast<int>(c.state) << " t " << c.t);
        EXPECT_FLOAT_EQ(L::panelOpening(c.panel, c.state, c.t), c.opening);
    }
}

TEST(StartMenuLayout, FadesAndThePreviewBlendInWholeAlphas) {
    // Fading in starts fully covered and clears over 0.5 s, while the two fade-outs run the other
    // way.
    EXPECT_EQ(L::fadeAlpha(S::FADE_IN, 0.0f), 255);
    // Halfway through, 255 * 0.5 = 127.5 is cut to 127 and not rounded to 128, in both directions.
    EXPECT_EQ(L::fadeAlpha(S::FADE_IN, 0.25f), 127);
    EXPECT_EQ(L::fadeAlpha(S::RACE_FADE_OUT, 0.25f), 127);
    // 0.6 s is past the end of the fade, so the alpha has to be held at 255 and must not run over
    // the range of a byte.
    EXPECT_EQ(L::fadeAlpha(S::DEMO_FADE_OUT, 0.6f), 255);
    EXPECT_EQ(L::fadeAlpha(S::MENU, 0.25f), 0);

    // The preview becomes visible on the way to the circuits and vanishes on the way back, each
    // over 0.5 s, so both are at 127 in the middle.
    EXPECT_EQ(L::previewAlpha(S::CC_TO_CIRCUIT, 0.25f), 127);
    EXPECT_EQ(L::previewAlpha(S::CC_TO_CIRCUIT, 0.6f), 255);
    EXPECT_EQ(L::previewAlpha(S::CIRCUIT_TO_CC, 0.25f), 127);
    EXPECT_EQ(L::previewAlpha(S::CIRCUIT_TO_CC, 0.6f), 0);
    // Once the circuits are reached the preview is fully visible from time 0, without starting the
    // blend again.
    EXPECT_EQ(L::previewAlpha(S::CIRCUIT, 0.0f), 255);

    EXPECT_TRUE(L::showsPreview(S::CIRCUIT, RaceMode::VERSUS));
    // The race fade-out is the one state here whose answer depends on the mode: the preview stays
    // for a versus race and is absent for a grand prix.
    EXPECT_TRUE(L::showsPreview(S::RACE_FADE_OUT, RaceMode::VERSUS));
    EXPECT_FALSE(L::showsPreview(S::RACE_FADE_OUT, RaceMode::GRAND_PRIX));
    EXPECT_FALSE(L::showsPreview(S::CC, RaceMode::VERSUS));
}

TEST(StartMenuLayout, SettingsValuesReadAsThePlayerExpects) {
    EXPECT_EQ(L::volumeText(0.95f), "95");  // held slightly below 0.95
    EXPECT_EQ(L::volumeText(0.35f), "35");
    EXPECT_EQ(L::volumeText(0.0f), "0");
    EXPECT_EQ(L::volumeText(1.0f), "100");
    // The scale the player chose, not the window's size in pixels.
    EXPECT_EQ(L::scaleText(3), "3x");
    EXPECT_EQ(L::onOffText(true), "on");
    EXPECT_EQ(L::onOffText(false), "off");
}

TEST(StartMenuLayout, ATypedTextScrollsToKeepItsCursorInView) {
    const struct {
        const char* text;
        std::size_t cursor;
        const char* shown;
        std::size_t column;
    } cases[] = {
        {"", 0, "", 0},
        {"abc", 3, "abc", 3},          // the cursor after the text has a column of its own
        {"abcdef", 0, "abcd", 0},      // at the start: the text's beginning, cut
        {"abcdef", 3, "abcd", 3},
        {"abcdef", 4, "bcde", 3},      // the cursor's column is the last one
        {"abcdef", 6, "def", 3},
    };
    for (const auto& c : cases) {
        const L::FieldView view = L::fieldView(c.text, c.cursor, 4);
        EXPECT_EQ(view.shown, c.shown) << c.text << " " << c.cursor;
        EXPECT_EQ(view.cursorColumn, c.column) << c.text << " " << c.cursor;
    }
    EXPECT_TRUE(L::showsTextCursor(0.0f));
    EXPECT_FALSE(L::showsTextCursor(L::ONLINE_CURSOR_BLINK * 0.75f));
    EXPECT_TRUE(L::showsTextCursor(L::ONLINE_CURSOR_BLINK * 1.25f));
}

TEST(StartMenuLayout, ThePreviewIsRenderedLargerThanTheWindowAndMenusScaleWithTheHeight) {
    // The result is made whole after scaling the window's own size. Tripling the 545 of the small
    // window would give 1635, while the large window is expected to give 1636.
    EXPECT_EQ(L::previewSize({768, 672}), sf::Vector2u(1869, 1636));
    EXPECT_EQ(L::previewSize({256, 224}), sf::Vector2u(623, 545));
    // The window height divided by the picture height: 672 / 224 = 3. A picture height of 0 would
    // divide by zero, so the next case expects the native 224 in its place, 448 / 224 = 2.
    EXPECT_FLOAT_EQ(L::backgroundScale(672.0f, 224), 3.0f);
    EXPECT_FLOAT_EQ(L::backgroundScale(448.0f, 0), 2.0f);  // background picture missing
}

TEST(KartParade, KartsBobOnEveryOtherStretchAndAreDrawnFarthestFirst) {
    // int(0.12 / 0.05) = 2 is even: lower by 0.0025 of the height than at 0.16.
    EXPECT_FLOAT_EQ(KartParade::bobOffset(0.12f), 0.0025f);
    // int(0.16 / 0.05) = 3 is odd, so the kart is drawn at its own height without an offset.
    EXPECT_FLOAT_EQ(KartParade::bobOffset(0.16f), 0.0f);
}

TEST(KartParade, KartsAreSentOutOneAtATimeInLanesAndCrossTheScreen) {
    // A fixed seed makes the random draws repeat, so the counts and lanes checked below are the
    // same on each run.
    srand15(7);
    KartParade parade(8);
    // Before the first update no kart is on its way, and WAITING in x is the mark for that, which
    // the loop below relies on.
    for (const sf::Vector2f& position : parade.getPositions()) {
        EXPECT_EQ(position.x, KartParade::WAITING);
    }
    // Twenty seconds of frames: every kart that appeared drove from the left edge to the right.
    const sf::Time frame = sf::microseconds(16666);
    int appeared = 0;
    // The last x seen on screen for each kart, starting at the waiting mark so that a first
    // appearance is recognised.
    std::vector<float> lastX(8, KartParade::WAITING);
    for (int step = 0; step < 1200; step++) {
        parade.update(frame);
        for (int i = 0; i < 8; i++) {
            const sf::Vector2f& p = parade.getPositions()[i];
            // A waiting kart is skipped before lastX is written, so its last place on screen is
            // kept for the comparison on its next trip.
            if (p.x == KartParade::WAITING) continue;
            // x only grows during a crossing, so a smaller x than before means a new trip, even
            // when the wait between two trips was never seen.
            if (lastX[i] == KartParade::WAITING || p.x < lastX[i]) {
                appeared++;
                // The tolerance leaves room for movement within the frame of the start: at the top
                // speed of 1/3, one frame covers about 0.0056.
                EXPECT_NEAR(p.x, KartParade::START_X, 0.01f);
                // Solves the lane formula backwards, so the result must be a whole number from 0
                // to 4, which makes five lanes. The small margins are for float rounding only.
                const float lane = (p.y - KartParade::FIRST_LANE) / KartParade::LANE_GAP;
                EXPECT_NEAR(lane, std::round(lane), 1e-4f);
                EXPECT_GE(lane, -1e-4f);
                EXPECT_LE(lane, 4.0001f);
                EXPECT_GE(parade.getSpeeds()[i], 1.0f / 6.0f);
                EXPECT_LE(parade.getSpeeds()[i], 1.0f / 3.0f + 1e-6f);
            }
            lastX[i] = p.x;
        }
    }
    // About one kart every two seconds, never one still on screen.
    EXPECT_GE(appeared, 5);
    EXPECT_LE(appeared, 16);
    // 1200 frames of 0.016666 s are just under 20 s. The offset is compared with the whole
    // distance scrolled, so it must not have wrapped round in that time.
    EXPECT_NEAR(parade.getBackgroundOffset(), 1200 * 0.016666f * KartParade::SCROLL_SPEED, 0.1f);

    const std::vector<int> order = parade.drawOrder();
    for (std::size_t k = 1; k < order.size(); k++) {
        // The order is judged by the height a kart is drawn at, bob included, because two karts in
        // neighbouring places can differ by the bob alone. A smaller y is farther away and comes
        // earlier.
        const auto drawnY = [&](int i) {
            const sf::Vector2f& p = parade.getPositions()[i];
            return p.y + KartParade::bobOffset(p.x);
        };
        EXPECT_LE(drawnY(order[k - 1]), drawnY(order[k]));
    }
}

}  // namespace
