/*
 * Keeps a running race time and draws it as six digits and two marks cut from one picture.
 * update() adds the elapsed time, splits the sum into digits and points each digit sprite at the
 * matching texture; draw() only tints and draws what is already set. Scale and place come from
 * setWindowSize() alone, so it has to run before the first draw and again when the window changes
 * size.
 */
#include "gui/timer.h"

#include "gui/screenlayout.h"

#include "gui/picturefile.h"

namespace {
const char* const DIGITS_FILE = "assets/gui/digits.png";
// Cells are 8 wide and start 9 apart: digit 3 starts at x = 27, and the marks follow the ten
// digits as cells 10 and 11, at 90 and 99.
constexpr int DIGIT_PITCH = 9;
constexpr int DIGIT_WIDTH = 8;
constexpr int DIGIT_HEIGHT = 14;
constexpr int MINUTE_MARK_X = 90;
constexpr int SECOND_MARK_X = 99;
// The clock ends at 98 % of the width, its top is at 2 % of the height.
constexpr unsigned int CLOCK_RIGHT_PERCENT = 98;
constexpr unsigned int CLOCK_TOP_PERCENT = 2;
constexpr unsigned int PERCENT = 100;
constexpr int NUM_GLYPHS = 8;
constexpr float HUD_REFERENCE_WIDTH = 512.0f;
}  // namespace

Timer::Timer() { reset(); }

void Timer::loadAssets() {
    sf::Image digits;
    PictureFile::loadImage(digits, DIGITS_FILE);
    for (int d = 0; d < 10; d++) {
        PictureFile::cutTexture(digitTextures[d], digits,
                                {d * DIGIT_PITCH, 0, DIGIT_WIDTH, DIGIT_HEIGHT});
    }
    PictureFile::cutTexture(minuteMarkTexture, digits, {MINUTE_MARK_X, 0, DIGIT_WIDTH, DIGIT_HEIGHT});
    PictureFile::cutTexture(secondMarkTexture, digits, {SECOND_MARK_X, 0, DIGIT_WIDTH, DIGIT_HEIGHT});
    minuteMarkSprite.setTexture(minuteMarkTexture, true);
    secondMarkSprite.setTexture(secondMarkTexture, true);
    // The constructor bound the digit sprites while their textures were still empty; binding them
    // again makes each take the size of its newly cut picture.
    showDigits();
}

// Serves both a const clock (getGlyph) and a changeable one (setWindowSize). The return type is
// deduced, so the body must stand above its callers.
template <class Clock>
auto& Timer::glyphOf(Clock& clock, int k) {
    // Display order: two minute digits, the minute mark, two second digits, the second mark,
    // two hundredths digits.
    switch (k) {
        case 0: return clock.digitSprites[0];
        case 1: return clock.digitSprites[1];
        case 2: return clock.minuteMarkSprite;
        case 3: return clock.digitSprites[2];
        case 4: return clock.digitSprites[3];
        case 5: return clock.secondMarkSprite;
        case 6: return clock.digitSprites[4];
        default: return clock.digitSprites[5];
    }
}

const sf::Sprite& Timer::getGlyph(int k) const { return glyphOf(*this, k); }

sf::FloatRect Timer::getBounds() const {
    sf::FloatRect area;
    for (int k = 0; k < NUM_GLYPHS; k++) {
        area = ScreenLayout::together(area, getGlyph(k).getGlobalBounds());
    }
    return area;
}

// Width alone sets the scale. At 1024 pixels wide scaleFactor is 2, the glyph scale 4, gap 4 and
// width 32; rightEdge is 1003, x0 is 1003 - 32 - 8 * 36 = 683, and the last glyph runs from 971 to
// 1003.
void Timer::setWindowSize(sf::Vector2u size) {
    windowSize = size;
    scaleFactor = static_cast<float>(size.x) / HUD_REFERENCE_WIDTH;
    const sf::Vector2f glyphScale(scaleFactor * scale.x, scaleFactor * scale.y);
    for (int k = 0; k < NUM_GLYPHS; k++) {
        glyphOf(*this, k).setScale(glyphScale);
    }
    const int gap = static_cast<int>(2.0f * scaleFactor);
    // The pen steps by the drawn width of one digit, whether or not its picture loaded.
    const int width = static_cast<int>(DIGIT_WIDTH * glyphScale.x);
    const unsigned int y = (CLOCK_TOP_PERCENT * size.y) / PERCENT;
    const unsigned int rightEdge = (CLOCK_RIGHT_PERCENT * size.x) / PERCENT;
    // The last glyph ends at the right edge, so the hundredths stay inside the window. The pen
    // starts one step before the first glyph; the item box lines up there.
    const int x0 = static_cast<int>(rightEdge) - width - NUM_GLYPHS * (gap + width);
    position = sf::Vector2f(static_cast<float>(x0), static_cast<float>(y));
    for (int k = 0; k < NUM_GLYPHS; k++) {
        glyphOf(*this, k).setPosition(static_cast<float>(x0 + (k + 1) * (gap + width)), static_cast<float>(y));
    }
}

sf::Vector2f Timer::getItemPos() const {
    const float digitHeight = DIGIT_HEIGHT * scaleFactor * scale.y;
    return {position.x, position.y + digitHeight / 2.0f};
}

// Hundredths are cut off, not rounded: 83456 ms gives 0, 1, 2, 3, 4, 5, shown as 01'23"45. The
// clamp keeps each digit within 0 to 9, which showDigits() relies on to index digitTextures.
std::array<int, Timer::NUM_DIGITS> Timer::digitsOf(const sf::Time& time) {
    sf::Int64 t = time.asMilliseconds();
    if (t < 0) {
        t = 0;
    } else if (t > MAX_SHOWN_MILLISECONDS) {
        t = MAX_SHOWN_MILLISECONDS;
    }
    const sf::Int64 s = t % 60000;
    return {static_cast<int>(t / 600000),        static_cast<int>((t / 60000) % 10),
            static_cast<int>(s / 10000),         static_cast<int>((s / 1000) % 10),
            static_cast<int>((s % 1000) / 100),  static_cast<int>(((s % 1000) / 10) % 10)};
}

void Timer::update(const sf::Time& deltaTime) {
    // The sum itself is not capped, only its digits, so getTime() goes on counting after the
    // display has stopped.
    time += deltaTime;
    shownDigits = digitsOf(time);
    showDigits();
}

void Timer::showDigits() {
    for (int i = 0; i < NUM_DIGITS; i++) {
        digitSprites[i].setTexture(digitTextures[shownDigits[i]], true);
    }
}

void Timer::draw(sf::RenderTarget& target, const sf::Color& color) {
    for (sf::Sprite& digit : digitSprites) {
        digit.setColor(color);
        target.draw(digit);
    }
    minuteMarkSprite.setColor(color);
    secondMarkSprite.setColor(color);
    target.draw(minuteMarkSprite);
    target.draw(secondMarkSprite);
}

void Timer::reset() {
    time = sf::Time::Zero;
    shownDigits.fill(0);
    showDigits();
}
