/*
 * Draws the leave question and its two answers from native positions scaled to the target's width;
 * the caller holds the choice and passes it in on each draw.
 */
#include "gui/leavepanel.h"

#include "gui/menuline.h"
#include "gui/menupanel.h"
#include "gui/textutils.h"
#include "shared/definitions.h"

namespace {

// Both heights are measured from the panel's TOP, while the answers' x positions count from the
// screen's left edge.
constexpr float QUESTION_DY = 8.0f;
constexpr float ANSWERS_DY = 24.0f;
// The answers are centred 28 pixels either side of 128, the panel's middle (48 + 160 / 2).
constexpr float YES_X = 100.0f;
constexpr float NO_X = 156.0f;

}  // namespace

void LeavePanel::draw(sf::RenderTarget& target, const std::string& question, bool yesFocused) {
    const float scale = static_cast<float>(target.getSize().x) / NATIVE_WIDTH;
    MenuPanel::draw(target, {LEFT * scale, TOP * scale, WIDTH * scale, HEIGHT * scale}, scale);
    const auto centred = TextUtils::TextAlign::CENTER;
    TextUtils::write(target, question, {NATIVE_WIDTH / 2.0f * scale, (TOP + QUESTION_DY) * scale},
                     scale, Color::MenuSecondary, true, centred);
    MenuLine::write(target, "yes", {YES_X * scale, (TOP + ANSWERS_DY) * scale}, scale,
                    yesFocused, true, centred);
    MenuLine::write(target, "no", {NO_X * scale, (TOP + ANSWERS_DY) * scale}, scale, !yesFocused,
                    true, centred);
}
