#include "entities/fallfade.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float OPAQUE = 255.0f;
}  // namespace

void FallFade::start(float seconds, bool toStartFromBlack) {
    fromBlack = toStartFromBlack;
    timeLeft = seconds;
    duration = seconds;
}

void FallFade::advance(float seconds) {
    if (timeLeft <= 0.0f) return;
    timeLeft = std::max(timeLeft - seconds, 0.0f);
    // A fade from black runs the alpha from 255 down to 0, a fade to black from 0 up to 255.
    const float target = fromBlack ? 0.0f : 1.0f;
    const float shade = std::fabs(timeLeft / duration - target) * OPAQUE;
    alpha = static_cast<std::uint8_t>(static_cast<int>(shade));
}

void FallFade::reset() {
    timeLeft = 0.0f;
    alpha = 0;
}
