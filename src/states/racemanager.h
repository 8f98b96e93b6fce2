#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/state.h"
#include "entities/driver.h"
#include "input/earlypress.h"
#include "shared/definitions.h"

// A whole series, grand prix or versus, as an invisible state under the screens it pushes. It
// owns the eight drivers and the race ranking for the series, has the player choose a
// character, then for each race sets the race up (circuit, grid, the race's three states) and
// after it shows the standings (grand prix) until the ceremony ends the series and takes the
// game back to the title. A grand prix runs the five circuits of its cup in order; versus runs
// one race on the chosen circuit and goes straight to the ceremony with its finishing order.
class StateRaceManager : public State {
   public:
    using DriverArray = std::array<std::shared_ptr<Driver>, NUM_DRIVERS>;
    // A driver and its grand-prix points, the leader first.
    using Standings = std::array<std::pair<Driver*, int>, NUM_DRIVERS>;

    // The series machine: what the next update does.
    enum SeriesState : int {
        CHOOSE_PLAYER = 0,
        SET_PLAYER = 1,
        SET_UP_RACE = 2,
        AFTER_RACE = 3,
        CEREMONY = 4,
        LEAVE = 5,
        LEFT = 6,  // the pops are asked for; nothing more to do
    };

    // The grid place of the player in the first race; with two players, player 2 takes it and
    // player 1 the place before.
    static constexpr int PLAYER_FIRST_GRID_PLACE = NUM_DRIVERS;

    // players: one, or two sharing the screen (six computer drivers then fill the grid).
    StateRaceManager(Game& game, RaceMode raceMode, CCOption ccOption, std::size_t players = 1);

    // The engine class's two speed factors, the circuit of a versus race or time trial and the
    // cup of a grand prix (each ignored by the other series). Builds the drivers with freshly
    // shuffled strengths.
    void init(float speedScale, float playerCharacterMultiplier, RaceCircuit circuit,
              RaceCup cup = SPROUT_CUP);
    bool update(const sf::Time& deltaTime) override;
    // Between the player selection and the first race: an accept pressed here skips the
    // fly-over as it would in the fly-over itself.
    void handleEvent(const sf::Event& event) override;
    // Keys pressed before the series' first screen was up (while the title faded out): they
    // count for the driver selection.
    void handOnKeys(std::vector<sf::Event> presses) { keysAhead = std::move(presses); }
    std::string string() const override { return "RaceManager"; }

    // Once the player has chosen: the player's handling, everyone computer-driven until the race
    // set-up, and the first grid with the player last and the others in random order (with two
    // players, player 1 seventh and player 2 last).
    void setPlayer();
    // The characters the players chose, player 1 first.
    std::vector<int> getPlayerIndices() const;
    std::size_t getPlayerCount() const { return players; }

    // Test seam: the computer steering drives the players' karts in every race set up from now
    // on, so a test can run whole races through the real states. Nothing in the game sets it.
    static void setComputerSteersPlayer(bool on) { computerSteersPlayer = on; }

    SeriesState getSeriesState() const { return currentState; }
    // The circuit of the race set up last (its cup's first, or the chosen one, before any).
    RaceCircuit getCurrentCircuit() const;
    RaceCup getCup() const { return cup; }
    int getPlayerIndex() const { return playerIndex; }
    int getSecondPlayerIndex() const { return secondPlayerIndex; }
    const DriverArray& getDrivers() const { return drivers; }
    const RaceRankingArray& getPositions() const { return positions; }
    RaceRankingArray& getPositions() { return positions; }
    const Standings& getStandings() const { return gpPoints; }
    RaceMode getRaceMode() const { return raceMode; }
    CCOption getCCOption() const { return ccOption; }
    // Whether the race being set up may be run again from its start ("retry"): in every
    // series but a grand prix after its first race, whose standings it would undo.
    bool mayRetry() const;
    // "retry": every screen above the manager goes, and the race just run is set up again on
    // the same grid, starting at the lights.
    void retryRace();

   private:
    void createDrivers();
    void choosePlayer();
    // False when the circuit cannot be raced: the series then ends, and the title it goes
    // back to tells the player why.
    bool setUpRace();
    void afterRace();
    void showCeremony();
    void recordTrophy() const;
    bool isLastRace() const { return racesRun >= GRAND_PRIX_RACES; }
    // The circuit the next race is set up on: the cup's next one in a grand prix.
    RaceCircuit nextCircuit() const;

    static inline bool computerSteersPlayer = false;

    std::vector<std::shared_ptr<Driver>> playerKarts() const;

    RaceMode raceMode;
    CCOption ccOption;
    std::size_t players;
    // The circuit of a versus race or time trial, and the cup of a grand prix.
    RaceCircuit chosenCircuit = MAPLE_MEADOWS_1;
    RaceCup cup = SPROUT_CUP;
    // The circuit of the race set up last; none before the first.
    std::optional<RaceCircuit> raceCircuit;
    // Races run to their end so far in this series.
    int racesRun = 0;
    // The race is to be run again; the grid it started from; how deep the manager sits on the
    // stack, which "retry" takes the race's screens back to.
    bool retryRequested = false;
    RaceRankingArray raceGrid{};
    unsigned int ownStackSize = 0;
    DriverArray drivers;
    int playerIndex = 0;
    // Player 2's character (with two players).
    int secondPlayerIndex = 1;
    RaceRankingArray positions{};
    Standings gpPoints{};
    SeriesState currentState = CHOOSE_PLAYER;
    // An accept pressed while the confirmed choice fades out and the first race is set up.
    EarlyPress earlyAccept{Key::ACCEPT};
    std::vector<sf::Event> keysAhead;
};
