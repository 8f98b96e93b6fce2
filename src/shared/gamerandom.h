#pragma once

#include <cstdint>
#include <random>

// The game's own 15-bit pseudo-random generator. Every gameplay caller draws from it so that
// rand() / 32767.0 gives a probability in 0..1 and rand() % n a fair-enough pick, whatever the
// platform's RAND_MAX is.
//
// A race draws from a generator of its own (a Generator value in its world), so that races run
// side by side never draw from each other's sequence and a saved race brings its generator back
// with it. The game's one generator (seed, next) serves what is no race: the menus' picks, and
// the state a race's generator starts from.
namespace GameRandom {

constexpr int MAX = 32767;

// A linear congruential generator with the classic 15-bit output taken from the high bits. Its
// whole state is one word: a generator seeded with another's state goes on with the same
// sequence.
class Generator {
   public:
    explicit Generator(std::uint32_t state = 1u) : state(state) {}

    // Next value in 0..MAX.
    int next() {
        state = state * MULTIPLIER + INCREMENT;
        return static_cast<int>((state >> OUTPUT_SHIFT) & static_cast<std::uint32_t>(MAX));
    }
    void seed(std::uint32_t seedValue) { state = seedValue; }
    std::uint32_t getState() const { return state; }

   private:
    static constexpr std::uint32_t MULTIPLIER = 1103515245u;
    static constexpr std::uint32_t INCREMENT = 12345u;
    static constexpr unsigned int OUTPUT_SHIFT = 16;

    std::uint32_t state;
};

// Seeds the game's generator (the program entry uses the current time).
void seed(unsigned int seedValue);

// Next value of the game's generator, in 0..MAX.
int next();

// The game's generator's whole state.
std::uint32_t getState();

// The other generator, a Mersenne Twister seeded once from the system's entropy: only the race
// manager draws from it (the shuffle of the computer drivers' strengths for a series).
std::mt19937& seriesShuffle();

}  // namespace GameRandom

// The game calls these two in place of the C library's rand() and srand() for what is no race.
inline int rand15() { return GameRandom::next(); }
inline void srand15(unsigned int seedValue) { GameRandom::seed(seedValue); }
