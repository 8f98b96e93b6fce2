#pragma once

#include <cstdint>
#include <vector>

// The building blocks every sound of the game is made of: oscillators, noise, envelopes,
// pitch glides, filters and echo. Everything works on mono float samples at 44.1 kHz in -1..1.
namespace assetgen::synth {

constexpr unsigned SAMPLE_RATE = 44100;
constexpr double TAU = 6.283185307179586;

using Samples = std::vector<float>;

enum class Wave { PULSE, TRIANGLE, SAW, SINE, NOISE };

// Seconds to a sample count (rounded to the nearest sample).
std::size_t toSamples(double seconds);

// Frequency of a MIDI note number (69 = A at 440 Hz); fractional notes glide smoothly.
double noteFrequency(double midiNote);

// Deterministic white noise in -1..1 (a small linear congruential generator).
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state(seed ? seed : 1u) {}
    float next();

private:
    std::uint32_t state;
};

// One oscillator with its own phase. Pulse and saw are band-limited at their edges so high
// notes do not alias into harsh whistles; noise is sampled and held at the given rate like a
// chip noise channel (at the sample rate and above it is plain white noise).
class Oscillator {
public:
    Oscillator(Wave wave, float duty, std::uint32_t seed);
    float next(double frequency);

private:
    Wave wave;
    float duty;
    double phase = 0.0;
    Noise noise;
    float heldNoise = 0.0f;
};

// Attack, decay to a sustain level, release after the gate closes. Times in seconds.
struct Envelope {
    float attack = 0.002f;
    float decay = 0.05f;
    float sustain = 0.7f;
    float release = 0.05f;
    float decayShape = 1.0f;  // 1: straight fall; above 1: fast then slow, like a struck bell

    float level(float time, float gate) const;
    float length(float gate) const { return gate + release; }
};

enum class FilterType { LOWPASS, HIGHPASS, BANDPASS };

// A second-order filter whose corner may move while it runs.
class Filter {
public:
    Filter(FilterType type, double cornerHz, double resonance);
    void setCorner(double cornerHz);
    float process(float input);

private:
    FilterType type;
    double resonance;
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// One note or noise burst: everything a sound effect or an instrument plays.
struct Tone {
    Wave wave = Wave::PULSE;
    float duty = 0.5f;
    double startHz = 440.0;
    double endHz = 440.0;       // exponential glide from startHz ...
    float glideSeconds = 0.0f;  // ... over this time (0: over the whole sound)
    float gate = 0.1f;          // seconds before the release starts
    Envelope envelope;
    float volume = 0.5f;
    float vibratoHz = 0.0f;
    float vibratoSemitones = 0.0f;
    float vibratoDelay = 0.0f;
    std::vector<int> arpeggio;  // semitone offsets cycled at arpeggioHz
    float arpeggioHz = 0.0f;
    float lowpassHz = 0.0f;     // 0: no low-pass
    float lowpassEndHz = 0.0f;  // 0: the corner stays put
    float highpassHz = 0.0f;    // 0: no high-pass
    float resonance = 0.707f;
    float tremoloHz = 0.0f;     // amplitude wobble
    float tremoloDepth = 0.0f;
    std::uint32_t seed = 1;
};

// A tone gliding from fromHz to toHz (the same for a steady pitch), shaped by the envelope.
Tone sweep(Wave wave, double fromHz, double toHz, float gate, float volume, Envelope envelope);
// White noise shaped by the envelope and filters (a corner of 0 leaves that filter out).
Tone noise(float gate, Envelope envelope, float volume, float lowpassHz, float highpassHz,
           std::uint32_t seed);

// Sounds the tone into out starting at the given sample, growing out when needed.
void addTone(Samples& out, std::size_t startSample, const Tone& tone);
inline void addToneAt(Samples& out, double seconds, const Tone& tone) {
    addTone(out, toSamples(seconds), tone);
}

// Feedback-free echo: taps copies of the signal, each delaySamples later and feedback times
// quieter than the one before. The signal grows by the echo tail.
void addEcho(Samples& samples, std::size_t delaySamples, float feedback, int taps);

// Makes the sound a seamless loop of loopLength samples: everything sounding past the end
// (tails of late notes, echoes) is added back onto the start, as it would ring on when the
// loop comes round again.
void foldIntoLoop(Samples& samples, std::size_t loopLength);

// Makes a loop of loopLength samples from a sound rendered longer than that: its last
// fadeLength samples past the loop end are crossfaded into the start. Equal-power fades suit
// unrelated material (noise), linear fades suit material that is in phase across the seam.
void crossfadeIntoLoop(Samples& samples, std::size_t loopLength, std::size_t fadeLength,
                       bool equalPower);

float peak(const Samples& samples);

// Loudness as the ear judges a short sound: the RMS of the loudest window of the given length
// (the whole sound when it is shorter).
float loudestWindowRms(const Samples& samples, std::size_t window);

}  // namespace assetgen::synth
