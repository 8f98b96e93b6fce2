#pragma once

#include <SFML/System/Time.hpp>

#include <array>
#include <memory>
#include <vector>

#include "entities/driver.h"
#include "entities/kartcommand.h"
#include "race/racecontext.h"
#include "race/raceworld.h"

// One fixed step of a race, shared by every screen that runs one (the race itself, its end, the
// demo) and by the headless race: commands in, the step, events out. A step is a function of a
// race's world (RaceWorld: the karts, the course's objects and items, the clock, the generator,
// everything a race changes) and the players' commands; it runs, in order: the players'
// one-shot actions, the clock, every kart with its command (the player's, or the computer
// steering's), the computer drivers' item decisions, the course objects, the collision pass over
// the collision grid, the ranking, the floor objects' changes, the official's rescues and the
// fades of falls.
//
// It reads no keyboard, plays no sound and draws nothing: the screens hand it the commands and
// turn the world's events into sounds, the HUD and the official's displays.
class RaceStep {
   public:
    using DriverArray = RaceWorld::DriverArray;

    // What a step is handed from outside the race.
    struct Input {
        // Each player's command, by player number (player 1 first).
        std::array<KartCommand, RaceContext::MAX_PLAYERS> players{};
        // Every kart's turn slows down unless these turn keys hold it: the player's own keys,
        // for every kart, computer drivers included.
        KartCommand turnKeys;
        // With two players each player's kart follows its own player's turn keys (one player
        // must not hold the other's turn up), and only the computer drivers follow turnKeys
        // (player 1's). Off, every kart follows turnKeys, as with one player always.
        bool playersFollowOwnTurnKeys = false;
        // By player number: the player is away (an online race) and the computer steering
        // drives the kart this step, as it drives a computer driver; its items stay held.
        std::array<bool, RaceContext::MAX_PLAYERS> computerDrives{};

        // One player, whose keys are also the turn keys every kart follows.
        static Input forPlayer(const KartCommand& command);
        // Two players, each kart of theirs following its own keys, the others player 1's.
        static Input forPlayers(const KartCommand& player1, const KartCommand& player2);
    };

    // Runs one step of the world. Returns true when a floor object changed its state (the
    // course picture and the minimap must be shown anew: Map::showFloorOf).
    static bool run(RaceWorld& world, const sf::Time& deltaTime, const Input& input);
    // A step behind the results, once the player is through: the karts drive on (the player's
    // under the computer steering), the course objects move and the ranking is sorted; no
    // items are decided and nobody collides.
    static bool runAfterFinish(RaceWorld& world, const sf::Time& deltaTime, const Input& input);

    // The phases of a step, in the order run() calls them.
    static void usePressedActions(RaceWorld& world, const Input& input);
    static void advanceClock(RaceWorld& world, const sf::Time& deltaTime);
    static void updateDrivers(RaceWorld& world, const sf::Time& deltaTime, const Input& input);
    // Every computer driver holding an item is asked whether it uses it, 15 times a second
    // (the first step asks at once).
    static void decideItems(RaceWorld& world);
    static void updateObjects(RaceWorld& world, const sf::Time& deltaTime);
    static void rebuildDynamicCells(RaceWorld& world);
    static void resolveCollisions(RaceWorld& world);
    static void rankDrivers(RaceWorld& world);
    static bool applyFloorChanges(RaceWorld& world);
    static void advanceRescues(RaceWorld& world, const sf::Time& deltaTime);
    static void advanceFallFades(RaceWorld& world, const sf::Time& deltaTime);

    // One kart's step: a player's rescue key counted, its turn damped and its states run out,
    // then its command (the player's, the computer steering's, or none when it cannot take
    // one), then the rest of its step. computerDrives: a player's kart the computer steering
    // drives this step.
    static void stepKart(Driver& kart, const RaceContext& race, const KartCommand& playerCommand,
                         const KartCommand& turnKeys, const sf::Time& deltaTime,
                         bool computerDrives = false);

    // A player's item key: the held item is used forwards or backwards, if the kart can drive.
    static void usePlayerItem(RaceWorld& world, std::size_t player, bool front);
    // A player who used a mushroom gets the next one of the time trial.
    static void refillMushrooms(RaceWorld& world);
    // A new race: the next step asks the computer drivers at once, and the tallies restart.
    static void restartItems(RaceWorld& world);
    // Time trial's items: the question panels stay empty all race, and every player holds a
    // mushroom from now on, getting the next as soon as one is used, `mushrooms` in all.
    static void giveTimeTrialItems(RaceWorld& world, int mushrooms);
    static constexpr int TIME_TRIAL_MUSHROOMS = 3;

    // Time between two rounds of the computer drivers' item decisions.
    static const sf::Time TIME_BETWEEN_ITEM_CHECKS;
    // Sorts the ranking in place: finished karts at the head keep their finishing order, the
    // others go by more laps, then fewer steps still to go to the line (a stable sort).
    static void sortRanking(RaceRankingArray& positions, int raceLaps = RACE_LAPS);

   private:
    static void resolveCollisionsOf(RaceWorld& world, Driver& driver, KartTally& tally);
    static void applyCollision(RaceWorld& world, Driver& driver, KartTally& tally,
                               const CollisionData& collision);
    static void countItemUse(RaceWorld& world, std::size_t index, PowerUps used);
};
