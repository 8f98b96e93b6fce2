#pragma once

// The race official fishing the player's fallen kart back onto the course, as the race sees it:
// he comes down from above the race view two of its pixels a step until he is low enough, holds
// the kart on his line for half a second and then sets it down. Until then the kart hangs under
// him, lowered with him. The official on the screen is drawn where this says he is.
//
// He was timed in the race view of a window of the game's default size, three times the native
// picture, and keeps that timing in a window of any size: a race must not depend on the window
// it is shown in.
class Rescue {
   public:
    // The view he is timed in, in pixels.
    static constexpr unsigned int VIEW_WIDTH = 768;
    static constexpr unsigned int VIEW_HEIGHT = 672;

    // He sets off from above the view with the kart on his line.
    void begin();
    // One step. True on the step he lets the kart go (holding stops then).
    bool advance(float seconds);

    bool isHolding() const { return holding; }
    // How high the kart hangs under him, in height units.
    float kartHeight() const;
    // Where he is, in pixels of the view he is timed in (negative above it).
    float getOfficialY() const { return officialY; }
    // Whether he has come down far enough to set the kart down.
    bool hasArrived() const;
    // Calls visit(name, value) for each of its values, of a rescue or a const one (a saved race's
    // fingerprint reads them, its bytes write and read them).
    template <typename Held, typename Visit>
    static void visitValues(Held& rescue, Visit&& visit) {
        visit("rescue.officialY", rescue.officialY);
        visit("rescue.holdTime", rescue.holdTime);
        visit("rescue.holding", rescue.holding);
    }

   private:
    float officialY = 0.0f;
    float holdTime = 0.0f;
    bool holding = false;
};
