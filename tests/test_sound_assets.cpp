// Checks the generated sound effects and music in build/assets: every file the game loads is
// there, decodes, lasts as long as its moment needs, is audible without clipping, sits at the
// shared loudness, and every sound the game loops runs from its end into its start unbroken.
#include <gtest/gtest.h>

#include <unistd.h>

#include <SFML/Audio/InputSoundFile.hpp>
#include <SFML/Audio/OutputSoundFile.hpp>

#include <SFML/System/Err.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "shared/definitions.h"

namespace {

constexpr std::size_t WHOLE_FILE = static_cast<std::size_t>(-1);

struct Decoded {
    bool ok = false;
    unsigned sampleRate = 0;
    std::size_t totalFrames = 0;  // of the whole file, from its header
    std::vector<std::vector<float>> channels;

    std::size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
    double seconds() const { return sampleRate ? static_cast<double>(totalFrames) / sampleRate : 0.0; }
    std::vector<float> mono() const {
        std::vector<float> mix(frames(), 0.0f);
        for (const auto& channel : channels) {
            for (std::size_t i = 0; i < mix.size(); i++) mix[i] += channel[i] / channels.size();
        }
        return mix;
    }
};

// Decodes frameCount frames from firstFrame on (a negative start counts from the end); decoding
// costs time, so the checks that need only part of a file read only that part.
Decoded decode(const std::string& path, long long firstFrame = 0, std::size_t frameCount = WHOLE_FILE) {
    Decoded result;
    sf::InputSoundFile file;
    if (!file.openFromFile(path) || file.getChannelCount() == 0) return result;
    const unsigned count = file.getChannelCount();
    result.sampleRate = file.getSampleRate();
    result.totalFrames = file.getSampleCount() / count;
    const long long total = static_cast<long long>(result.totalFrames);
    const long long start = std::clamp(firstFrame < 0 ? total + firstFrame : firstFrame, 0LL, total);
    const std::size_t available = static_cast<std::size_t>(total - start);
    file.seek(static_cast<sf::Uint64>(start) * count);
    std::vector<sf::Int16> interleaved(std::min(frameCount, available) * count);
    interleaved.resize(file.read(interleaved.data(), interleaved.size()));
    result.channels.assign(count, std::vector<float>(interleaved.size() / count));
    for (std::size_t i = 0; i < result.frames(); i++) {
        for (unsigned c = 0; c < count; c++) result.channels[c][i] = interleaved[i * count + c] / 32768.0f;
    }
    result.ok = result.frames() > 0;
    return result;
}

float peakOf(const Decoded& sound) {
    float peak = 0.0f;
    for (const auto& channel : sound.channels) {
        for (const float s : channel) peak = std::max(peak, std::fabs(s));
    }
    return peak;
}

// RMS over all channels of the loudest 0.3 s (the whole sound when shorter): how loud the
// sound strikes the ear.
float loudnessOf(const Decoded& sound) {
    const std::size_t frames = sound.frames();
    if (frames == 0) return 0.0f;
    const std::size_t window = std::min<std::size_t>(frames, sound.sampleRate * 3 / 10);
    std::vector<double> power(frames, 0.0);
    for (const auto& channel : sound.channels) {
        for (std::size_t i = 0; i < frames; i++) power[i] += static_cast<double>(channel[i]) * channel[i];
    }
    double sum = 0.0, loudest = 0.0;
    for (std::size_t i = 0; i < frames; i++) {
        sum += power[i];
        if (i >= window) sum -= power[i - window];
        if (i + 1 >= window) loudest = std::max(loudest, sum);
    }
    return static_cast<float>(std::sqrt(loudest / window / sound.channels.size()));
}

double rmsOf(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t i = from; i < to; i++) sum += static_cast<double>(samples[i]) * samples[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

// The step from the last sample back to the first, against the largest step between
// neighbouring samples just before and just after the seam. A click is a step far out of line
// with the signal around it. Returns the step and the allowance it must stay within.
struct Seam {
    float step;
    float allowance;
};

Seam seamOf(const std::vector<float>& samples) {
    constexpr std::size_t NEIGHBOURHOOD = 256;
    constexpr float CODEC_NOISE = 0.01f;
    const std::size_t n = samples.size();
    float largest = 0.0f;
    for (std::size_t i = 0; i + 1 < std::min(n, NEIGHBOURHOOD); i++) {
        largest = std::max(largest, std::fabs(samples[i + 1] - samples[i]));
        largest = std::max(largest, std::fabs(samples[n - 1 - i] - samples[n - 2 - i]));
    }
    return {std::fabs(samples.front() - samples.back()), 2.0f * largest + CODEC_NOISE};
}

struct Expected {
    std::string path;
    double minSeconds;
    double maxSeconds;
    bool looped;
    bool continuous;  // a loop that never pauses, so it must not fall silent at its seam
    bool music;
};

std::vector<Expected> expectedSounds() {
    std::vector<Expected> table = {
        {"assets/sfx/zenterralogo.ogg", 1.0, 2.6, false, false, false},
        {"assets/sfx/menuselect.ogg", 0.05, 0.4, false, false, false},
        {"assets/sfx/menuback.ogg", 0.05, 0.4, false, false, false},
        {"assets/sfx/menumove.ogg", 0.02, 0.2, false, false, false},
        {"assets/sfx/racestart.ogg", 4.2, 6.0, false, false, false},
        {"assets/sfx/cloudmarshalwarning.ogg", 0.3, 3.0, true, false, false},
        {"assets/sfx/thud.ogg", 0.1, 0.6, false, false, false},
        {"assets/sfx/thudpipe.ogg", 0.1, 0.6, false, false, false},
        {"assets/sfx/finallap.ogg", 1.2, 3.5, false, false, false},
        {"assets/sfx/goal.ogg", 0.8, 2.5, false, false, false},
        {"assets/sfx/win.ogg", 1.5, 4.0, false, false, false},
        {"assets/sfx/lose.ogg", 1.5, 4.0, false, false, false},
        {"assets/sfx/engine.ogg", 0.5, 3.0, true, true, false},
        {"assets/sfx/brake.ogg", 0.2, 0.8, false, false, false},
        {"assets/sfx/skid.ogg", 0.2, 2.0, true, true, false},
        {"assets/sfx/jump.ogg", 0.1, 0.5, false, false, false},
        {"assets/sfx/landing.ogg", 0.08, 0.5, false, false, false},
        {"assets/sfx/fall.ogg", 0.8, 2.0, false, false, false},
        {"assets/sfx/water.ogg", 0.5, 1.6, false, false, false},
        {"assets/sfx/lava.ogg", 0.6, 1.8, false, false, false},
        {"assets/sfx/spinout.ogg", 0.6, 1.4, false, false, false},
        {"assets/sfx/hit.ogg", 0.3, 1.0, false, false, false},
        {"assets/sfx/grow.ogg", 0.3, 1.0, false, false, false},
        {"assets/sfx/shrink.ogg", 0.3, 1.0, false, false, false},
        {"assets/sfx/coin.ogg", 0.15, 0.6, false, false, false},
        {"assets/sfx/itemreel.ogg", 1.7, 2.3, false, false, false},
        {"assets/sfx/item.ogg", 0.2, 0.8, false, false, false},
        {"assets/sfx/throw.ogg", 0.15, 0.6, false, false, false},
        {"assets/sfx/itemdestroy.ogg", 0.2, 0.7, false, false, false},
        {"assets/sfx/star.ogg", 1.0, 6.0, true, true, false},
        {"assets/sfx/boost.ogg", 0.4, 1.2, false, false, false},
        {"assets/sfx/lightning.ogg", 0.8, 2.2, false, false, false},
        {"assets/sfx/redshell.ogg", 0.2, 1.5, true, false, false},
        {"assets/music/menu_title_screen.ogg", 10.0, 90.0, true, true, true},
        {"assets/music/menu_player_circuit.ogg", 10.0, 90.0, true, true, true},
        {"assets/music/circuit_opening.ogg", 8.0, 16.0, false, false, true},
        {"assets/music/tournament_win.ogg", 6.0, 60.0, true, true, true},
        {"assets/music/tournament_lose.ogg", 6.0, 60.0, true, true, true},
    };
    // Each circuit: at least 30 s of its own music before it repeats, also when sped up.
    for (const std::string& folder : CIRCUIT_ASSET_NAMES) {
        table.push_back({folder + "/music.ogg", 30.0, 90.0, true, true, true});
        table.push_back({folder + "/final_lap.ogg", 30.0, 90.0, true, true, true});
    }
    return table;
}

TEST(SoundAssets, EveryFileDecodesAndLastsAsLongAsItsMoment) {
    constexpr std::size_t FIRST_FRAMES = 4096;
    for (const Expected& expected : expectedSounds()) {
        SCOPED_TRACE(expected.path);
        const Decoded file = decode(expected.path, 0, FIRST_FRAMES);
        ASSERT_TRUE(file.ok) << "missing or undecodable";
        EXPECT_EQ(file.sampleRate, 44100u);
        EXPECT_GE(file.seconds(), expected.minSeconds);
        EXPECT_LE(file.seconds(), expected.maxSeconds);
    }
}

// Every sound is clearly audible and stays clear of full scale; the effects strike the ear
// equally hard, and the music sits a little under them.
TEST(SoundAssets, NothingClipsEffectsAreEvenAndMusicSitsJustUnderThem) {
    constexpr float CLIP_LEVEL = 0.999f;
    const float evenness = std::pow(10.0f, 3.0f / 20.0f);  // 3 dB either way
    std::vector<float> effects;
    std::map<std::string, float> levels;
    for (const Expected& expected : expectedSounds()) {
        SCOPED_TRACE(expected.path);
        const Decoded file = decode(expected.path);
        ASSERT_TRUE(file.ok);
        EXPECT_GT(peakOf(file), 0.2f);
        EXPECT_LT(peakOf(file), CLIP_LEVEL);
        levels[expected.path] = loudnessOf(file);
        if (!expected.music) effects.push_back(levels[expected.path]);
    }
    std::sort(effects.begin(), effects.end());
    const float median = effects[effects.size() / 2];
    EXPECT_GT(median, 0.1f);
    for (const Expected& expected : expectedSounds()) {
        SCOPED_TRACE(expected.path);
        const float level = levels[expected.path];
        if (expected.music) {
            EXPECT_LT(level, median * std::pow(10.0f, -1.0f / 20.0f)) << "music must sit under the effects";
            EXPECT_GT(level, median * std::pow(10.0f, -8.0f / 20.0f)) << "music too faint beside the effects";
        } else {
            EXPECT_LT(level, median * evenness);
            EXPECT_GT(level, median / evenness);
        }
    }
}

TEST(SoundAssets, LoopedSoundsRunFromTheirEndIntoTheirStart) {
    constexpr double EDGE_SECONDS = 0.25;
    constexpr double LEAST_EDGE_RMS = 0.02;
    for (const Expected& expected : expectedSounds()) {
        if (!expected.looped) continue;
        SCOPED_TRACE(expected.path);
        const std::size_t edge = static_cast<std::size_t>(EDGE_SECONDS * 44100);
        const Decoded head = decode(expected.path, 0, edge);
        const Decoded tail = decode(expected.path, -static_cast<long long>(edge), edge);
        ASSERT_TRUE(head.ok && tail.ok);
        ASSERT_EQ(head.channels.size(), tail.channels.size());
        for (std::size_t c = 0; c < head.channels.size(); c++) {
            // The loop as heard across its seam: its start follows its end.
            std::vector<float> edges = head.channels[c];
            edges.insert(edges.end(), tail.channels[c].begin(), tail.channels[c].end());
            const Seam seam = seamOf(edges);
            EXPECT_LE(seam.step, seam.allowance);
        }
        if (!expected.continuous) continue;
        const std::vector<float> start = head.mono(), end = tail.mono();
        EXPECT_GT(rmsOf(start, 0, start.size()), LEAST_EDGE_RMS) << "the loop starts with a gap";
        EXPECT_GT(rmsOf(end, 0, end.size()), LEAST_EDGE_RMS) << "the loop ends with a gap";
    }
}

TEST(SoundLoopSeam, TellsAWholeNumberOfCyclesFromACutOne) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
        ("rallora_seam_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // A 100 Hz tone repeats every 441 samples: 44100 samples hold 100 whole cycles, 110 more
    // samples end the file a quarter cycle on, at the crest, while the loop restarts at zero.
    const std::pair<std::size_t, bool> cases[] = {{44100, true}, {44210, false}};
    for (const auto& [length, seamless] : cases) {
        const std::string path = (folder / ("tone" + std::to_string(length) + ".ogg")).string();
        std::vector<sf::Int16> samples(length);
        for (std::size_t i = 0; i < length; i++) {
            samples[i] = static_cast<sf::Int16>(std::lround(16000.0 * std::sin(6.283185307179586 * i / 441.0)));
        }
        {
            sf::OutputSoundFile out;
            ASSERT_TRUE(out.openFromFile(path, 44100, 1));
            out.write(samples.data(), samples.size());
        }
        const Decoded file = decode(path);
        ASSERT_TRUE(file.ok);
        const Seam seam = seamOf(file.channels[0]);
        EXPECT_EQ(seam.step <= seam.allowance, seamless) << "length " << length;
    }
    std::filesystem::remove_all(folder);
}

TEST(SoundAssets, EachCircuitHasItsOwnTuneAndAFasterFinalLap) {
    constexpr std::size_t OPENING_FRAMES = 5 * 44100;
    std::vector<std::vector<float>> openings;
    for (const std::string& folder : CIRCUIT_ASSET_NAMES) {
        SCOPED_TRACE(folder);
        const Decoded normal = decode(folder + "/music.ogg", 0, OPENING_FRAMES);
        const Decoded finalLap = decode(folder + "/final_lap.ogg", 0, 1);
        ASSERT_TRUE(normal.ok && finalLap.ok);
        ASSERT_EQ(normal.frames(), OPENING_FRAMES);
        EXPECT_LT(finalLap.seconds(), 0.92 * normal.seconds());
        openings.push_back(normal.mono());
    }
    for (std::size_t a = 0; a < openings.size(); a++) {
        for (std::size_t b = a + 1; b < openings.size(); b++) {
            std::vector<float> difference(openings[a].size());
            for (std::size_t i = 0; i < difference.size(); i++) difference[i] = openings[a][i] - openings[b][i];
            EXPECT_GT(rmsOf(difference, 0, difference.size()), 0.05) << "circuits " << a << " and " << b;
        }
    }
}

// The engine is a low hum: the game raises its pitch up to two times, which must not turn it
// into a whine. A sound's brightness shows in how much larger its sample-to-sample steps are
// than its swing; for a hum centred near a few hundred Hz the ratio stays small.
TEST(SoundAssets, EngineIsALowHumThatStaysLowAtTwiceItsPitch) {
    const Decoded engine = decode("assets/sfx/engine.ogg");
    ASSERT_TRUE(engine.ok);
    const std::vector<float> mono = engine.mono();
    std::vector<float> steps(mono.size() - 1);
    for (std::size_t i = 0; i + 1 < mono.size(); i++) steps[i] = mono[i + 1] - mono[i];
    const double brightness = rmsOf(steps, 0, steps.size()) / rmsOf(mono, 0, mono.size());
    const double centreHz = brightness * engine.sampleRate / 6.283185307179586;
    EXPECT_LT(centreHz * 2.0, 1500.0);
    EXPECT_GT(centreHz, 40.0);
}

// The game's own loader finds and decodes every file: the audio library complains about
// nothing, and every effect with a file has its buffer filled.
TEST(SoundAssets, TheAudioManagerLoadsEveryFileWithoutComplaint) {
    const SFX withoutFile[] = {SFX(8), SFX(9), SFX(10), SFX(16), SFX(19), SFX(20),
                               SFX(21), SFX(22), SFX(38), SFX(43)};
    std::ostringstream complaints;
    std::streambuf* const errors = sf::err().rdbuf(complaints.rdbuf());
    Audio::loadDing();
    Audio::loadAll();
    for (const std::string& folder : CIRCUIT_ASSET_NAMES) Audio::loadCircuit(folder);
    sf::err().rdbuf(errors);
    EXPECT_EQ(complaints.str(), "");
    ASSERT_FALSE(Audio::isSilent()) << "this test needs a sound device (or OpenAL's wave back end)";
    for (int value = 0; value < Audio::NUM_SFX; value++) {
        const SFX sfx = static_cast<SFX>(value);
        if (std::find(std::begin(withoutFile), std::end(withoutFile), sfx) != std::end(withoutFile)) continue;
        EXPECT_GT(Audio::getBuffer(sfx)->getSampleCount(), 0u) << "effect " << value;
    }
}

}  // namespace
