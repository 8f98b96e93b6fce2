#pragma once

#include <string>
#include <vector>

#include "synth.h"

namespace assetgen {

// Loudness of the loudest 0.3 s (RMS over all channels). Effects share one level and the music
// sits a little under them, so no sound jumps out and the music never drowns a cue.
constexpr float LOUDNESS_WINDOW_SECONDS = 0.3f;
constexpr float EFFECT_LOUDNESS = 0.18f;
constexpr float MUSIC_LOUDNESS = 0.125f;
constexpr float PEAK_CEILING = 0.8f;  // the encoder overshoots sharp edges: this keeps even those clear

float loudness(const std::vector<synth::Samples>& channels);

// Brings the channels to the target loudness, rounding off the rare peaks that would pass the
// ceiling (a gentle limiter, so short loud sounds are not pulled down as a whole).
void levelTo(std::vector<synth::Samples>& channels, float targetLoudness);

// Writes an Ogg Vorbis file at 44.1 kHz, creating its folder. False (after saying why) on failure.
bool writeOgg(const std::string& path, const std::vector<synth::Samples>& channels);

}  // namespace assetgen
