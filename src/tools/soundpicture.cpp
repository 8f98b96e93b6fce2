// soundpicture IN.ogg OUT.png
// Draws a sound file so it can be judged by eye: the waveform on top (one band per channel)
// and a spectrogram below (time to the right, pitch upwards on a log scale, 40 Hz to 16 kHz).
#include <SFML/Audio/InputSoundFile.hpp>
#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <cmath>
#include <complex>
#include <iostream>
#include <vector>

namespace {

constexpr unsigned WIDTH = 1200;
constexpr unsigned WAVE_BAND_HEIGHT = 100;
constexpr unsigned SPECTRUM_HEIGHT = 300;
// Must stay a power of two, as fft requires. A larger size separates low pitches better but blurs
// moments in time.
constexpr std::size_t FFT_SIZE = 4096;
constexpr double LOWEST_HZ = 40.0;
constexpr double HIGHEST_HZ = 16000.0;
// Level drawn as black; 0 dB is drawn as white.
constexpr double FLOOR_DB = -90.0;
constexpr double PI = 3.141592653589793;

// In-place radix-2 transform, unscaled, so magnitudes grow with the length; drawSpectrogram
// divides that out. The length must be a power of two.
void fft(std::vector<std::complex<double>>& data) {
    const std::size_t n = data.size();
    // Puts the entries in bit-reversed order, which the butterflies below need. j counts with its
    // bits mirrored: for n = 8 it runs 4, 2, 6, 1, 5, 3, 7. Swapping only when i < j keeps a pair
    // from being swapped back.
    for (std::size_t i = 1, j = 0; i < n; i++) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(data[i], data[j]);
    }
    // Merges neighbouring transforms of half the length into one, doubling until the whole array
    // is covered. Both inputs are copied first because the results overwrite them.
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2.0 * PI / static_cast<double>(length));
        for (std::size_t start = 0; start < n; start += length) {
            std::complex<double> w = 1.0;
            for (std::size_t k = 0; k < length / 2; k++) {
                const std::complex<double> even = data[start + k];
                const std::complex<double> odd = data[start + k + length / 2] * w;
                data[start + k] = even + odd;
                data[start + k + length / 2] = even - odd;
                w *= step;
            }
        }
    }
}

// Black through red and yellow to white: red is full at a third, where green starts, and blue
// joins from about 0.61. A level of 0.5 gives 255, 127, 0.
sf::Color heat(double level) {
    level = std::clamp(level, 0.0, 1.0);
    const auto channel = [](double v) { return static_cast<sf::Uint8>(std::clamp(v, 0.0, 1.0) * 255.0); };
    return sf::Color(channel(level * 3.0), channel(level * 3.0 - 1.0), channel(level * 3.0 - 2.0 + 0.3 * level));
}

// Needs at least one channel, all of equal length, with samples from -1 to 1 so that the bars stay
// inside their band.
void drawWaveforms(sf::Image& image, const std::vector<std::vector<float>>& channels) {
    const std::size_t frames = channels[0].size();
    for (std::size_t c = 0; c < channels.size(); c++) {
        const unsigned top = static_cast<unsigned>(c) * WAVE_BAND_HEIGHT;
        for (unsigned x = 0; x < WIDTH; x++) {
            const std::size_t from = frames * x / WIDTH;
            // Takes at least one frame per column, so a sound with fewer frames than columns
            // repeats frames instead of leaving gaps.
            const std::size_t to = std::max(from + 1, frames * (x + 1) / WIDTH);
            // Starting both at zero ties each bar to the middle of the band, even where the
            // samples all lie on one side.
            float low = 0.0f, high = 0.0f;
            for (std::size_t i = from; i < to && i < frames; i++) {
                low = std::min(low, channels[c][i]);
                high = std::max(high, channels[c][i]);
            }
            const auto row = [&](float v) {
                return top + static_cast<unsigned>((1.0f - v) * 0.5f * (WAVE_BAND_HEIGHT - 1));
            };
            // Rows count downwards, so the highest sample has the smallest row: 1 lands on the
            // band's first row and -1 on its last.
            for (unsigned y = row(high); y <= row(low); y++) image.setPixel(x, y, sf::Color(120, 220, 140));
            image.setPixel(x, top + WAVE_BAND_HEIGHT / 2, sf::Color(70, 70, 90));
        }
    }
}

void drawSpectrogram(sf::Image& image, const std::vector<float>& mono, unsigned sampleRate, unsigned top) {
    // Reused for each column: fft overwrites it, and the loop below refills every entry.
    std::vector<std::complex<double>> window(FFT_SIZE);
    for (unsigned x = 0; x < WIDTH; x++) {
        const std::size_t centre = mono.size() * x / WIDTH;
        for (std::size_t i = 0; i < FFT_SIZE; i++) {
            // Signed, because the window reaches before the start of the sound in the first
            // columns; positions outside the sound count as silence.
            const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(centre + i) - static_cast<std::ptrdiff_t>(FFT_SIZE / 2);
            const double sample = at >= 0 && static_cast<std::size_t>(at) < mono.size() ? mono[at] : 0.0;
            // Fades the window to zero at both ends, so that the cut edges do not smear energy
            // across the spectrum.
            const double hann = 0.5 - 0.5 * std::cos(2.0 * PI * i / (FFT_SIZE - 1));
            window[i] = sample * hann;
        }
        fft(window);
        for (unsigned y = 0; y < SPECTRUM_HEIGHT; y++) {
            const double fraction = 1.0 - static_cast<double>(y) / (SPECTRUM_HEIGHT - 1);
            // Equal steps in rows are equal ratios in pitch: the top row is 16 kHz, the bottom 40
            // Hz and the middle about 800 Hz.
            const double frequency = LOWEST_HZ * std::pow(HIGHEST_HZ / LOWEST_HZ, fraction);
            // At 44100 Hz a bin is about 10.8 Hz wide, so 800 Hz falls in bin 74. The cap keeps
            // rows above half the sample rate on the last useful bin.
            const std::size_t bin = std::min<std::size_t>(FFT_SIZE / 2 - 1,
                static_cast<std::size_t>(frequency * FFT_SIZE / sampleRate));
            // A full-scale sine peaks at about a quarter of FFT_SIZE after the Hann window, so
            // this brings it to 1, or 0 dB. The tiny term below keeps silence from taking the
            // logarithm of zero.
            const double magnitude = std::abs(window[bin]) / (FFT_SIZE / 4.0);
            const double db = 20.0 * std::log10(magnitude + 1e-12);
            image.setPixel(x, top + y, heat((db - FLOOR_DB) / -FLOOR_DB));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: soundpicture IN.ogg OUT.png" << std::endl;
        return 2;
    }
    sf::InputSoundFile file;
    if (!file.openFromFile(argv[1])) return 1;
    const unsigned channelCount = file.getChannelCount();
    std::vector<sf::Int16> interleaved(file.getSampleCount());
    // Trims the buffer to what was really read, which may be less than the file announces.
    interleaved.resize(file.read(interleaved.data(), interleaved.size()));
    const std::size_t frames = interleaved.size() / channelCount;
    if (frames == 0) {
        std::cerr << argv[1] << " holds no sound" << std::endl;
        return 1;
    }
    std::vector<std::vector<float>> channels(channelCount, std::vector<float>(frames));
    std::vector<float> mono(frames, 0.0f);
    for (std::size_t i = 0; i < frames; i++) {
        for (unsigned c = 0; c < channelCount; c++) {
            // Samples of one frame lie side by side, one per channel. Averaging them keeps the
            // mono mix within the same range.
            channels[c][i] = interleaved[i * channelCount + c] / 32768.0f;
            mono[i] += channels[c][i] / static_cast<float>(channelCount);
        }
    }
    const unsigned spectrumTop = channelCount * WAVE_BAND_HEIGHT;
    sf::Image image;
    // The height depends on the channel count: stereo gives 2 x 100 + 300 = 500 rows. The image
    // must have its full size before drawing, since setPixel does not check bounds.
    image.create(WIDTH, spectrumTop + SPECTRUM_HEIGHT, sf::Color(20, 20, 30));
    drawWaveforms(image, channels);
    drawSpectrogram(image, mono, file.getSampleRate(), spectrumTop);
    return image.saveToFile(argv[2]) ? 0 : 1;
}
