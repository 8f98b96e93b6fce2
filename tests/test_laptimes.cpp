// A kart's lap times from its lap counter and the race clock, as the race and the headless race
// take them.
#include <gtest/gtest.h>

#include <numeric>
#include <utility>
#include <vector>

#include "race/laptimes.h"

namespace {

struct LapCase {
    const char* name;
    // What the kart had completed at each race time given to update(), in seconds.
    std::vector<std::pair<int, float>> updates;
    std::vector<float> laps;
};

sf::Time at(float seconds) { return sf::seconds(seconds); }

const LapCase LAP_CASES[] = {
    {"the first lap counts from the start", {{0, 0.0f}, {0, 10.0f}, {1, 18.5f}}, {18.5f}},
    {"each lap from the end of the one before",
     {{1, 20.0f}, {2, 41.0f}, {3, 60.0f}},
     {20.0f, 21.0f, 19.0f}},
    // Backing over the line takes the counter down a lap; crossing it again forwards ends no
    // lap a second time.
    {"backing over the line and crossing again",
     {{1, 20.0f}, {0, 22.0f}, {1, 25.0f}, {2, 45.0f}},
     {20.0f, 25.0f}},
    {"no lap before the line is crossed", {{0, 5.0f}, {0, 30.0f}}, {}},
    {"a counter that repeats itself adds nothing", {{1, 20.0f}, {1, 21.0f}, {1, 39.0f}}, {20.0f}},
};

TEST(LapTimes, EachLapIsTheTimeSinceThePreviousLapWasOver) {
    for (const LapCase& c : LAP_CASES) {
        SCOPED_TRACE(c.name);
        LapTimes times;
        for (const auto& [completed, seconds] : c.updates) times.update(completed, at(seconds));
        std::vector<sf::Time> expected;
        for (const float lap : c.laps) expected.push_back(at(lap));
        EXPECT_EQ(times.getLaps(), expected);
        EXPECT_FALSE(times.isFinished());
        EXPECT_EQ(times.getTotal(), sf::Time::Zero);
    }
}

TEST(LapTimes, TheLapsOfAFinishedRaceAddUpToItsTime) {
    LapTimes times;
    const float crossings[] = {31.25f, 60.5f, 88.75f, 120.0f, 149.5f};
    for (int frame = 0; frame <= 9000; frame++) {
        const sf::Time now = sf::microseconds(16666) * static_cast<sf::Int64>(frame);
        int completed = 0;
        for (const float crossing : crossings) completed += now >= at(crossing);
        times.update(completed, now);
        if (completed == 5) {
            times.finish(now);
            break;
        }
    }
    ASSERT_TRUE(times.isFinished());
    ASSERT_EQ(times.getLaps().size(), 5u);
    const sf::Time sum = std::accumulate(times.getLaps().begin(), times.getLaps().end(), sf::Time::Zero);
    EXPECT_EQ(sum, times.getTotal());
    // Each lap ends on the first frame past its crossing.
    EXPECT_GE(times.getLaps()[0], at(31.25f));
    EXPECT_LT(times.getLaps()[0], at(31.25f) + sf::microseconds(16666));
}

}  // namespace
