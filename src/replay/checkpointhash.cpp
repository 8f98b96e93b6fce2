/*
 * Folds each kart's four floats into one running 64-bit value, so the order of karts and of fields
 * is part of the result. An empty slot adds nothing; with no karts the result is FNV_OFFSET.
 */
#include "replay/checkpointhash.h"

#include <cstring>

namespace {
constexpr std::uint64_t FNV_OFFSET = 14695981039346656037ull;
constexpr std::uint64_t FNV_PRIME = 1099511628211ull;
constexpr int BITS_PER_BYTE = 8;
constexpr std::uint32_t BYTE_MASK = 0xFFu;

// Takes the float's raw bits, lowest byte first by shifting, whatever the machine's byte order;
// 0.0 and -0.0 therefore hash differently.
std::uint64_t mix(std::uint64_t hash, float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (std::size_t k = 0; k < sizeof bits; k++) {
        hash ^= (bits >> (BITS_PER_BYTE * k)) & BYTE_MASK;
        hash *= FNV_PRIME;
    }
    return hash;
}
}  // namespace

namespace CheckpointHash {

std::uint64_t of(const RaceStep::DriverArray& drivers) {
    std::uint64_t hash = FNV_OFFSET;
    for (const auto& driver : drivers) {
        if (!driver) continue;
        hash = mix(hash, driver->position.x);
        hash = mix(hash, driver->position.y);
        hash = mix(hash, driver->posAngle);
        hash = mix(hash, driver->speedForward);
    }
    return hash;
}

}  // namespace CheckpointHash
