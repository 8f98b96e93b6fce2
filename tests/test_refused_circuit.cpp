// A series whose next circuit has a missing or broken file: the race is refused, the series
// goes back to the title, and the title is left the reason to show; no race ever runs on what
// the previous circuit left in the course singleton. The game runs in a copy of its assets (links
// to the built ones) in which one circuit is damaged.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "map/map.h"
#include "series_support.h"
#include "states/racestart.h"
#include "states/titlenotice.h"

namespace {

namespace fs = std::filesystem;

// The built assets seen through links from a folder of their own, except one circuit folder
// whose files are linked one by one, so that one of them can be taken away or replaced.
class AssetsWithADamagedCircuit {
   public:
    AssetsWithADamagedCircuit(const std::string& circuitFolder, const std::string& file,
                              const std::string& replacement, bool remove)
        : root(fs::temp_directory_path() /
               ("rallora-refused-" + std::to_string(static_cast<long>(::getpid())))),
          previous(fs::current_path()) {
        const fs::path built = fs::absolute("assets");
        fs::remove_all(root);
        fs::create_directories(root / "assets" / "circuit");
        for (const auto& entry : fs::directory_iterator(built)) {
            if (entry.path().filename() != "circuit") {
                fs::create_symlink(entry.path(), root / "assets" / entry.path().filename());
            }
        }
        const std::string damagedName = fs::path(circuitFolder).filename().string();
        for (const auto& entry : fs::directory_iterator(built / "circuit")) {
            const fs::path linked = root / "assets" / "circuit" / entry.path().filename();
            if (entry.path().filename() != damagedName) {
                fs::create_symlink(entry.path(), linked);
                continue;
            }
            fs::create_directories(linked);
            for (const auto& inner : fs::directory_iterator(entry.path())) {
                if (inner.path().filename() != file) {
                    fs::create_symlink(inner.path(), linked / inner.path().filename());
                }
            }
            if (!remove) std::ofstream(linked / file, std::ios::binary) << replacement;
        }
        fs::current_path(root);
    }
    ~AssetsWithADamagedCircuit() {
        fs::current_path(previous);
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    AssetsWithADamagedCircuit(const AssetsWithADamagedCircuit&) = delete;
    AssetsWithADamagedCircuit& operator=(const AssetsWithADamagedCircuit&) = delete;

   private:
    fs::path root, previous;
};

class RefusedCircuit : public series::SeriesTest {
   protected:
    void SetUp() override {
        SeriesTest::SetUp();
        StateRaceStart::loadGuidance = [] {};  // no race runs
        TitleNotice::take();
    }
    void TearDown() override {
        SeriesTest::TearDown();
        StateRaceStart::loadGuidance = [] { Map::loadAI(); };
        TitleNotice::take();
    }

    // Frames until the series has given up and asked for its pops, which the last frame
    // carried out; no race start may come on top meanwhile.
    void runUntilTheSeriesLeaves(const StateRaceManager& manager) {
        for (int i = 0; i < 20 && manager.getSeriesState() != StateRaceManager::LEFT; i++) {
            EXPECT_NE(top(), "RaceStart") << "a race on the wrong circuit";
            frame(sf::milliseconds(20));
        }
        EXPECT_EQ(manager.getSeriesState(), StateRaceManager::LEFT);
    }
};

TEST_F(RefusedCircuit, AVersusRaceOnACircuitWithoutItsLandGridGoesBackToTheTitleWithTheReason) {
    const std::string broken = CIRCUIT_ASSET_NAMES[MAPLE_MEADOWS_1];
    // The title had loaded another circuit for its demo.
    ASSERT_TRUE(Map::loadCourse(CIRCUIT_ASSET_NAMES[STARLIGHT_WAY]));
    const AssetsWithADamagedCircuit assets(broken, "base.txt", "", true);

    auto manager = startSeries(VERSUS, CC_100, MAPLE_MEADOWS_1);
    frame(sf::milliseconds(20));
    choosePlayer(2);
    testing::internal::CaptureStderr();
    runUntilTheSeriesLeaves(*manager);
    const std::string reported = testing::internal::GetCapturedStderr();

    EXPECT_EQ(reported, "ERROR: Can't find files for '" + broken + "': base.txt is missing\n");
    EXPECT_EQ(game->getStackSize(), titleStack - 1) << "the series and its title are gone";
    EXPECT_EQ(Map::getCourse(), CIRCUIT_ASSET_NAMES[STARLIGHT_WAY]) << "the loaded circuit stays";
    EXPECT_EQ(TitleNotice::take().getLines(),
              (std::vector<std::string>{"no race on maple meadows 1", "base.txt is missing"}));
}

TEST_F(RefusedCircuit, AGrandPrixStopsAtACircuitWhoseObjectListIsCutShort) {
    // The second circuit of the first cup.
    const std::string broken = CIRCUIT_ASSET_NAMES[CUP_CIRCUITS[SPROUT_CUP][1]];
    const AssetsWithADamagedCircuit assets(broken, "objects.txt", "1 2 4\n100 200 64 16\n96", false);

    auto manager = startSeries(GRAND_PRIX, CC_50, MAPLE_MEADOWS_1);
    frame(sf::milliseconds(20));
    choosePlayer(0);
    frame(sf::milliseconds(20));
    frame(sf::milliseconds(20));
    ASSERT_EQ(top(), "RaceStart") << "the first circuit is whole";
    ASSERT_EQ(Map::getCourse(), CIRCUIT_ASSET_NAMES[MAPLE_MEADOWS_1]);

    // The first race ends; its standings are acknowledged; the second circuit is refused.
    game->popStatesUntil(static_cast<unsigned int>(titleStack + 1));
    frame(sf::milliseconds(1));
    frame(sf::milliseconds(20));
    acknowledgeStandings();
    testing::internal::CaptureStderr();
    runUntilTheSeriesLeaves(*manager);
    const std::string reported = testing::internal::GetCapturedStderr();

    EXPECT_NE(reported.find("ERROR: '" + broken + "/objects.txt' ends or is malformed in its "
                            "parameters; the circuit is not loaded\n"),
              std::string::npos)
        << reported;
    EXPECT_EQ(game->getStackSize(), titleStack - 1);
    EXPECT_EQ(Map::getCourse(), CIRCUIT_ASSET_NAMES[MAPLE_MEADOWS_1]);
    EXPECT_EQ(TitleNotice::take().getLines(),
              (std::vector<std::string>{"no race on fennick circuit 1", "objects.txt is broken"}));
}

}  // namespace
