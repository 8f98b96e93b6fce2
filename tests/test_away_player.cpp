// A player away from an online race: the computer steering drives its kart, step by step, exactly
// as it drives a player's kart that is computer-steered from the start (the ghosts' maker's kart),
// and only while the player is away.
#include <gtest/gtest.h>

#include "race/headlessrace.h"
#include "race_record.h"

namespace {

const std::string CIRCUIT = "assets/circuit/maple_meadows_1";
constexpr int LAPS = 1;
const sf::Time LIMIT = sf::seconds(120.0f);

KartCommand accelerating() {
    KartCommand command;
    command.hold(KartCommand::ACCELERATE);
    return command;
}

// Player 1 holds accelerate; player 2 sends nothing, and is away while `away` says so.
std::string raceWith(const RaceOpening& opening, bool (*away)(std::size_t step)) {
    HeadlessRace race(opening);
    if (!race.load(CIRCUIT)) return "no circuit";
    for (std::size_t k = 0; !race.allFinished() && race.now() < LIMIT; k++) {
        RaceStep::Input input = RaceStep::Input::forPlayers(accelerating(), KartCommand());
        input.computerDrives[1] = away(k);
        race.step(input);
    }
    return racerecord::describe("race", race);
}

TEST(AwayPlayer, TheComputerDrivesItsKartAsAComputerSteeredPlayersKart) {
    HeadlessRace first(CCOption::CC_100, LAPS, 7, {3, 5});
    ASSERT_TRUE(first.load(CIRCUIT));
    const RaceOpening opening = first.getOpening();
    RaceOpening steered = opening;
    for (RaceOpening::Kart& kart : steered.karts) {
        if (kart.player == 1) kart.computerSteered = true;
    }
    const std::string awayAllRace = raceWith(opening, [](std::size_t) { return true; });
    EXPECT_EQ(awayAllRace, raceWith(steered, [](std::size_t) { return false; }));
    // Never away, player 2 stands on the grid and never finishes; away for a while, it is driven
    // then and stands again after.
    const std::string standing = raceWith(opening, [](std::size_t) { return false; });
    const std::string awayAWhile = raceWith(opening, [](std::size_t k) { return k < 600; });
    EXPECT_NE(standing, awayAllRace);
    EXPECT_NE(awayAWhile, awayAllRace);
    EXPECT_NE(awayAWhile, standing);
}

}  // namespace
