#pragma once

#include <cstdint>
#include <string>

namespace Net {

// What two builds must share to race each other, as one number: every circuit's land grid and
// object list (the files the race reads, in the order of the circuit list), and the karts'
// handling with the engine classes' factors. Pictures, sounds and the guidance caches (derived
// from the land) are left out: they change nothing in a race.
class AssetFingerprint {
   public:
    // Over the circuits under `root` (the folder that holds assets/, "" for the current one).
    // Zero, with one line in `problem`, when a circuit's file cannot be read.
    static std::uint64_t compute(const std::string& root, std::string& problem);
};

}  // namespace Net
