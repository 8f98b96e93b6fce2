/*
 * Answers whether a player's action is held, pressed or released, and lets its key and pad button
 * be looked up and rebound. All state sits in one static instance: a key table and a pad table per
 * player, the window asked for focus, the pads and an optional simulated keyboard. A window event
 * goes through translate first, which turns stick and d-pad pushes into button presses, and each
 * resulting event is then matched against the tables by pressed and released. The held calls read
 * the devices directly instead and need the focus. Forms without a player number stand for player
 * 1 with every pad.
 */
#include "input/input.h"

#include "input/bindingcheck.h"

#include <utility>

Input Input::instance;

namespace {

// Doubles as the mark of a key that cannot be bound: tryRebind refuses a code whose name comes
// back as this.
constexpr const char* UNKNOWN_NAME = "?";

// Indexed by the number of the action, like the key and pad tables below, so a new action needs an
// entry at the same place in each of them. An entry left off the end here would be a null pointer,
// which a std::string cannot be built from.
const std::array<const char*, Input::NUM_ACTIONS> ACTION_NAMES = {
    "accelerate", "brake",  "drift",   "turn left", "turn right", "item front", "item back",
    "pause",      "accept", "cancel",  "menu up",   "menu down",  "menu left",  "menu right",
    "rescue"};

// Several actions share a key here, such as turn left and menu left on Left. The binding rules
// allow that because they compare menu actions with each other, and pause with the driving
// actions, but not driving with menu actions.
const Input::KeySet DEFAULT_KEYS = {
    sf::Keyboard::X,      sf::Keyboard::Z,     sf::Keyboard::C,    sf::Keyboard::Left,
    sf::Keyboard::Right,  sf::Keyboard::Up,    sf::Keyboard::Down, sf::Keyboard::Escape,
    sf::Keyboard::Enter,  sf::Keyboard::Escape, sf::Keyboard::Up,  sf::Keyboard::Down,
    sf::Keyboard::Left,   sf::Keyboard::Right, sf::Keyboard::V};

// Player 2 shares the keyboard with player 1 and none of their keys: the left hand steers and
// throws on W, A, S and D, the right hand drives on J, K and L (brake, accelerate, drift, in
// the order of player 1's Z, X and C) and pauses on P. As player 1's accelerate accepts in the
// menus, player 2's K accepts; P goes back, as Escape both pauses and goes back. Each calls
// the official beside the brake's outer finger: player 1 on V, beside C, player 2 on H.
const Input::KeySet PLAYER_2_DEFAULT_KEYS = {
    sf::Keyboard::K,      sf::Keyboard::J,     sf::Keyboard::L,    sf::Keyboard::A,
    sf::Keyboard::D,      sf::Keyboard::W,     sf::Keyboard::S,    sf::Keyboard::P,
    sf::Keyboard::K,      sf::Keyboard::P,     sf::Keyboard::W,    sf::Keyboard::S,
    sf::Keyboard::A,      sf::Keyboard::D,     sf::Keyboard::H};

// Indexed by player first, then by action.
const std::array<Input::KeySet, Input::NUM_PLAYERS> DEFAULT_KEY_SETS = {DEFAULT_KEYS,
                                                                        PLAYER_2_DEFAULT_KEYS};

// Where a pad's buttons sit for each action: the right thumb accelerates on the lowest face
// button, brakes on the left one and throws items forward on the right one; the right shoulder
// drifts, the left one throws items back; the upper face button, out of the way, calls the
// official. The menus accept and cancel with the same two face buttons every pad's own menus
// use. Directions come from the stick and d-pad.
const std::array<PadButton, Input::NUM_ACTIONS> DEFAULT_PAD_BUTTONS = {
    PadButton::SOUTH,      PadButton::WEST,  PadButton::R_SHOULDER, PadButton::NONE,
    PadButton::NONE,       PadButton::EAST,  PadButton::L_SHOULDER, PadButton::START,
    PadButton::SOUTH,      PadButton::EAST,  PadButton::NONE,       PadButton::NONE,
    PadButton::NONE,       PadButton::NONE,  PadButton::NORTH};

// Names of keys that are not part of a contiguous run (letters, digits, keypad, F keys).
const std::pair<sf::Keyboard::Key, const char*> SINGLE_KEY_NAMES[] = {
    {sf::Keyboard::Escape, "escape"},    {sf::Keyboard::LControl, "l ctrl"},
    {sf::Keyboard::LShift, "l shift"},   {sf::Keyboard::LAlt, "l alt"},
    {sf::Keyboard::LSystem, "l system"}, {sf::Keyboard::RControl, "r ctrl"},
    {sf::Keyboard::RShift, "r shift"},   {sf::Keyboard::RAlt, "r alt"},
    {sf::Keyboard::RSystem, "r system"}, {sf::Keyboard::Hyphen, "dash"},
    {sf::Keyboard::Space, "space"},      {sf::Keyboard::Enter, "enter"},
    {sf::Keyboard::Backspace, "delete"}, {sf::Keyboard::Tab, "tab"},
    {sf::Keyboard::PageUp, "pg up"},     {sf::Keyboard::PageDown, "pg down"},
    {sf::Keyboard::End, "end"},          {sf::Keyboard::Home, "home"},
    {sf::Keyboard::Insert, "insert"},    {sf::Keyboard::Delete, "delete"},
    {sf::Keyboard::Left, "left"},        {sf::Keyboard::Right, "right"},
    {sf::Keyboard::Up, "up"},            {sf::Keyboard::Down, "down"},
};

constexpr int F_KEY_COUNT = 12;  // F13 to F15 have no name

// Works only for keys whose codes follow one another without a gap; the end is exclusive, so 26
// keys from A stop at Z.
bool inRange(sf::Keyboard::Key code, sf::Keyboard::Key first, int count) {
    return code >= first && code < first + count;
}

int offset(sf::Keyboard::Key code, sf::Keyboard::Key first) {
    return static_cast<int>(code) - static_cast<int>(first);
}

}  // namespace

Input::Input()
    : maps(DEFAULT_KEY_SETS), padMaps{DEFAULT_PAD_BUTTONS, DEFAULT_PAD_BUTTONS} {}

// Only the pointer is kept and hasFocus follows it later, so the window has to outlive its use
// here or be replaced by null first.
void Input::setWindow(const sf::Window* window) { instance.window = window; }

// One-player forms: every pad counts for player 1, wherever it is plugged in.
bool Input::held(Key action) { return held(action, PLAYER_1, Pads::ALL); }

bool Input::pressed(const sf::Event& event, Key action) {
    return pressed(event, action, PLAYER_1, Pads::ALL);
}

bool Input::released(const sf::Event& event, Key action) {
    return released(event, action, PLAYER_1, Pads::ALL);
}

bool Input::held(Key action, std::size_t player, Pads pads) {
    if (!isBinding(action, player)) return false;
    // The key is asked first; without the focus nothing is ever held.
    return (isKeyDown(get(action, player)) || padHeld(action, player, pads)) && hasFocus();
}

bool Input::pressed(const sf::Event& event, Key action, std::size_t player, Pads pads) {
    return keyOrPadEvent(event, action, player, pads, sf::Event::KeyPressed,
                         sf::Event::JoystickButtonPressed);
}

bool Input::released(const sf::Event& event, Key action, std::size_t player, Pads pads) {
    return keyOrPadEvent(event, action, player, pads, sf::Event::KeyReleased,
                         sf::Event::JoystickButtonReleased);
}

// Shared by pressed and released, which differ only in the pair of event types they pass. An event
// of neither type answers no.
bool Input::keyOrPadEvent(const sf::Event& event, Key action, std::size_t player, Pads pads,
                          sf::Event::EventType keyType, sf::Event::EventType padType) {
    // Needed before the key comparison: get answers Unknown for an action or player out of range,
    // and SFML gives that same code to a key it does not recognise, so the two would match.
    if (!isBinding(action, player)) return false;
    if (event.type == keyType) return event.key.code == get(action, player);
    if (event.type == padType) return padButtonMatches(event.joystickButton, action, player, pads);
    return false;
}

bool Input::anyPressed(const sf::Event& event) {
    return event.type == sf::Event::KeyPressed || event.type == sf::Event::JoystickButtonPressed;
}

// The focus is passed along so that pad presses made while another window is in use are dropped.
// The result can hold several events for one input, to be handled in order.
std::vector<sf::Event> Input::translate(const sf::Event& event) {
    return instance.pads.translate(event, hasFocus());
}

sf::Keyboard::Key Input::get(Key action) { return get(action, PLAYER_1); }

void Input::set(Key action, sf::Keyboard::Key code) { set(action, code, PLAYER_1); }

sf::Keyboard::Key Input::getDefault(Key action) { return getDefault(action, PLAYER_1); }

sf::Keyboard::Key Input::get(Key action, std::size_t player) {
    return isBinding(action, player) ? instance.maps[player][static_cast<int>(action)]
                                     : sf::Keyboard::Unknown;
}

// Stores the key without testing the binding rules; tryRebind is the way in that keeps them. An
// action or player out of range is ignored.
void Input::set(Key action, sf::Keyboard::Key code, std::size_t player) {
    if (isBinding(action, player)) instance.maps[player][static_cast<int>(action)] = code;
}

sf::Keyboard::Key Input::getDefault(Key action, std::size_t player) {
    return isBinding(action, player) ? DEFAULT_KEY_SETS[player][static_cast<int>(action)]
                                     : sf::Keyboard::Unknown;
}

// A player out of range gets a value-initialised set, whose entries are 0, the code of A in SFML,
// and not Unknown.
Input::KeySet Input::keySet(std::size_t player) {
    return player < NUM_PLAYERS ? instance.maps[player] : KeySet{};
}

Input::KeySet Input::defaultKeySet(std::size_t player) {
    return player < NUM_PLAYERS ? DEFAULT_KEY_SETS[player] : KeySet{};
}

bool Input::tryRebind(Key action, sf::Keyboard::Key code, std::optional<Key> giveOldKeyTo) {
    std::optional<PlayerAction> taker;
    if (giveOldKeyTo) taker = PlayerAction{PLAYER_1, *giveOldKeyTo};
    return tryRebind(PlayerAction{PLAYER_1, action}, code, taker);
}

// Tries the change on a copy and stores it only if the result breaks no rule, so a refusal leaves
// the bindings as they were. With a taker the keys can swap: moving accelerate from X to Z and
// naming brake as taker leaves accelerate on Z and brake on X.
bool Input::tryRebind(PlayerAction action, sf::Keyboard::Key code,
                      std::optional<PlayerAction> giveOldKeyTo) {
    // The taker's range is tested here because its player and action index the copy directly
    // below. Keys without a name, such as F13, are refused.
    if (!isBinding(action.action, action.player) || getKeyCodeName(code) == UNKNOWN_NAME ||
        code == FULLSCREEN_KEY ||
        (giveOldKeyTo && !isBinding(giveOldKeyTo->action, giveOldKeyTo->player))) {
        return false;
    }
    // Both players' keys are copied, since the taker may belong to the other player.
    std::array<KeySet, NUM_PLAYERS> bindings = instance.maps;
    // The old key is read from the stored bindings, not the copy. The taker is written first, so
    // if it is the action itself the new key still wins.
    if (giveOldKeyTo) {
        bindings[giveOldKeyTo->player][static_cast<std::size_t>(giveOldKeyTo->action)] =
            get(action.action, action.player);
    }
    bindings[action.player][static_cast<std::size_t>(action.action)] = code;
    // The whole of both sets is tested, not just the changed actions, so a clash already present
    // elsewhere also makes this refuse. With the default keys, player 2's accelerate cannot go on
    // Escape: it would pause player 1's race, which only the last of the three tests finds.
    if (!BindingCheck::clashes(bindings[PLAYER_1]).empty() ||
        !BindingCheck::clashes(bindings[PLAYER_2]).empty() ||
        !BindingCheck::clashesBetween(bindings[PLAYER_1], bindings[PLAYER_2]).empty()) {
        return false;
    }
    instance.maps = bindings;
    return true;
}

PadButton Input::getPad(Key action) { return getPad(action, PLAYER_1); }

void Input::setPad(Key action, PadButton button) { setPad(action, button, PLAYER_1); }

PadButton Input::getPad(Key action, std::size_t player) {
    return isBinding(action, player) ? instance.padMaps[player][static_cast<int>(action)]
                                     : PadButton::NONE;
}

void Input::setPad(Key action, PadButton button, std::size_t player) {
    if (isBinding(action, player)) instance.padMaps[player][static_cast<int>(action)] = button;
}

// Takes no player because both start from the same pad table.
PadButton Input::getDefaultPad(Key action) {
    return isAction(action) ? DEFAULT_PAD_BUTTONS[static_cast<int>(action)] : PadButton::NONE;
}

bool Input::tryRebindPad(Key action, const sf::Event& event) {
    return tryRebindPad(action, event, PLAYER_1);
}

// Binds the button just pressed. Unlike the keys, pad buttons are not tested for clashes, so two
// actions may end up on one button.
bool Input::tryRebindPad(Key action, const sf::Event& event, std::size_t player) {
    // Direction presses made by translate carry numbers from ButtonCount upwards and are turned
    // away here, so stick and d-pad cannot be bound to an action.
    if (!isBinding(action, player) || event.type != sf::Event::JoystickButtonPressed ||
        event.joystickButton.button >= sf::Joystick::ButtonCount) {
        return false;
    }
    const unsigned int id = event.joystickButton.joystickId;
    // The button is stored by its place on the pad, not by its raw number, so the binding also
    // holds for a pad that numbers its buttons differently.
    setPad(action, PadLayout::toButton(instance.pads.familyOf(id), event.joystickButton.button),
           player);
    return true;
}

// These directions are fixed and the same for both players. Up and down serve the menus only;
// throwing items needs a button.
std::optional<PadDirection> Input::getPadDirection(Key action) {
    switch (action) {
        case Key::TURN_LEFT:
        case Key::MENU_LEFT: return PadDirection::LEFT;
        case Key::TURN_RIGHT:
        case Key::MENU_RIGHT: return PadDirection::RIGHT;
        case Key::MENU_UP: return PadDirection::UP;
        case Key::MENU_DOWN: return PadDirection::DOWN;
        default: return std::nullopt;
    }
}

// Resets keys and pad buttons of both players together; the window and any simulated devices stay
// as they are.
void Input::resetDefaults() {
    instance.maps = DEFAULT_KEY_SETS;
    instance.padMaps = {DEFAULT_PAD_BUTTONS, DEFAULT_PAD_BUTTONS};
}

std::string Input::getActionName(Key action) {
    return isAction(action) ? ACTION_NAMES[static_cast<int>(action)] : UNKNOWN_NAME;
}

// Runs of consecutive codes are worked out by distance from their first key, and the rest are
// looked up one by one. F5 lies 4 past F1, and adding 1 gives "f5"; the digits start at 0 and need
// no such step.
std::string Input::getKeyCodeName(sf::Keyboard::Key code) {
    if (inRange(code, sf::Keyboard::A, 26)) {
        return std::string(1, static_cast<char>('a' + offset(code, sf::Keyboard::A)));
    }
    if (inRange(code, sf::Keyboard::Num0, 10)) {
        return std::string(1, static_cast<char>('0' + offset(code, sf::Keyboard::Num0)));
    }
    if (inRange(code, sf::Keyboard::Numpad0, 10)) {
        return "numpad " + std::to_string(offset(code, sf::Keyboard::Numpad0));
    }
    if (inRange(code, sf::Keyboard::F1, F_KEY_COUNT)) {
        return "f" + std::to_string(offset(code, sf::Keyboard::F1) + 1);
    }
    for (const auto& [key, name] : SINGLE_KEY_NAMES) {
        if (key == code) {
            return name;
        }
    }
    return UNKNOWN_NAME;
}

// Takes a plain int so that a number can be tested before it is turned into a key. Unknown is -1
// in SFML and fails.
bool Input::isValidKeyCode(int code) { return code >= 0 && code < sf::Keyboard::KeyCount; }

// Real pads are blocked as well, so that a pad plugged into the machine cannot add input to a
// simulated run.
void Input::useTestKeyboard(const TestKeyboard& keyboard) {
    instance.testKeyboard = keyboard;
    instance.pads.blockRealPads(true);
}

// Simulated pads stay in place until useRealPads is called.
void Input::useRealKeyboard() {
    instance.testKeyboard.reset();
    instance.pads.blockRealPads(false);
}

void Input::useTestPads(const Gamepads::TestPads& pads) { instance.pads.useTestPads(pads); }

void Input::useRealPads() { instance.pads.useRealPads(); }

// SFML reports the key's state whichever window has the focus, which is why held asks hasFocus
// too.
bool Input::isKeyDown(sf::Keyboard::Key code) {
    if (instance.testKeyboard) {
        return instance.testKeyboard->heldKeys.count(code) > 0;
    }
    return sf::Keyboard::isKeyPressed(code);
}

// Without a window the answer is no, so nothing counts as held and translate drops pad presses.
bool Input::hasFocus() {
    if (instance.testKeyboard) {
        return instance.testKeyboard->focused;
    }
    return instance.window != nullptr && instance.window->hasFocus();
}

// One serving pad is enough, through either the action's fixed direction or its bound button; turn
// left can have both.
bool Input::padHeld(Key action, std::size_t player, Pads pads) {
    const std::optional<PadDirection> direction = getPadDirection(action);
    const PadButton button = getPad(action, player);
    for (unsigned int id = 0; id < Gamepads::MAX_PADS; id++) {
        if (!padServes(id, player, pads)) continue;
        if (direction && instance.pads.padHolds(id, *direction)) return true;
        if (button != PadButton::NONE && instance.pads.padHolds(id, button)) return true;
    }
    return false;
}

// With one pad (or one player) every pad drives player 1. A pad that is no longer plugged in
// has only releases left to send, and they reach every player.
bool Input::padServes(unsigned int id, std::size_t player, Pads pads) {
    // Here player 2 gets no pad at all and plays on the keyboard.
    if (pads == Pads::ALL) return player == PLAYER_1;
    const std::optional<unsigned int> place = instance.pads.placeOf(id);
    if (!place) return true;
    // Places count only the pads plugged in: with pads 1 and 3 connected, pad 1 has place 0 and
    // serves player 1, and pad 3 has place 1 and serves player 2. A third pad has place 2 and
    // matches neither.
    return *place == player;
}

bool Input::padButtonMatches(const sf::Event::JoystickButtonEvent& event, Key action,
                             std::size_t player, Pads pads) {
    if (!padServes(event.joystickId, player, pads)) return false;
    // Direction numbers are no real buttons, so they are settled before the lookup by maker. An
    // action without a direction gives an empty optional, which equals no direction.
    if (const std::optional<PadDirection> direction = Gamepads::directionOfButton(event.button)) {
        return getPadDirection(action) == direction;
    }
    // An action bound to NONE is ruled out first, so that it cannot match whatever place the
    // pressed button is given.
    const PadButton bound = getPad(action, player);
    return bound != PadButton::NONE &&
           PadLayout::toButton(instance.pads.familyOf(event.joystickId), event.button) == bound;
}

bool Input::isAction(Key action) {
    const int index = static_cast<int>(action);
    return index >= 0 && index < NUM_ACTIONS;
}

// Guards the lookups by player and action, as both numbers index the tables unchecked.
bool Input::isBinding(Key action, std::size_t player) {
    return isAction(action) && player < NUM_PLAYERS;
}
