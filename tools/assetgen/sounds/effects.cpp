/*
 * Synthesises the game's sound effects from code, without recordings. A recipe function usually
 * starts with an empty sample buffer and mixes tones and noise into it at chosen times, while the
 * jingles are written as tune text and go through the tune renderer. Recipes flagged true in the
 * closing table build loops, so their end has to join their start without a click. Noise and
 * random choices use fixed seeds, which keeps the choices repeatable.
 */
#include "effects.h"

#include <cmath>
#include <iostream>

#include "tunerenderer.h"

namespace assetgen {

namespace {

using synth::Envelope;
using synth::noise;
using synth::Samples;
using synth::sweep;
using synth::Tone;
using synth::Wave;

// Notes are MIDI numbers: 69 is A4, and 12 more is one octave higher.
double hz(double midiNote) { return synth::noteFrequency(midiNote); }

// A plain note: quick attack, short decay to a held level.
Tone note(Wave wave, double midiNote, float gate, float volume, float duty = 0.5f) {
    // Start and end frequency are the same, so the sweep holds a steady pitch. Callers that want
    // another shape overwrite the envelope afterwards.
    Tone tone = sweep(wave, hz(midiNote), hz(midiNote), gate, volume,
                      Envelope{0.002f, 0.04f, 0.75f, 0.03f});
    tone.duty = duty;
    return tone;
}

Envelope percussive(float decay, float shape = 2.0f) {
    // The held level is 0, so the sound dies away by itself however long the gate is. Callers
    // mostly pass the same time for both.
    return Envelope{0.001f, decay, 0.0f, 0.02f, shape};
}

// A struck bell: a few partials at bell-like (not whole-number) ratios, each dying faster
// than the one below it.
void addBell(Samples& out, double seconds, double midiNote, float volume, float ring) {
    static const double RATIOS[] = {1.0, 2.0, 2.76, 5.4};
    static const float LEVELS[] = {1.0f, 0.35f, 0.3f, 0.12f};
    for (int i = 0; i < 4; i++) {
        // The decay is divided by 1 + i: with a ring of 1.6 s the partials last 1.6, 0.8, 0.53 and
        // 0.4 s. The bright ones vanish first and the tone mellows as it fades.
        Tone partial = sweep(Wave::SINE, hz(midiNote) * RATIOS[i], hz(midiNote) * RATIOS[i],
                             ring, volume * LEVELS[i], percussive(ring / (1.0f + i), 2.5f));
        synth::addToneAt(out, seconds, partial);
    }
}

Samples renderJingle(const char* text) {
    Tune tune;
    std::string error;
    // A tune that fails to parse is reported on stderr and gives an empty buffer; the program
    // carries on.
    if (!parseTune(text, tune, error)) {
        std::cerr << "Built-in jingle does not parse: " << error << std::endl;
        return Samples();
    }
    StereoSamples stereo = renderTune(tune, PlayStyle());
    // The channels are averaged to mono in place, into the left buffer. Halving the sum keeps two
    // full-scale channels from exceeding full scale.
    for (std::size_t i = 0; i < stereo.left.size(); i++) stereo.left[i] = 0.5f * (stereo.left[i] + stereo.right[i]);
    return stereo.left;
}

// Runs a filter over a loop twice so that its state at the start is the one it had at the end:
// the filtered loop stays seamless.
void lowpassLoop(Samples& samples, double cornerHz) {
    // A Q of 0.707 is the Butterworth response, with no peak at the corner that would colour the
    // noise.
    synth::Filter filter(synth::FilterType::LOWPASS, cornerHz, 0.707);
    // This pass only warms up the filter. Its output is dropped so that the second pass still
    // reads the unfiltered samples.
    for (float sample : samples) filter.process(sample);
    for (float& sample : samples) sample = filter.process(sample);
}

// ---- menus and splash ----

Samples makeLogoChime() {
    Samples out;
    addBell(out, 0.00, 79, 0.5f, 1.6f);  // G5
    addBell(out, 0.14, 86, 0.4f, 1.5f);  // D6
    addBell(out, 0.28, 91, 0.45f, 1.6f); // G6
    // The pad is G4, an octave under the first bell. Its envelope is replaced so that it fades
    // along with the bells instead of holding its level.
    Tone pad = note(Wave::TRIANGLE, 67, 1.2f, 0.25f);
    pad.envelope = Envelope{0.05f, 1.2f, 0.0f, 0.3f, 2.0f};
    synth::addToneAt(out, 0.0, pad);
    return out;
}

Samples makeMenuSelect() {
    Samples out;
    // Select rises by five semitones and makeMenuBack falls by seven, so the two can be told apart
    // by direction. In both, the second note starts 5 ms after the first one's gate ends and
    // covers its release.
    synth::addToneAt(out, 0.0, note(Wave::PULSE, 88, 0.04f, 0.4f, 0.25f));
    synth::addToneAt(out, 0.045, note(Wave::PULSE, 93, 0.07f, 0.4f, 0.25f));
    return out;
}

Samples makeMenuBack() {
    Samples out;
    synth::addToneAt(out, 0.0, note(Wave::PULSE, 81, 0.04f, 0.4f, 0.5f));
    synth::addToneAt(out, 0.045, note(Wave::PULSE, 74, 0.07f, 0.4f, 0.5f));
    return out;
}

Samples makeMenuMove() {
    Samples out;
    // Just 25 ms long and sliding up two semitones, since moving through a menu can repeat it
    // quickly.
    Tone blip = sweep(Wave::PULSE, hz(84), hz(86), 0.025f, 0.4f, Envelope{0.001f, 0.02f, 0.5f, 0.015f});
    blip.duty = 0.125f;
    synth::addToneAt(out, 0.0, blip);
    return out;
}

// ---- race flow ----

// The official flies in with a two-note call; its three lights then show at 2, 3 and 4 s.
Samples makeRaceStart() {
    Samples out;
    synth::addToneAt(out, 0.0, note(Wave::TRIANGLE, 76, 0.1f, 0.35f));
    synth::addToneAt(out, 0.12, note(Wave::TRIANGLE, 81, 0.18f, 0.35f));
    // Only the first two lights are listed. The third is the go tone at 4.0 s, an octave higher,
    // longer and with a slower release. These times must match the moments the lights show.
    const double lightTimes[] = {2.0, 3.0};
    for (const double t : lightTimes) {
        Tone beep = note(Wave::PULSE, 69, 0.3f, 0.4f, 0.5f);
        beep.lowpassHz = 4000.0f;
        synth::addToneAt(out, t, beep);
    }
    Tone go = note(Wave::PULSE, 81, 0.7f, 0.4f, 0.5f);
    go.lowpassHz = 5000.0f;
    go.envelope.release = 0.2f;
    synth::addToneAt(out, 4.0, go);
    // A quieter copy an octave lower, at the pitch of the earlier beeps, gives the go tone more
    // body.
    synth::addToneAt(out, 4.0, note(Wave::PULSE, 69, 0.7f, 0.2f, 0.25f));
    return out;
}

Samples makeCloudmarshalWarning() {
    const std::size_t loop = synth::toSamples(1.0);
    Samples out;
    for (int i = 0; i < 2; i++) {
        Tone high = note(Wave::PULSE, 84, 0.2f, 0.4f, 0.5f);
        high.lowpassHz = 3000.0f;
        Tone low = note(Wave::PULSE, 79, 0.2f, 0.4f, 0.5f);
        low.lowpassHz = 3000.0f;
        // High and low notes alternate every quarter second, at 0.01, 0.26, 0.51 and 0.76 s. The
        // last one is released by 0.99 s, so the one-second loop joins in silence.
        synth::addToneAt(out, 0.01 + 0.5 * i, high);
        synth::addToneAt(out, 0.26 + 0.5 * i, low);
    }
    synth::foldIntoLoop(out, loop);
    return out;
}

// Running into a wall: a dull, low knock.
Samples makeThud() {
    Samples out;
    // The falling sine carries the weight of the knock, the muffled noise its impact, and the
    // short triangle keeps it audible on small speakers.
    synth::addToneAt(out, 0.0, sweep(Wave::SINE, 110.0, 40.0, 0.25f, 1.0f, percussive(0.25f)));
    synth::addToneAt(out, 0.0, noise(0.12f, percussive(0.12f), 0.6f, 800.0f, 0.0f, 11));
    synth::addToneAt(out, 0.0, sweep(Wave::TRIANGLE, 180.0, 90.0, 0.1f, 0.3f, percussive(0.1f)));
    return out;
}

// Bumping a pipe or another kart: a hollow metal bonk.
Samples makeThudPipe() {
    Samples out;
    Tone body = sweep(Wave::PULSE, 300.0, 210.0, 0.22f, 0.45f, percussive(0.22f));
    body.lowpassHz = 2000.0f;
    synth::addToneAt(out, 0.0, body);
    // The two sines hardly move in pitch, and their ratio of about 1.47 is not a whole number,
    // which makes the ring sound like metal. The 30 ms of noise is the contact click.
    synth::addToneAt(out, 0.0, sweep(Wave::SINE, 880.0, 870.0, 0.28f, 0.25f, percussive(0.28f, 2.5f)));
    synth::addToneAt(out, 0.0, sweep(Wave::SINE, 1294.0, 1290.0, 0.18f, 0.15f, percussive(0.18f, 2.5f)));
    synth::addToneAt(out, 0.0, noise(0.03f, percussive(0.03f), 0.4f, 5000.0f, 0.0f, 12));
    return out;
}

// The four voice lines of the pattern have 22 entries each. Entries in the same position sound
// together, so a change of length in one voice has to be made in the others too.
Samples makeFinalLap() {
    return renderJingle(R"(
tempo 180
steps 4
loop no
tail 1.0
instrument lead pulse duty=0.25 vol=0.5 env=0.003/0.1/0.7/0.1 vib=6/0.2/0.2 echo=3/0.3/2
instrument harm pulse duty=0.5 vol=0.3 env=0.003/0.1/0.6/0.1
instrument bass triangle vol=0.6 env=0.003/0.05/0.8/0.05
instrument drum drums vol=0.6
pattern a
lead G5 . G5 . G5 . C6 - - - G5 C6 E6 - - - - - - . . .
harm E5 . E5 . E5 . G5 - - - E5 G5 C6 - - - - - - . . .
bass C3 . C3 . C3 . C3 - - - G2 . C3 - - - - - - . . .
drum k . k . k . kc . . . s . kc . . . . . . . . .
song a
)");
}

Samples makeGoal() {
    Samples out;
    const double notes[] = {84, 88, 91};
    // The three bells climb a C major chord 0.11 s apart. The final bell at 0.33 s keeps that
    // rhythm and lands an octave above the first.
    for (int i = 0; i < 3; i++) addBell(out, 0.11 * i, notes[i], 0.35f, 0.6f);
    addBell(out, 0.33, 96, 0.45f, 1.2f);
    Tone shimmer = note(Wave::PULSE, 96, 0.8f, 0.12f, 0.125f);
    // One voice runs quickly through a major chord and its octave, 30 steps a second, so it is
    // heard as a glitter and not as separate notes.
    shimmer.arpeggio = {0, 4, 7, 12};
    shimmer.arpeggioHz = 30.0f;
    shimmer.envelope = Envelope{0.01f, 0.8f, 0.0f, 0.1f, 2.0f};
    synth::addToneAt(out, 0.33, shimmer);
    return out;
}

// All voices have 16 entries: eight climb through C major, then the last chord is held.
Samples makeWin() {
    return renderJingle(R"(
tempo 150
steps 4
loop no
tail 1.2
instrument lead pulse duty=0.25 vol=0.5 env=0.003/0.1/0.6/0.12 vib=6/0.15/0.15 echo=3/0.3/2
instrument harm pulse duty=0.5 vol=0.28 env=0.003/0.1/0.5/0.1
instrument bass triangle vol=0.6 env=0.003/0.05/0.8/0.05
instrument drum drums vol=0.6
pattern a
lead C5 E5 G5 C6 - G5 C6 E6 - - - - - - . .
harm E4 G4 C5 E5 - E5 E5 G5 - - - - - - . .
bass C3 . G2 . C3 . G3 . C3 - - - - - . .
drum k h s h k . s . kc . . . . . . .
song a
)");
}

// Lead and bass step down together by semitones, G-F#-F-E over C-B-Bb-A, and end on a low held
// pair. Both lines have 14 entries.
Samples makeLose() {
    return renderJingle(R"(
tempo 100
steps 4
loop no
tail 1.2
instrument lead pulse duty=0.5 vol=0.5 env=0.01/0.1/0.7/0.15 vib=5/0.3/0.1 lowpass=3000
instrument bass triangle vol=0.6 env=0.01/0.1/0.8/0.1
pattern a
lead G4 - F#4 - F4 - E4 - - - - - . .
bass C3 - B2 - Bb2 - A2 - - - - - . .
song a
)");
}

// An engine note: a low buzzing hum with a throb every second firing. Everything in it repeats
// exactly every ENGINE_PERIOD_SAMPLES x 2 samples, and the loop holds a whole number of those,
// so the loop joins without a seam at any playback pitch.
Samples makeEngine() {
    constexpr std::size_t ENGINE_PERIOD_SAMPLES = 630;  // 70 Hz idle hum
    // The factor 2 is there because the throb needs two periods to repeat. 35 such pairs make
    // 44100 samples, or 70 firings.
    constexpr std::size_t LOOP_SAMPLES = ENGINE_PERIOD_SAMPLES * 2 * 35;  // one second
    constexpr int HARMONICS = 24;
    constexpr double BRIGHTNESS_HZ = 700.0;
    synth::Noise phaseNoise(97);
    std::vector<double> phases;
    // Each harmonic gets a random but fixed starting phase. If all started at zero their peaks
    // would line up into a sharp spike every period. The phases are drawn once, before the sample
    // loop, because a new phase per sample would turn the hum into noise.
    for (int k = 0; k < HARMONICS; k++) phases.push_back(synth::TAU * phaseNoise.next());

    Samples out(LOOP_SAMPLES, 0.0f);
    const double fundamental = static_cast<double>(synth::SAMPLE_RATE) / ENGINE_PERIOD_SAMPLES;
    for (std::size_t n = 0; n < LOOP_SAMPLES; n++) {
        const double cycle = static_cast<double>(n) / ENGINE_PERIOD_SAMPLES;
        double hum = 0.0;
        for (int k = 1; k <= HARMONICS; k++) {
            // The tilt darkens the hum above the brightness corner. Harmonic 10 lies at 700 Hz and
            // is halved; harmonic 20 at 1400 Hz keeps a fifth.
            const double tilt = 1.0 / (1.0 + std::pow(k * fundamental / BRIGHTNESS_HZ, 2.0));
            hum += std::sin(synth::TAU * k * cycle + phases[k - 1]) * tilt / std::pow(k, 0.8);
        }
        // Half a turn per period makes the loudness swing between 0.7 and 1.3 once every two
        // firings.
        const double throb = 1.0 + 0.3 * std::sin(synth::TAU * cycle / 2.0);
        out[n] = static_cast<float>(hum * throb * 0.25);
    }
    // A breath of exhaust noise, pulsing with the firings.
    Samples rumble(LOOP_SAMPLES);
    synth::Noise noiseSource(5);
    for (float& sample : rumble) sample = noiseSource.next();
    // An ordinary filter pass would start from silence and leave a step at the seam.
    lowpassLoop(rumble, 400.0);
    for (std::size_t n = 0; n < LOOP_SAMPLES; n++) {
        const double cycle = static_cast<double>(n) / ENGINE_PERIOD_SAMPLES;
        // The pulse is 1 at the start of each period and 0 halfway through, so the noise puffs in
        // time with the hum.
        const double pulse = 0.5 + 0.5 * std::cos(synth::TAU * cycle);
        out[n] += static_cast<float>(rumble[n] * pulse * 0.35);
    }
    return out;
}

// ---- driving ----

Samples makeBrake() {
    Samples out;
    // The squeal is kept between 900 and 3500 Hz and wobbles 22 times a second, fast enough to
    // sound rough instead of musical.
    Tone squeal = sweep(Wave::SAW, 1900.0, 1500.0, 0.3f, 0.3f, Envelope{0.02f, 0.1f, 0.7f, 0.12f});
    squeal.vibratoHz = 22.0f;
    squeal.vibratoSemitones = 0.3f;
    squeal.lowpassHz = 3500.0f;
    squeal.highpassHz = 900.0f;
    synth::addToneAt(out, 0.0, squeal);
    synth::addToneAt(out, 0.0, noise(0.25f, Envelope{0.01f, 0.1f, 0.5f, 0.15f}, 0.25f, 6000.0f, 1800.0f, 21));
    return out;
}

// Tyre squeal: a steady whine (a whole number of its cycles, wobbles included, fits the loop)
// over hiss. The hiss is crossfaded across the seam, the whine joins by itself.
Samples makeSkid() {
    const double loopSeconds = 0.5;
    // Half a second holds 550 cycles of the 1100 Hz whine, 4 of its vibrato and 8 of its tremolo.
    // A new loop length or rate must keep these whole.
    const std::size_t loop = synth::toSamples(loopSeconds);
    const std::size_t fade = synth::toSamples(0.08);
    // Rendering 0.6 s leaves 0.1 s beyond the loop, more than the 0.08 s the crossfade needs.
    const float renderSeconds = static_cast<float>(loopSeconds + 0.1);
    // The level holds at full, with a very short attack and release, so no swell or fade is heard
    // each time the loop comes round.
    const Envelope steady{0.0005f, 0.0f, 1.0f, 0.003f};

    Samples whine;
    Tone tone = sweep(Wave::TRIANGLE, 1100.0, 1100.0, renderSeconds, 0.3f, steady);
    tone.vibratoHz = 8.0f;
    tone.vibratoSemitones = 0.25f;
    tone.tremoloHz = 16.0f;
    tone.tremoloDepth = 0.4f;
    synth::addTone(whine, 0, tone);
    synth::crossfadeIntoLoop(whine, loop, fade, false);

    Samples hiss;
    synth::addTone(hiss, 0, noise(renderSeconds, steady, 0.5f, 3000.0f, 900.0f, 31));
    synth::crossfadeIntoLoop(hiss, loop, fade, true);
    // Both buffers cover the loop by now, so they can be added sample by sample.
    for (std::size_t i = 0; i < loop; i++) whine[i] += hiss[i];
    return whine;
}

Samples makeJump() {
    Samples out;
    // The pitch rises from 300 to 900 Hz, an octave and a half, in 0.15 s.
    Tone rise = sweep(Wave::PULSE, 300.0, 900.0, 0.15f, 0.4f, Envelope{0.002f, 0.05f, 0.7f, 0.06f});
    rise.duty = 0.25f;
    rise.lowpassHz = 5000.0f;
    synth::addToneAt(out, 0.0, rise);
    return out;
}

Samples makeLanding() {
    Samples out;
    // A lighter and shorter relative of the wall knock: the sine starts higher and the noise lasts
    // only 80 ms.
    synth::addToneAt(out, 0.0, sweep(Wave::SINE, 140.0, 60.0, 0.15f, 0.8f, percussive(0.15f)));
    synth::addToneAt(out, 0.0, noise(0.08f, percussive(0.08f), 0.45f, 900.0f, 0.0f, 41));
    return out;
}

Samples makeFall() {
    Samples out;
    // The whistle drops almost three octaves, from 1400 to 180 Hz, in 1.1 s.
    Tone whistle = sweep(Wave::TRIANGLE, 1400.0, 180.0, 1.1f, 0.5f, Envelope{0.01f, 0.2f, 0.8f, 0.2f});
    whistle.vibratoHz = 6.0f;
    whistle.vibratoSemitones = 0.4f;
    synth::addToneAt(out, 0.0, whistle);
    return out;
}

// Bubbles rising after a splash: short upward blips at seeded random moments and pitches.
void addBubbles(Samples& out, double from, double to, double lowHz, double highHz, int count,
                float volume, std::uint32_t seed) {
    // A single random source supplies both moments and pitches in turn, so adding or reordering
    // calls changes every bubble after that point.
    synth::Noise random(seed);
    for (int i = 0; i < count; i++) {
        // The random value runs from -1 to 1 and is mapped onto the range: for 0.15 to 0.9 s, -1
        // gives 0.15, 0 gives 0.525 and 1 gives 0.9.
        const double when = from + (to - from) * (0.5 + 0.5 * random.next());
        const double pitch = lowHz + (highHz - lowHz) * (0.5 + 0.5 * random.next());
        synth::addToneAt(out, when, sweep(Wave::SINE, pitch, pitch * 1.7, 0.05f, volume, percussive(0.05f)));
    }
}

Samples makeWater() {
    Samples out;
    Tone splash = noise(0.5f, Envelope{0.005f, 0.5f, 0.0f, 0.1f, 2.0f}, 0.7f, 6000.0f, 200.0f, 51);
    // The lowpass slides from 6000 down to 500 Hz, so the splash starts bright and ends dull. The
    // bubbles begin inside it and outlast it.
    splash.lowpassEndHz = 500.0f;
    synth::addToneAt(out, 0.0, splash);
    addBubbles(out, 0.15, 0.9, 400.0, 900.0, 9, 0.3f, 52);
    return out;
}

Samples makeLava() {
    Samples out;
    // The sizzle keeps only what lies above 3000 Hz and the second noise what lies below 220 Hz.
    // The gap between them leaves room for the bubbles, which are lower than those in water.
    Tone sizzle = noise(0.8f, Envelope{0.01f, 0.8f, 0.0f, 0.2f, 1.5f}, 0.45f, 0.0f, 3000.0f, 61);
    sizzle.tremoloHz = 23.0f;
    sizzle.tremoloDepth = 0.6f;
    synth::addToneAt(out, 0.0, sizzle);
    synth::addToneAt(out, 0.0, noise(1.0f, Envelope{0.02f, 1.0f, 0.0f, 0.2f}, 0.8f, 220.0f, 0.0f, 62));
    addBubbles(out, 0.2, 1.0, 150.0, 300.0, 7, 0.35f, 63);
    return out;
}

Samples makeSpinout() {
    Samples out;
    Tone wobble = sweep(Wave::PULSE, 900.0, 280.0, 0.85f, 0.4f, Envelope{0.005f, 0.1f, 0.8f, 0.12f});
    // Vibrato and tremolo share the rate of 12 Hz, so pitch and loudness swing together like
    // something turning round. Change both or they drift apart.
    wobble.vibratoHz = 12.0f;
    wobble.vibratoSemitones = 3.0f;
    wobble.lowpassHz = 4000.0f;
    wobble.tremoloHz = 12.0f;
    wobble.tremoloDepth = 0.3f;
    synth::addToneAt(out, 0.0, wobble);
    return out;
}

Samples makeHit() {
    Samples out;
    Tone crunch = noise(0.45f, Envelope{0.001f, 0.45f, 0.0f, 0.1f, 2.0f}, 0.8f, 3000.0f, 0.0f, 71);
    // The closing lowpass turns the crunch into a low rumble while the saw falls from 220 to 50
    // Hz.
    crunch.lowpassEndHz = 300.0f;
    synth::addToneAt(out, 0.0, crunch);
    synth::addToneAt(out, 0.0, sweep(Wave::SAW, 220.0, 50.0, 0.4f, 0.5f, percussive(0.4f)));
    Tone clank = note(Wave::PULSE, 62, 0.15f, 0.25f, 0.5f);
    // This replaces the held level of a plain note, so the clank dies at once. It starts 20 ms
    // late to stand clear of the first burst.
    clank.envelope = percussive(0.15f);
    synth::addToneAt(out, 0.02, clank);
    return out;
}

// A quick run of pulse notes along a major scale, up or down.
Samples scaleRun(bool upwards) {
    static const int SCALE[] = {0, 2, 4, 5, 7, 9, 11, 12, 14};
    Samples out;
    for (int i = 0; i < 9; i++) {
        // Upwards reads the table from 0 to 14, notes 72 to 86; downwards reads index 8 first and
        // plays the same notes in reverse. The loop count and the 8 both depend on the table
        // having nine entries.
        const int degree = SCALE[upwards ? i : 8 - i];
        Tone step = note(Wave::PULSE, 72 + degree, 0.05f, 0.35f, 0.25f);
        synth::addToneAt(out, 0.055 * i, step);
    }
    return out;
}

Samples makeGrow() { return scaleRun(true); }
Samples makeShrink() { return scaleRun(false); }

// ---- items ----

Samples makeCoin() {
    Samples out;
    synth::addToneAt(out, 0.0, note(Wave::PULSE, 86, 0.05f, 0.35f, 0.5f));
    Tone ring = note(Wave::PULSE, 93, 0.3f, 0.35f, 0.5f);
    // The second note, seven semitones above the first, rings out for 0.3 s instead of holding.
    ring.envelope = Envelope{0.001f, 0.3f, 0.0f, 0.03f, 1.5f};
    synth::addToneAt(out, 0.05, ring);
    return out;
}

// The item roulette: two seconds of quick ticks on changing notes.
Samples makeItemReel() {
    static const int NOTES[] = {76, 79, 83, 81, 84, 79, 88, 86};
    Samples out;
    // Thirty ticks share 1.9 s, about 63 ms each. The last starts near 1.84 s and is over before
    // two seconds have passed. The eight notes repeat three times and then play their first six.
    const double tick = 1.9 / 30.0;
    for (int i = 0; i < 30; i++) {
        Tone blip = note(Wave::PULSE, NOTES[i % 8], 0.025f, 0.35f, 0.125f);
        blip.envelope = Envelope{0.001f, 0.02f, 0.4f, 0.012f};
        synth::addToneAt(out, tick * i, blip);
    }
    return out;
}

Samples makeItem() {
    Samples out;
    synth::addToneAt(out, 0.0, note(Wave::PULSE, 79, 0.06f, 0.3f, 0.25f));
    Tone chord = note(Wave::PULSE, 84, 0.3f, 0.35f, 0.25f);
    // A single voice cycles through the three notes of a major chord 40 times a second, which the
    // ear merges into one chord.
    chord.arpeggio = {0, 4, 7};
    chord.arpeggioHz = 40.0f;
    chord.envelope = Envelope{0.002f, 0.3f, 0.2f, 0.08f};
    synth::addToneAt(out, 0.07, chord);
    return out;
}

Samples makeThrow() {
    Samples out;
    Tone whoosh = noise(0.15f, Envelope{0.03f, 0.15f, 0.3f, 0.08f}, 0.6f, 800.0f, 300.0f, 81);
    // The lowpass opens from 800 to 5000 Hz while the triangle climbs, so the whole sound seems to
    // speed away.
    whoosh.lowpassEndHz = 5000.0f;
    synth::addToneAt(out, 0.0, whoosh);
    synth::addToneAt(out, 0.0, sweep(Wave::TRIANGLE, 500.0, 1200.0, 0.15f, 0.25f, Envelope{0.01f, 0.1f, 0.5f, 0.06f}));
    return out;
}

Samples makeItemDestroy() {
    Samples out;
    for (int i = 0; i < 3; i++) {
        // The bursts last 90 ms but start 35 ms apart, so they overlap. Each has its own seed, 91
        // to 93; identical noise would add up as an echo of itself instead of separate shards.
        synth::addToneAt(out, 0.035 * i, noise(0.09f, percussive(0.09f), 0.55f, 0.0f, 1500.0f,
                                              91 + static_cast<std::uint32_t>(i)));
    }
    synth::addToneAt(out, 0.0, sweep(Wave::SINE, 600.0, 140.0, 0.3f, 0.5f, percussive(0.3f)));
    return out;
}

Samples makeStar() {
    // Lead and bass have 32 entries, and the four drum entries fit into that eight times. The last
    // bar ends on G, which leads back to the C at the start of the loop. There is no tail line,
    // unlike in the jingles that play once.
    Samples out = renderJingle(R"(
tempo 170
steps 4
loop yes
instrument lead pulse duty=0.25 vol=0.45 env=0.002/0.06/0.5/0.04 gate=0.8
instrument bass triangle vol=0.6 env=0.002/0.05/0.8/0.03 gate=0.7
instrument drum drums vol=0.5
pattern a
lead C6 . E6 . G6 E6 C6 . D6 . F6 . A6 F6 D6 . E6 . G6 . B6 G6 E6 . F6 . A6 . C7 . G6 .
bass C3 C4 C3 C4 C3 C4 C3 C4 D3 D4 D3 D4 D3 D4 D3 D4 E3 E4 E3 E4 E3 E4 E3 E4 F3 F4 F3 F4 G3 G4 G3 G4
drum k h s h
song a
)");
    return out;
}

Samples makeBoost() {
    Samples out;
    Tone roar = sweep(Wave::SAW, 110.0, 380.0, 0.6f, 0.5f, Envelope{0.01f, 0.2f, 0.7f, 0.25f});
    // The filter opens from 700 to 4000 Hz as the pitch rises, so the roar gets brighter as well
    // as higher.
    roar.lowpassHz = 700.0f;
    roar.lowpassEndHz = 4000.0f;
    synth::addToneAt(out, 0.0, roar);
    Tone rush = noise(0.5f, Envelope{0.05f, 0.3f, 0.5f, 0.3f}, 0.35f, 8000.0f, 1500.0f, 101);
    synth::addToneAt(out, 0.0, rush);
    Tone zing = sweep(Wave::PULSE, 400.0, 1300.0, 0.25f, 0.2f, Envelope{0.005f, 0.1f, 0.6f, 0.1f});
    zing.duty = 0.25f;
    synth::addToneAt(out, 0.0, zing);
    return out;
}

Samples makeLightning() {
    Samples out;
    // The crack comes first: a short noise burst with a saw plunging from 3000 to 90 Hz. The
    // thunder enters 50 ms later and rolls on for over a second, its loudness swaying seven times
    // a second.
    synth::addToneAt(out, 0.0, noise(0.12f, percussive(0.12f, 1.5f), 0.35f, 7000.0f, 500.0f, 111));
    synth::addToneAt(out, 0.0, sweep(Wave::SAW, 3000.0, 90.0, 0.35f, 0.35f, percussive(0.35f)));
    Tone rumble = noise(1.35f, Envelope{0.05f, 1.3f, 0.0f, 0.2f, 1.5f}, 1.0f, 250.0f, 0.0f, 112);
    rumble.tremoloHz = 7.0f;
    rumble.tremoloDepth = 0.5f;
    synth::addToneAt(out, 0.05, rumble);
    return out;
}

// A homing shell's warning: two beeps a loop, silent across the seam.
Samples makeRedShell() {
    const std::size_t loop = synth::toSamples(0.6);
    Samples out;
    for (int i = 0; i < 2; i++) {
        // The beeps are notes 93 and 88 at 0.01 and 0.31 s. The second is over by 0.42 s, well
        // before the seam at 0.6 s, and the next round's first beep follows after the same 0.3 s.
        Tone beep = note(Wave::PULSE, 93 - 5 * i, 0.09f, 0.4f, 0.25f);
        beep.envelope = Envelope{0.003f, 0.03f, 0.7f, 0.02f};
        synth::addToneAt(out, 0.01 + 0.3 * i, beep);
    }
    synth::foldIntoLoop(out, loop);
    return out;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. It stores the functions without running them; no sound is rendered by asking for
// the list.
const std::vector<EffectRecipe>& effectRecipes() {
    static const std::vector<EffectRecipe> RECIPES = {
        {"zenterralogo", false, makeLogoChime},
        {"menuselect", false, makeMenuSelect},
        {"menuback", false, makeMenuBack},
        {"menumove", false, makeMenuMove},
        {"racestart", false, makeRaceStart},
        {"cloudmarshalwarning", true, makeCloudmarshalWarning},
        {"thud", false, makeThud},
        {"thudpipe", false, makeThudPipe},
        {"finallap", false, makeFinalLap},
        {"goal", false, makeGoal},
        {"win", false, makeWin},
        {"lose", false, makeLose},
        {"engine", true, makeEngine},
        {"brake", false, makeBrake},
        {"skid", true, makeSkid},
        {"jump", false, makeJump},
        {"landing", false, makeLanding},
        {"fall", false, makeFall},
        {"water", false, makeWater},
        {"lava", false, makeLava},
        {"spinout", false, makeSpinout},
        {"hit", false, makeHit},
        {"grow", false, makeGrow},
        {"shrink", false, makeShrink},
        {"coin", false, makeCoin},
        {"itemreel", false, makeItemReel},
        {"item", false, makeItem},
        {"throw", false, makeThrow},
        {"itemdestroy", false, makeItemDestroy},
        {"star", true, makeStar},
        {"boost", false, makeBoost},
        {"lightning", false, makeLightning},
        {"redshell", true, makeRedShell},
    };
    return RECIPES;
}

}  // namespace assetgen
