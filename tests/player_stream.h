#pragma once

// The player's commands of the recorded player race (tests/fixtures/player_commands.txt): one
// "<steps> <held> <pressed>" a line, the actions as letters, '-' for none; a held action that
// is no longer held was let go. Falls into the lava, rescues, items and hops. Shared by the
// tests and the benchmarks that drive a player with it.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "entities/kartcommand.h"

namespace playerstream {

inline const std::string FILE =
    std::string(RALLORA_SOURCE_DIR) + "/tests/fixtures/player_commands.txt";

// The actions whose letters the text holds.
inline std::uint8_t actionsOf(const std::string& text) {
    const std::string letters = "abdlrfk";
    const KartCommand::Action actions[] = {KartCommand::ACCELERATE, KartCommand::BRAKE,
                                           KartCommand::DRIFT,      KartCommand::TURN_LEFT,
                                           KartCommand::TURN_RIGHT, KartCommand::ITEM_FRONT,
                                           KartCommand::ITEM_BACK};
    KartCommand command;
    for (std::size_t k = 0; k < letters.size(); k++) {
        if (text.find(letters[k]) != std::string::npos) command.hold(actions[k]);
    }
    return command.held;
}

// One command per step.
inline std::vector<KartCommand> read(const std::string& file = FILE) {
    std::vector<KartCommand> steps;
    std::ifstream in(file);
    std::string line;
    std::uint8_t heldBefore = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int count = 0;
        std::string held, pressed;
        fields >> count >> held >> pressed;
        KartCommand command;
        command.held = actionsOf(held);
        command.pressed = actionsOf(pressed);
        for (int k = 0; k < count; k++) {
            command.released = static_cast<std::uint8_t>(heldBefore & ~command.held);
            steps.push_back(command);
            heldBefore = command.held;
        }
    }
    return steps;
}

}  // namespace playerstream
