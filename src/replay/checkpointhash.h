#pragma once

#include <cstdint>

#include "race/racestep.h"

// The fingerprint of a race at one step: every kart's position, heading and forward speed, bit
// for bit, in the order of the drivers array (64-bit FNV-1a over the values' bytes). Two races
// that differ in any of these by the least bit give other fingerprints.
namespace CheckpointHash {

std::uint64_t of(const RaceStep::DriverArray& drivers);

}  // namespace CheckpointHash
