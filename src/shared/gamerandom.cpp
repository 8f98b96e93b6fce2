/*
 * Holds two independent process-wide generators, so series shuffles never advance the game's
 * sequence, which starts from state 1 until seed() is called.
 */
#include "shared/gamerandom.h"

namespace {

GameRandom::Generator gameGenerator;

std::mt19937 seriesEngine{std::random_device{}()};

}  // namespace

namespace GameRandom {

void seed(unsigned int seedValue) { gameGenerator.seed(seedValue); }

int next() { return gameGenerator.next(); }

std::uint32_t getState() { return gameGenerator.getState(); }

std::mt19937& seriesShuffle() { return seriesEngine; }

}  // namespace GameRandom
