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
//
// With two players each has one: each player's own sounds (items, boosts, hits) play for both to
// hear, while what concerns everybody (a thunder's crack, the final lap's music) is heard once,
// through player 1's.
class RaceFeedback {
   public:
    // Whether this feedback plays what everybody hears (player 1's, or the only one), or leaves
    // it to the other player's (it still shows it on its own HUD).
    enum class Shared { PLAYED, LEFT_TO_OTHER };

    // player: the kart whose sounds and HUD these are (null: nobody's, as in the demo); laps:
    // the race's, for the final lap's music.
    RaceFeedback(const Driver* player, int laps, Shared shared = Shared::PLAYED);
    // The final lap's music starts with whichever of the two players starts the final lap first
    // (once a race): the other player's kart.
    void startLastLapMusicFor(const Driver* other) { otherPlayer = other; }

    void show(const std::vector<KartEvent>& events);
    void show(const KartEvent& event);
    // The player's place, fade and rescue as the step left them.
    void followPlayer() const;
    // Every kart's engine sound where the kart is.
    static void moveEngines(const RaceStep::DriverArray& drivers);
    // With two players, the listener in player 1's kart: every engine is heard from the nearer
    // of the two players' karts, placed around the listener as it stands around that kart (so
    // the karts around player 2 sound around player 1's ears as they would around player 2's).
    static void moveEngines(const RaceStep::DriverArray& drivers, const Driver& listener,
                            const Driver& otherPlayer);
    // Where a kart at `kart` is heard: its place relative to `nearer`, turned and carried over
    // to the listener's kart.
    static sf::Vector2f heardAt(const sf::Vector2f& kart, const Driver& listener,
                                const Driver& nearer);
    // The listener in the kart.
    static void listenFrom(const Driver& kart);

    // Red shells chasing the player now (their warning loops while any does).
    int getChasingShells() const { return chasingShells; }

   private:
    void showPlayers(const KartEvent& event);
    void showItemPicked(int value) const;
    void showItemUse(int value) const;
    void showNewLap(int lap);
    void countChase(bool started);

    void startLastLapMusic();

    const Driver* player;
    int laps;
    Shared shared;
    const Driver* otherPlayer = nullptr;
    bool lastLapMusicStarted = false;
    int chasingShells = 0;
};
