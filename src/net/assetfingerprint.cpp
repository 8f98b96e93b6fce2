/*
 * Chains one 64-bit FNV-1a hash through the circuit names, two files per circuit, the floor
 * objects' pictures and a text of the karts' handling. compute() passes the running value to mix()
 * piece by piece, so the order of the lists counts as well as the bytes. The first file that
 * cannot be read ends the work with 0.
 */
#include "net/assetfingerprint.h"

#include "entities/vehicleproperties.h"
#include "map/circuitfolder.h"
#include "map/floorobjectpictures.h"
#include "shared/definitions.h"
#include "shared/regularfile.h"

namespace Net {

namespace {
constexpr std::uint64_t FNV_OFFSET = 14695981039346656037ull;
constexpr std::uint64_t FNV_PRIME = 1099511628211ull;
// 4 MiB, the size limit handed to the reader for one picture.
constexpr std::size_t LARGEST_PICTURE = 4u << 20;

void mix(std::uint64_t& hash, const std::string& bytes) {
    for (const char c : bytes) {
        // char may be signed; without the cast a byte such as 0xFF would widen to a negative
        // number and flip the upper bits too, giving different results on different platforms.
        hash ^= static_cast<unsigned char>(c);
        hash *= FNV_PRIME;
    }
    // The length too, so that moving a byte from one file to the next changes the result.
    for (int k = 0; k < 8; k++) {
        // Lowest byte first: a length of 300 (0x12C) feeds in 0x2C, 0x01 and then six zeros.
        hash ^= (bytes.size() >> (8 * k)) & 0xFFu;
        hash *= FNV_PRIME;
    }
}
}  // namespace

std::uint64_t AssetFingerprint::compute(const std::string& root, std::string& problem) {
    std::uint64_t hash = FNV_OFFSET;
    const std::string prefix = root.empty() ? "" : root + "/";
    for (const std::string& circuit : CIRCUIT_ASSET_NAMES) {
        mix(hash, circuit);
        for (const char* file : {CircuitFolder::LANDS_FILE, CircuitFolder::OBJECTS_FILE}) {
            // Only the circuit's name enters the hash, not this path, so the same files under
            // another root give the same number.
            const std::string path = prefix + circuit + file;
            const RegularFile::Contents contents =
                RegularFile::read(path, CircuitFolder::LARGEST_TEXT_FILE);
            if (contents.outcome != RegularFile::Contents::Outcome::READ) {
                problem = path + (contents.outcome == RegularFile::Contents::Outcome::MISSING
                                      ? " is missing"
                                      : " " + contents.problem);
                return 0;
            }
            mix(hash, contents.bytes);
        }
    }
    // The floor objects' pictures give them their size on the course.
    for (const char* picture : FloorObjectPictures::FILES) {
        const std::string path = prefix + picture;
        const RegularFile::Contents contents = RegularFile::read(path, LARGEST_PICTURE);
        if (contents.outcome != RegularFile::Contents::Outcome::READ) {
            problem = path + " cannot be read";
            return 0;
        }
        mix(hash, contents.bytes);
    }
    mix(hash, VehicleProperties::describeHandling());
    return hash;
}

}  // namespace Net
