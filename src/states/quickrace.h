#pragma once

#include <SFML/System/Time.hpp>

#include <array>
#include <memory>

#include "definitions.h"
#include "entities/driver.h"
#include "state.h"

// A stand-in for a series until the series manager exists, launched by the title menu. Pushed
// with a race set up at once above it, as the series manager sets up each race (start sequence,
// race, then the results): the player's kart (the first character) in eighth place on the grid
// of the chosen circuit and engine class against seven computer drivers. When the results are
// over this screen comes back, shows the player's place, starts another race on the accept key
// and goes back to the title on the cancel key.
class StateQuickRace : public State {
   public:
    static constexpr int PLAYER_CHARACTER = 0;
    static constexpr int PLAYER_GRID_PLACE = 8;

    explicit StateQuickRace(Game& game, RaceCircuit circuit = RaceCircuit::MAPLE_MEADOWS_1,
                            CCOption ccOption = CCOption::CC_100);

    // Sets the race up and pushes it; this screen must already be on the stack.
    void startRace();

    void handleEvent(const sf::Event& event) override;
    bool update(const sf::Time& deltaTime) override;
    void draw(sf::RenderTarget& target) override;
    std::string string() const override { return "QuickRace"; }

    int getRacesStarted() const { return racesStarted; }
    const std::shared_ptr<Driver>& getPlayer() const { return drivers[PLAYER_CHARACTER]; }
    const RaceRankingArray& getRanking() const { return positions; }
    const std::array<std::shared_ptr<Driver>, 8>& getDrivers() const { return drivers; }

   private:
    void createDrivers();
    void orderGrid();

    RaceCircuit circuit;
    CCOption ccOption;
    std::array<std::shared_ptr<Driver>, 8> drivers;
    RaceRankingArray positions{};
    int racesStarted = 0;
    bool raceRequested = false;
    bool enginesStopped = false;
};
