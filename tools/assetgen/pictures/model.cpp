/*
 * Builds small solids out of ellipsoids and boxes and ray casts them into pixel art. Model methods
 * only collect primitives, each with its own set of axes; nothing is drawn until renderModel runs.
 * That works in two passes: the first finds the nearest part, its depth and its tone for each
 * pixel, and the second picks colours and compares neighbours for contour lines. Intersections are
 * computed in model space, while the camera and the light are fixed in world space, so turning the
 * model means rotating rays one way and normals back the other.
 */
#include "pictures/model.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace assetgen {

namespace {

constexpr float PI = 3.14159265f;
// The largest float stands for a miss. A miss never passes the strict hit.t < best.t test, so it
// needs no separate check.
constexpr float NO_HIT = std::numeric_limits<float>::max();
// Depth step (model units) between neighbouring pixels of different groups that earns a contour.
constexpr float CONTOUR_DEPTH = 1.5f;

float radians(float degrees) { return degrees * PI / 180.0f; }

Vec3 rotateZ(Vec3 v, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

Vec3 rotateAbout(Vec3 v, Vec3 axis, float angle) {
    // Rodrigues' rotation of v about the unit axis.
    const float c = std::cos(angle), s = std::sin(angle);
    const Vec3 cross{axis.y * v.z - axis.z * v.y, axis.z * v.x - axis.x * v.z, axis.x * v.y - axis.y * v.x};
    return v * c + cross * s + axis * (dot(axis, v) * (1 - c));
}

// Each turn uses axes already moved by the previous one, so the order matters. Pitch leaves x
// alone and roll leaves y alone because those are the axes being turned about. A yaw of 90 takes x
// to (0, 1, 0) and y to (-1, 0, 0).
void orient(Primitive& p, float yaw, float pitch, float roll) {
    Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    const float a = radians(yaw);
    x = rotateZ(x, a);
    y = rotateZ(y, a);
    z = rotateZ(z, a);
    const float b = radians(pitch);
    y = rotateAbout(y, x, b);
    z = rotateAbout(z, x, b);
    const float r = radians(roll);
    x = rotateAbout(x, y, r);
    z = rotateAbout(z, y, r);
    p.axis[0] = x;
    p.axis[1] = y;
    p.axis[2] = z;
}

struct Hit {
    float t = NO_HIT;
    Vec3 normal;
};

Vec3 toLocal(Vec3 v, const Primitive& p) { return {dot(v, p.axis[0]), dot(v, p.axis[1]), dot(v, p.axis[2])}; }

// Dividing by the radii turns the ellipsoid into a unit sphere, so none may be zero. The scaled
// direction is not normalised, which keeps t in model units: with radius 2 and a centre 10 ahead,
// o is -5 and d is 0.5 along the ray, giving a = 0.25, b = -5, c = 24 and t = (5 - 1) / 0.5 = 8.
Hit intersectEllipsoid(const Primitive& p, Vec3 origin, Vec3 dir) {
    Vec3 o = toLocal(origin - p.centre, p), d = toLocal(dir, p);
    o = {o.x / p.radii.x, o.y / p.radii.y, o.z / p.radii.z};
    d = {d.x / p.radii.x, d.y / p.radii.y, d.z / p.radii.z};
    const float a = dot(d, d), b = 2 * dot(o, d), c = dot(o, o) - 1;
    const float disc = b * b - 4 * a * c;
    Hit hit;
    if (disc < 0) return hit;
    const float t = (-b - std::sqrt(disc)) / (2 * a);
    if (t < 0) return hit;
    const Vec3 local = o + d * t;
    hit.t = t;
    // The point was divided by the radii once already; dividing again gives the surface gradient,
    // which is perpendicular to a stretched ellipsoid where the plain direction from the centre is
    // not.
    hit.normal = normalised(p.axis[0] * (local.x / p.radii.x) + p.axis[1] * (local.y / p.radii.y) +
                            p.axis[2] * (local.z / p.radii.z));
    return hit;
}

Hit intersectBox(const Primitive& p, Vec3 origin, Vec3 dir) {
    const Vec3 o = toLocal(origin - p.centre, p), d = toLocal(dir, p);
    const float oc[3] = {o.x, o.y, o.z}, dc[3] = {d.x, d.y, d.z}, half[3] = {p.radii.x, p.radii.y, p.radii.z};
    // The ray is inside the box between its latest entry and its earliest exit over the three
    // pairs of faces. If the entry comes after the exit, it misses.
    float tNear = -NO_HIT, tFar = NO_HIT;
    int nearAxis = 0;
    float nearSign = 1;
    for (int i = 0; i < 3; i++) {
        // A ray parallel to a pair of faces would divide by almost zero. It misses when it runs
        // outside them, and otherwise this axis sets no limit.
        if (std::fabs(dc[i]) < 1e-6f) {
            if (oc[i] < -half[i] || oc[i] > half[i]) return Hit();
            continue;
        }
        float t1 = (-half[i] - oc[i]) / dc[i], t2 = (half[i] - oc[i]) / dc[i];
        // Entering by the low face gives a normal along the negative axis. When the distances have
        // to be swapped, the ray came from the high side and the sign flips.
        float sign = -1;
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1;
        }
        if (t1 > tNear) {
            tNear = t1;
            nearAxis = i;
            nearSign = sign;
        }
        tFar = std::min(tFar, t2);
    }
    Hit hit;
    if (tNear > tFar || tNear < 0) return hit;
    hit.t = tNear;
    hit.normal = p.axis[nearAxis] * nearSign;
    return hit;
}

struct Camera {
    Vec3 forward, up, right{1, 0, 0};
    float yaw;
};

Camera cameraOf(const View& view) {
    const float e = radians(view.elevation);
    return {Vec3{0, std::cos(e), -std::sin(e)}, Vec3{0, std::sin(e), std::cos(e)}, Vec3{1, 0, 0}, radians(view.yaw)};
}

// World to model: undo the yaw that turned the model's nose towards (sin yaw, cos yaw).
Vec3 worldToModel(Vec3 v, float yaw) { return rotateZ(v, yaw); }
// The inverse of worldToModel. At yaw 90 the nose (0, 1, 0) becomes (1, 0, 0), pointing right in
// the picture.
Vec3 modelToWorld(Vec3 v, float yaw) { return rotateZ(v, -yaw); }

struct Sample {
    float depth = NO_HIT;
    int part = -1;
    int tone = 0;
};

// Brightness runs from 0.3 in full shade to 1.15 facing the light, cut into tones 0 to 3. A
// surface facing straight up gets about 0.3 + 0.85 * 0.66 = 0.86, which is tone 2.
int toneOf(Vec3 worldNormal) {
    const Vec3 light = normalised(Vec3{-0.55f, -0.65f, 0.75f});
    const float lambert = std::max(0.0f, dot(worldNormal, light));
    const float intensity = 0.3f + 0.85f * lambert;
    if (intensity < 0.5f) return 0;
    if (intensity < 0.78f) return 1;
    if (intensity < 1.06f) return 2;
    return 3;
}

}  // namespace

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 normalised(Vec3 a) {
    const float length = std::sqrt(dot(a, a));
    return length > 0 ? a * (1.0f / length) : a;
}

// The returned reference points into parts_, so use it at once: adding another part may move the
// vector's storage.
Primitive& Model::ellipsoid(Vec3 centre, Vec3 radii, sf::Color colour, int group, float yaw, float pitch,
                            float roll) {
    Primitive p;
    p.kind = Primitive::ELLIPSOID;
    p.centre = centre;
    p.radii = radii;
    p.colour = colour;
    p.group = group;
    orient(p, yaw, pitch, roll);
    parts_.push_back(p);
    return parts_.back();
}

Primitive& Model::box(Vec3 centre, Vec3 halfSize, sf::Color colour, int group, float yaw, float pitch, float roll) {
    Primitive& p = ellipsoid(centre, halfSize, colour, group, yaw, pitch, roll);
    p.kind = Primitive::BOX;
    return p;
}

void Model::limb(Vec3 a, float radiusA, Vec3 b, float radiusB, sf::Color colour, int group) {
    const Vec3 span = b - a;
    const float length = std::sqrt(dot(span, span));
    // Spheres sit roughly 0.35 units apart so that they merge into one shape. A length of 3.6
    // gives 10 steps and 11 spheres; the minimum of 2 also avoids dividing by zero when a equals
    // b.
    const int steps = std::max(2, int(length / 0.35f));
    for (int i = 0; i <= steps; i++) {
        const float t = float(i) / float(steps);
        const float r = radiusA + (radiusB - radiusA) * t;
        ellipsoid(a + span * t, Vec3{r, r, r}, colour, group);
    }
}

void Model::mirrored(const Model& half) {
    for (Primitive p : half.parts_) {
        parts_.push_back(p);
        p.centre.x = -p.centre.x;
        // Reflect the frame in x and keep it right-handed by flipping the first axis back.
        for (Vec3& a : p.axis) a.x = -a.x;
        // Negating one axis leaves the solid unchanged, because ellipsoids and boxes are symmetric
        // about their centre.
        p.axis[0] = p.axis[0] * -1.0f;
        parts_.push_back(p);
    }
}

void Model::append(const Model& other, Vec3 offset) {
    for (Primitive p : other.parts_) {
        p.centre = p.centre + offset;
        parts_.push_back(p);
    }
}

sf::Vector2f projectPoint(Vec3 point, const View& view, const sf::IntRect& cell) {
    const Camera cam = cameraOf(view);
    const Vec3 world = modelToWorld(point, cam.yaw);
    const float u = dot(world, cam.right), v = -dot(world, cam.up);
    return {cell.left + view.anchor.x + u * view.scale, cell.top + view.anchor.y + v * view.scale};
}

void renderModel(const Model& model, const View& view, Canvas& canvas, const sf::IntRect& cell,
                 const RenderStyle& style) {
    const Camera cam = cameraOf(view);
    const auto& parts = model.parts();
    const int w = cell.width, h = cell.height;
    std::vector<Sample> samples(size_t(w * h));
    for (int py = 0; py < h; py++) {
        for (int px = 0; px < w; px++) {
            const float u = (px + 0.5f - view.anchor.x) / view.scale;
            const float v = (py + 0.5f - view.anchor.y) / view.scale;
            // Rays start 1000 units behind the model, since hits behind the start are dropped, and
            // all run parallel, so depth does not change a part's size.
            const Vec3 originWorld = cam.right * u + cam.up * (-v) - cam.forward * 1000.0f;
            const Vec3 origin = worldToModel(originWorld, cam.yaw);
            const Vec3 dir = worldToModel(cam.forward, cam.yaw);
            Sample& s = samples[size_t(py * w + px)];
            Hit best;
            for (size_t i = 0; i < parts.size(); i++) {
                const Hit hit = parts[i].kind == Primitive::BOX ? intersectBox(parts[i], origin, dir)
                                                                : intersectEllipsoid(parts[i], origin, dir);
                if (hit.t < best.t) {
                    best = hit;
                    s.part = int(i);
                }
            }
            if (s.part < 0) continue;
            s.depth = best.t;
            s.tone = toneOf(modelToWorld(best.normal, cam.yaw));
        }
    }
    auto at = [&](int x, int y) -> const Sample* {
        if (x < 0 || y < 0 || x >= w || y >= h) return nullptr;
        return &samples[size_t(y * w + x)];
    };
    // Contours compare a pixel with neighbours on all four sides, so every sample has to be ready
    // before this pass starts.
    for (int py = 0; py < h; py++) {
        for (int px = 0; px < w; px++) {
            const Sample& s = *at(px, py);
            if (s.part < 0) continue;
            const Primitive& part = parts[size_t(s.part)];
            sf::Color colour = part.flat ? part.colour : rampOf(part.colour).tone[s.tone];
            if (style.innerContours) {
                // The farther of two neighbouring parts of different groups gets a dark line.
                const int nx[4] = {1, -1, 0, 0}, ny[4] = {0, 0, 1, -1};
                for (int k = 0; k < 4; k++) {
                    const Sample* n = at(px + nx[k], py + ny[k]);
                    if (!n || n->part < 0) continue;
                    // The signed difference puts the line on the farther side only: depths of 1004
                    // and 1001 differ by 3, so the first pixel is darkened, while the second sees
                    // -3 and keeps its colour.
                    if (parts[size_t(n->part)].group != part.group && s.depth - n->depth > CONTOUR_DEPTH) {
                        colour = mix(rampOf(part.colour).tone[0], style.outline, 0.5f);
                        break;
                    }
                }
            }
            canvas.set(cell.left + px, cell.top + py, colour);
        }
    }
    canvas.outline(cell, style.outline);
}

}  // namespace assetgen
