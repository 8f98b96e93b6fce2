#include "entities/rescue.h"

namespace {
constexpr float ENTRY_Y = -40.0f;
constexpr float DESCENT_PER_STEP = 2.0f;
// He comes down until a tenth of the view's height (whole pixels).
constexpr float ARRIVAL_Y = static_cast<float>(Rescue::VIEW_HEIGHT / 10);
constexpr float HOLD_SECONDS = 0.5f;

// The kart hangs under him: his picture is 32 pixels high at the HUD's scale, and the kart's
// picture (32 pixels of its sheet) hangs 1.6 of its heights below his feet. The HUD's scale
// is the view's width over 512, times 2 for his picture.
constexpr float HUD_REFERENCE_WIDTH = 512.0f;
constexpr float VIEW_FACTOR = static_cast<float>(Rescue::VIEW_WIDTH) / HUD_REFERENCE_WIDTH;
constexpr float OFFICIAL_SCALE = VIEW_FACTOR * 2.0f;
constexpr int OFFICIAL_PICTURE_HEIGHT = 32;
constexpr float KART_PICTURE_HEIGHT = 32.0f;
constexpr float KART_HANG_FACTOR = 1.6f;
constexpr float HEIGHT_UNITS_PER_PIXEL = 0.125f;
}  // namespace

void Rescue::begin() {
    officialY = ENTRY_Y;
    holdTime = 0.0f;
    holding = true;
}

bool Rescue::hasArrived() const { return officialY >= ARRIVAL_Y; }

bool Rescue::advance(float seconds) {
    if (!holding) return false;
    if (!hasArrived()) {
        officialY += DESCENT_PER_STEP;
        return false;
    }
    holdTime += seconds;
    if (holdTime < HOLD_SECONDS) return false;
    holding = false;
    return true;
}

float Rescue::kartHeight() const {
    const float officialHeight = OFFICIAL_PICTURE_HEIGHT * OFFICIAL_SCALE;
    const float hanging = static_cast<float>(VIEW_HEIGHT / 2) - officialY - officialHeight -
                          KART_HANG_FACTOR * KART_PICTURE_HEIGHT * VIEW_FACTOR;
    return hanging * HEIGHT_UNITS_PER_PIXEL / VIEW_FACTOR;
}
