// The race's own trigonometry: the correctly rounded value, the same on every processor. The
// recorded values were worked out to 400 bits and rounded to float once; they do not come from
// the functions under test nor from this machine's C library.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "shared/racemath.h"

namespace {

std::uint32_t bitsOf(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Equal to the bit, so that -0 and +0 differ.
#define EXPECT_SAME_FLOAT(actual, expected, input) \
    EXPECT_EQ(bitsOf(actual), bitsOf(expected))    \
        << std::hexfloat << "for " << (input) << ": " << (actual) << " instead of " << (expected)

struct SinCos {
    float x, sin, cos;
};
const SinCos SIN_COS[] = {
    {0x0.0p+0f, 0x0.0p+0f, 0x1.0p+0f},
    {-0x0.0p+0f, -0x0.0p+0f, 0x1.0p+0f},
    {0x1.0p-149f, 0x1.0p-149f, 0x1.0p+0f},  // the smallest float
    {0x1.4484c0p-100f, 0x1.4484c0p-100f, 0x1.0p+0f},
    {0x1.a36e2ep-14f, 0x1.a36e2ep-14f, 0x1.0p+0f},
    {0x1.0p-1f, 0x1.eaee88p-2f, 0x1.c15280p-1f},
    {0x1.0p+0f, 0x1.aed548p-1f, 0x1.14a280p-1f},
    {-0x1.0p+0f, -0x1.aed548p-1f, 0x1.14a280p-1f},
    // The floats nearest pi / 4, pi / 2, pi and 2 pi: the reduction must keep every bit.
    {0x1.921fb6p-1f, 0x1.6a09e6p-1f, 0x1.6a09e6p-1f},
    {0x1.921fb6p+0f, 0x1.0p+0f, -0x1.777a5cp-25f},
    {0x1.921fb6p+1f, -0x1.777a5cp-24f, -0x1.0p+0f},
    {0x1.921fb6p+2f, 0x1.777a5cp-23f, 0x1.0p+0f},
    {0x1.0p+1f, 0x1.d18f6ep-1f, -0x1.aa2266p-2f},
    {0x1.8p+1f, 0x1.210386p-3f, -0x1.fae04cp-1f},
    {-0x1.4p+1f, -0x1.326af0p-1f, -0x1.9a2f7ep-1f},
    {0x1.3p+2f, -0x1.ffa34ep-1f, 0x1.34096ep-5f},
    {0x1.921e50p+2f, -0x1.654442p-14f, 0x1.0p+0f},
    {0x1.4p+3f, -0x1.1689f0p-1f, -0x1.ad9ac8p-1f},
    {0x1.9p+6f, -0x1.03425cp-1f, 0x1.b981dcp-1f},
    {-0x1.9p+6f, 0x1.03425cp-1f, 0x1.b981dcp-1f},
    {0x1.81cd6cp+13f, -0x1.689610p-1f, 0x1.6b7c40p-1f},
    {0x1.86ap+16f, 0x1.24daaap-5f, -0x1.ffac38p-1f},
    {0x1.e848p+19f, -0x1.6664b2p-2f, 0x1.df9dfap-1f},
    // The one float below a million whose sine lies nearest the middle of two floats.
    {0x1.33333p+13f, -0x1.63f4bap-2f, -0x1.e01216p-1f},
    {-0x1.33333p+13f, 0x1.63f4bap-2f, -0x1.e01216p-1f},
};

TEST(RaceMath, SinAndCosGiveTheRecordedValues) {
    for (const SinCos& c : SIN_COS) {
        EXPECT_SAME_FLOAT(RaceMath::sin(c.x), c.sin, c.x);
        EXPECT_SAME_FLOAT(RaceMath::cos(c.x), c.cos, c.x);
        const sf::Vector2f heading = RaceMath::heading(c.x);
        EXPECT_SAME_FLOAT(heading.x, c.cos, c.x);
        EXPECT_SAME_FLOAT(heading.y, c.sin, c.x);
    }
}

struct Atan2 {
    float y, x, angle;
};
const Atan2 ATAN2[] = {
    {0x1.0p+0f, 0x1.0p+0f, 0x1.921fb6p-1f},
    {0x1.0p+0f, -0x1.0p+0f, 0x1.2d97c8p+1f},
    {-0x1.0p+0f, -0x1.0p+0f, -0x1.2d97c8p+1f},
    {-0x1.0p+0f, 0x1.0p+0f, -0x1.921fb6p-1f},
    {0x1.0p-1f, 0x1.0p-2f, 0x1.1b6e1ap+0f},
    {0x1.0p-2f, -0x1.8p+1f, 0x1.877b56p+1f},
    {-0x1.8p+1f, 0x1.0624dep-10f, -0x1.9209dcp+0f},
    {0x1.4484c0p-100f, 0x1.0p+0f, 0x1.4484c0p-100f},
    {0x1.0p+0f, 0x1.93e594p+99f, 0x1.4484c0p-100f},
    {0x1.0p-149f, -0x1.0p+0f, 0x1.921fb6p+1f},
    {0x1.8p+1f, 0x1.0p+2f, 0x1.4978fap-1f},
    {-0x1.ep+2f, -0x1.2p+1f, -0x1.dcbc9ep+0f},
    {0x1.99999ap-4f, 0x1.666666p-1f, 0x1.229aecp-3f},
    {0x1.5af1d8p+66f, -0x1.79ca10p-67f, 0x1.921fb6p+0f},
};

TEST(RaceMath, Atan2GivesTheRecordedValues) {
    for (const Atan2& c : ATAN2) {
        EXPECT_SAME_FLOAT(RaceMath::atan2(c.y, c.x), c.angle, c.y) << " and " << c.x;
    }
}

TEST(RaceMath, Atan2KeepsTheConventionsForZerosAndInfinities) {
    const float inf = std::numeric_limits<float>::infinity();
    const float pi = 0x1.921fb6p+1f, halfPi = 0x1.921fb6p+0f, quarterPi = 0x1.921fb6p-1f;
    const float threeQuarterPi = 0x1.2d97c8p+1f;
    const Atan2 cases[] = {
        {0.0f, 0.0f, 0.0f},      {-0.0f, 0.0f, -0.0f},        {0.0f, -0.0f, pi},
        {-0.0f, -0.0f, -pi},     {0.0f, -2.0f, pi},           {-0.0f, -2.0f, -pi},
        {3.0f, 0.0f, halfPi},    {-3.0f, -0.0f, -halfPi},     {inf, 5.0f, halfPi},
        {-inf, -5.0f, -halfPi},  {5.0f, inf, 0.0f},           {-5.0f, inf, -0.0f},
        {5.0f, -inf, pi},        {-5.0f, -inf, -pi},          {inf, inf, quarterPi},
        {-inf, inf, -quarterPi}, {inf, -inf, threeQuarterPi}, {-inf, -inf, -threeQuarterPi},
    };
    for (const Atan2& c : cases) {
        EXPECT_SAME_FLOAT(RaceMath::atan2(c.y, c.x), c.angle, c.y) << " and " << c.x;
    }
    EXPECT_TRUE(std::isnan(RaceMath::atan2(std::nanf(""), 1.0f)));
    EXPECT_TRUE(std::isnan(RaceMath::atan2(1.0f, std::nanf(""))));
}

TEST(RaceMath, NoAngleGivesNoNumber) {
    const float inf = std::numeric_limits<float>::infinity();
    for (const float x : {inf, -inf, std::nanf("")}) {
        EXPECT_TRUE(std::isnan(RaceMath::sin(x)));
        EXPECT_TRUE(std::isnan(RaceMath::cos(x)));
        EXPECT_TRUE(std::isnan(RaceMath::heading(x).x));
    }
    // Angles far beyond any race are still brought back to a sine and cosine.
    for (const float x : {0x1.0p+23f, -0x1.0p+60f, 0x1.fffffep+127f}) {
        EXPECT_LE(std::fabs(RaceMath::sin(x)), 1.0f) << x;
        EXPECT_LE(std::fabs(RaceMath::cos(x)), 1.0f) << x;
    }
}

// A wide sweep against the C library's extended precision, where the machine has one: the
// correctly rounded float is its value rounded once more, except in cases far rarer than this
// sweep reaches.
TEST(RaceMath, AgreesWithExtendedPrecisionOnASweep) {
    if (std::numeric_limits<long double>::digits < 64) GTEST_SKIP() << "no extended precision";
    std::uint32_t state = 12345;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    constexpr int SAMPLES = 200000;
    constexpr float ANGLE_RANGE = 64.0f;
    int wrong = 0;
    for (int k = 0; k < SAMPLES && wrong < 10; k++) {
        // Half the samples spread over the angles of a race, half over every float's exponents.
        const float unit = static_cast<float>(next() >> 8) / 16777216.0f;
        float x = (unit - 0.5f) * ANGLE_RANGE;
        float y = static_cast<float>(next() >> 8) / 16777216.0f - 0.5f;
        if (k % 2 == 1) {
            const std::uint32_t bits = next() & 0x4effffffu;  // finite, below 2^30
            std::memcpy(&x, &bits, sizeof x);
            const std::uint32_t yBits = next() & 0xbfffffffu;  // finite, any sign
            std::memcpy(&y, &yBits, sizeof y);
            if (k % 4 == 1) x = std::fmod(x, 1.0e6f);
        }
        const float sinExpected = static_cast<float>(std::sin(static_cast<long double>(x)));
        const float cosExpected = static_cast<float>(std::cos(static_cast<long double>(x)));
        const float atanExpected = static_cast<float>(
            std::atan2(static_cast<long double>(y), static_cast<long double>(x)));
        if (std::fabs(x) < 1.0e6f) {
            if (RaceMath::sin(x) != sinExpected) wrong++;
            if (RaceMath::cos(x) != cosExpected) wrong++;
            EXPECT_EQ(RaceMath::sin(x), sinExpected) << std::hexfloat << x;
            EXPECT_EQ(RaceMath::cos(x), cosExpected) << std::hexfloat << x;
        }
        if (RaceMath::atan2(y, x) != atanExpected) wrong++;
        EXPECT_EQ(RaceMath::atan2(y, x), atanExpected) << std::hexfloat << y << ", " << x;
    }
}

}  // namespace
