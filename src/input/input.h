#pragma once

#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Window.hpp>

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "input/gamepads.h"
#include "input/padlayout.h"

// The game's actions. The values index the binding table and are the action numbers stored in
// the settings file (rescue came last, so older files keep their numbers).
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
    RESCUE = 14,
};

// The key and pad bindings. The game reads the keyboard and the pads only through held()
// (driving), pressed() and released() (menus and one-shot race keys), never through sf::Keyboard
// or sf::Joystick directly, so every screen works with a pad as it does with the keyboard. The
// game passes every window event through translate() before a screen sees it.
//
// On a pad, the left stick and the d-pad always steer and move through menus; the other
// actions are bound to pad buttons by their place on the pad (PadButton), so one binding serves
// pads that number their buttons differently.
//
// Two players share the keyboard, each with a key set of their own (player 2's defaults share no
// key with player 1's), and the pads: with one player every pad drives player 1, as it drives
// the menus; with two, the pads are dealt out in the order they are numbered, the first to
// player 1 and the second to player 2 (a single pad stays with player 1). The calls without a
// player are player 1's with every pad, as the menus read them.
class Input {
   public:
    static constexpr int NUM_ACTIONS = 15;
    static constexpr std::size_t NUM_PLAYERS = 2;
    static constexpr std::size_t PLAYER_1 = 0;
    static constexpr std::size_t PLAYER_2 = 1;

    // Which pads a player's reading takes: every pad (one player), or the player's own (two
    // players, see above).
    enum class Pads { ALL, OWN };

    // One player's action, where both players' bindings are concerned.
    struct PlayerAction {
        std::size_t player = PLAYER_1;
        Key action = Key::ACCELERATE;
        bool operator==(const PlayerAction& other) const {
            return player == other.player && action == other.action;
        }
        bool operator!=(const PlayerAction& other) const { return !(*this == other); }
    };

    // A keyboard the tests hold keys on, in place of the real keyboard and window focus.
    struct TestKeyboard {
        std::set<sf::Keyboard::Key> heldKeys;
        bool focused = true;
    };

    static Input instance;

    Input();

    // The window whose focus the held test asks for (set once by the game).
    static void setWindow(const sf::Window* window);

    // True while the action's key or pad button is down (or, for the steering and menu
    // directions, a pad's stick or d-pad pushes that way) and the game window has the focus.
    static bool held(Key action);
    // True when the event is a key press of the action's key or a pad press of its button or
    // direction.
    static bool pressed(const sf::Event& event, Key action);
    // True when the event is a key or pad release of the action's key, button or direction.
    static bool released(const sf::Event& event, Key action);
    // True for any key press or pad press (a button or a direction).
    static bool anyPressed(const sf::Event& event);
    // The same for one player: their own keys, and the pads `pads` gives them.
    static bool held(Key action, std::size_t player, Pads pads);
    static bool pressed(const sf::Event& event, Key action, std::size_t player, Pads pads);
    static bool released(const sf::Event& event, Key action, std::size_t player, Pads pads);
    // The events the screens see for one window event (see Gamepads::translate).
    static std::vector<sf::Event> translate(const sf::Event& event);

    // The key bound to an action (Unknown for a value that is not an action).
    static sf::Keyboard::Key get(Key action);
    // Binds the action to the key, whatever key it is (the settings file may hold any real key).
    static void set(Key action, sf::Keyboard::Key code);
    // The key the action has until the player binds another (Unknown for no action).
    static sf::Keyboard::Key getDefault(Key action);
    // The same for either player (Unknown for a player past the second).
    static sf::Keyboard::Key get(Key action, std::size_t player);
    static void set(Key action, sf::Keyboard::Key code, std::size_t player);
    static sf::Keyboard::Key getDefault(Key action, std::size_t player);
    // One player's keys, in action order.
    using KeySet = std::array<sf::Keyboard::Key, NUM_ACTIONS>;
    static KeySet keySet(std::size_t player);
    static KeySet defaultKeySet(std::size_t player);
    // The key that switches full screen on every screen; no action can have it.
    static constexpr sf::Keyboard::Key FULLSCREEN_KEY = sf::Keyboard::F11;

    // The controls menu's rebinding: a key without a name ("?"), the full-screen key and a key
    // that would lock the game (see BindingCheck) are refused and false returned. With
    // giveOldKeyTo, that action takes the action's old key in the same move, and the lock is
    // judged on the bindings after the exchange.
    static bool tryRebind(Key action, sf::Keyboard::Key code,
                          std::optional<Key> giveOldKeyTo = std::nullopt);
    // The same for either player's action; the action taking the old key may be the other
    // player's. The lock is judged on both players' keys (see BindingCheck).
    static bool tryRebind(PlayerAction action, sf::Keyboard::Key code,
                          std::optional<PlayerAction> giveOldKeyTo);

    // The pad button bound to an action (NONE when it has none).
    static PadButton getPad(Key action);
    static void setPad(Key action, PadButton button);
    static PadButton getDefaultPad(Key action);
    static PadButton getPad(Key action, std::size_t player);
    static void setPad(Key action, PadButton button, std::size_t player);
    // The controls menu's pad rebinding: the action takes the button of a pad button press (by
    // its place on that pad). Any other event, a direction included, is refused: false.
    static bool tryRebindPad(Key action, const sf::Event& event);
    static bool tryRebindPad(Key action, const sf::Event& event, std::size_t player);
    // The stick and d-pad direction an action always answers to, if any.
    static std::optional<PadDirection> getPadDirection(Key action);

    // Restores both players' default key and pad bindings.
    static void resetDefaults();

    static std::string getActionName(Key action);
    static std::string getKeyCodeName(sf::Keyboard::Key code);

    // True for the codes of real keys (sf::Keyboard::Unknown and codes past the last key are
    // not keys).
    static bool isValidKeyCode(int code);

    // Whether the game window has the keyboard focus now (the test keyboard's say while one is
    // in use).
    static bool hasFocus();

    // Test seam: while a test keyboard is in use, the held test reads its keys and focus.
    // While the keyboard is simulated, no real pad is read either.
    static void useTestKeyboard(const TestKeyboard& keyboard);
    static void useRealKeyboard();
    // Test seam: simulated pads in place of the real ones.
    static void useTestPads(const Gamepads::TestPads& pads);
    static void useRealPads();
    static const Gamepads& getPads() { return instance.pads; }

   private:
    static bool isKeyDown(sf::Keyboard::Key code);
    static bool isAction(Key action);
    static bool isBinding(Key action, std::size_t player);
    static bool padHeld(Key action, std::size_t player, Pads pads);
    // Whether pad `id` drives the player under `pads`.
    static bool padServes(unsigned int id, std::size_t player, Pads pads);
    // The action a pad button event is for: its button (by place) or its direction matches.
    static bool padButtonMatches(const sf::Event::JoystickButtonEvent& event, Key action,
                                 std::size_t player, Pads pads);
    static bool keyOrPadEvent(const sf::Event& event, Key action, std::size_t player, Pads pads,
                              sf::Event::EventType keyType, sf::Event::EventType padType);

    std::array<KeySet, NUM_PLAYERS> maps;
    std::array<std::array<PadButton, NUM_ACTIONS>, NUM_PLAYERS> padMaps;
    Gamepads pads;
    const sf::Window* window = nullptr;
    std::optional<TestKeyboard> testKeyboard;
};
