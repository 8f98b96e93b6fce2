#pragma once

#include <cstdint>

namespace Net {

// The network simulator's and the test relay's generator (splitmix64): a generator of our own,
// so that the same seed gives the same losses and delays on every machine.
class SplitMix {
   public:
    explicit SplitMix(std::uint64_t seed) : state(seed) {}
    std::uint64_t next() {
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // In [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * UNIT_SCALE; }
    // True with probability p.
    bool chance(double p) { return p > 0.0 && unit() < p; }
    // Uniform in [-spread, +spread].
    std::int64_t spread(std::uint64_t spread) {
        if (spread == 0) return 0;
        return static_cast<std::int64_t>(next() % (2 * spread + 1)) -
               static_cast<std::int64_t>(spread);
    }

   private:
    static constexpr double UNIT_SCALE = 1.0 / 9007199254740992.0;  // 2^-53
    std::uint64_t state;
};

}  // namespace Net
