/*
 * Derives lap lengths from the race clock alone, each new lap being the clock less the sum of
 * those already stored.
 */
#include "race/laptimes.h"

#include <cstdio>

void LapTimes::update(int lapsCompleted, const sf::Time& now) {
    addCompletedLaps(laps, lapsCompleted, now);
}

void LapTimes::finish(const sf::Time& now) {
    finished = true;
    total = now;
}

void LapTimes::addCompletedLaps(std::vector<sf::Time>& laps, int lapsCompleted,
                                const sf::Time& now) {
    // A count already reached adds nothing, so this can run every step. With one lap of 30 s
    // stored, a count of 3 at 70 s adds 40 s, then zero.
    while (static_cast<int>(laps.size()) < lapsCompleted) {
        sf::Time previous = sf::Time::Zero;
        for (const sf::Time& lap : laps) previous += lap;
        laps.push_back(now - previous);
    }
}

std::string LapTimes::clockText(const sf::Time& time) {
    constexpr long long MICROSECONDS_PER_HUNDREDTH = 10000;
    constexpr long long HUNDREDTHS_PER_SECOND = 100;
    constexpr long long SECONDS_PER_MINUTE = 60;
    // Integer division cuts rather than rounds: 83,456,789 microseconds become 8345 hundredths,
    // shown as 1'23"45.
    const long long hundredths = time.asMicroseconds() / MICROSECONDS_PER_HUNDREDTH;
    const long long seconds = hundredths / HUNDREDTHS_PER_SECOND;
    char text[48];
    std::snprintf(text, sizeof text, "%lld'%02lld\"%02lld", seconds / SECONDS_PER_MINUTE,
                  seconds % SECONDS_PER_MINUTE, hundredths % HUNDREDTHS_PER_SECOND);
    return text;
}
