#pragma once

#include <cstddef>
#include <optional>
#include <string>

// A pad button by where it sits on the pad, whatever number the pad's driver gives it. Buttons
// that have no place in the pad's layout keep their driver number: RAW_BUTTON + number.
enum class PadButton : int {
    NONE = -1,
    SOUTH = 0,  // A on Xbox-style pads, cross on PlayStation pads
    EAST,       // B, circle
    WEST,       // X, square
    NORTH,      // Y, triangle
    L_SHOULDER,
    R_SHOULDER,
    L_TRIGGER,  // only where the driver reports the trigger as a button
    R_TRIGGER,
    SELECT,  // back, share, create
    START,   // start, options, menu
    HOME,
    L_STICK,  // pressing the left stick in
    R_STICK,
    RAW_BUTTON = 100,
};

// How pads number their buttons. Linux drivers number the buttons of a pad in the order of their
// input codes, so pads with the same set of buttons share one numbering: Xbox-style pads (and
// most pads in XInput mode) one, the kernel's PlayStation and Nintendo drivers another.
class PadLayout {
   public:
    enum class Family { XBOX, PLAYSTATION };

    static constexpr unsigned int SONY_VENDOR = 0x054C;
    static constexpr unsigned int NINTENDO_VENDOR = 0x057E;

    // The numbering a pad uses, from its USB vendor (unknown vendors use the Xbox numbering).
    static Family familyOf(unsigned int vendorId);

    // The button a driver number stands for on a pad of the family.
    static PadButton toButton(Family family, unsigned int number);
    // The driver number of the button on a pad of the family; nothing when the family has no
    // such button.
    static std::optional<unsigned int> toNumber(Family family, PadButton button);

    // Names as the controls menu shows them and the preferences file keeps them: "south",
    // "l shoulder", "button 14", "none".
    static std::string name(PadButton button);
    // The name in at most SHORT_NAME_LENGTH letters, for the controls menu's narrow column:
    // "l shldr", "r trig", "btn 14"; names that short already stay as they are.
    static constexpr std::size_t SHORT_NAME_LENGTH = 7;
    static std::string shortName(PadButton button);
    // The button of a name; nothing for a name that is no button.
    static std::optional<PadButton> parse(const std::string& name);
};
