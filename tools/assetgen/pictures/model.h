#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>

#include <vector>

#include "pictures/canvas.h"

namespace assetgen {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};
Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, float s);
float dot(Vec3 a, Vec3 b);
Vec3 normalised(Vec3 a);

// A small solid model made of ellipsoids and boxes, in model units (one unit is one pixel at
// scale 1). Axes: x to the model's right, y forward (the nose of a kart), z up; the origin is on
// the ground under the centre.
struct Primitive {
    enum Kind { ELLIPSOID, BOX };
    Kind kind = ELLIPSOID;
    Vec3 centre;
    Vec3 radii;      // half sizes along the three local axes
    Vec3 axis[3];    // orthonormal local axes in model space
    sf::Color colour;
    int group = 0;   // parts of one group get no contour line between them
    bool flat = false;  // drawn in its colour without shading (eyes, small marks)
};

class Model {
   public:
    // Rotations are in degrees: yaw about z, then pitch about the local x, then roll about local y.
    Primitive& ellipsoid(Vec3 centre, Vec3 radii, sf::Color colour, int group, float yaw = 0,
                         float pitch = 0, float roll = 0);
    Primitive& box(Vec3 centre, Vec3 halfSize, sf::Color colour, int group, float yaw = 0,
                   float pitch = 0, float roll = 0);
    // A tapered limb (horn, ear, trunk) as a chain of spheres from a to b.
    void limb(Vec3 a, float radiusA, Vec3 b, float radiusB, sf::Color colour, int group);
    // The same part on both sides: x is mirrored.
    void mirrored(const Model& half);
    // Adds every part of other, moved by offset.
    void append(const Model& other, Vec3 offset);

    const std::vector<Primitive>& parts() const { return parts_; }

   private:
    std::vector<Primitive> parts_;
};

// How the model is looked at: turned by yaw degrees (0 shows its back, 90 its right side with the
// nose to the right, 180 its front), seen from elevation degrees above, at scale pixels per unit,
// with the model's origin falling on pixel `anchor` of the cell.
struct View {
    float yaw = 0;
    float elevation = 22;
    float scale = 1;
    sf::Vector2f anchor;
};

struct RenderStyle {
    sf::Color outline = sf::Color(28, 18, 44);
    bool innerContours = true;
};

// Casts one ray per pixel of the cell, shades the nearest surface in four tones of its colour
// (light from the upper left, in front) and draws the dark contour.
void renderModel(const Model& model, const View& view, Canvas& canvas, const sf::IntRect& cell,
                 const RenderStyle& style = RenderStyle());

// Where a model point lands in the cell under the view (pixel coordinates, relative to the canvas).
sf::Vector2f projectPoint(Vec3 point, const View& view, const sf::IntRect& cell);

}  // namespace assetgen
