// A replay file, read as the game and `rallora-sim --check` read one (from a file, through the
// safe reader). Whatever the bytes, the reader either refuses them with a line, or takes a
// replay whose values the race can be built from (characters each once, a full grid, players
// numbered from 1) and that writes back to the very same bytes.
#include <set>

#include "fuzztargets.h"
#include "race/racegrid.h"
#include "replay/replayfile.h"

namespace fuzz {

namespace {

std::string problemWithOpening(const RaceOpening& opening) {
    if (opening.karts.size() != static_cast<std::size_t>(RaceGrid::NUM_KARTS) ||
        opening.grid.size() != opening.karts.size()) {
        return "the grid is not full";
    }
    std::set<int> characters, grid;
    for (const RaceOpening::Kart& kart : opening.karts) {
        if (kart.character < 0 || kart.character >= NUM_DRIVERS) return "a character out of range";
        if (kart.impediment < 1) return "an impediment the steering divides by";
        characters.insert(kart.character);
    }
    for (const int kart : opening.grid) grid.insert(kart);
    if (characters.size() != opening.karts.size()) return "a character twice";
    if (grid.size() != opening.karts.size() || *grid.begin() != 0 ||
        *grid.rbegin() != RaceGrid::NUM_KARTS - 1) {
        return "the grid is no order of the karts";
    }
    if (opening.circuit.find('/') != std::string::npos || opening.circuit.find('.') != std::string::npos) {
        return "a circuit name that leads out of the circuits' folder";
    }
    return "";
}

}  // namespace

std::string replayFile(const std::uint8_t* data, std::size_t size) {
    const std::string path = scratchFolder() + "/fuzz.rlr";
    writeFile(path, data, size);
    const ReplayFile::Decoded decoded = ReplayFile::load(path);
    if (!decoded.ok) {
        if (decoded.problem.empty()) return "refused without saying why";
        if (decoded.problem.find('\n') != std::string::npos) return "a problem of several lines";
        return "";
    }
    const std::string problem = problemWithOpening(decoded.replay.opening);
    if (!problem.empty()) return problem;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (ReplayFile::encode(decoded.replay) != bytes) return "taken, but written back otherwise";
    return "";
}

}  // namespace fuzz
