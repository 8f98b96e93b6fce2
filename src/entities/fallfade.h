#pragma once

#include <cstdint>

// The black fade over the race view while the player's kart falls off the course: to black
// once the kart goes under, from black once it is back on the road. The race itself runs it,
// not the HUD, because the kart waits for it: the kart is put back on the road only when the
// view is black, so when that happens is part of the race. The HUD only draws it.
//
// The arithmetic is the HUD's own of old, step for step, so that a race plays as it always did.
class FallFade {
   public:
    // Alpha at which the view counts as black, and at which a fade has visibly begun.
    static constexpr int BLACK_ALPHA = 253;
    static constexpr int BEGUN_ALPHA = 2;

    // A fade of the given length, to black or from black; the alpha changes from the next
    // advance on.
    void start(float seconds, bool fromBlack);
    // One step of the fade.
    void advance(float seconds);
    void reset();

    int getAlpha() const { return alpha; }
    // Calls visit(name, value) for each of its values, of a fade or a const one (a saved race's
    // fingerprint reads them, its bytes write and read them).
    template <typename Fade, typename Visit>
    static void visitValues(Fade& fade, Visit&& visit) {
        visit("fade.timeLeft", fade.timeLeft);
        visit("fade.duration", fade.duration);
        visit("fade.fromBlack", fade.fromBlack);
        visit("fade.alpha", fade.alpha);
    }
    bool hasBegun() const { return alpha >= BEGUN_ALPHA; }
    bool isBlack() const { return alpha >= BLACK_ALPHA; }

   private:
    float timeLeft = 0.0f;
    float duration = 0.0f;
    bool fromBlack = false;
    std::uint8_t alpha = 0;
};
