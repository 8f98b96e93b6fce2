/*
 * Derives repeatable pseudo-random values from integer coordinates and a seed, and turns numbers
 * into shades and colours. The noise is layered: hash feeds random01, which supplies the cell
 * corners that valueNoise interpolates between. bayer supplies the per-pixel threshold for
 * ditherIndex, while hsv and blend both finish in rgb. No function keeps mutable state, so calls
 * can come in any order.
 */
#include "circuits/paintnoise.h"

#include <algorithm>
#include <cmath>

namespace assetgen::paint {

namespace {
float smooth(float t) { return t * t * (3.0f - 2.0f * t); }
}  // namespace

sf::Color rgb(int r, int g, int b) {
    // The casts keep the low 8 bits and don't clamp: 256 would become 0.
    return sf::Color(static_cast<sf::Uint8>(r), static_cast<sf::Uint8>(g), static_cast<sf::Uint8>(b));
}

std::uint32_t hash(int x, int y, unsigned int seed) {
    // Unsigned arithmetic lets negative coordinates and overflow wrap in a defined way.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

float random01(int x, int y, unsigned int seed) {
    return static_cast<float>(hash(x, y, seed) & 0xFFFFu) / 65535.0f;
}

float valueNoise(float x, float y, float scale, unsigned int seed, int period) {
    const float fx = x / scale, fy = y / scale;
    const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    const float tx = smooth(fx - static_cast<float>(ix)), ty = smooth(fy - static_cast<float>(iy));
    const auto at = [&](int cx, int cy) {
        // Wrapping the corner rather than x makes the last cell blend into the first: with period
        // 4, cell 3 interpolates towards cell 0, and cell -1 reads cell 3.
        if (period > 0) cx = ((cx % period) + period) % period;
        return random01(cx, cy, seed);
    };
    const float top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
    const float bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
}

float bayer(int x, int y) {
    static const int matrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (static_cast<float>(matrix[y & 3][x & 3]) + 0.5f) / 16.0f;
}

int ditherIndex(float value, int count, int x, int y) {
    // For value 0.5 and count 4, scaled is 1 plus the threshold: 0.03 rounds to shade 1, 0.53 to
    // shade 2.
    const float scaled = value * static_cast<float>(count - 1) + bayer(x, y) - 0.5f;
    return std::min(std::max(static_cast<int>(std::lround(scaled)), 0), count - 1);
}

sf::Color hsv(float hue, float saturation, float value) {
    hue = std::fmod(hue, 360.0f);
    // fmod keeps the sign of the hue, so -90 becomes 270 here.
    if (hue < 0.0f) hue += 360.0f;
    const float c = value * saturation;
    const float h = hue / 60.0f;
    const float x = c * (1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f));
    float r = 0, g = 0, b = 0;
    if (h < 1) r = c, g = x;
    else if (h < 2) r = x, g = c;
    else if (h < 3) g = c, b = x;
    else if (h < 4) g = x, b = c;
    else if (h < 5) r = x, b = c;
    else r = c, b = x;
    const float m = value - c;
    const auto channel = [m](float v) { return static_cast<int>((v + m) * 255.0f); };
    return rgb(channel(r), channel(g), channel(b));
}

int positiveModulo(int value, int modulus) { return ((value % modulus) + modulus) % modulus; }

sf::Color blend(const sf::Color& a, const sf::Color& b, float t) {
    const auto mix = [t](int from, int to) {
        return static_cast<int>(std::lround(static_cast<float>(from) +
                                            (static_cast<float>(to) - static_cast<float>(from)) * t));
    };
    return rgb(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b));
}

}  // namespace assetgen::paint
