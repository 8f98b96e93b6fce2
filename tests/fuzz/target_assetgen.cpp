// The two text formats of the asset generator: tunes and circuit descriptions. A description
// is either refused with a reason, or gives a tune the renderer can play (every song entry names
// a pattern, every channel fills its pattern) or a centre line the generator can trace.
#include <cmath>

#include "circuits/circuitdata.h"
#include "circuits/trackshape.h"
#include "fuzztargets.h"
#include "tune.h"

namespace fuzz {

namespace {

// Returns the first broken promise found, or an empty string when the parsed tune keeps them all.
std::string checkTune(const assetgen::Tune& parsed) {
    if (parsed.song.empty()) return "a tune without a song was taken";
    // Infinity passes the comparison with zero, so finiteness is tested as well; NaN fails both.
    if (!(parsed.tempo > 0.0 && std::isfinite(parsed.tempo)) || parsed.stepsPerBeat <= 0 ||
        !(parsed.finalLapTempo > 0.0 && std::isfinite(parsed.finalLapTempo))) {
        return "a tempo or step count that cannot be played was taken";
    }
    // Counts a pattern once per song entry, not once per tune: a 16-step pattern named three times
    // adds 48.
    std::size_t songSteps = 0;
    for (const assetgen::SongEntry& entry : parsed.song) {
        const auto pattern = parsed.patterns.find(entry.pattern);
        if (pattern == parsed.patterns.end() || pattern->second.length == 0) {
            return "the song names a missing or empty pattern";
        }
        songSteps += pattern->second.length;
    }
    if (songSteps > assetgen::MAX_SONG_STEPS) {
        return "a song of " + std::to_string(songSteps) + " steps was taken";
    }
    // Goes through the whole pattern table, so a pattern the song never names must be filled too.
    for (const auto& [name, pattern] : parsed.patterns) {
        for (const auto& [instrument, steps] : pattern.channels) {
            if (steps.size() != pattern.length) return "a channel does not fill its pattern";
        }
    }
    return "";
}

std::string checkCentreLine(const assetgen::CircuitData& data) {
    // Comes before the shape is built, so TrackShape is never constructed here from fewer than
    // four points.
    if (data.centre.size() < 4) return "a circuit with fewer than four points was taken";
    const assetgen::TrackShape shape(data.centre);
    if (!std::isfinite(shape.length())) return "a centre line of endless length was taken";
    // The points checked are those the shape yields, not the ones read, so a value that becomes
    // infinite or NaN while tracing is caught too.
    for (const assetgen::TrackShape::Sample& sample : shape.samples()) {
        if (!std::isfinite(sample.point.x) || !std::isfinite(sample.point.y) ||
            !std::isfinite(sample.width)) {
            return "a centre line through points off any course was taken";
        }
    }
    return "";
}

}  // namespace

std::string tune(const std::uint8_t* data, std::size_t size) {
    assetgen::Tune parsed;
    std::string error;
    if (!assetgen::parseTune(std::string(reinterpret_cast<const char*>(data), size), parsed,
                             error)) {
        return error.rfind("line ", 0) == 0 ? "" : "a refusal that names no line: " + error;
    }
    return checkTune(parsed);
}

// The reader takes a path, so each input overwrites the same scratch file first. A refusal counts
// as good behaviour whatever its cause; only an accepted circuit is checked further.
std::string circuitDescription(const std::uint8_t* data, std::size_t size) {
    const std::string path = scratchFolder() + "/circuit.txt";
    writeFile(path, data, size);
    assetgen::CircuitData parsed;
    if (!assetgen::readCircuitData(path, parsed)) return "";
    return checkCentreLine(parsed);
}

}  // namespace fuzz
