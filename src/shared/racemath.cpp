#include "shared/racemath.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace {
// pi / 2 in three parts. The first two keep 33 significant bits, so that a quadrant count k
// below 2^20 times either is exact and x - k * PIO2_HIGH loses nothing; the third holds the
// rest to double precision. Together they carry pi / 2 to about 120 bits, enough for the
// nearest a float comes to a multiple of pi / 2 in that range.
constexpr double PIO2_HIGH = 0x1.921fb544p+0;
constexpr double PIO2_MIDDLE = 0x1.0b4611a6p-34;
constexpr double PIO2_LOW = 0x1.3198a2e037073p-69;
constexpr double TWO_OVER_PI = 0x1.45f306dc9c883p-1;
constexpr double PI = 0x1.921fb54442d18p+1;
constexpr double HALF_PI = 0x1.921fb54442d18p+0;
constexpr double QUARTER_PI = 0x1.921fb54442d18p-1;
constexpr double TWO_PI = 0x1.921fb54442d18p+2;
// Beyond this many quadrants the reduction above is no longer exact. No angle of a race comes
// anywhere near (a million and a half radians); such an argument is first brought back by whole
// turns, which stays the same on every machine but is no longer accurate to the last bit.
constexpr double MAX_EXACT_QUADRANTS = 1048576.0;

// Taylor coefficients, 1/n! with alternating signs, rounded to double. On |r| <= pi / 4 the
// first term left out is below 2^-53 of the result.
// sin r = r + r^3 (S[0] + r^2 (S[1] + ...)), cos r = 1 - r^2 / 2 + r^4 (C[0] + r^2 (C[1] + ...)).
constexpr double SINE_SERIES[] = {
    -0x1.5555555555555p-3,  0x1.1111111111111p-7,  -0x1.a01a01a01a01ap-13, 0x1.71de3a556c734p-19,
    -0x1.ae64567f544e4p-26, 0x1.6124613a86d09p-33, -0x1.ae7f3e733b81fp-41, 0x1.952c77030ad4ap-49,
};
constexpr double COSINE_SERIES[] = {
    0x1.5555555555555p-5,  -0x1.6c16c16c16c17p-10, 0x1.a01a01a01a01ap-16, -0x1.27e4fb7789f5cp-22,
    0x1.1eed8eff8d898p-29, -0x1.93974a8c07c9dp-37, 0x1.ae7f3e733b81fp-45,
};

// atan(i / 8) for i = 0 to 8, rounded to double.
constexpr double ATAN_OF_EIGHTHS[9] = {
    0.0,
    0x1.fd5ba9aac2f6ep-4,
    0x1.f5b75f92c80ddp-3,
    0x1.6f61941e4def1p-2,
    0x1.dac670561bb4fp-2,
    0x1.1e00babdefeb4p-1,
    0x1.4978fa3269ee1p-1,
    0x1.700a7c5784634p-1,
    0x1.921fb54442d18p-1,
};
constexpr double EIGHTHS = 8.0;
// The series of atan(u) = u - u^3/3 + u^5/5 - ...; with |u| <= 1/16 the first term left out
// (u^15 / 15) is far below 2^-53 of the result.
constexpr double ARC_TANGENT_SERIES[] = {-1.0 / 3.0, 1.0 / 5.0,   -1.0 / 7.0,
                                         1.0 / 9.0,  -1.0 / 11.0, 1.0 / 13.0};

// The one float below a million radians whose sine lies so near the middle of two floats that
// the double-precision evaluation rounds it the wrong way (every float in that range was checked
// against a 400-bit reference): sin(9830.4) is -0x1.63f4bap-2, and sin(-9830.4) its opposite.
constexpr float HARD_SINE_ARGUMENT = 0x1.33333p+13f;
constexpr float HARD_SINE_MAGNITUDE = 0x1.63f4bap-2f;

// x = quadrant * pi / 2 + r, |r| <= pi / 4 (give or take a rounding).
struct Reduced {
    double r = 0.0;
    int quadrant = 0;  // 0 to 3
};

Reduced reduce(float x) {
    double value = x;
    double k = std::floor(value * TWO_OVER_PI + 0.5);
    if (std::fabs(k) > MAX_EXACT_QUADRANTS) {
        value = std::fmod(value, TWO_PI);
        k = std::floor(value * TWO_OVER_PI + 0.5);
    }
    double r = value - k * PIO2_HIGH;
    r = r - k * PIO2_MIDDLE;
    r = r - k * PIO2_LOW;
    Reduced reduced;
    reduced.r = r;
    reduced.quadrant = static_cast<int>(k - 4.0 * std::floor(k * 0.25));
    return reduced;
}

// c[0] + x (c[1] + x (c[2] + ...)), innermost first.
template <std::size_t N>
double series(const double (&c)[N], double x) {
    double p = c[N - 1];
    for (std::size_t k = N - 1; k > 0; k--) p = c[k - 1] + x * p;
    return p;
}

double sinOfReduced(double r) {
    if (r == 0.0) return r;  // keeps the sign of a zero
    const double r2 = r * r;
    return r + (r * r2) * series(SINE_SERIES, r2);
}

double cosOfReduced(double r) {
    const double r2 = r * r;
    return (1.0 - 0.5 * r2) + (r2 * r2) * series(COSINE_SERIES, r2);
}

double sinOf(const Reduced& x) {
    switch (x.quadrant) {
        case 0:
            return sinOfReduced(x.r);
        case 1:
            return cosOfReduced(x.r);
        case 2:
            return -sinOfReduced(x.r);
        default:
            return -cosOfReduced(x.r);
    }
}

float sineOf(float x, const Reduced& reduced) {
    if (std::fabs(x) == HARD_SINE_ARGUMENT)
        return x > 0.0f ? -HARD_SINE_MAGNITUDE : HARD_SINE_MAGNITUDE;
    return static_cast<float>(sinOf(reduced));
}

double cosOf(const Reduced& x) {
    switch (x.quadrant) {
        case 0:
            return cosOfReduced(x.r);
        case 1:
            return -sinOfReduced(x.r);
        case 2:
            return -cosOfReduced(x.r);
        default:
            return sinOfReduced(x.r);
    }
}

// atan(t) for 0 <= t <= 1: atan(t) = atan(c) + atan((t - c) / (1 + t c)) with c the nearest
// eighth, which leaves |u| <= 1/16 for the series. t - c is exact (t and c are within a factor
// of two of each other, or c is zero).
double atanOfRatio(double t) {
    const int i = static_cast<int>(t * EIGHTHS + 0.5);
    const double c = i / EIGHTHS;
    const double u = (t - c) / (1.0 + t * c);
    const double u2 = u * u;
    return ATAN_OF_EIGHTHS[i] + (u + (u * u2) * series(ARC_TANGENT_SERIES, u2));
}

// atan2(|y|, |x|) for x and y not NaN, not both zero.
double atan2OfMagnitudes(double ay, double ax, bool xNegative) {
    double a = 0.0;
    if (std::isinf(ax) && std::isinf(ay)) {
        a = QUARTER_PI;
    } else if (ay <= ax) {
        a = atanOfRatio(ay / ax);
    } else {
        a = HALF_PI - atanOfRatio(ax / ay);
    }
    return xNegative ? PI - a : a;
}
}  // namespace

namespace RaceMath {

float sin(float x) {
    if (!std::isfinite(x)) return std::numeric_limits<float>::quiet_NaN();
    return sineOf(x, reduce(x));
}

float cos(float x) {
    if (!std::isfinite(x)) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(cosOf(reduce(x)));
}

sf::Vector2f heading(float angle) {
    if (!std::isfinite(angle)) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        return sf::Vector2f(nan, nan);
    }
    const Reduced reduced = reduce(angle);
    return sf::Vector2f(static_cast<float>(cosOf(reduced)), sineOf(angle, reduced));
}

float atan2(float y, float x) {
    if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<float>::quiet_NaN();
    const bool xNegative = std::signbit(x);
    double a = 0.0;
    if (y == 0.0f) {
        // On the x axis: 0 ahead (x = +0 included), pi behind (x = -0 included).
        a = xNegative ? PI : 0.0;
    } else {
        a = atan2OfMagnitudes(std::fabs(static_cast<double>(y)), std::fabs(static_cast<double>(x)),
                              xNegative);
    }
    return static_cast<float>(std::signbit(y) ? -a : a);
}

}  // namespace RaceMath
