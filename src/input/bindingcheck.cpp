#include "input/bindingcheck.h"

#include <algorithm>

namespace BindingCheck {

namespace {

// Every menu reads these, one meaning per key press.
constexpr std::array<Key, 6> MENU_ACTIONS = {Key::ACCEPT,  Key::CANCEL,    Key::MENU_UP,
                                             Key::MENU_DOWN, Key::MENU_LEFT, Key::MENU_RIGHT};
// Held while the kart is driven.
constexpr std::array<Key, 5> DRIVING_ACTIONS = {Key::ACCELERATE, Key::BRAKE, Key::DRIFT,
                                                Key::TURN_LEFT, Key::TURN_RIGHT};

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
            // Player 2's action in the clash: their pause, or the key they drive with.
            const Key own = between.pausingPlayer == 1 ? Key::PAUSE : between.clash.second;
            resetAction(player2, defaults2, own, result.reset);
        }
        if (result.reset.size() == resetBefore) break;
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
