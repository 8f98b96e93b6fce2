#pragma once

#include <SFML/System/Vector2.hpp>

#include "entities/kartcommand.h"

class Driver;
struct RaceContext;

// The computer drivers' steering: each fixed step, a computer kart's command, decided from the
// kart as the step's first part leaves it (its turn already damped), the course and the race.
//
// The kart follows the guidance field, looking further ahead the faster it goes; it steers
// round karts and items ahead, turns sharply when the road ends ahead, leans towards a kart
// close behind it to block it (away from it when that kart has a star), and in a race with
// a player it regulates its pace against the player: it accelerates more often the further it
// is behind, less often the further ahead. It never brakes. The regulation draws on the game's
// generator, so a kart is steered only in a step in which it takes a command.
class ComputerSteering {
   public:
    static KartCommand steer(const Driver& kart, const RaceContext& race);

    // What the kart adds to its turn error to lean towards (or, when the follower has a star,
    // away from) the kart right behind it in the ranking; already divided by the kart's
    // impediment, which must not be 0.
    static float followerLean(const Driver& kart, const RaceContext& race);
    // The steer away from the first kart, item or course object ahead along the look-ahead.
    static float obstacleAvoidance(const Driver& kart, const sf::Vector2f& lookAhead);
    // The chance to accelerate in this step, against the pacesetting player.
    static float paceControlProbability(const Driver& kart, const Driver& pacesetter,
                                        const RaceContext& race);
};
