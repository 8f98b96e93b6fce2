#pragma once

#include "synth.h"
#include "tune.h"

namespace assetgen {

struct StereoSamples {
    synth::Samples left;
    synth::Samples right;
};

// How to play a tune: its final-lap version is the same tune faster and higher.
struct PlayStyle {
    double tempoFactor = 1.0;
    int transpose = 0;
};

// Plays the tune into two channels. A looping tune comes out exactly one loop long, with the
// tails of its last notes and echoes laid over its start, so it joins end to start seamlessly;
// any other tune keeps its tail after the last step.
StereoSamples renderTune(const Tune& tune, const PlayStyle& style);

// The drum kit of drum channels, one letter per drum (k kick, s snare, h closed hat, o open hat,
// c crash, t low tom, y high tom, p clap).
struct DrumHit {
    float offsetSeconds;
    synth::Tone tone;
};
std::vector<DrumHit> drumHits(char letter, std::uint32_t seed);

}  // namespace assetgen
