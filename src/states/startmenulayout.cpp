/*
 * Computes what the title screen shows from a menu state and the seconds spent in it: how far each
 * panel is open, the fades, the blinking and the preview's alpha. Panel changes come from one
 * constant table, which panelOpening searches and motionOpening turns into a fraction; panelArea
 * then makes a pixel rectangle of that fraction. Nothing is kept between calls, so the same state
 * and time give the same picture. The rest sizes the preview and background and prepares the
 * menus' texts.
 */
#include "states/startmenulayout.h"

#include <algorithm>
#include <cmath>

#include "gui/fadelayer.h"
#include "saved/settings.h"
#include "shared/definitions.h"

namespace {

using S = StartMenuState;
using P = StartMenuLayout::Panel;
using M = StartMenu;

enum class Motion { SHOWN, OPEN, CLOSE };

// A panel's part in one menu state: fully shown, opening after a delay (the time the panel
// before it takes to close), or closing from the start of the state.
struct PanelMotion {
    P panel;
    S state;
    Motion motion;
    // Seconds into the state, read only for OPEN.
    float delay;
    // Divides the elapsed time for OPEN and CLOSE, so it must be above zero there; SHOWN rows can
    // leave it at zero.
    float duration;
};

// A change between two panels takes two rows with the same state: one closes the old panel, the
// other opens the new one with the old one's closing time as its delay, so they never overlap. In
// MENU_TO_CC the menu closes from 0 to 0.25 s and the engine classes open from 0.25 to 0.5 s. A
// new panel needs its SHOWN row as well, or it vanishes once its opening state ends. Each pair of
// panel and state stands here once, so the order of rows doesn't matter.
const PanelMotion PANEL_MOTIONS[] = {
    {P::MENU, S::MENU, Motion::SHOWN, 0.0f, 0.0f},
    {P::MENU, S::TITLE_TO_MENU, Motion::OPEN, 0.0f, M::TIME_MENU_TWEEN},
    {P::MENU, S::MENU_TO_TITLE, Motion::CLOSE, 0.0f, M::TIME_MENU_TWEEN},
    {P::MENU, S::MENU_TO_CC, Motion::CLOSE, 0.0f, M::TIME_MENU_TWEEN},
    {P::MENU, S::MENU_TO_CONTROLS, Motion::CLOSE, 0.0f, M::TIME_MENU_TWEEN},
    {P::MENU, S::MENU_TO_SETTINGS, Motion::CLOSE, 0.0f, M::TIME_MENU_TWEEN},
    {P::MENU, S::MENU_TO_ONLINE, Motion::CLOSE, 0.0f, M::TIME_MENU_TWEEN},
    {P::MENU, S::ONLINE_TO_MENU, Motion::OPEN, M::TIME_ONLINE_TWEEN, M::TIME_MENU_TWEEN},
    {P::MENU, S::CC_TO_MENU, Motion::OPEN, M::TIME_CC_TWEEN, M::TIME_MENU_TWEEN},
    {P::MENU, S::CONTROLS_TO_MENU, Motion::OPEN, M::TIME_CONTROLS_TWEEN, M::TIME_MENU_TWEEN},
    {P::MENU, S::SETTINGS_TO_MENU, Motion::OPEN, M::TIME_SETTINGS_TWEEN, M::TIME_MENU_TWEEN},
    {P::CC, S::CC, Motion::SHOWN, 0.0f, 0.0f},
    {P::CC, S::MENU_TO_CC, Motion::OPEN, M::TIME_MENU_TWEEN, M::TIME_CC_TWEEN},
    {P::CC, S::CIRCUIT_TO_CC, Motion::OPEN, M::TIME_CIRCUIT_TWEEN, M::TIME_CC_TWEEN},
    {P::CC, S::CC_TO_MENU, Motion::CLOSE, 0.0f, M::TIME_CC_TWEEN},
    {P::CC, S::CC_TO_CIRCUIT, Motion::CLOSE, 0.0f, M::TIME_CC_TWEEN},
    {P::CC, S::CUP_TO_CC, Motion::OPEN, M::TIME_CUP_TWEEN, M::TIME_CC_TWEEN},
    {P::CC, S::CC_TO_CUP, Motion::CLOSE, 0.0f, M::TIME_CC_TWEEN},
    {P::CUP, S::CUP, Motion::SHOWN, 0.0f, 0.0f},
    {P::CUP, S::CC_TO_CUP, Motion::OPEN, M::TIME_CC_TWEEN, M::TIME_CUP_TWEEN},
    {P::CUP, S::CUP_TO_CC, Motion::CLOSE, 0.0f, M::TIME_CUP_TWEEN},
    {P::CIRCUIT, S::CIRCUIT, Motion::SHOWN, 0.0f, 0.0f},
    {P::CIRCUIT, S::CC_TO_CIRCUIT, Motion::OPEN, M::TIME_CC_TWEEN, M::TIME_CIRCUIT_TWEEN},
    {P::CIRCUIT, S::CIRCUIT_TO_CC, Motion::CLOSE, 0.0f, M::TIME_CIRCUIT_TWEEN},
    {P::CIRCUIT_RECORDS, S::CIRCUIT, Motion::SHOWN, 0.0f, 0.0f},
    {P::CIRCUIT_RECORDS, S::CC_TO_CIRCUIT, Motion::OPEN, M::TIME_CC_TWEEN, M::TIME_CIRCUIT_TWEEN},
    {P::CIRCUIT_RECORDS, S::CIRCUIT_TO_CC, Motion::CLOSE, 0.0f, M::TIME_CIRCUIT_TWEEN},
    {P::CONTROLS, S::CONTROLS, Motion::SHOWN, 0.0f, 0.0f},
    {P::CONTROLS, S::MENU_TO_CONTROLS, Motion::OPEN, M::TIME_MENU_TWEEN, M::TIME_CONTROLS_TWEEN},
    {P::CONTROLS, S::CONTROLS_TO_MENU, Motion::CLOSE, 0.0f, M::TIME_CONTROLS_TWEEN},
    {P::SETTINGS, S::SETTINGS, Motion::SHOWN, 0.0f, 0.0f},
    {P::SETTINGS, S::MENU_TO_SETTINGS, Motion::OPEN, M::TIME_MENU_TWEEN, M::TIME_SETTINGS_TWEEN},
    {P::SETTINGS, S::SETTINGS_TO_MENU, Motion::CLOSE, 0.0f, M::TIME_SETTINGS_TWEEN},
    {P::ONLINE, S::ONLINE, Motion::SHOWN, 0.0f, 0.0f},
    {P::ONLINE, S::MENU_TO_ONLINE, Motion::OPEN, M::TIME_MENU_TWEEN, M::TIME_ONLINE_TWEEN},
    {P::ONLINE, S::ONLINE_TO_MENU, Motion::CLOSE, 0.0f, M::TIME_ONLINE_TWEEN},
};

float motionOpening(const PanelMotion& m, float t) {
    switch (m.motion) {
        case Motion::SHOWN:
            return 1.0f;
        case Motion::OPEN:
            // With a delay and a duration of 0.25 s, t = 0.375 gives 0.5; the upper limit holds
            // the panel fully open if the state lasts a little longer.
            return t > m.delay ? std::min((t - m.delay) / m.duration, 1.0f) : 0.0f;
        case Motion::CLOSE:
            return std::max(1.0f - t / m.duration, 0.0f);
    }
    return 0.0f;
}


}  // namespace

float StartMenuLayout::panelOpening(Panel panel, StartMenuState state, float t) {
    for (const PanelMotion& motion : PANEL_MOTIONS) {
        if (motion.panel == panel && motion.state == state) return motionOpening(motion, t);
    }
    // A pair without a row means closed, which is how the title, the fades and the exit question
    // come to show no panel.
    return 0.0f;
}

sf::FloatRect StartMenuLayout::panelArea(const sf::Vector2f& center, const sf::Vector2f& size,
                                         float opening, const sf::Vector2f& window) {
    // Half the opened size is taken off the centre on both axes, so the centre stays put while the
    // panel grows. The main menu at opening 0.5 in a 256 by 224 window is 78 by 56 pixels with its
    // corner at (89, 134).
    return {(center.x - opening * size.x / 2.0f) * window.x,
            (center.y - opening * size.y / 2.0f) * window.y, opening * size.x * window.x,
            opening * size.y * window.y};
}

sf::Vector2f StartMenuLayout::panelCenter(Panel panel) {
    switch (panel) {
        case Panel::MENU:
            return ABS_MENU_CENTER;
        case Panel::CC:
            return ABS_CC_CENTER;
        case Panel::CUP:
            return ABS_CUP_CENTER;
        case Panel::CIRCUIT:
            return ABS_CIRCUIT_CENTER;
        case Panel::CIRCUIT_RECORDS:
            return ABS_CIRCUIT_RECORDS_CENTER;
        case Panel::CONTROLS:
            return ABS_CONTROLS_CENTER;
        case Panel::SETTINGS:
            return ABS_SETTINGS_CENTER;
        case Panel::ONLINE:
            return ABS_ONLINE_CENTER;
    }
    // Reached only by a value outside the enumerators.
    return ABS_MENU_CENTER;
}

sf::Vector2f StartMenuLayout::panelSize(Panel panel) {
    switch (panel) {
        case Panel::MENU:
            return MENU_SIZE;
        case Panel::CC:
            return CC_SIZE;
        case Panel::CUP:
            return CUP_SIZE;
        case Panel::CIRCUIT:
            return CIRCUIT_SIZE;
        case Panel::CIRCUIT_RECORDS:
            return CIRCUIT_RECORDS_SIZE;
        case Panel::CONTROLS:
            return CONTROLS_SIZE;
        case Panel::SETTINGS:
            return SETTINGS_SIZE;
        case Panel::ONLINE:
            return ONLINE_SIZE;
    }
    return MENU_SIZE;
}

bool StartMenuLayout::showsTitlePrompt(StartMenuState state, float t) {
    // The remainder restarts every 1.2 s: at t = 1.0 the prompt is hidden, at t = 1.3 the
    // remainder is 0.1 and it shows again.
    return state == S::TITLE && std::fmod(t, PROMPT_BLINK_PERIOD) < PROMPT_SHOWN_TIME;
}

int StartMenuLayout::fadeAlpha(StartMenuState state, float t) {
    switch (state) {
        case S::FADE_IN:
            // The black layer starts full and thins out as the title appears; the two fade-outs
            // below run the other way.
            return FadeLayer::alpha(1.0f - t / M::TIME_FADE_TOTAL);
        case S::DEMO_FADE_OUT:
        case S::RACE_FADE_OUT:
            return FadeLayer::alpha(t / M::TIME_FADE_TOTAL);
        default:
            return 0;
    }
}

bool StartMenuLayout::showsPreview(StartMenuState state, RaceMode raceMode) {
    // A grand prix goes through the cup panel, which has no preview, so its fade-out must not
    // bring one up.
    return state == S::CC_TO_CIRCUIT || state == S::CIRCUIT || state == S::CIRCUIT_TO_CC ||
           (state == S::RACE_FADE_OUT && raceMode != RaceMode::GRAND_PRIX);
}

int StartMenuLayout::previewAlpha(StartMenuState state, float t) {
    // The preview fades across both halves of the panel change, 0.5 s in all, so it is half
    // visible when one panel has closed and the next begins to open.
    const float change = M::TIME_CC_TWEEN + M::TIME_CIRCUIT_TWEEN;
    if (state == S::CC_TO_CIRCUIT) return FadeLayer::alpha(t / change);
    if (state == S::CIRCUIT_TO_CC) return FadeLayer::alpha(1.0f - t / change);
    return FadeLayer::alpha(1.0f);
}

sf::Vector2u StartMenuLayout::previewSize(const sf::Vector2u& window) {
    // Dividing by a fraction below one enlarges: a 256 by 224 window gives 623 by 545, the
    // decimals cut off.
    return {static_cast<unsigned int>(static_cast<float>(window.x) / PREVIEW_OVERSIZE),
            static_cast<unsigned int>(static_cast<float>(window.y) / PREVIEW_OVERSIZE)};
}

StartMenuLayout::FieldView StartMenuLayout::fieldView(const std::string& text, std::size_t cursor,
                                                      std::size_t width) {
    // Without this, a width of zero would make first one more than the cursor, and the unsigned
    // subtraction below would wrap round.
    if (width == 0) return {};
    // The cursor may stand after the last character: that place needs a column too.
    const std::size_t first = cursor >= width ? cursor - width + 1 : 0;
    // substr throws when its start lies beyond the text's end, so the start is held to the text's
    // size.
    return {text.substr(std::min(first, text.size()), width), cursor - first};
}

bool StartMenuLayout::showsTextCursor(float t) {
    // Each period begins with the shown half, so the cursor is visible right after a change of the
    // text.
    return std::fmod(t, ONLINE_CURSOR_BLINK) < ONLINE_CURSOR_BLINK / 2.0f;
}

std::string StartMenuLayout::cupHeading(RaceCup cup) {
    // The cup's value is the index here, so the names must stand in the order of RaceCup.
    return "< " + CUP_DISPLAY_NAMES[static_cast<std::size_t>(cup)] + " >";
}

std::string StartMenuLayout::volumeText(float volume) {
    return std::to_string(Settings::volumePercent(volume));
}

std::string StartMenuLayout::scaleText(unsigned int multiplier) {
    return std::to_string(multiplier) + "x";
}

std::string StartMenuLayout::onOffText(bool on) { return on ? "on" : "off"; }

float StartMenuLayout::backgroundScale(float windowHeight, unsigned int backgroundHeight) {
    // A picture height of zero would divide by zero, so the native height stands in for it. A
    // window 672 high over a picture 224 high gives 3.
    return windowHeight /
           (backgroundHeight > 0 ? static_cast<float>(backgroundHeight) : NATIVE_HEIGHT);
}
