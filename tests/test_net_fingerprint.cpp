// The fingerprint two builds compare before they race: it follows every circuit's land and
// objects and the floor objects' pictures (their size on the course), nothing else of the
// assets, and a file that cannot be read gives none.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "map/circuitfolder.h"
#include "map/floorobjectpictures.h"
#include "net/assetfingerprint.h"
#include "shared/definitions.h"

namespace {

namespace fs = std::filesystem;

class AssetFingerprintTest : public ::testing::Test {
   protected:
    void SetUp() override {
        root = fs::path(testing::TempDir()) / ("rallora_fingerprint_" + std::to_string(::getpid()));
        fs::remove_all(root);
        for (const std::string& circuit : CIRCUIT_ASSET_NAMES) {
            fs::create_directories(root / circuit);
            for (const char* file : {CircuitFolder::LANDS_FILE, CircuitFolder::OBJECTS_FILE}) {
                fs::copy_file(circuit + file, root.string() + "/" + circuit + file);
            }
        }
        for (const char* picture : FloorObjectPictures::FILES) {
            fs::create_directories((root / picture).parent_path());
            fs::copy_file(picture, root / picture);
        }
    }
    void TearDown() override { fs::remove_all(root); }
    std::uint64_t fingerprint() {
        problem.clear();
        return Net::AssetFingerprint::compute(root.string(), problem);
    }
    fs::path root;
    std::string problem;
};

TEST_F(AssetFingerprintTest, FollowsTheRaceFilesAlone) {
    std::string ownProblem;
    const std::uint64_t game = Net::AssetFingerprint::compute("", ownProblem);
    ASSERT_NE(game, 0u) << ownProblem;
    EXPECT_EQ(fingerprint(), game) << problem;
    // A circuit's picture is no part of it.
    std::ofstream(root.string() + "/" + CIRCUIT_ASSET_NAMES[0] + CircuitFolder::BASE_FILE) << "x";
    EXPECT_EQ(fingerprint(), game);
    // The floor objects' pictures are.
    const fs::path panels = root / FloorObjectPictures::FILES[1];
    std::ofstream(panels, std::ios::app) << "x";
    EXPECT_NE(fingerprint(), game);
    fs::copy_file(FloorObjectPictures::FILES[1], panels, fs::copy_options::overwrite_existing);
    EXPECT_EQ(fingerprint(), game);
    // One object moved on the last circuit is.
    const std::string objects =
        root.string() + "/" + CIRCUIT_ASSET_NAMES.back() + CircuitFolder::OBJECTS_FILE;
    std::ofstream(objects, std::ios::app) << "\n";
    const std::uint64_t changed = fingerprint();
    EXPECT_NE(changed, game);
    EXPECT_NE(changed, 0u);
}

TEST_F(AssetFingerprintTest, ACircuitThatCannotBeReadGivesNone) {
    const std::string lands =
        root.string() + "/" + CIRCUIT_ASSET_NAMES[1] + CircuitFolder::LANDS_FILE;
    fs::remove(lands);
    EXPECT_EQ(fingerprint(), 0u);
    EXPECT_EQ(problem, lands + " is missing");
}

}  // namespace
