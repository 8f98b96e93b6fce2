// A race with a player, fed a fixed stream of the player's commands recorded once and kept in
// tests/fixtures/: the same commands must give the same race, bit for bit (falls into the lava,
// the official's rescues, items and hops included).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "race/headlessrace.h"
#include "race_record.h"

namespace {

const std::string FIXTURES = std::string(RALLORA_SOURCE_DIR) + "/tests/fixtures/";
const std::string CIRCUIT = "assets/circuit/grumak_castle_1";
const std::string RECORD_NAME = "grumak_castle_1 1";
constexpr CCOption CC = CC_100;
constexpr unsigned int SEED = 1;
constexpr int LAPS = 5;
constexpr int PLAYER_CHARACTER = 0;
const sf::Time TIME_LIMIT = sf::seconds(300.0f);

// The letters of the stream, and the actions they stand for.
const std::string LETTERS = "abdlrfk";
const KartCommand::Action ACTIONS[] = {KartCommand::ACCELERATE, KartCommand::BRAKE,
                                       KartCommand::DRIFT,      KartCommand::TURN_LEFT,
                                       KartCommand::TURN_RIGHT, KartCommand::ITEM_FRONT,
                                       KartCommand::ITEM_BACK};

std::uint8_t actionsOf(const std::string& letters) {
    KartCommand command;
    for (std::size_t k = 0; k < LETTERS.size(); k++) {
        if (letters.find(LETTERS[k]) != std::string::npos) command.hold(ACTIONS[k]);
    }
    return command.held;
}

// The stream: "<steps> <held> <pressed>" a line, '-' for none. A held action that is no
// longer held was let go.
std::vector<KartCommand> readStream(const std::string& file) {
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

TEST(PlayerCommands, AFixedStreamOfCommandsGivesTheRecordedRace) {
    const std::vector<KartCommand> stream = readStream(FIXTURES + "player_commands.txt");
    ASSERT_FALSE(stream.empty());
    HeadlessRace race(CC, LAPS, SEED, {PLAYER_CHARACTER});
    ASSERT_TRUE(race.load(CIRCUIT));
    for (std::size_t k = 0; !race.allFinished() && race.now() < TIME_LIMIT; k++) {
        race.step(RaceStep::Input::forPlayer(k < stream.size() ? stream[k] : KartCommand()));
    }
    const std::string actual = racerecord::describe(RECORD_NAME, race);
    const std::string expected = racerecord::recorded(FIXTURES + "player_race.txt", RECORD_NAME);
    if (actual != expected) std::ofstream("player_race_actual.txt") << actual;
    EXPECT_EQ(actual, expected);
}

}  // namespace
