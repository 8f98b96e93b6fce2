/*
 * Turns a parsed tune into left and right sample buffers. renderTune works out the step length,
 * then takes the instruments one at a time: the song is flattened into a single row of steps, its
 * notes and drum hits are added to a mono buffer, echoes follow, and the buffer is fitted to the
 * output length and panned into the mix. Seeds come only from the instrument's position and the
 * step index, and both the song length and the note starts derive from the same step length, so
 * the channels stay aligned.
 */
#include "tunerenderer.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

using synth::Envelope;
using synth::Samples;
using synth::Tone;
using synth::Wave;

constexpr float DEFAULT_ARPEGGIO_HZ = 50.0f;
constexpr float END_FADE_SECONDS = 0.03f;
// The strides keep seeds apart: step 2 of the first channel gets 1 + 2 * 7919 = 15839, and the
// second channel starts at 104730. The gap between steps leaves room for the small offsets added
// for a detuned voice or the bursts of a clap. Unsigned arithmetic lets large values wrap
// harmlessly.
constexpr std::uint32_t EVENT_SEED_STRIDE = 7919;
constexpr std::uint32_t CHANNEL_SEED_STRIDE = 104729;

Tone noiseBurst(float gate, float decay, float release, float highpassHz, float volume,
                std::uint32_t seed) {
    return synth::noise(gate, Envelope{0.0005f, decay, 0.0f, release}, volume, 0.0f, highpassHz,
                        seed);
}

Tone drumTone(Wave wave, double startHz, double endHz, float glide, float decay, float volume) {
    Tone tone = synth::sweep(wave, startHz, endHz, decay * 0.6f, volume,
                             Envelope{0.001f, decay, 0.0f, decay * 0.4f});
    // The glide is separate from the tone's length: the kick slides for 0.07 s, while its decay of
    // 0.2 gives 0.2 * 0.6 = 0.12 for the sweep.
    tone.glideSeconds = glide;
    return tone;
}

// One channel of the whole song, step by step, with the song's transposition of each step.
struct ChannelSteps {
    std::vector<Step> steps;
    // Runs parallel to steps: both grow together and are read with the same index.
    std::vector<int> transpose;
};

ChannelSteps channelSteps(const Tune& tune, const std::string& name) {
    ChannelSteps out;
    for (const SongEntry& entry : tune.song) {
        const Pattern& pattern = tune.patterns.at(entry.pattern);
        const auto found = pattern.channels.find(name);
        for (std::size_t i = 0; i < pattern.length; i++) {
            // A pattern without this channel still adds its full length in rests, otherwise later
            // patterns would start too early here. A channel that is present must hold at least
            // pattern.length steps, as the index is unchecked.
            out.steps.push_back(found == pattern.channels.end() ? Step() : found->second[i]);
            out.transpose.push_back(entry.transpose);
        }
    }
    return out;
}

// Number of steps the note starting at index sounds (itself and the holds after it).
std::size_t noteLength(const std::vector<Step>& steps, std::size_t start) {
    // A note followed by two holds and a rest gives 3. The steps are already joined across
    // patterns, so a hold opening the next pattern lengthens the note before it.
    std::size_t end = start + 1;
    while (end < steps.size() && steps[end].kind == Step::HOLD) end++;
    return end - start;
}

Tone instrumentTone(const Instrument& instrument, int midiNote, float gateSeconds,
                    const std::vector<int>& arpeggio, std::uint32_t seed) {
    Tone tone;
    tone.wave = instrument.wave;
    tone.duty = instrument.duty;
    // Equal start and end frequencies keep the pitch from sliding.
    tone.startHz = tone.endHz = synth::noteFrequency(midiNote);
    tone.gate = gateSeconds;
    tone.envelope = instrument.envelope;
    tone.volume = instrument.volume;
    tone.vibratoHz = instrument.vibratoHz;
    tone.vibratoSemitones = instrument.vibratoSemitones;
    tone.vibratoDelay = instrument.vibratoDelay;
    tone.arpeggio = arpeggio;
    tone.arpeggioHz = instrument.arpeggioHz > 0.0f ? instrument.arpeggioHz : DEFAULT_ARPEGGIO_HZ;
    tone.lowpassHz = instrument.lowpassHz;
    tone.seed = seed;
    return tone;
}

void addNote(Samples& out, std::size_t start, const Instrument& instrument, int midiNote,
             float gateSeconds, const std::vector<int>& arpeggio, std::uint32_t seed) {
    Tone tone = instrumentTone(instrument, midiNote, gateSeconds, arpeggio, seed);
    if (instrument.detuneCents == 0.0f) {
        synth::addTone(out, start, tone);
        return;
    }
    // Two slightly detuned voices at a little over half loudness each.
    tone.volume *= 0.6f;
    synth::addTone(out, start, tone);
    // 1200 cents make an octave, so 12 cents multiply the frequency by 2^0.01, about 1.007. Both
    // ends move together to keep the pitch level.
    tone.startHz = tone.endHz = tone.startHz * std::pow(2.0, instrument.detuneCents / 1200.0);
    tone.seed = seed + 1;
    synth::addTone(out, start, tone);
}

Samples renderChannel(const Tune& tune, const Instrument& instrument, std::uint32_t channelSeed,
                      const PlayStyle& style, double stepSeconds) {
    const ChannelSteps song = channelSteps(tune, instrument.name);
    Samples out;
    for (std::size_t i = 0; i < song.steps.size(); i++) {
        const Step& step = song.steps[i];
        // Holds are skipped because noteLength has already counted them into their note; a hold
        // with no note before it stays silent.
        if (step.kind != Step::NOTE) continue;
        // Computed from the index rather than by adding up rounded steps, so rounding errors don't
        // build up over a long song.
        const std::size_t start = synth::toSamples(static_cast<double>(i) * stepSeconds);
        const std::uint32_t seed = channelSeed + static_cast<std::uint32_t>(i) * EVENT_SEED_STRIDE;
        if (instrument.drums) {
            for (const char letter : step.drums) {
                for (DrumHit hit : drumHits(letter, seed)) {
                    hit.tone.volume *= instrument.volume;
                    synth::addTone(out, start + synth::toSamples(hit.offsetSeconds), hit.tone);
                }
            }
            continue;
        }
        // Note 60 with an entry transposed by 2, a style by 1 and octave -1 gives 60 + 2 + 1 - 12
        // = 51. Drums have left the loop body by now, so transposition never alters the kit.
        const int midiNote = step.midiNote + song.transpose[i] + style.transpose + 12 * instrument.octave;
        const float gate =
            static_cast<float>(noteLength(song.steps, i) * stepSeconds) * instrument.gate;
        addNote(out, start, instrument, midiNote, gate, step.arpeggio, seed);
    }
    // Echoes go in after all the notes and before the caller folds or cuts the buffer, so in a
    // loop their tails wrap round too.
    if (instrument.echoSteps > 0.0f && instrument.echoTaps > 0) {
        synth::addEcho(out, synth::toSamples(instrument.echoSteps * stepSeconds),
                       instrument.echoFeedback, instrument.echoTaps);
    }
    return out;
}

void fadeOutEnd(Samples& samples) {
    const std::size_t fade = std::min(samples.size(), synth::toSamples(END_FADE_SECONDS));
    for (std::size_t i = 0; i < fade; i++) {
        // The last sample is multiplied by 0 and the gain rises going backwards: with a fade of 4
        // the final samples get 0.75, 0.5, 0.25, 0. An empty buffer makes fade 0 and skips the
        // loop, so nothing is divided by zero.
        samples[samples.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    }
}

void mixPanned(StereoSamples& mix, const Samples& channel, float pan) {
    // Pan -1..1 maps to a quarter turn. The centre gives both sides a gain of 1, a hard side gives
    // 1.414 and 0, and the squares always sum to 2.
    const double angle = (pan + 1.0) * synth::TAU / 8.0;  // constant power
    const float leftGain = static_cast<float>(std::cos(angle) * std::sqrt(2.0));
    const float rightGain = static_cast<float>(std::sin(angle) * std::sqrt(2.0));
    if (mix.left.size() < channel.size()) {
        mix.left.resize(channel.size(), 0.0f);
        mix.right.resize(channel.size(), 0.0f);
    }
    for (std::size_t i = 0; i < channel.size(); i++) {
        mix.left[i] += channel[i] * leftGain;
        mix.right[i] += channel[i] * rightGain;
    }
}

}  // namespace

std::vector<DrumHit> drumHits(char letter, std::uint32_t seed) {
    switch (letter) {
    case 'k':
        return {{0.0f, drumTone(Wave::SINE, 170.0, 46.0, 0.07f, 0.2f, 1.0f)},
                {0.0f, noiseBurst(0.002f, 0.006f, 0.004f, 1500.0f, 0.25f, seed)}};
    case 's': {
        Tone body = drumTone(Wave::TRIANGLE, 220.0, 150.0, 0.05f, 0.09f, 0.45f);
        return {{0.0f, body}, {0.0f, noiseBurst(0.01f, 0.15f, 0.06f, 1200.0f, 0.55f, seed)}};
    }
    case 'h':
        return {{0.0f, noiseBurst(0.005f, 0.04f, 0.02f, 7000.0f, 0.35f, seed)}};
    case 'o':
        return {{0.0f, noiseBurst(0.08f, 0.3f, 0.12f, 6000.0f, 0.3f, seed)}};
    case 'c':
        return {{0.0f, noiseBurst(0.2f, 1.2f, 0.7f, 3500.0f, 0.32f, seed)}};
    case 't':
        return {{0.0f, drumTone(Wave::SINE, 160.0, 95.0, 0.15f, 0.28f, 0.8f)}};
    case 'y':
        return {{0.0f, drumTone(Wave::SINE, 250.0, 165.0, 0.12f, 0.22f, 0.7f)}};
    case 'p': {
        std::vector<DrumHit> hits;
        // Three bursts start at 0, 0.011 and 0.022 s; the last decays far longer than the others,
        // and each has its own seed so the noise differs.
        for (int i = 0; i < 3; i++) {
            Tone burst = noiseBurst(0.003f, i == 2 ? 0.12f : 0.008f, 0.02f, 900.0f, 0.45f,
                                    seed + static_cast<std::uint32_t>(i));
            burst.lowpassHz = 3000.0f;
            hits.push_back({0.011f * static_cast<float>(i), burst});
        }
        return hits;
    }
    default:
        // An unknown letter yields no hits, so it plays as silence.
        return {};
    }
}

StereoSamples renderTune(const Tune& tune, const PlayStyle& style) {
    // At 120 beats a minute, 4 steps a beat and factor 1 this is 60 / 480 = 0.125 s. Tempo, factor
    // and steps per beat must all be above zero.
    const double stepSeconds = 60.0 / (tune.tempo * style.tempoFactor * tune.stepsPerBeat);
    std::size_t totalSteps = 0;
    for (const SongEntry& entry : tune.song) totalSteps += tune.patterns.at(entry.pattern).length;
    const std::size_t loopLength = synth::toSamples(static_cast<double>(totalSteps) * stepSeconds);
    const std::size_t length = tune.loop ? loopLength : loopLength + synth::toSamples(tune.tailSeconds);

    StereoSamples mix;
    mix.left.assign(length, 0.0f);
    mix.right.assign(length, 0.0f);
    for (std::size_t c = 0; c < tune.instruments.size(); c++) {
        const Instrument& instrument = tune.instruments[c];
        const std::uint32_t channelSeed = 1 + static_cast<std::uint32_t>(c) * CHANNEL_SEED_STRIDE;
        Samples channel = renderChannel(tune, instrument, channelSeed, style, stepSeconds);
        if (tune.loop) {
            synth::foldIntoLoop(channel, loopLength);
        } else {
            // Gives the channel exactly the output length, padding with silence or cutting
            // whatever rings beyond the tail.
            channel.resize(length, 0.0f);
        }
        mixPanned(mix, channel, instrument.pan);
    }
    // The cut above can stop a sound midway, which would click, so the finished mix is faded. A
    // loop must not be faded, or a dip would be heard at each repeat.
    if (!tune.loop) {
        fadeOutEnd(mix.left);
        fadeOutEnd(mix.right);
    }
    return mix;
}

}  // namespace assetgen
