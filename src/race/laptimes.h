#pragma once

#include <SFML/System/Time.hpp>

#include <string>
#include <vector>

// The times of one kart's race, taken from its lap counter and the race clock: a lap is over
// when the kart first starts the next one, and took the time since the previous lap was over
// (the first lap counts from the start, so the laps add up to the race). A kart that backs over
// the line and crosses it again does not end a lap twice.
class LapTimes {
   public:
    // The kart has completed `lapsCompleted` laps by race time `now`.
    void update(int lapsCompleted, const sf::Time& now);
    // The kart crossed the finish at race time `now`.
    void finish(const sf::Time& now);

    // What update() does, for a caller that keeps the laps itself.
    static void addCompletedLaps(std::vector<sf::Time>& laps, int lapsCompleted,
                                 const sf::Time& now);

    // A race time as the messages about a race give it: minutes, seconds and hundredths
    // ("1'23\"45").
    static std::string clockText(const sf::Time& time);

    const std::vector<sf::Time>& getLaps() const { return laps; }
    bool isFinished() const { return finished; }
    // The race time at the finish (zero before it).
    sf::Time getTotal() const { return total; }

   private:
    std::vector<sf::Time> laps;
    bool finished = false;
    sf::Time total;
};
