#pragma once

#include <SFML/System/Time.hpp>

#include <optional>
#include <string>

#include "replay/ghosttrack.h"
#include "replay/replay.h"
#include "shared/definitions.h"

// Where ghosts are kept and which one a time trial races: the best run on the circuit and class,
// the player's own best finished run, kept in the player's data folder as
// ghosts/<circuit>_<class>.rlr (beside the program when it runs from its folder), or the ghost
// the circuit ships with in assets/ghosts, whichever is faster: a new player has the computer's
// run to beat until one of theirs does. The player's file is only ever replaced, atomically, by
// a faster finished run.
class GhostFiles {
   public:
    static constexpr const char* FOLDER = "ghosts";
    static constexpr const char* SHIPPED_FOLDER = "assets/ghosts";

    // Where the player's ghosts are kept, unless a test points them elsewhere (an empty path:
    // the data folder again).
    static void setFolder(const std::string& folder);
    static std::string getFolder();

    // "maple_meadows_1_100cc.rlr": circuit is the folder's name under assets/circuit.
    static std::string fileName(const std::string& circuit, CCOption ccOption);
    static std::string playerGhostPath(const std::string& circuit, CCOption ccOption);
    static std::string shippedGhostPath(const std::string& circuit, CCOption ccOption);

    // The ghost to race: the faster of the player's and the shipped one (the player's when as
    // fast), either when the other cannot play; nothing when neither plays (each one that
    // cannot has said why in one line; a player's ghost not yet made says nothing).
    // Loads the course singleton: call it before the race's circuit is loaded.
    static std::optional<GhostTrack> forRace(const std::string& circuit, CCOption ccOption);

    // The race time of a run: its steps that move time.
    static sf::Time runTime(const Replay& run);

    // The race time of the ghost a time trial on the circuit and class would race, read from
    // the files alone (the circuit menu asks at every move): the faster of the player's and the
    // shipped one that are runs of this circuit and class recorded by this version of the
    // game. Nothing when there is none; a file that cannot be read says nothing here (the race
    // says why when it leaves it out).
    static std::optional<sf::Time> timeToBeat(const std::string& circuit, CCOption ccOption);

    // Keeps a finished time-trial run as the player's ghost of its circuit and class when there
    // is none yet, or the kept one is slower or from another version of the game. True when it
    // was written; false when it was not faster or cannot be written (one line then, the old
    // file kept).
    static bool keepIfFaster(const Replay& run);

    // Removes what saves a kill cut short left in the player's folder of ghosts (see
    // finishInterruptedSaves).
    static void cleanUpInterruptedSaves();
};
