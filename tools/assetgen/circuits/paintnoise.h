#pragma once

#include <SFML/Graphics/Color.hpp>

#include <cstdint>

// The small deterministic tools every circuit picture is painted with: hashed noise, smooth
// value noise, ordered dithering and colour arithmetic. The same arguments always give the
// same pixel, so a circuit's pictures depend on its description and seed alone.
namespace assetgen::paint {

constexpr float PI = 3.14159265f;

sf::Color rgb(int r, int g, int b);
std::uint32_t hash(int x, int y, unsigned int seed);
// A hashed value in 0..1 for one pixel.
float random01(int x, int y, unsigned int seed);
// Smooth value noise in 0..1 with features about `scale` pixels apart; `period` (in cells,
// 0 for none) makes it repeat horizontally.
float valueNoise(float x, float y, float scale, unsigned int seed, int period = 0);
// 4 x 4 ordered dither threshold in 0..1.
float bayer(int x, int y);
// Picks one of `count` shades for a value in 0..1, dithering between neighbouring shades.
int ditherIndex(float value, int count, int x, int y);
sf::Color hsv(float hue, float saturation, float value);
int positiveModulo(int value, int modulus);
// a towards b by t, rounded per channel; opaque.
sf::Color blend(const sf::Color& a, const sf::Color& b, float t);

}  // namespace assetgen::paint
