#include "race/raceopening.h"

int RaceOpening::playerCount() const {
    int count = 0;
    for (const Kart& kart : karts) count += kart.player != COMPUTER ? 1 : 0;
    return count;
}

int RaceOpening::firstPlayerKart() const {
    for (std::size_t i = 0; i < karts.size(); i++) {
        if (karts[i].player == 0) return static_cast<int>(i);
    }
    return -1;
}
