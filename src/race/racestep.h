#pragma once

#include <SFML/System/Time.hpp>

#include <array>
#include <memory>
#include <vector>

#include "entities/driver.h"
#include "entities/kartcommand.h"
#include "race/racecontext.h"

// One fixed step of a race, shared by every screen that runs one (the race itself, its end, the
// demo) and by the headless race: commands in, the step, events out. It owns the race's context
// (the clock, the engine class, the laps, the players' karts and the events of the step) and
// runs, in order: the players' one-shot actions, the clock, every kart with its command (the
// player's, or the computer steering's), the computer drivers' item decisions, the course
// objects, the collision pass over the collision grid, the ranking, the floor objects' changes,
// the official's rescues and the fades of falls.
//
// It reads no keyboard, plays no sound and draws nothing: the screens hand it the commands and
// turn its events into sounds, the HUD and the official's displays.
class RaceStep {
   public:
    using DriverArray = std::array<std::shared_ptr<Driver>, 8>;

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

        // One player, whose keys are also the turn keys every kart follows.
        static Input forPlayer(const KartCommand& command);
        // Two players, each kart of theirs following its own keys, the others player 1's.
        static Input forPlayers(const KartCommand& player1, const KartCommand& player2);
    };

    // What each kart did with items, by its index in the drivers array.
    struct KartTally {
        std::array<int, NUM_POWER_UPS> itemsUsed{};  // by PowerUps value
        int hitsTaken = 0;                           // spun out by an item or a starred kart
    };

    // drivers in update order; positions is the shared ranking; players the karts the players
    // drive, player 1 first (none: nobody plays). The karts take part in this race from now
    // until it ends (their clock is its clock).
    RaceStep(const DriverArray& drivers, RaceRankingArray& positions,
             const std::vector<std::shared_ptr<Driver>>& players, CCOption ccOption,
             int laps = RACE_LAPS);
    ~RaceStep();
    RaceStep(const RaceStep&) = delete;
    RaceStep& operator=(const RaceStep&) = delete;

    // Runs one step. Returns true when a floor object changed its look (the minimap must be
    // redrawn).
    bool run(const sf::Time& deltaTime, const Input& input);
    // A step behind the results, once the player is through: the karts drive on (the player's
    // under the computer steering), the course objects move and the ranking is sorted; no
    // items are decided and nobody collides.
    bool runAfterFinish(const sf::Time& deltaTime, const Input& input);

    // The phases of a step, in the order run() calls them.
    void usePressedActions(const Input& input);
    void advanceClock(const sf::Time& deltaTime);
    void updateDrivers(const sf::Time& deltaTime, const Input& input);
    // Every computer driver holding an item is asked whether it uses it, 15 times a second
    // (the first step asks at once).
    void decideItems();
    void updateObjects(const sf::Time& deltaTime);
    void rebuildDynamicCells();
    void resolveCollisions();
    void rankDrivers();
    bool applyFloorChanges();
    void advanceRescues(const sf::Time& deltaTime);
    void advanceFallFades(const sf::Time& deltaTime);

    // One kart's step: a player's rescue key counted, its turn damped and its states run out,
    // then its command (the player's, the computer steering's, or none when it cannot take
    // one), then the rest of its step.
    static void stepKart(Driver& kart, const RaceContext& race, const KartCommand& playerCommand,
                         const KartCommand& turnKeys, const sf::Time& deltaTime);

    // A player's item key: the held item is used forwards or backwards, if the kart can drive.
    void usePlayerItem(std::size_t player, bool front);
    // A player who used a mushroom gets the next one of the time trial.
    void refillMushrooms();
    // A new race: the next step asks the computer drivers at once, and the tallies restart.
    void restartItems();
    // Time trial's items: the question panels stay empty all race, and every player holds a
    // mushroom from now on, getting the next as soon as one is used, `mushrooms` in all.
    void giveTimeTrialItems(int mushrooms);
    static constexpr int TIME_TRIAL_MUSHROOMS = 3;
    const KartTally& getTally(std::size_t index) const { return tallies[index]; }

    RaceContext& getContext() { return context; }
    const RaceContext& getContext() const { return context; }
    // The events raised since they were last taken, handed over.
    std::vector<KartEvent> takeEvents();
    // Forgets them (nobody listens).
    void dropEvents() { context.events.clear(); }
    const DriverArray& getDrivers() const { return drivers; }
    RaceRankingArray& getPositions() { return positions; }

    // Time between two rounds of the computer drivers' item decisions.
    static const sf::Time TIME_BETWEEN_ITEM_CHECKS;
    // Sorts the ranking in place: finished karts at the head keep their finishing order, the
    // others go by more laps, then fewer steps still to go to the line (a stable sort).
    static void sortRanking(RaceRankingArray& positions, int raceLaps = RACE_LAPS);

   private:
    int playerNumberOf(std::size_t index) const { return playerNumbers[index]; }
    void resolveCollisionsOf(Driver& driver, KartTally& tally);
    void applyCollision(Driver& driver, KartTally& tally) const;
    void countItemUse(std::size_t index, PowerUps used);

    DriverArray drivers;
    RaceRankingArray& positions;
    RaceContext context;
    // By kart index: the kart's player number, or -1 for a computer driver.
    std::array<int, 8> playerNumbers{};
    sf::Time nextItemCheck;
    std::array<KartTally, 8> tallies{};
    // By player number: the mushrooms still to come once the one held is used.
    std::array<int, RaceContext::MAX_PLAYERS> spareMushrooms{};
    // One record reused for every kart of a step.
    CollisionData collision;
};
