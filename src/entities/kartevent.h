#pragma once

#include <cstdint>

class Driver;

// Something a kart (or an item, on a kart's behalf) did in a step that a player should hear or
// see: the race step collects them in the order they happen, and the race screens turn them
// into sounds, the HUD's changes and the official's displays once the step is over. The karts
// and items themselves never reach a screen, the HUD or the sound. Every kart raises them;
// the screens pick those of the player's kart (and the few that concern everybody).
struct KartEvent {
    enum class Type : std::uint8_t {
        BRAKE_SQUEAL,       // the brake first bit at speed
        SKID,               // value 1: a hard turn began to skid, 0: it stopped
        FALLING_OFF,        // the kart left the road for the void, water or lava
        WALL_HIT,           // the kart ran into a wall
        FELL,               // the player's kart went under: the screen begins to fade
        FALLING,            // every step the player's kart sinks
        RESCUED,            // the official came for the kart
        MUSHROOM_BOOST,     // a mushroom's speed-up began
        ZIPPER_BOOST,       // a zipper's speed-up began
        STAR_STARTED,       // a star began
        STAR_ENDED,         // its time ran out
        SHRUNK,             // a thunder shrank the kart
        GREW,               // it grew back
        SPUN_OUT,           // value 1 when the kart could drive until then
        SMASHED,            // value 1 when the kart could drive until then
        JUMPED,             // a hop or a ramp
        LANDED,             // back on the ground after a hop or a ramp
        BUMPED,             // value 1 when the kart could drive and was moving
        COINS,              // value: the change of the kart's coins
        COIN_CHIME,         // a coin the kart gained showed
        ITEM_PICKED,        // value: the PowerUps value picked up, NONE when the item was used
        ITEM_USED,          // value: the PowerUps value used, plus FRONT when thrown forwards
        DIRECTION_CHECKED,  // value 1 when the kart drives the wrong way, 0 when the right way
        NEW_LAP,            // value: the lap the kart begins for the first time
        CHASED,             // value 1: a red shell set off after the kart, 0: that chase ended
        RESCUE_CALLED,      // the player held the rescue key: the view fades, the official comes
    };

    // Flag of ITEM_USED's value for an item thrown forwards.
    static constexpr int FRONT = 1 << 8;

    Type type;
    const Driver* kart;
    int value = 0;
};
