#pragma once

#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Window.hpp>

#include <array>
#include <optional>
#include <set>
#include <string>

// The fourteen game actions. The values index the binding table and are the action numbers
// stored in the settings file.
enum class Key : int {
    ACCELERATE = 0,
    BRAKE = 1,
    DRIFT = 2,
    TURN_LEFT = 3,
    TURN_RIGHT = 4,
    ITEM_FRONT = 5,
    ITEM_BACK = 6,
    PAUSE = 7,
    ACCEPT = 8,
    CANCEL = 9,
    MENU_UP = 10,
    MENU_DOWN = 11,
    MENU_LEFT = 12,
    MENU_RIGHT = 13,
};

// The key bindings. The game reads the keyboard only through held() (driving) and pressed()
// (menus and one-shot race keys), never through sf::Keyboard directly.
class Input {
   public:
    static constexpr int NUM_ACTIONS = 14;

    // A keyboard the tests hold keys on, in place of the real keyboard and window focus.
    struct TestKeyboard {
        std::set<sf::Keyboard::Key> heldKeys;
        bool focused = true;
    };

    static Input instance;

    Input();

    // The window whose focus the held test asks for (set once by the game).
    static void setWindow(const sf::Window* window);

    // True while the action's key is down and the game window has the focus.
    static bool held(Key action);
    // True when the event is a key press of the action's key.
    static bool pressed(const sf::Event& event, Key action);

    // The key bound to an action (Unknown for a value that is not an action).
    static sf::Keyboard::Key get(Key action);
    // Binds the action to the key, whatever key it is (the settings file may hold any real key).
    static void set(Key action, sf::Keyboard::Key code);
    // The controls menu's rebinding: a key without a name ("?") is refused and false returned.
    static bool tryRebind(Key action, sf::Keyboard::Key code);

    // Restores the default bindings.
    static void resetDefaults();

    static std::string getActionName(Key action);
    static std::string getKeyCodeName(sf::Keyboard::Key code);

    // True for the codes of real keys (sf::Keyboard::Unknown and codes past the last key are
    // not keys).
    static bool isValidKeyCode(int code);

    // Test seam: while a test keyboard is in use, the held test reads its keys and focus.
    static void useTestKeyboard(const TestKeyboard& keyboard);
    static void useRealKeyboard();

   private:
    static bool isKeyDown(sf::Keyboard::Key code);
    static bool hasFocus();
    static bool isAction(Key action);

    std::array<sf::Keyboard::Key, NUM_ACTIONS> map;
    const sf::Window* window = nullptr;
    std::optional<TestKeyboard> testKeyboard;
};
