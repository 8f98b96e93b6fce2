#pragma once

#include <map>
#include <string>
#include <vector>

#include "synth.h"

// The tunes of the game are written in a small text format of our own (tools/assetgen/data/music,
// README there). This is its parsed form.
namespace assetgen {

struct Instrument {
    std::string name;
    bool drums = false;
    synth::Wave wave = synth::Wave::PULSE;
    float duty = 0.5f;
    float volume = 0.5f;
    float pan = 0.0f;           // -1 left .. 1 right
    synth::Envelope envelope;
    float gate = 0.9f;          // part of a note's length held before the release
    int octave = 0;             // shifts every note by whole octaves
    float vibratoHz = 0.0f;
    float vibratoSemitones = 0.0f;
    float vibratoDelay = 0.0f;
    float arpeggioHz = 0.0f;    // speed of note:xyz arpeggios
    float lowpassHz = 0.0f;
    float detuneCents = 0.0f;   // a second voice this far above the first thickens the sound
    float echoSteps = 0.0f;     // echo delay in sequence steps (0: no echo)
    float echoFeedback = 0.0f;
    int echoTaps = 0;
};

// One step of one channel: a note to start, a hold of the note before, or a rest.
struct Step {
    enum Kind { REST, HOLD, NOTE };
    Kind kind = REST;
    int midiNote = 0;
    std::vector<int> arpeggio;
    std::string drums;  // drum channels: one letter per drum struck on this step
};

struct Pattern {
    std::string name;
    std::map<std::string, std::vector<Step>> channels;  // by instrument name
    std::size_t length = 0;                             // in steps
};

struct SongEntry {
    std::string pattern;
    int transpose = 0;
};

struct Tune {
    double tempo = 120.0;  // beats per minute
    int stepsPerBeat = 4;
    bool loop = true;
    float tailSeconds = 1.5f;  // rendered after the end of a tune that does not loop
    double finalLapTempo = 1.0;
    int finalLapTranspose = 0;
    bool hasFinalLap = false;
    std::vector<Instrument> instruments;
    std::map<std::string, Pattern> patterns;
    std::vector<SongEntry> song;
};

// The longest song the parser takes, in steps (about an hour at the usual 8 steps a second):
// every step becomes sound in memory, so a song must end well before the memory does.
constexpr std::size_t MAX_SONG_STEPS = 1u << 15;

// Parses a tune. On failure returns false with error set to "line N: what is wrong".
bool parseTune(const std::string& text, Tune& tune, std::string& error);

}  // namespace assetgen
