#pragma once

#include <optional>
#include <string>

#include "replay/replay.h"
#include "shared/definitions.h"

// The ghost a circuit ships with for each class, so that a new player has a run to beat at
// once: the computer steering alone on the course in a time trial, in a kart with the player's
// handling, recorded through the same recorder as a player's run.
//
// The kart is no player's: a computer driver paces itself against player 1 and would hold back
// against itself. So it drives as a computer driver that never lifts, with the strength of the
// class that goes round fastest (every one is tried, the quickest run is kept). Its replay is a
// time trial with one kart taking part, which is all a ghost needs.
class GhostMaker {
   public:
    // The character that drives the shipped ghosts.
    static constexpr int CHARACTER = 0;
    // A run that has not finished by then is no ghost.
    static const sf::Time LIMIT_PER_LAP;

    // The quickest run on the circuit (the folder name under circuitsFolder); nothing, with one
    // line on the error stream, when the circuit cannot be raced or no run finishes.
    static std::optional<Replay> record(const std::string& circuitsFolder,
                                        const std::string& circuit, CCOption ccOption,
                                        int laps = RACE_LAPS);
};
