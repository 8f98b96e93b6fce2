#pragma once

#include <cstdint>
#include <random>

// The game's own 15-bit pseudo-random generator. Every gameplay caller draws from it so that
// rand() / 32767.0 gives a probability in 0..1 and rand() % n a fair-enough pick, whatever the
// platform's RAND_MAX is. Tests reseed it to replay a sequence.
namespace GameRandom {

constexpr int MAX = 32767;

// Seeds the generator (the program entry uses the current time).
void seed(unsigned int seedValue);

// Next value in 0..MAX.
int next();

// The generator's whole state: seeding with it later goes on with the same sequence, so a
// race can be started again exactly where it once started.
std::uint32_t getState();

// The other generator, a Mersenne Twister seeded once from the system's entropy: only the race
// manager draws from it (the shuffle of the computer drivers' strengths for a series).
std::mt19937& seriesShuffle();

}  // namespace GameRandom

// The game calls these two in place of the C library's rand() and srand().
inline int rand15() { return GameRandom::next(); }
inline void srand15(unsigned int seedValue) { GameRandom::seed(seedValue); }
