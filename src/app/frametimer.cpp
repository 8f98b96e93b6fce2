/*
 * Measures the time between readings and pays it out in equal steps: at 60 updates a second, 40 ms
 * gives two steps and leaves about 6.7 ms.
 */
#include "app/frametimer.h"

const sf::Time FrameTimer::MAX_FRAME_TIME = sf::seconds(1.0f);

FrameTimer::FrameTimer(int updatesPerSecond)
    : fixedStep(sf::seconds(1.0f / static_cast<float>(updatesPerSecond))) {}

sf::Time FrameTimer::measure(sf::Time reading) {
    const sf::Time deltaTime = reading - lastReading;
    lastReading = reading;
    return deltaTime;
}

bool FrameTimer::takeFixedStep() {
    if (accumulator < fixedStep) {
        return false;
    }
    accumulator -= fixedStep;
    return true;
}
