/*
 * Measures the loudness of finished sounds, brings them to a target level and writes them as
 * 16-bit Ogg files. Levelling is a loop of gain, limiter and new measurement, because rounding off
 * peaks costs some of the loudness the gain was meant to give. The first channel's size sets the
 * number of frames throughout, so the channels must be equally long.
 */
#include "soundfile.h"

#include <SFML/Audio/OutputSoundFile.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>

namespace assetgen {

namespace {

constexpr float LIMITER_KNEE = 0.5f;
constexpr int LEVELLING_ROUNDS = 4;

// Up to the knee a sample passes unchanged; tanh squeezes the rest into the room below the
// ceiling. Its slope starts at 1, so the curve has no kink at the knee. With a ceiling of 0.8 the
// room is 0.3, and 0.8 becomes 0.5 + 0.3 * tanh(1), about 0.73.
float limit(float value) {
    const float magnitude = std::fabs(value);
    if (magnitude <= LIMITER_KNEE) return value;
    const float room = PEAK_CEILING - LIMITER_KNEE;
    const float limited = LIMITER_KNEE + room * std::tanh((magnitude - LIMITER_KNEE) / room);
    return std::copysign(limited, value);
}

std::vector<synth::Samples> scaledAndLimited(const std::vector<synth::Samples>& channels, float gain) {
    std::vector<synth::Samples> out = channels;
    for (synth::Samples& channel : out) {
        for (float& sample : channel) sample = limit(sample * gain);
    }
    return out;
}

// The part of the path from "assets/" on, so the same file gets the same number wherever the
// tree is written.
unsigned fileNumber(const std::string& path) {
    // The last "assets/" counts, so a folder of that name higher up the tree changes nothing.
    const std::size_t assets = path.rfind("assets/");
    const std::string name = assets == std::string::npos ? path : path.substr(assets);
    unsigned hash = 2166136261u;  // FNV-1a
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

// SFML stamps each Ogg stream it opens with a serial number from std::rand(). Seeding that from
// the file's name, one opening at a time, keeps every file byte for byte the same from build
// to build, whichever worker thread reaches it first.
bool openNumbered(sf::OutputSoundFile& file, const std::string& path, unsigned channelCount) {
    static std::mutex openingMutex;
    const std::lock_guard<std::mutex> lock(openingMutex);
    // The seed is shared by the whole process: the lock must cover both this call and the opening,
    // or another thread could reseed in between.
    std::srand(fileNumber(path));
    return file.openFromFile(path, synth::SAMPLE_RATE, channelCount);
}

}  // namespace

float loudness(const std::vector<synth::Samples>& channels) {
    if (channels.empty()) return 0.0f;
    synth::Samples power(channels[0].size(), 0.0f);
    for (std::size_t i = 0; i < power.size(); i++) {
        double sum = 0.0;
        for (const synth::Samples& channel : channels) sum += static_cast<double>(channel[i]) * channel[i];
        // The root is taken because loudestWindowRms squares its input again. Channels at 0.3 and
        // 0.4 give sqrt(0.25 / 2), about 0.354.
        power[i] = static_cast<float>(std::sqrt(sum / static_cast<double>(channels.size())));
    }
    return synth::loudestWindowRms(power, synth::toSamples(LOUDNESS_WINDOW_SECONDS));
}

void levelTo(std::vector<synth::Samples>& channels, float targetLoudness) {
    const float raw = loudness(channels);
    // No gain can lift silence to the target, and the division below would give infinity.
    if (raw <= 0.0f) return;
    float gain = targetLoudness / raw;
    std::vector<synth::Samples> levelled;
    for (int round = 0; round < LEVELLING_ROUNDS; round++) {
        // Each round starts from the untouched channels, so limiting does not pile up; only the
        // gain carries over. A target of 0.18 measured as 0.16 raises the gain by 1.125.
        levelled = scaledAndLimited(channels, gain);
        gain *= targetLoudness / std::max(loudness(levelled), 1e-6f);
    }
    channels = levelled;
}

bool writeOgg(const std::string& path, const std::vector<synth::Samples>& channels) {
    std::error_code ignored;
    // An error here is left to the opening below, which fails when the folder does not exist and
    // prints the message.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    sf::OutputSoundFile file;
    if (channels.empty() || !openNumbered(file, path, static_cast<unsigned>(channels.size()))) {
        std::cerr << "Cannot write sound file " << path << std::endl;
        return false;
    }
    const std::size_t frames = channels[0].size();
    std::vector<sf::Int16> interleaved(frames * channels.size());
    for (std::size_t i = 0; i < frames; i++) {
        for (std::size_t c = 0; c < channels.size(); c++) {
            const float value = std::clamp(channels[c][i], -1.0f, 1.0f);
            // Frame by frame, one sample per channel: stereo comes out as left, right, left,
            // right. The clamp above keeps the product within 16 bits.
            interleaved[i * channels.size() + c] = static_cast<sf::Int16>(std::lround(value * 32767.0f));
        }
    }
    file.write(interleaved.data(), interleaved.size());
    return true;
}

}  // namespace assetgen
