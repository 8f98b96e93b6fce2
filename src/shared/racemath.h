#pragma once

#include <SFML/System/Vector2.hpp>

// The trigonometry of the race, the same to the last bit on every processor.
//
// Two machines racing each other online, or one machine playing a replay recorded on another,
// must compute every step identically. The C library picks its own versions of sinf, cosf and
// atan2f by the processor (with or without fused multiply-add) and their last bit differs
// between them. These are ours: each works in double precision with a fixed order of plain
// operations (+ - * / only, the build forbids contracting them into fused ones) and rounds once
// to float, so the result is the correctly rounded value for all but a vanishing share of
// inputs and, above all, the same result everywhere.
//
// Everything the race step computes goes through these: the karts' motion, collisions, items,
// the computer steering. Drawing, cameras and sound may use the C library's.
namespace RaceMath {

float sin(float x);
float cos(float x);
// The angle of the point (x, y) from the positive x axis, in [-pi, pi], with the C library's
// conventions for zeros, infinities and NaN.
float atan2(float y, float x);
// The unit vector at the angle: (cos, sin), each exactly as cos() and sin() give it.
sf::Vector2f heading(float angle);

}  // namespace RaceMath
