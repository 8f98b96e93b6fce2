#pragma once

#include <SFML/System/Time.hpp>

// The timing half of the game loop, kept apart from the window so that it can be driven with
// chosen clock readings: it measures each frame, drops stalled frames and hands out fixed steps
// from an accumulator.
class FrameTimer {
   public:
    // Frames longer than this are dropped instead of being replayed as catch-up steps.
    static const sf::Time MAX_FRAME_TIME;

    explicit FrameTimer(int updatesPerSecond);

    // Takes a new clock reading and returns the time since the previous one.
    sf::Time measure(sf::Time reading);

    // A frame strictly longer than MAX_FRAME_TIME is dropped.
    static bool isDropped(sf::Time deltaTime) { return deltaTime > MAX_FRAME_TIME; }

    void accumulate(sf::Time deltaTime) { accumulator += deltaTime; }

    // Takes one fixed step from the accumulator if enough time is there.
    bool takeFixedStep();

    sf::Time getFixedStep() const { return fixedStep; }
    sf::Time getAccumulator() const { return accumulator; }

   private:
    sf::Time fixedStep;
    sf::Time accumulator = sf::Time::Zero;
    sf::Time lastReading = sf::Time::Zero;
};
