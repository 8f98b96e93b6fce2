#include "shared/gamerandom.h"

#include <cstdint>

namespace {

// Linear congruential generator with the classic 15-bit output taken from the high bits.
constexpr std::uint32_t MULTIPLIER = 1103515245u;
constexpr std::uint32_t INCREMENT = 12345u;
constexpr unsigned int OUTPUT_SHIFT = 16;

std::uint32_t state = 1u;

std::mt19937 seriesEngine{std::random_device{}()};

}  // namespace

namespace GameRandom {

void seed(unsigned int seedValue) { state = seedValue; }

int next() {
    state = state * MULTIPLIER + INCREMENT;
    return static_cast<int>((state >> OUTPUT_SHIFT) & static_cast<std::uint32_t>(MAX));
}

std::uint32_t getState() { return state; }

std::mt19937& seriesShuffle() { return seriesEngine; }

}  // namespace GameRandom
