#pragma once

#include <SFML/System/Time.hpp>

#include <algorithm>
#include <array>
#include <vector>

#include "entities/kartevent.h"
#include "shared/definitions.h"

class Driver;

// What a kart did with items in a race.
struct KartTally {
    std::array<int, 8> itemsUsed{};  // by PowerUps value
    int hitsTaken = 0;               // spun out by an item or a starred kart
};

// What a race knows about itself, owned by its race step: the race clock (the time base of
// every kart's timers), the engine class, the laps, which karts the players drive, and the
// events raised during the step under way. The screens read it; the karts, the items and the
// computer steering read it too, and never a screen.
struct RaceContext {
    // The most players a race takes: up to eight online, of whom two at most on one machine.
    static constexpr std::size_t MAX_PLAYERS = 8;
    static constexpr std::size_t MAX_LOCAL_PLAYERS = 2;

    sf::Time now;
    CCOption ccOption = CCOption::CC_50;
    int laps = RACE_LAPS;
    // Whether the question panels give items (a time trial has them empty all race).
    bool questionPanels = true;
    // The karts the players drive, player 1 first; empty when nobody plays.
    std::vector<const Driver*> players;
    // Raised since the step began, in the order they happened.
    std::vector<KartEvent> events;

    bool isPlayer(const Driver* kart) const {
        return std::find(players.begin(), players.end(), kart) != players.end();
    }
    // The player the computer drivers regulate their pace against (null when nobody plays).
    const Driver* pacesetter() const { return players.empty() ? nullptr : players.front(); }
    void raise(KartEvent::Type type, const Driver* kart, int value = 0) {
        events.push_back(KartEvent{type, kart, value});
    }
};
