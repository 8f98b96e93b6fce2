/*
 * Derives each lap from the race clock minus the laps already held: with laps of 30 and 32
 * seconds, a third completed at 95 takes 33.
 */
#include "race/laptimes.h"

void LapTimes::update(int lapsCompleted, const sf::Time& now) {
    addCompletedLaps(laps, lapsCompleted, now);
}

void LapTimes::finish(const sf::Time& now) {
    finished = true;
    total = now;
}

void LapTimes::addCompletedLaps(std::vector<sf::Time>& laps, int lapsCompleted,
                                const sf::Time& now) {
    // If several laps are missing at once, the first takes all the elapsed time and the rest are
    // zero.
    while (static_cast<int>(laps.size()) < lapsCompleted) {
        sf::Time previous = sf::Time::Zero;
        for (const sf::Time& lap : laps) previous += lap;
        laps.push_back(now - previous);
    }
}
