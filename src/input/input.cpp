#include "input/input.h"

#include <utility>

Input Input::instance;

namespace {

constexpr const char* UNKNOWN_NAME = "?";

const std::array<const char*, Input::NUM_ACTIONS> ACTION_NAMES = {
    "accelerate", "brake",  "drift",   "turn left", "turn right", "item front", "item back",
    "pause",      "accept", "cancel",  "menu up",   "menu down",  "menu left",  "menu right"};

const std::array<sf::Keyboard::Key, Input::NUM_ACTIONS> DEFAULT_KEYS = {
    sf::Keyboard::X,      sf::Keyboard::Z,     sf::Keyboard::C,    sf::Keyboard::Left,
    sf::Keyboard::Right,  sf::Keyboard::Up,    sf::Keyboard::Down, sf::Keyboard::Escape,
    sf::Keyboard::Enter,  sf::Keyboard::Escape, sf::Keyboard::Up,  sf::Keyboard::Down,
    sf::Keyboard::Left,   sf::Keyboard::Right};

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

bool inRange(sf::Keyboard::Key code, sf::Keyboard::Key first, int count) {
    return code >= first && code < first + count;
}

int offset(sf::Keyboard::Key code, sf::Keyboard::Key first) {
    return static_cast<int>(code) - static_cast<int>(first);
}

}  // namespace

Input::Input() : map(DEFAULT_KEYS) {}

void Input::setWindow(const sf::Window* window) { instance.window = window; }

bool Input::held(Key action) {
    // The key is asked first; without the focus nothing is ever held.
    return isKeyDown(get(action)) && hasFocus();
}

bool Input::pressed(const sf::Event& event, Key action) {
    return event.type == sf::Event::KeyPressed && event.key.code == get(action);
}

sf::Keyboard::Key Input::get(Key action) {
    return isAction(action) ? instance.map[static_cast<int>(action)] : sf::Keyboard::Unknown;
}

void Input::set(Key action, sf::Keyboard::Key code) {
    if (isAction(action)) {
        instance.map[static_cast<int>(action)] = code;
    }
}

bool Input::tryRebind(Key action, sf::Keyboard::Key code) {
    if (getKeyCodeName(code) == UNKNOWN_NAME) {
        return false;
    }
    set(action, code);
    return true;
}

void Input::resetDefaults() { instance.map = DEFAULT_KEYS; }

std::string Input::getActionName(Key action) {
    return isAction(action) ? ACTION_NAMES[static_cast<int>(action)] : UNKNOWN_NAME;
}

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

bool Input::isValidKeyCode(int code) { return code >= 0 && code < sf::Keyboard::KeyCount; }

void Input::useTestKeyboard(const TestKeyboard& keyboard) { instance.testKeyboard = keyboard; }

void Input::useRealKeyboard() { instance.testKeyboard.reset(); }

bool Input::isKeyDown(sf::Keyboard::Key code) {
    if (instance.testKeyboard) {
        return instance.testKeyboard->heldKeys.count(code) > 0;
    }
    return sf::Keyboard::isKeyPressed(code);
}

bool Input::hasFocus() {
    if (instance.testKeyboard) {
        return instance.testKeyboard->focused;
    }
    return instance.window != nullptr && instance.window->hasFocus();
}

bool Input::isAction(Key action) {
    const int index = static_cast<int>(action);
    return index >= 0 && index < NUM_ACTIONS;
}
