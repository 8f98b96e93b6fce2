/*
 * Turns a closed ring of control points into a dense polyline, and that polyline into per-pixel
 * distance tables. TrackShape samples a spline through the points and stores position, running
 * distance and width together; its lookups wrap a lap distance and binary-search those samples.
 * RoadDistance thins the same samples and stamps each segment into a square grid, where the
 * segment with the nearest road edge wins a pixel. Both do this work in their constructors, so
 * later queries only read tables. Lap distance is 0 at the first control point and grows in point
 * order.
 */
#include "circuits/trackshape.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

constexpr int SAMPLES_PER_SEGMENT = 96;
// Spacing of the polyline used for the distance field, in course pixels.
constexpr float FIELD_STEP = 3.0f;

// Uniform Catmull-Rom: passes through p1 at t = 0 and p2 at t = 1.
float catmullRom(float p0, float p1, float p2, float p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

float norm(const sf::Vector2f& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

}  // namespace

TrackShape::TrackShape(const std::vector<ControlPoint>& points) {
    const std::size_t count = points.size();
    for (std::size_t i = 0; i < count; i++) {
        // Adding count before subtracting keeps the unsigned index from wrapping below zero. With
        // 5 points, segment 0 uses points 4, 0, 1 and 2.
        const ControlPoint& p0 = points[(i + count - 1) % count];
        const ControlPoint& p1 = points[i];
        const ControlPoint& p2 = points[(i + 1) % count];
        const ControlPoint& p3 = points[(i + 2) % count];
        // t stops short of 1 because that position is the next segment's first sample, which would
        // otherwise be stored twice.
        for (int k = 0; k < SAMPLES_PER_SEGMENT; k++) {
            const float t = static_cast<float>(k) / SAMPLES_PER_SEGMENT;
            const sf::Vector2f point(catmullRom(p0.x, p1.x, p2.x, p3.x, t),
                                     catmullRom(p0.y, p1.y, p2.y, p3.y, t));
            // Widths blend smoothly without overshooting.
            const float blend = t * t * (3.0f - 2.0f * t);
            const float width = p1.width + (p2.width - p1.width) * blend;
            if (!dense.empty()) totalLength += norm(point - dense.back().point);
            dense.push_back({point, totalLength, width});
        }
    }
    // The closing chord back to the start counts towards the lap but gets no sample of its own.
    totalLength += norm(dense.front().point - dense.back().point);
}

// Picks the last sample at or before the wrapped distance. With samples at 0, 2 and 5 on a lap of
// 9, lap 3 gives index 1, and lap -1 becomes 8 and gives index 2.
std::size_t TrackShape::indexAt(float lap) const {
    lap = std::fmod(lap, totalLength);
    // fmod keeps the sign of its input, so negative distances still need one lap added.
    if (lap < 0.0f) lap += totalLength;
    const auto after = std::upper_bound(dense.begin(), dense.end(), lap,
                                        [](float value, const Sample& s) { return value < s.lap; });
    return static_cast<std::size_t>(std::max<std::ptrdiff_t>(after - dense.begin() - 1, 0));
}

sf::Vector2f TrackShape::pointAt(float lap) const { return dense[indexAt(lap)].point; }

float TrackShape::widthAt(float lap) const { return dense[indexAt(lap)].width; }

sf::Vector2f TrackShape::directionAt(float lap) const {
    const std::size_t i = indexAt(lap);
    const sf::Vector2f delta = dense[(i + 1) % dense.size()].point - dense[i].point;
    const float size = norm(delta);
    // Coinciding neighbours have no direction, so a fixed unit vector avoids dividing by zero.
    return size > 0.0f ? delta / size : sf::Vector2f(0.0f, -1.0f);
}

// Pixels that no segment improves on keep these starting values, so centre() reads 1e9 there.
RoadDistance::RoadDistance(const TrackShape& shape, float reach)
    : edgeDistance(static_cast<std::size_t>(SIZE) * SIZE, reach),
      centreDistance(static_cast<std::size_t>(SIZE) * SIZE, 1e9f),
      lapPosition(static_cast<std::size_t>(SIZE) * SIZE, 0.0f) {
    // Thin the dense polyline to a few pixels per segment.
    std::vector<TrackShape::Sample> line;
    for (const TrackShape::Sample& sample : shape.samples()) {
        if (line.empty() || sample.lap - line.back().lap >= FIELD_STEP) line.push_back(sample);
    }
    line.push_back(line.front());
    for (std::size_t i = 0; i + 1 < line.size(); i++) {
        const TrackShape::Sample& a = line[i];
        const TrackShape::Sample& b = line[i + 1];
        const sf::Vector2f ab = b.point - a.point;
        const float ab2 = std::max(ab.x * ab.x + ab.y * ab.y, 1e-6f);
        const float segmentLength = std::sqrt(ab2);
        // Covers each pixel that could score below reach: widths 40 and 60 with reach 10 give 40
        // pixels around the segment.
        const float half = 0.5f * std::max(a.width, b.width) + reach;
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min(a.point.x, b.point.x) - half)));
        const int x1 = std::min(SIZE - 1, static_cast<int>(std::ceil(std::max(a.point.x, b.point.x) + half)));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min(a.point.y, b.point.y) - half)));
        const int y1 = std::min(SIZE - 1, static_cast<int>(std::ceil(std::max(a.point.y, b.point.y) + half)));
        for (int y = y0; y <= y1; y++) {
            for (int x = x0; x <= x1; x++) {
                // Distance from the pixel's centre to the segment.
                const sf::Vector2f p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                const sf::Vector2f ap = p - a.point;
                const float t = std::min(std::max((ap.x * ab.x + ap.y * ab.y) / ab2, 0.0f), 1.0f);
                const float d = norm(ap - ab * t);
                const float width = a.width + (b.width - a.width) * t;
                const float e = d - 0.5f * width;
                const std::size_t k = index(x, y);
                // Edge distance decides, not centre distance: a road 50 wide at 30 pixels scores 5
                // and beats one 40 wide at 28, which scores 8.
                if (e < edgeDistance[k]) {
                    edgeDistance[k] = e;
                    centreDistance[k] = d;
                    float lap = a.lap + t * segmentLength;
                    // The last segment ends on the repeated first sample, whose lap is 0, so it is
                    // measured up to the full length instead. From 997 on a lap of 1000, its
                    // midpoint reads 998.5.
                    if (i + 2 == line.size()) lap = a.lap + t * (shape.length() - a.lap);
                    lapPosition[k] = lap;
                }
            }
        }
    }
}

}  // namespace assetgen
