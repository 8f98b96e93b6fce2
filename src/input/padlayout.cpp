/*
 * Translates between a pad driver's button numbers and positions on the pad, and between those
 * positions and text. The vendor picks one of two numbering tables; a number past the end of the
 * table becomes RAW_BUTTON plus that number, and toNumber subtracts it again. parse reads back the
 * texts that name writes, but not the shortened ones of shortName. Everything works on constant
 * tables, so no call depends on an earlier one.
 */
#include "input/padlayout.h"

#include <SFML/Window/Joystick.hpp>

#include <array>
#include <cctype>
#include <cstdlib>
#include <utility>

namespace {

// Counts on R_STICK staying the last button before RAW_BUTTON: 12 + 1 = 13 names.
constexpr int NAMED_BUTTONS = static_cast<int>(PadButton::R_STICK) + 1;
constexpr const char* NONE_NAME = "none";
constexpr const char* RAW_PREFIX = "button ";

// Indexed by the PadButton value, so the order must follow the enum: name reads entry 4 for
// L_SHOULDER, and parse casts index 4 back to it.
const std::array<const char*, NAMED_BUTTONS> BUTTON_NAMES = {
    "south",     "east",       "west",   "north", "l shoulder", "r shoulder", "l trigger",
    "r trigger", "select",     "start",  "home",  "l stick",    "r stick"};

using B = PadButton;
// Driver numbers 0, 1, 2... of each family, in order.
const B XBOX_NUMBERING[] = {B::SOUTH,  B::EAST,  B::WEST, B::NORTH,   B::L_SHOULDER, B::R_SHOULDER,
                            B::SELECT, B::START, B::HOME, B::L_STICK, B::R_STICK};
// Differs from the Xbox order in more than the triggers: north comes before west here, so number 2
// is NORTH, not WEST.
const B PLAYSTATION_NUMBERING[] = {B::SOUTH,      B::EAST,      B::NORTH,  B::WEST,  B::L_SHOULDER,
                                   B::R_SHOULDER, B::L_TRIGGER, B::R_TRIGGER, B::SELECT, B::START,
                                   B::HOME,       B::L_STICK,   B::R_STICK};

template <std::size_t N>
PadButton lookUp(const B (&numbering)[N], unsigned int number) {
    // With the 11 Xbox entries, number 10 is R_STICK and number 11 becomes 100 + 11 = 111, shown
    // as "button 11".
    if (number < N) return numbering[number];
    return static_cast<PadButton>(static_cast<int>(PadButton::RAW_BUTTON) + static_cast<int>(number));
}

// The reverse of lookUp by linear search. A trigger is not in the Xbox table, so there it yields
// nothing.
template <std::size_t N>
std::optional<unsigned int> findNumber(const B (&numbering)[N], PadButton button) {
    for (std::size_t number = 0; number < N; number++) {
        if (numbering[number] == button) return static_cast<unsigned int>(number);
    }
    return std::nullopt;
}

// The names too long for the controls menu, shortened.
const std::array<std::pair<PadButton, const char*>, 4> SHORT_NAMES = {{
    {B::L_SHOULDER, "l shldr"},
    {B::R_SHOULDER, "r shldr"},
    {B::L_TRIGGER, "l trig"},
    {B::R_TRIGGER, "r trig"},
}};
constexpr const char* SHORT_RAW_PREFIX = "btn ";

bool isRaw(PadButton button) {
    // NONE and the named buttons give a negative offset, so they are never taken for raw ones.
    const int offset = static_cast<int>(button) - static_cast<int>(PadButton::RAW_BUTTON);
    return offset >= 0 && offset < static_cast<int>(sf::Joystick::ButtonCount);
}

// Valid only after isRaw has said yes; for a smaller value the subtraction would go negative and
// wrap round.
unsigned int rawNumber(PadButton button) {
    return static_cast<unsigned int>(static_cast<int>(button) - static_cast<int>(PadButton::RAW_BUTTON));
}

// A whole number 0..99 written in decimal digits only.
std::optional<unsigned int> parseSmallNumber(const std::string& text) {
    constexpr std::size_t MAX_DIGITS = 2;
    if (text.empty() || text.size() > MAX_DIGITS) return std::nullopt;
    for (const char c : text) {
        // isdigit is undefined for negative values, which a plain char can hold, hence the cast.
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    }
    return static_cast<unsigned int>(std::atoi(text.c_str()));
}

}  // namespace

PadLayout::Family PadLayout::familyOf(unsigned int vendorId) {
    return vendorId == SONY_VENDOR || vendorId == NINTENDO_VENDOR ? Family::PLAYSTATION
                                                                   : Family::XBOX;
}

PadButton PadLayout::toButton(Family family, unsigned int number) {
    return family == Family::PLAYSTATION ? lookUp(PLAYSTATION_NUMBERING, number)
                                         : lookUp(XBOX_NUMBERING, number);
}

std::optional<unsigned int> PadLayout::toNumber(Family family, PadButton button) {
    // Raw buttons carry their own number, so the family does not matter to them.
    if (isRaw(button)) return rawNumber(button);
    return family == Family::PLAYSTATION ? findNumber(PLAYSTATION_NUMBERING, button)
                                         : findNumber(XBOX_NUMBERING, button);
}

std::string PadLayout::name(PadButton button) {
    const int index = static_cast<int>(button);
    if (index >= 0 && index < NAMED_BUTTONS) return BUTTON_NAMES[index];
    if (isRaw(button)) return RAW_PREFIX + std::to_string(rawNumber(button));
    return NONE_NAME;
}

std::string PadLayout::shortName(PadButton button) {
    for (const auto& [shortened, text] : SHORT_NAMES) {
        if (shortened == button) return text;
    }
    // Four letters of prefix and two digits make 6, within SHORT_NAME_LENGTH, where "button 14"
    // would take 9.
    if (isRaw(button)) return SHORT_RAW_PREFIX + std::to_string(rawNumber(button));
    return name(button);
}

std::optional<PadButton> PadLayout::parse(const std::string& name) {
    if (name == NONE_NAME) return PadButton::NONE;
    for (int index = 0; index < NAMED_BUTTONS; index++) {
        if (name == BUTTON_NAMES[index]) return static_cast<PadButton>(index);
    }
    // The prefix includes its trailing space, so "button14" is refused.
    const std::string prefix = RAW_PREFIX;
    if (name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    const std::optional<unsigned int> number = parseSmallNumber(name.substr(prefix.size()));
    // The two-digit limit still lets 99 through, so the number is also held to the range that
    // isRaw accepts.
    if (!number || *number >= sf::Joystick::ButtonCount) return std::nullopt;
    return static_cast<PadButton>(static_cast<int>(PadButton::RAW_BUTTON) + static_cast<int>(*number));
}
