#pragma once

#include <vector>

#include "entities/kartevent.h"
#include "race/racestep.h"

class Driver;

// What a player hears and sees of a race: the race screens hand it the events of each step and
// it turns those of the player's kart into the kart's sounds, the HUD's changes and the
// official's displays, and those that concern everybody (a thunder's crack and flash) into
// theirs. After each step it also shows the player's place, the fade of a fall and the
// official's rescue on the HUD, and moves the engines' sounds with the karts.
class RaceFeedback {
   public:
    // player: the kart whose sounds and HUD these are (null: nobody's, as in the demo); laps:
    // the race's, for the final lap's music.
    RaceFeedback(const Driver* player, int laps);

    void show(const std::vector<KartEvent>& events);
    void show(const KartEvent& event);
    // The player's place, fade and rescue as the step left them.
    void followPlayer() const;
    // Every kart's engine sound where the kart is.
    static void moveEngines(const RaceStep::DriverArray& drivers);
    // The listener in the kart.
    static void listenFrom(const Driver& kart);

    // Red shells chasing the player now (their warning loops while any does).
    int getChasingShells() const { return chasingShells; }

   private:
    void showPlayers(const KartEvent& event);
    void showItemUse(int value) const;
    void showNewLap(int lap) const;
    void countChase(bool started);

    const Driver* player;
    int laps;
    int chasingShells = 0;
};
