#pragma once

#include <SFML/System/Vector2.hpp>

#include <vector>

#include "circuits/circuitdata.h"

namespace assetgen {

// The centre line as a dense closed polyline, smoothed through the control points, with the
// distance driven from the finish line and the road width at every sample.
class TrackShape {
public:
    struct Sample {
        sf::Vector2f point;
        float lap;    // course pixels driven from the finish line
        float width;  // road width
    };

    explicit TrackShape(const std::vector<ControlPoint>& points);

    float length() const { return totalLength; }
    const std::vector<Sample>& samples() const { return dense; }

    // Point, unit driving direction and road width at a distance along the lap (wraps).
    sf::Vector2f pointAt(float lap) const;
    sf::Vector2f directionAt(float lap) const;
    float widthAt(float lap) const;

private:
    std::size_t indexAt(float lap) const;

    std::vector<Sample> dense;
    float totalLength = 0.0f;
};

// For every course pixel, what is nearest of the road: how far beyond the road's edge it lies
// (negative on the road), how far from the centre line, and where along the lap.
class RoadDistance {
public:
    static constexpr int SIZE = 1024;

    RoadDistance(const TrackShape& shape, float reach);

    // Beyond the reach, edge() is the reach and lap() is 0.
    float edge(int x, int y) const { return edgeDistance[index(x, y)]; }
    float centre(int x, int y) const { return centreDistance[index(x, y)]; }
    float lap(int x, int y) const { return lapPosition[index(x, y)]; }

private:
    static std::size_t index(int x, int y) {
        return static_cast<std::size_t>(y) * SIZE + static_cast<std::size_t>(x);
    }

    std::vector<float> edgeDistance, centreDistance, lapPosition;
};

}  // namespace assetgen
