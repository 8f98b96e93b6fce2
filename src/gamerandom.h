#pragma once

// The game's own 15-bit pseudo-random generator. Every gameplay caller draws from it so that
// rand() / 32767.0 gives a probability in 0..1 and rand() % n a fair-enough pick, whatever the
// platform's RAND_MAX is. Tests reseed it to replay a sequence.
namespace GameRandom {

constexpr int MAX = 32767;

// Seeds the generator (the program entry uses the current time).
void seed(unsigned int seedValue);

// Next value in 0..MAX.
int next();

}  // namespace GameRandom

// The game calls these two in place of the C library's rand() and srand().
inline int rand15() { return GameRandom::next(); }
inline void srand15(unsigned int seedValue) { GameRandom::seed(seedValue); }
