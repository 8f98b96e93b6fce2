/*
 * Computes tones sample by sample and mixes them into mono buffers. addTone ties the parts
 * together: for each sample it works out the pitch, takes the raw wave from an oscillator, filters
 * it, scales it by envelope and tremolo and adds it to what the buffer already holds. Oscillator
 * and filters carry state from sample to sample, so each tone gets its own and runs them in order.
 * Echo and loop functions work on a buffer after its tones are in. Noise depends on the seed
 * alone, so equal tones give equal samples.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>

namespace assetgen::synth {

namespace {

// Applied even when an envelope asks for 0, which also keeps the attack division in level()
// finite.
constexpr float MIN_ATTACK = 0.0005f;
constexpr float MIN_RELEASE = 0.003f;  // a sound that stops dead clicks
constexpr double MIN_CORNER_HZ = 20.0;
constexpr double MAX_CORNER_FRACTION = 0.45;  // of the sample rate
// Samples between two corner updates of a swept low-pass, about 0.7 ms. Each update costs a power,
// a sine and a cosine, too much to spend on every sample without need.
constexpr std::size_t FILTER_UPDATE_INTERVAL = 32;

// Smooths the jump of a hard waveform edge over the sample before and after it.
double edgeCorrection(double phase, double increment) {
    // Just after the edge the result climbs from -1 to 0, just before it from 0 to 1, and
    // elsewhere it is 0. With an increment of 0.01 and a phase of 0.005, t is 0.5 and the result
    // -0.25. An increment of 0 enters neither branch, so nothing is divided by zero.
    if (phase < increment) {
        const double t = phase / increment;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - increment) {
        const double t = (phase - 1.0) / increment;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double semitonesToRatio(double semitones) { return std::pow(2.0, semitones / 12.0); }

}  // namespace

std::size_t toSamples(double seconds) {
    // Negative times count as 0, since the result is unsigned.
    return static_cast<std::size_t>(std::llround(std::max(0.0, seconds) * SAMPLE_RATE));
}

// Twelve semitones double the frequency: note 81 gives 440 * 2^(12/12) = 880 Hz.
double noteFrequency(double midiNote) { return 440.0 * semitonesToRatio(midiNote - 69.0); }

float Noise::next() {
    // Unsigned overflow is wanted here: it is the generator's modulo 2^32. The low bits of such a
    // generator repeat in short cycles, so the lowest 8 are dropped and the 24 left are scaled to
    // -1..1.
    state = state * 1664525u + 1013904223u;
    return static_cast<float>((state >> 8) & 0xFFFFFFu) / 8388607.5f - 1.0f;
}

Oscillator::Oscillator(Wave wave, float duty, std::uint32_t seed)
    : wave(wave), duty(std::clamp(duty, 0.05f, 0.95f)), noise(seed) {}

float Oscillator::next(double frequency) {
    // The share of a cycle covered by one sample: 441 Hz gives 0.01. It stops at 1, one cycle per
    // sample.
    const double increment = std::clamp(frequency / SAMPLE_RATE, 0.0, 1.0);
    double value = 0.0;
    switch (wave) {
    case Wave::PULSE: {
        value = phase < duty ? 1.0 : -1.0;
        // The wave rises at phase 0 and falls at phase duty. The second call shifts the phase so
        // that the falling edge sits at 0 too, and subtracts because the jump goes down.
        value += edgeCorrection(phase, increment);
        value -= edgeCorrection(std::fmod(phase + 1.0 - duty, 1.0), increment);
        // The plain pulse averages duty - (1 - duty). A duty of 0.25 averages -0.5, so the two
        // levels become 1.5 and -0.5.
        value -= 2.0 * duty - 1.0;  // no DC offset, whatever the duty
        break;
    }
    case Wave::TRIANGLE:
        // Starts at 0 and rises, like the sine. It has corners but no jumps, so it gets no edge
        // correction.
        if (phase < 0.25) {
            value = 4.0 * phase;
        } else if (phase < 0.75) {
            value = 2.0 - 4.0 * phase;
        } else {
            value = 4.0 * phase - 4.0;
        }
        break;
    case Wave::SAW:
        // The saw drops from 1 to -1 at the wrap, hence the minus sign.
        value = 2.0 * phase - 1.0 - edgeCorrection(phase, increment);
        break;
    case Wave::SINE:
        value = std::sin(TAU * phase);
        break;
    case Wave::NOISE:
        // A new value is drawn on the first call and whenever this step completes a cycle;
        // otherwise the last one is held. At 4410 Hz a value lasts about ten samples, at the
        // sample rate just one.
        if (phase + increment >= 1.0 || increment >= 1.0 || phase == 0.0) {
            heldNoise = noise.next();
        }
        value = heldNoise;
        break;
    }
    phase += increment;
    if (phase >= 1.0) phase -= std::floor(phase);
    return static_cast<float>(value);
}

float Envelope::level(float time, float gate) const {
    const float attackTime = std::max(attack, MIN_ATTACK);
    const float releaseTime = std::max(release, MIN_RELEASE);
    // The level while the gate is open. The release starts from whatever level this had reached,
    // so a gate that closes during the attack causes no jump: with an attack of 0.1 and a gate of
    // 0.05 it falls from 0.5.
    auto held = [&](float t) {
        if (t < attackTime) return t / attackTime;
        if (decay > 0.0f && t < attackTime + decay) {
            const float remaining = 1.0f - (t - attackTime) / decay;
            // With a sustain of 0, halfway through the decay a shape of 1 leaves 0.5 and a shape
            // of 2 leaves 0.25.
            return sustain + (1.0f - sustain) * std::pow(remaining, decayShape);
        }
        return sustain;
    };
    if (time < 0.0f) return 0.0f;
    if (time < gate) return held(time);
    const float released = 1.0f - (time - gate) / releaseTime;
    return released > 0.0f ? held(gate) * released : 0.0f;
}

Filter::Filter(FilterType type, double cornerHz, double resonance)
    : type(type), resonance(std::max(0.1, resonance)) {
    // Needs the resonance already set, because it divides by it; the lower bound of 0.1 keeps that
    // division finite.
    setCorner(cornerHz);
}

void Filter::setCorner(double cornerHz) {
    // The corner has to stay below half the sample rate for these formulas to hold. Only
    // coefficients change here; the remembered samples stay, so the corner can move in mid-sound
    // without restarting the filter.
    const double corner =
        std::clamp(cornerHz, MIN_CORNER_HZ, MAX_CORNER_FRACTION * SAMPLE_RATE);
    const double w0 = TAU * corner / SAMPLE_RATE;
    const double cosw = std::cos(w0);
    const double alpha = std::sin(w0) / (2.0 * resonance);
    const double a0 = 1.0 + alpha;
    switch (type) {
    case FilterType::LOWPASS:
        b0 = (1.0 - cosw) / 2.0;
        b1 = 1.0 - cosw;
        b2 = b0;
        break;
    case FilterType::HIGHPASS:
        b0 = (1.0 + cosw) / 2.0;
        b1 = -(1.0 + cosw);
        b2 = b0;
        break;
    case FilterType::BANDPASS:
        b0 = alpha;
        b1 = 0.0;
        b2 = -alpha;
        break;
    }
    // Dividing by a0 once here spares process() a division per sample.
    b0 /= a0;
    b1 /= a0;
    b2 /= a0;
    a1 = -2.0 * cosw / a0;
    a2 = (1.0 - alpha) / a0;
}

float Filter::process(float input) {
    const double y = b0 * input + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    // The older values must be moved on before the newer ones overwrite them.
    x2 = x1;
    x1 = input;
    y2 = y1;
    y1 = y;
    return static_cast<float>(y);
}

Tone sweep(Wave wave, double fromHz, double toHz, float gate, float volume, Envelope envelope) {
    Tone tone;
    tone.wave = wave;
    tone.startHz = fromHz;
    tone.endHz = toHz;
    tone.gate = gate;
    tone.envelope = envelope;
    tone.volume = volume;
    return tone;
}

Tone noise(float gate, Envelope envelope, float volume, float lowpassHz, float highpassHz,
           std::uint32_t seed) {
    // A pitch equal to the sample rate makes the oscillator draw fresh noise for every sample.
    Tone tone = sweep(Wave::NOISE, SAMPLE_RATE, SAMPLE_RATE, gate, volume, envelope);
    tone.lowpassHz = lowpassHz;
    tone.highpassHz = highpassHz;
    tone.seed = seed;
    return tone;
}

void addTone(Samples& out, std::size_t startSample, const Tone& tone) {
    // The envelope stretches a very short release to MIN_RELEASE, so the extra time lets it reach
    // 0 before the samples end.
    const float totalSeconds = tone.envelope.length(tone.gate) + MIN_RELEASE;
    const std::size_t count = toSamples(totalSeconds);
    if (out.size() < startSample + count) out.resize(startSample + count, 0.0f);

    Oscillator oscillator(tone.wave, tone.duty, tone.seed);
    const bool lowpass = tone.lowpassHz > 0.0f;
    const bool sweptLowpass = lowpass && tone.lowpassEndHz > 0.0f;
    // Both filters are always built, with a dummy corner when the tone has none; the checks in the
    // loop decide whether they run.
    Filter lowpassFilter(FilterType::LOWPASS, lowpass ? tone.lowpassHz : 1000.0, tone.resonance);
    Filter highpassFilter(FilterType::HIGHPASS, tone.highpassHz > 0.0f ? tone.highpassHz : 20.0,
                          tone.resonance);
    const float glideTime = tone.glideSeconds > 0.0f ? tone.glideSeconds : totalSeconds;
    // The glide covers equal intervals in equal times: from 400 to 100 Hz, the halfway point is
    // 400 * 0.25^0.5 = 200 Hz. startHz must not be 0. Once the glide time is over the pitch stays
    // at endHz.
    const double glideRatio = tone.endHz / tone.startHz;

    for (std::size_t n = 0; n < count; n++) {
        const float t = static_cast<float>(n) / SAMPLE_RATE;
        const double glide = std::min(1.0f, t / glideTime);
        double frequency = tone.startHz * std::pow(glideRatio, glide);
        if (tone.vibratoSemitones != 0.0f && t > tone.vibratoDelay) {
            frequency *= semitonesToRatio(tone.vibratoSemitones *
                                          std::sin(TAU * tone.vibratoHz * (t - tone.vibratoDelay)));
        }
        if (!tone.arpeggio.empty() && tone.arpeggioHz > 0.0f) {
            // With three offsets at 50 Hz, t = 0.07 gives 3 % 3 = 0, so the cycle has begun again.
            const auto step = static_cast<std::size_t>(t * tone.arpeggioHz) % tone.arpeggio.size();
            frequency *= semitonesToRatio(tone.arpeggio[step]);
        }
        float value = oscillator.next(frequency);
        if (sweptLowpass && n % FILTER_UPDATE_INTERVAL == 0) {
            lowpassFilter.setCorner(tone.lowpassHz *
                                    std::pow(tone.lowpassEndHz / tone.lowpassHz, t / totalSeconds));
        }
        if (lowpass) value = lowpassFilter.process(value);
        if (tone.highpassHz > 0.0f) value = highpassFilter.process(value);
        float amplitude = tone.envelope.level(t, tone.gate) * tone.volume;
        if (tone.tremoloDepth > 0.0f) {
            // The sine is mapped to 0..1, so tremolo only ever lowers the volume: a depth of 0.4
            // moves it between 0.6 and 1.
            amplitude *= 1.0f - tone.tremoloDepth *
                                    (0.5f + 0.5f * static_cast<float>(
                                                       std::sin(TAU * tone.tremoloHz * t)));
        }
        out[startSample + n] += value * amplitude;
    }
}

void addEcho(Samples& samples, std::size_t delaySamples, float feedback, int taps) {
    if (delaySamples == 0 || taps <= 0) return;
    // The copies are made from this untouched sound, so echoes are not echoed again. A feedback of
    // 0.5 gives gains of 0.5, 0.25, 0.125.
    const Samples dry = samples;
    samples.resize(dry.size() + delaySamples * static_cast<std::size_t>(taps), 0.0f);
    float gain = 1.0f;
    for (int k = 1; k <= taps; k++) {
        gain *= feedback;
        const std::size_t offset = delaySamples * static_cast<std::size_t>(k);
        for (std::size_t i = 0; i < dry.size(); i++) samples[i + offset] += dry[i] * gain;
    }
}

void foldIntoLoop(Samples& samples, std::size_t loopLength) {
    if (loopLength == 0) return;
    if (samples.size() < loopLength) samples.resize(loopLength, 0.0f);
    for (std::size_t i = loopLength; i < samples.size(); i++) {
        // A tail longer than the loop wraps several times: in a loop of 100, sample 250 lands on
        // 50. Targets lie below loopLength and sources at or above it, so no sum is folded twice.
        samples[i % loopLength] += samples[i];
    }
    samples.resize(loopLength);
}

void crossfadeIntoLoop(Samples& samples, std::size_t loopLength, std::size_t fadeLength,
                       bool equalPower) {
    fadeLength = std::min(fadeLength, loopLength);
    if (samples.size() < loopLength + fadeLength) samples.resize(loopLength + fadeLength, 0.0f);
    for (std::size_t i = 0; i < fadeLength; i++) {
        // The half sample keeps the fade symmetrical: a length of 4 gives 0.125, 0.375, 0.625,
        // 0.875.
        const double w = (static_cast<double>(i) + 0.5) / static_cast<double>(fadeLength);
        const double fadeIn = equalPower ? std::sin(w * TAU / 4.0) : w;
        const double fadeOut = equalPower ? std::cos(w * TAU / 4.0) : 1.0 - w;
        // The samples past the loop end follow on from the last one kept. Letting them dominate at
        // the start and fade out from there hides the seam.
        samples[i] = static_cast<float>(samples[i] * fadeIn + samples[loopLength + i] * fadeOut);
    }
    samples.resize(loopLength);
}

float peak(const Samples& samples) {
    float highest = 0.0f;
    for (const float s : samples) highest = std::max(highest, std::fabs(s));
    return highest;
}

float loudestWindowRms(const Samples& samples, std::size_t window) {
    if (samples.empty()) return 0.0f;
    window = std::max<std::size_t>(1, std::min(window, samples.size()));
    double sum = 0.0;
    for (std::size_t i = 0; i < window; i++) sum += static_cast<double>(samples[i]) * samples[i];
    double loudest = sum;
    for (std::size_t i = window; i < samples.size(); i++) {
        // The window slides by adding the sample that enters and taking off the one that leaves,
        // so the cost does not grow with its length. Rounding can push the sum a little below 0,
        // hence the max before the root.
        sum += static_cast<double>(samples[i]) * samples[i];
        sum -= static_cast<double>(samples[i - window]) * samples[i - window];
        loudest = std::max(loudest, sum);
    }
    return static_cast<float>(std::sqrt(std::max(0.0, loudest) / static_cast<double>(window)));
}

}  // namespace assetgen::synth
