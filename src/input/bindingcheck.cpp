#include "input/bindingcheck.h"

#include <algorithm>

namespace BindingCheck {

namespace {

// Every menu reads these, one meaning per key press.
constexpr std::array<Key, 6> MENU_ACTIONS = {Key::ACCEPT,  Key::CANCEL,    Key::MENU_UP,
                                             Key::MENU_DOWN, Key::MENU_LEFT, Key::MENU_RIGHT};
// Held while the kart is driven.
constexpr std::array<Key, 6> DRIVING_ACTIONS = {Key::ACCELERATE, Key::BRAKE,      Key::DRIFT,
                                                Key::TURN_LEFT,  Key::TURN_RIGHT, Key::RESCUE};

sf::Keyboard::Key keyOf(const Bindings& bindings, Key action) {
    return bindings[static_cast<std::size_t>(action)];
}

void addFullScreenClashes(const Bindings& bindings, std::vector<Clash>& found) {
    for (int action = 0; action < Input::NUM_ACTIONS; action++) {
        const Key key = static_cast<Key>(action);
        if (keyOf(bindings, key) == Input::FULLSCREEN_KEY) found.push_back({key, key});
    }
}

void addMenuClashes(const Bindings& bindings, std::vector<Clash>& found) {
    for (std::size_t i = 0; i < MENU_ACTIONS.size(); i++) {
        for (std::size_t j = i + 1; j < MENU_ACTIONS.size(); j++) {
            if (keyOf(bindings, MENU_ACTIONS[i]) == keyOf(bindings, MENU_ACTIONS[j])) {
                found.push_back({MENU_ACTIONS[j], MENU_ACTIONS[i]});
            }
        }
    }
}

void addPauseClashes(const Bindings& bindings, std::vector<Clash>& found) {
    for (const Key driving : DRIVING_ACTIONS) {
        if (keyOf(bindings, driving) == keyOf(bindings, Key::PAUSE)) {
            found.push_back({Key::PAUSE, driving});
        }
    }
}

// Keys player 2 can be given when their own default is taken: letters from around player 2's
// hands outwards, then the digits (more than the two players' actions could ever use).
constexpr std::array<sf::Keyboard::Key, 36> SPARE_KEYS = {
    sf::Keyboard::O,    sf::Keyboard::I,    sf::Keyboard::U,    sf::Keyboard::Y,
    sf::Keyboard::H,    sf::Keyboard::G,    sf::Keyboard::T,    sf::Keyboard::R,
    sf::Keyboard::F,    sf::Keyboard::E,    sf::Keyboard::Q,    sf::Keyboard::B,
    sf::Keyboard::N,    sf::Keyboard::M,    sf::Keyboard::V,    sf::Keyboard::X,
    sf::Keyboard::Z,    sf::Keyboard::C,    sf::Keyboard::K,    sf::Keyboard::J,
    sf::Keyboard::L,    sf::Keyboard::P,    sf::Keyboard::W,    sf::Keyboard::A,
    sf::Keyboard::S,    sf::Keyboard::D,    sf::Keyboard::Num1, sf::Keyboard::Num2,
    sf::Keyboard::Num3, sf::Keyboard::Num4, sf::Keyboard::Num5, sf::Keyboard::Num6,
    sf::Keyboard::Num7, sf::Keyboard::Num8, sf::Keyboard::Num9, sf::Keyboard::Num0};

bool usedBy(const Bindings& bindings, sf::Keyboard::Key key) {
    return std::find(bindings.begin(), bindings.end(), key) != bindings.end();
}

// Moves player 2's action to the first spare key neither player uses: a key nobody uses can
// clash with nothing.
void moveToFreeKey(const Bindings& player1, Bindings& player2, Key action,
                   std::vector<Key>& moved) {
    for (const sf::Keyboard::Key key : SPARE_KEYS) {
        if (usedBy(player1, key) || usedBy(player2, key)) continue;
        player2[static_cast<std::size_t>(action)] = key;
        moved.push_back(action);
        return;
    }
}

// Player 2's own action in a clash between the players: their pause, or the key they drive
// with under player 1's pause.
Key secondPlayersAction(const PlayersClash& between) {
    return between.pausingPlayer == 1 ? Key::PAUSE : between.clash.second;
}

void resetAction(Bindings& bindings, const Bindings& defaults, Key action,
                 std::vector<Key>& reset) {
    const auto index = static_cast<std::size_t>(action);
    if (bindings[index] == defaults[index]) return;
    bindings[index] = defaults[index];
    reset.push_back(action);
}

}  // namespace

std::vector<Clash> clashes(const Bindings& bindings) {
    std::vector<Clash> found;
    addFullScreenClashes(bindings, found);
    addMenuClashes(bindings, found);
    addPauseClashes(bindings, found);
    return found;
}

std::vector<PlayersClash> clashesBetween(const Bindings& player1, const Bindings& player2) {
    std::vector<PlayersClash> found;
    const std::array<const Bindings*, 2> players = {&player1, &player2};
    for (std::size_t pausing = 0; pausing < players.size(); pausing++) {
        const Bindings& own = *players[pausing];
        const Bindings& other = *players[1 - pausing];
        for (const Key driving : DRIVING_ACTIONS) {
            if (keyOf(other, driving) == keyOf(own, Key::PAUSE)) {
                found.push_back({pausing, {Key::PAUSE, driving}});
            }
        }
    }
    return found;
}

Repair repairSecond(const Bindings& player1, Bindings& player2, const Bindings& defaults2) {
    Repair result = repair(player2, defaults2);
    for (std::vector<PlayersClash> left = clashesBetween(player1, player2); !left.empty();
         left = clashesBetween(player1, player2)) {
        const std::size_t resetBefore = result.reset.size();
        for (const PlayersClash& between : left) {
            result.found.push_back(between.clash);
            resetAction(player2, defaults2, secondPlayersAction(between), result.reset);
        }
        if (result.reset.size() == resetBefore) break;
    }
    // Left only where player 1 holds one of player 2's default keys.
    for (const PlayersClash& between : clashesBetween(player1, player2)) {
        moveToFreeKey(player1, player2, secondPlayersAction(between), result.moved);
    }
    std::sort(result.reset.begin(), result.reset.end());
    result.reset.erase(std::unique(result.reset.begin(), result.reset.end()), result.reset.end());
    return result;
}

Repair repair(Bindings& bindings, const Bindings& defaults) {
    Repair result;
    result.found = clashes(bindings);
    // Each round puts at least one action back on its default key, and the defaults clash
    // nowhere, so this ends after at most one round per action.
    for (std::vector<Clash> left = result.found; !left.empty(); left = clashes(bindings)) {
        const std::size_t resetBefore = result.reset.size();
        for (const Clash& clash : left) {
            resetAction(bindings, defaults, clash.first, result.reset);
            resetAction(bindings, defaults, clash.second, result.reset);
        }
        if (result.reset.size() == resetBefore) break;  // defaults that clash: nothing to mend with
    }
    std::sort(result.reset.begin(), result.reset.end());
    return result;
}

std::string describe(const Clash& clash, const Bindings& bindings) {
    const std::string key = Input::getKeyCodeName(keyOf(bindings, clash.first));
    if (clash.first == clash.second) {
        return Input::getActionName(clash.first) + " on " + key + ", the full-screen key";
    }
    return Input::getActionName(clash.first) + " and " + Input::getActionName(clash.second) +
           " both on " + key;
}

}  // namespace BindingCheck
