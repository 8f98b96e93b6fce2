// The reader of the asset generator's circuit descriptions (tools/assetgen/data/circuits).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audiotestsupport.h"
#include "circuits/circuitdata.h"
#include "circuits/trackshape.h"
#include "course_fixture.h"

namespace {

namespace fs = std::filesystem;

const std::string SQUARE = "point 512 700 90\npoint 512 300 90\npoint 800 200 80\npoint 800 800 80\n";

class CircuitDescription : public ::testing::Test {
   protected:
    void SetUp() override { dir = audiotest::makeTempDir("circuit-description"); }
    void TearDown() override { fs::remove_all(dir); }

    // Each call overwrites the same file in the test's own folder, so a test can read many
    // descriptions in turn.
    bool read(const std::string& text, assetgen::CircuitData& data) {
        const fs::path path = dir / "circuit.txt";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the reader opens it.
        std::ofstream(path) << text;
        return assetgen::readCircuitData(path.string(), data);
    }

    fs::path dir;
};

TEST_F(CircuitDescription, ReadsEveryKeywordAndTracesAClosedCentreLine) {
    assetgen::CircuitData data;
    ASSERT_TRUE(read("theme castle\nseed 9\nmaterials 0 2 5  # lava\nfarvision 14\n"
                     "shoulder rubble 12\nkerb 4\nwalls 40 16\nhazard lava 0.5 10 20 10\n" +
                         SQUARE + "floor coin 0.2 0 3 24\nfloor ramp 0.6 10 30\nwall pipe_green 0.4 -30\n",
                     data));
    EXPECT_EQ(data.theme, "castle");
    EXPECT_EQ(data.materials[2], 5);
    EXPECT_EQ(data.shoulder, assetgen::Material::RUBBLE);
    ASSERT_EQ(data.centre.size(), 4u);
    // The wall line must not be counted here; the size is asserted because the checks below index
    // into the list.
    ASSERT_EQ(data.floors.size(), 2u);
    // The third number after the kind depends on that kind: 3 is the coin line's count, 30 the
    // ramp line's length.
    EXPECT_EQ(data.floors[0].count, 3);
    EXPECT_FLOAT_EQ(data.floors[1].length, 30.0f);
    const assetgen::TrackShape shape(data.centre);
    // The bounds, 1200 and 2400, leave room around the straight-sided 1610 for the smoothing of
    // the line.
    EXPECT_GT(shape.length(), 4 * 300.0f);
    EXPECT_LT(shape.length(), 4 * 600.0f);
}

TEST_F(CircuitDescription, PointsOffTheCourseOrWithoutARoadAreRefusedNamingTheLine) {
    // Such a point made the smoothed line, and every length along it, endless.
    const std::vector<std::string> points = {"point 1e38 300 90", "point 512 -1 90",
                                             "point 512 1025 90", "point 512 300 0",
                                             "point 512 300 -20", "point 512 300 3000"};
    for (const std::string& point : points) {
        assetgen::CircuitData data;
        fixture::CerrCapture errors;
        // The four points before it are valid, so the refusal must come from the fifth line, as
        // the message has to say.
        EXPECT_FALSE(read(SQUARE + point + "\n", data)) << point;
        EXPECT_NE(errors.text().find(":5: cannot read '" + point + "'"), std::string::npos)
            << errors.text();
    }
}

}  // namespace
