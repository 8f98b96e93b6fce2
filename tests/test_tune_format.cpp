// The sound generator's own pieces: the tune format, the way tunes are played into loops, and
// the levelling every file goes through before it is written.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "soundfile.h"
#include "synth.h"
#include "tune.h"
#include "tunerenderer.h"

namespace {

using namespace assetgen;

// Pattern a's lead line comes to 12 steps: C4, hold, F#3, rest, Bb5, the group's four, E4 and two
// rests. The song plays a once and b twice, each b three semitones down, so the whole tune is 12 +
// 4 + 4 = 20 steps. The tests below count on these positions and on that total; a change here
// shifts both.
const char* const SMALL_TUNE = R"(
# two instruments, two patterns
tempo 120
steps 4
loop yes
final-lap tempo=1.25 transpose=2
instrument lead pulse duty=0.25 vol=0.5 env=0.01/0.1/0.6/0.05
instrument drum drums vol=0.5
pattern a
lead C4 - F#3 .  Bb5:047 [ - . ]2 E4 . .
drum k . h .
pattern b
lead A4 - - -
song a b-3*2
)";

// A failed parse is reported with the parser's own message but does not stop the caller, because
// EXPECT is not fatal and the tune is returned either way.
Tune parsed(const std::string& text) {
    Tune tune;
    std::string error;
    EXPECT_TRUE(parseTune(text, tune, error)) << error;
    return tune;
}

// Checks the header settings first, then pattern a step by step against its text, then the order
// in which the song strings the patterns together.
TEST(TuneFormat, ReadsNotesHoldsRestsGroupsAndTheSongOrder) {
    const Tune tune = parsed(SMALL_TUNE);
    EXPECT_EQ(tune.tempo, 120.0);
    EXPECT_TRUE(tune.loop);
    EXPECT_TRUE(tune.hasFinalLap);
    EXPECT_EQ(tune.finalLapTempo, 1.25);
    EXPECT_EQ(tune.finalLapTranspose, 2);
    ASSERT_EQ(tune.instruments.size(), 2u);
    EXPECT_FLOAT_EQ(tune.instruments[0].duty, 0.25f);
    EXPECT_FLOAT_EQ(tune.instruments[0].envelope.sustain, 0.6f);
    EXPECT_TRUE(tune.instruments[1].drums);

    const Pattern& a = tune.patterns.at("a");
    ASSERT_EQ(a.length, 12u);  // "[ - . ]2" counts four steps
    const std::vector<Step>& lead = a.channels.at("lead");
    EXPECT_EQ(lead[0].kind, Step::NOTE);
    EXPECT_EQ(lead[0].midiNote, 60);  // C4
    EXPECT_EQ(lead[1].kind, Step::HOLD);
    EXPECT_EQ(lead[2].midiNote, 54);  // F#3, not a comment
    EXPECT_EQ(lead[3].kind, Step::REST);
    EXPECT_EQ(lead[4].midiNote, 82);  // Bb5
    // Each digit after the colon is a semitone offset from the written note, so ":047" becomes 0,
    // 4, 7.
    EXPECT_EQ(lead[4].arpeggio, (std::vector<int>{0, 4, 7}));
    EXPECT_EQ(lead[6].kind, Step::REST);  // the group, twice
    EXPECT_EQ(lead[7].kind, Step::HOLD);
    EXPECT_EQ(lead[8].kind, Step::REST);
    EXPECT_EQ(lead[9].midiNote, 64);
    EXPECT_EQ(a.channels.at("drum")[8].drums, "k");  // the four drum steps play three times

    ASSERT_EQ(tune.song.size(), 3u);
    EXPECT_EQ(tune.song[0].pattern, "a");
    // "b-3*2" is unrolled into two entries of the song, and both carry the transposition of -3.
    EXPECT_EQ(tune.song[1].pattern, "b");
    EXPECT_EQ(tune.song[1].transpose, -3);
    EXPECT_EQ(tune.song[2].transpose, -3);
}

// The two b lines are joined, not replaced: C3 with five holds, then six more holds, 12 steps in
// all. That longest channel sets the pattern's length, and the four drum steps repeat under it.
TEST(TuneFormat, AShortLineRepeatsToFillItsPattern) {
    const Tune tune = parsed(
        "instrument d drums\ninstrument b triangle\npattern p\nd k . h .\nb C3 [ - ]5\nb [ - ]6\nsong p\n");
    const Pattern& p = tune.patterns.at("p");
    ASSERT_EQ(p.length, 12u);
    const std::vector<Step>& drums = p.channels.at("d");
    ASSERT_EQ(drums.size(), 12u);
    EXPECT_EQ(drums[4].drums, "k");
    // Step 10 is 10 % 4 = 2 in the drum line, its "h"; step 11 falls on the closing rest.
    EXPECT_EQ(drums[10].drums, "h");
    EXPECT_EQ(drums[11].kind, Step::REST);
}

TEST(TuneFormat, RefusesBrokenTunesNamingTheLine) {
    const std::string header = "instrument lead pulse\ninstrument drum drums\n";
    // Each pair is a body and a part of the message it must cause. Three lead steps against four
    // drum steps fail because 3 does not divide 4. In the last case one pattern is 4 x 8192 =
    // 32768 steps, just at the limit, and it is playing it twice that goes over, so the song line
    // is the one named.
    const std::pair<std::string, std::string> cases[] = {
        {"pattern a\nlead C4 H4\nsong a\n", "line 4: bad note 'H4'"},
        {"pattern a\nlead C10\nsong a\n", "line 4: bad octave"},
        {"pattern a\nbass C4\nsong a\n", "line 4: unknown instrument or keyword 'bass'"},
        {"pattern a\ndrum kz\nsong a\n", "line 4: unknown drum 'z'"},
        {"pattern a\nlead C4 [ D4 E4\nsong a\n", "line 4: '[' without ']'"},
        {"pattern a\nlead C4 D4 E4\ndrum k . . .\nsong a\n", "do not fill its 4 steps"},
        {"pattern a\nlead C4\nsong b\n", "unknown pattern 'b'"},
        {"pattern a\nlead C4\n", "no song line"},
        {"tempo fast\n", "line 3: 'fast' is not a number"},
        {"instrument lead saw\n", "line 3: instrument defined twice"},
        {"instrument x pulse wobble=3\n", "line 3: unknown instrument setting 'wobble'"},
        {"loop maybe\n", "line 3: loop is yes or no"},
        // Numbers past what an int holds, and repetitions past what memory holds.
        {"steps 1e20\n", "line 3: '1e20' is not a whole number"},
        {"instrument x pulse echo=1/0.5/1e12\n", "line 3: '1/0.5/1e12' is not a whole number"},
        {"pattern a\nlead [ C4 ]2000000000\nsong a\n", "line 4: longer than 32768 steps"},
        {"pattern a\nlead C4\nsong a*2000000000\n", "line 5: longer than 32768 steps"},
        {"pattern a\nlead [ C4 - - - ]8192\nsong a a\n", "line 5: longer than 32768 steps"},
    };
    for (const auto& [body, message] : cases) {
        Tune tune;
        std::string error;
        EXPECT_FALSE(parseTune(header + body, tune, error)) << body;
        // The expected text may stand anywhere in the message, so the cases need not spell out its
        // full wording.
        EXPECT_NE(error.find(message), std::string::npos) << "got: " << error;
    }
}

std::size_t samplesFor(double seconds) { return synth::toSamples(seconds); }

// A loop must be as long as its steps and no longer, with no tail added, or it would drift from
// the beat at each repeat.
TEST(TunePlaying, ALoopLastsExactlyItsStepsAndAFinalLapIsShorter) {
    const Tune tune = parsed(SMALL_TUNE);
    // 12 + 4 + 4 steps of a sixteenth at 120 beats a minute: 20 x 0.125 s.
    const StereoSamples normal = renderTune(tune, PlayStyle());
    EXPECT_EQ(normal.left.size(), samplesFor(20 * 0.125));
    EXPECT_EQ(normal.right.size(), normal.left.size());
    // The tempo factor divides the duration: 2.5 s / 1.25 = 2 s. The second value is the same
    // shift as on the tune's final-lap line, and it must not affect the length.
    const StereoSamples faster = renderTune(tune, PlayStyle{1.25, 2});
    EXPECT_EQ(faster.left.size(), samplesFor(20 * 0.125 / 1.25));
}

// The same body is played as a loop and as a tune that ends. Seven rests put the note on the
// eighth step, from 0.875 s to 1 s, so whatever sounds after 1 s is its release.
TEST(TunePlaying, ATuneThatEndsKeepsItsTailAndALoopLaysItOverItsStart) {
    // One long note on the last step: its release rings past the end.
    const std::string body =
        "tempo 120\nsteps 4\ninstrument bell sine vol=0.5 env=0.001/0.01/1/0.5\n"
        "pattern p\nbell . . . . . . . A4\nsong p\n";
    const std::size_t loopLength = samplesFor(8 * 0.125);
    // The first 0.1 s lies well inside the opening rests, so sound found there can only be the
    // ringing laid over from the end.
    const std::size_t earlyPart = samplesFor(0.1);

    Tune looped = parsed("loop yes\n" + body);
    const StereoSamples loop = renderTune(looped, PlayStyle());
    ASSERT_EQ(loop.left.size(), loopLength);
    EXPECT_GT(synth::peak(synth::Samples(loop.left.begin(), loop.left.begin() + earlyPart)), 0.1f)
        << "the ringing of the last note must carry on at the start of the loop";

    Tune once = parsed("loop no\ntail 1.0\n" + body);
    const StereoSamples single = renderTune(once, PlayStyle());
    // The tail is added to the eight steps: 1 s + 1 s. The half-second release has run out before
    // the tail does, which is why the last sample has to be near zero.
    ASSERT_EQ(single.left.size(), loopLength + samplesFor(1.0));
    EXPECT_EQ(synth::peak(synth::Samples(single.left.begin(), single.left.begin() + earlyPart)), 0.0f);
    EXPECT_GT(synth::peak(synth::Samples(single.left.begin() + loopLength, single.left.end())), 0.1f);
    EXPECT_LT(std::fabs(single.left.back()), 1e-3f) << "a tune that ends fades to nothing";
}

TEST(SoundLevels, LevellingReachesTheTargetWithoutPassingTheCeiling) {
    // A quiet hum and a hiss with loud cracks in it both end at the target loudness; the
    // cracks are rounded off under the ceiling.
    synth::Samples hum(synth::SAMPLE_RATE), crackle(synth::SAMPLE_RATE);
    synth::Noise noise(3);
    for (std::size_t i = 0; i < hum.size(); i++) {
        hum[i] = 0.05f * static_cast<float>(std::sin(synth::TAU * 110.0 * i / synth::SAMPLE_RATE));
        // Every 2000th sample is scaled 20 times as strongly as the hiss between. A plain gain
        // that brought the hiss up to the target would carry the cracks along with it.
        crackle[i] = (i % 2000 == 0 ? 2.0f : 0.1f) * noise.next();
    }
    for (synth::Samples* sound : {&hum, &crackle}) {
        // levelTo changes the channels in place, so each sound is copied into a one-channel list
        // first.
        std::vector<synth::Samples> channels = {*sound};
        levelTo(channels, EFFECT_LOUDNESS);
        EXPECT_NEAR(loudness(channels), EFFECT_LOUDNESS, 0.01f);
        EXPECT_LE(synth::peak(channels[0]), PEAK_CEILING);
    }
}

TEST(SoundLoops, CrossfadeAndFoldJoinTheEndToTheStart) {
    // A ramp rendered past the loop end: the crossfade starts the loop where the overrun
    // continued, and fades into the ramp's own start by the end of the fade.
    synth::Samples ramp(1200);
    // Every sample's value tells its place in the ramp, so a value in the result shows where it
    // came from. A tolerance of 0.01 is about 12 samples.
    for (std::size_t i = 0; i < ramp.size(); i++) ramp[i] = static_cast<float>(i) / 1200.0f;
    synth::Samples faded = ramp;
    // The loop is cut to 1000 samples and the fade covers the first 100. Sample 0 becomes about
    // 1000/1200 = 0.83, following on from sample 999; by sample 99 the ramp's own 0.08 is back,
    // and sample 500 lies outside the fade.
    synth::crossfadeIntoLoop(faded, 1000, 100, false);
    ASSERT_EQ(faded.size(), 1000u);
    EXPECT_NEAR(faded[0], ramp[1000], 0.01f);
    EXPECT_NEAR(faded[99], ramp[99], 0.01f);
    EXPECT_EQ(faded[500], ramp[500]);

    synth::Samples folded = {1, 2, 3, 4, 10, 20};
    // Folding adds the overrun to the start where a crossfade would blend it: 1 + 10 = 11 and 2 +
    // 20 = 22, with the rest left alone. Such small whole numbers are exact in floating point, so
    // they can be compared for equality.
    synth::foldIntoLoop(folded, 4);
    EXPECT_EQ(folded, (synth::Samples{11, 22, 3, 4}));
}

}  // namespace
