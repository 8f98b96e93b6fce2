#pragma once

// Helpers for tests that listen to what the audio manager plays. OpenAL Soft's wave back end
// writes everything the process plays into a WAV file; each test process gets its own file,
// chosen before the process opens its audio device.

#include <SFML/Audio/OutputSoundFile.hpp>
#include <SFML/System/Sleep.hpp>

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace audiotest {

constexpr unsigned int SAMPLE_RATE = 44100;
constexpr unsigned int RECORDED_CHANNELS = 2;

// A fresh empty folder for the files of one test.
inline std::filesystem::path makeTempDir(const std::string& name) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("rallora-" + name + "-" + std::to_string(static_cast<long>(::getpid())));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Writes a mono sine tone (WAV or OGG, by the file's extension).
inline void writeTone(const std::filesystem::path& file, float seconds, float frequency,
                      float amplitude = 0.5f) {
    std::filesystem::create_directories(file.parent_path());
    const std::size_t count = static_cast<std::size_t>(seconds * SAMPLE_RATE);
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; i++) {
        const double phase = 2.0 * M_PI * frequency * static_cast<double>(i) / SAMPLE_RATE;
        samples[i] = static_cast<std::int16_t>(std::lround(amplitude * 32767.0 * std::sin(phase)));
    }
    sf::OutputSoundFile out;
    ASSERT_TRUE(out.openFromFile(file.string(), SAMPLE_RATE, 1));
    out.write(samples.data(), samples.size());
}

// The name of this process's recording: the test it runs, when it runs one alone (as CTest
// runs them), else the process's own number.
inline std::string recordingName() {
    const std::string filter = ::testing::GTEST_FLAG(filter);
    if (filter.find_first_of("*?:-") == std::string::npos) return filter;
    return "tests-" + std::to_string(static_cast<long>(::getpid()));
}

// The recording of this process: the first call points OpenAL at a file of its own. The test
// program makes that call before any test, so that whatever test opens the audio device, the
// device writes there.
inline std::filesystem::path recordingPath() {
    static const std::filesystem::path path = [] {
        const std::string name = recordingName();
        const std::filesystem::path dir = std::filesystem::absolute("test-audio");
        std::filesystem::create_directories(dir);
        const std::filesystem::path wave = dir / (name + ".wav");
        const std::filesystem::path conf = dir / (name + ".conf");
        std::filesystem::remove(wave);
        // Float samples: integer output would be dithered, and silence would not be zero.
        std::ofstream(conf) << "[general]\ndrivers=wave\nsample-type=float32\nchannels=stereo\n"
                            << "frequency=" << SAMPLE_RATE << "\nhrtf=false\n[wave]\nfile="
                            << wave.string() << "\n";
        ::setenv("ALSOFT_CONF", conf.c_str(), 1);
        return wave;
    }();
    return path;
}

// Whether a test of this process listened to its recording (the others' recordings are not
// kept).
inline bool& recordingListenedTo() {
    static bool listened = false;
    return listened;
}

// Removes the recording unless a test listened to it.
inline void forgetRecordingNobodyListenedTo() {
    if (recordingListenedTo()) return;
    std::error_code ignored;
    std::filesystem::remove(recordingPath(), ignored);
    std::filesystem::path conf = recordingPath();
    std::filesystem::remove(conf.replace_extension(".conf"), ignored);
}

// The interleaved stereo float samples recorded so far (the header's sizes are only written
// when the device closes, so the data runs to the end of the file).
inline std::vector<float> readRecording() {
    recordingListenedTo() = true;
    std::ifstream in(recordingPath(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t data = bytes.find("data");
    if (data == std::string::npos) {
        return {};
    }
    const std::size_t begin = data + 8;
    std::vector<float> samples((bytes.size() - begin) / sizeof(float));
    std::memcpy(samples.data(), bytes.data() + begin, samples.size() * sizeof(float));
    return samples;
}

inline std::size_t recordedFrames() {
    recordingListenedTo() = true;
    constexpr std::size_t HEADER_SEARCH = 256;
    std::ifstream in(recordingPath(), std::ios::binary);
    std::string head(HEADER_SEARCH, '\0');
    in.read(&head[0], HEADER_SEARCH);
    head.resize(static_cast<std::size_t>(in.gcount()));
    const std::size_t data = head.find("data");
    if (data == std::string::npos) {
        return 0;
    }
    std::error_code error;
    const auto size = std::filesystem::file_size(recordingPath(), error);
    const std::size_t begin = data + 8;
    return error || size < begin ? 0 : (size - begin) / (sizeof(float) * RECORDED_CHANNELS);
}

// Waits until the recording holds at least the given number of frames (the back end writes
// in real time, a little behind). False after a generous timeout.
inline bool waitForFrames(std::size_t frames) {
    constexpr int MAX_WAIT_MS = 15000;
    constexpr int STEP_MS = 20;
    for (int waited = 0; waited < MAX_WAIT_MS; waited += STEP_MS) {
        if (recordedFrames() >= frames) {
            return true;
        }
        sf::sleep(sf::milliseconds(STEP_MS));
    }
    return false;
}

inline std::size_t framesOf(float seconds) {
    return static_cast<std::size_t>(seconds * SAMPLE_RATE);
}

// Largest absolute sample in frames [first, last).
inline float peak(const std::vector<float>& samples, std::size_t first, std::size_t last) {
    float result = 0.0f;
    for (std::size_t i = first * RECORDED_CHANNELS;
         i < last * RECORDED_CHANNELS && i < samples.size(); i++) {
        result = std::max(result, std::fabs(samples[i]));
    }
    return result;
}

// Frequency of a steady tone in frames [first, last) of the left channel, from the upward
// zero crossings (silence before or after the tone does not matter).
inline double toneFrequency(const std::vector<float>& samples, std::size_t first,
                            std::size_t last) {
    std::size_t firstCrossing = 0, lastCrossing = 0, crossings = 0;
    for (std::size_t f = first + 1; f < last && (f + 1) * RECORDED_CHANNELS <= samples.size();
         f++) {
        const float before = samples[(f - 1) * RECORDED_CHANNELS];
        const float now = samples[f * RECORDED_CHANNELS];
        if (before < 0.0f && now >= 0.0f) {
            if (crossings == 0) firstCrossing = f;
            lastCrossing = f;
            crossings++;
        }
    }
    if (crossings < 2) {
        return 0.0;
    }
    return static_cast<double>(crossings - 1) * SAMPLE_RATE /
           static_cast<double>(lastCrossing - firstCrossing);
}

}  // namespace audiotest
