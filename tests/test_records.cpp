// The personal records: which races set records, which grand prix places win a cup's trophy,
// what the file keeps, and damaged files set aside without losing them or stopping the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audiotestsupport.h"
#include "saved/records.h"

namespace {

namespace fs = std::filesystem;

// Times stay whole microseconds, the unit the records file keeps, so the tests can compare them
// with exact equality.
sf::Time us(sf::Int64 microseconds) { return sf::microseconds(microseconds); }

// Records is reached through static calls only, so its path and its times outlive a single test.
// The fixture points it at a file in a temporary folder and afterwards puts the path back and
// empties the times, so that no test sees another's records.
class RecordsTest : public ::testing::Test {
   protected:
    void SetUp() override {
        dir = audiotest::makeTempDir("records");
        path = dir / Records::FILE_NAME;
        // The old path has to be read before setFilePath replaces it, since TearDown restores it
        // from here.
        previousPath = Records::getFilePath();
        Records::setFilePath(path.string());
        // Loading after the path change drops whatever an earlier test or the program held in
        // memory; the first race of a test counts as a record only because of this.
        Records::load();
    }
    void TearDown() override {
        Records::setFilePath(previousPath);
        // Empties the times in memory only: the read-back test below clears and then still finds
        // its records in the file.
        Records::clear();
        fs::remove_all(dir);
    }

    // Binary mode keeps CR bytes and a byte-order mark, so comparisons are byte for byte. A file
    // that does not exist reads as an empty string.
    static std::string read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Replaces the whole content. The temporary stream closes at the end of the statement, so the
    // text is on disk before the next load.
    void writeFile(const std::string& text) const { std::ofstream(path, std::ios::binary) << text; }

    // Loads again and returns what was written to stderr, empty when the file was accepted. Only
    // one stderr capture can be open at a time, so don't call this between a CaptureStderr and its
    // GetCapturedStderr.
    static std::string loadReporting() {
        testing::internal::CaptureStderr();
        Records::load();
        return testing::internal::GetCapturedStderr();
    }

    fs::path dir, path;
    std::string previousPath;
};

TEST_F(RecordsTest, RacesSetRecordsOnlyWhenFasterAndEachFallingRecordIsSavedAtOnce) {
    using Laps = std::vector<sf::Time>;
    const RaceCircuit C = PHANTOM_HOLLOW_1;
    const CCOption CC = CC_150;
    // The rows build on each other: each is judged against the bests left by the rows before it,
    // so their order matters. For example, 89999984 is a record by 16 microseconds over the
    // 90000000 of the first row.
    const struct {
        sf::Int64 total;
        Laps laps;
        bool newRace, newLap;
        // The bests expected after the race. The second race's 17500000 lap equals the standing
        // best and newLap is false, so a tie sets no record.
        sf::Int64 bestRace, bestLap;
    } races[] = {
        // The first race sets both.
        {90000000, {us(19000000), us(17500000), us(18000000)}, true, true, 90000000, 17500000},
        // Slower in total and in every lap: nothing.
        {91000000, {us(18000000), us(17500000)}, false, false, 90000000, 17500000},
        // A faster lap in a slower race.
        {95000000, {us(17400000)}, false, true, 90000000, 17400000},
        // A faster race without a faster lap.
        {89999984, {us(17900000)}, true, false, 89999984, 17400000},
        // No result: a race without a time, with a lap without one or longer than the race.
        {0, {us(1)}, false, false, 89999984, 17400000},
        {80000000, {us(17000000), us(0)}, false, false, 89999984, 17400000},
        {80000000, {us(17000000), us(80000001)}, false, false, 89999984, 17400000},
        {-5, {}, false, false, 89999984, 17400000},
    };
    for (const auto& race : races) {
        // A copy taken before the race is recorded, to check that the outcome reports the bests as
        // they stood before it.
        const Records::Best before = Records::best(C, CC);
        const Records::Outcome outcome = Records::recordRace(C, CC, us(race.total), race.laps);
        EXPECT_EQ(outcome.newRace, race.newRace) << race.total;
        EXPECT_EQ(outcome.newLap, race.newLap) << race.total;
        EXPECT_TRUE(outcome.previous == before);
        EXPECT_EQ(Records::best(C, CC).race, us(race.bestRace));
        EXPECT_EQ(Records::best(C, CC).lap, us(race.bestLap));
        // Checked for refused races too: they must leave the file matching the records in memory.
        EXPECT_EQ(read(path), Records::serialise()) << "saved as soon as it changed";
    }
    // Other circuits and classes are their own.
    EXPECT_TRUE(Records::best(PHANTOM_HOLLOW_1, CC_100) == Records::Best{});
    EXPECT_TRUE(Records::best(MAPLE_MEADOWS_1, CC_150) == Records::Best{});
    EXPECT_TRUE(Records::best(static_cast<RaceCircuit>(7), CC) == Records::Best{});
    // In an empty slot any valid time would be a new record, so the false result shows that the
    // class value itself is turned down.
    EXPECT_FALSE(Records::recordRace(C, static_cast<CCOption>(3), us(1000), {}).newRace);
}

TEST_F(RecordsTest, ACupKeepsTheBestTrophyWonInItAtEachClass) {
    const struct {
        RaceCup cup;
        CCOption cc;
        int place;
        bool better;
        int held;
    } finishes[] = {
        {BREEZE_CUP, CC_100, 4, false, 0},  // no trophy for fourth
        {BREEZE_CUP, CC_100, 2, true, 2},
        {BREEZE_CUP, CC_100, 3, false, 2},  // a worse one does not replace it
        {BREEZE_CUP, CC_100, 2, false, 2},
        {BREEZE_CUP, CC_100, 1, true, 1},
        {BREEZE_CUP, CC_150, 3, true, 3},   // each class is its own
        {BREEZE_CUP, CC_150, 0, false, 3},  // no place at all
        {COMET_CUP, CC_50, 1, true, 1},
    };
    for (const auto& finish : finishes) {
        SCOPED_TRACE(std::to_string(finish.cup) + " " + CC_OPTION_TEXTS[finish.cc] + " place " +
                     std::to_string(finish.place));
        EXPECT_EQ(Records::recordTrophy(finish.cup, finish.cc, finish.place), finish.better);
        EXPECT_EQ(Records::trophy(finish.cup, finish.cc), finish.held);
        // Saved as soon as it changed (nothing to save before the first trophy).
        if (finish.held != 0) {
            EXPECT_EQ(read(path), Records::serialise());
        }
    }
    EXPECT_EQ(Records::trophy(BREEZE_CUP, CC_50), 0);
    EXPECT_EQ(Records::trophy(SPROUT_CUP, CC_100), 0);
    EXPECT_EQ(Records::trophy(static_cast<RaceCup>(4), CC_100), 0);
    EXPECT_FALSE(Records::recordTrophy(static_cast<RaceCup>(-1), CC_100, 1));
    EXPECT_FALSE(Records::recordTrophy(SPROUT_CUP, static_cast<CCOption>(3), 1));
}

TEST_F(RecordsTest, EveryRecordIsReadBackExactly) {
    Records::recordRace(MAPLE_MEADOWS_1, CC_50, us(123456789), {us(24691357), us(24000001)});
    Records::recordRace(STARLIGHT_WAY, CC_150, us(87654321), {us(16666600)});
    Records::recordRace(GRUMAK_CASTLE_1, CC_100, us(70000000), {});  // a race without laps
    Records::recordRace(CLOUDREACH_2, CC_50, us(190000000), {us(36000000)});
    Records::recordTrophy(EMBER_CUP, CC_150, 2);
    Records::recordTrophy(SPROUT_CUP, CC_50, 3);
    EXPECT_EQ(read(path),
              "RALLORA RECORDS (times in microseconds)\n"
              "maple_meadows_1 50cc race=123456789 lap=24000001\n"
              "grumak_castle_1 100cc race=70000000\n"
              "starlight_way 150cc race=87654321 lap=16666600\n"
              "cloudreach_2 50cc race=190000000 lap=36000000\n"
              "sprout_cup 50cc trophy=3\n"
              "ember_cup 150cc trophy=2\n");
    Records::clear();
    EXPECT_EQ(loadReporting(), "");
    EXPECT_EQ(Records::best(MAPLE_MEADOWS_1, CC_50).race, us(123456789));
    EXPECT_EQ(Records::best(MAPLE_MEADOWS_1, CC_50).lap, us(24000001));
    EXPECT_EQ(Records::best(STARLIGHT_WAY, CC_150).lap, us(16666600));
    EXPECT_EQ(Records::best(GRUMAK_CASTLE_1, CC_100).lap, sf::Time::Zero);
    EXPECT_EQ(Records::best(CLOUDREACH_2, CC_50).race, us(190000000));
    EXPECT_EQ(Records::trophy(EMBER_CUP, CC_150), 2);
    EXPECT_EQ(Records::trophy(SPROUT_CUP, CC_50), 3);
    EXPECT_EQ(Records::trophy(SPROUT_CUP, CC_150), 0);
    EXPECT_FALSE(Records::isSavingRefused());
}

// Set aside once: the file is written afresh at once, so the next start finds nothing to report.
TEST_F(RecordsTest, DamagedFilesAreReportedSetAsideUnchangedAndTheRecordsStartAfresh) {
    const std::string header = "RALLORA RECORDS (times in microseconds)\n";
    const std::string good = "maple_meadows_1 50cc race=90000000 lap=18000000\n";
    const struct {
        std::string content;
        std::string reason;
    } files[] = {
        {"", "line 1: no records header"},
        {"RALLORA SETTINGS\n" + good, "line 1: no records header"},
        {header + good + "maple_meadows_1 50cc race=80000000 lap=17000000\n",
         "line 3: a second record for the same circuit and class"},
        {header + "maple_meadows_9 50cc race=90000000\n", "line 2: unknown circuit"},
        {header + "maple_meadows_1 75cc race=90000000\n", "line 2: unknown circuit"},
        {header + "maple_meadows_1 50cc race=-90000000\n", "line 2: a time that cannot"},
        {header + "maple_meadows_1 50cc race=0\n", "line 2: a time that cannot"},
        {header + "maple_meadows_1 50cc race=9e7\n", "line 2: a time that cannot"},
        {header + "maple_meadows_1 50cc race=999999999999999\n", "line 2: a time that cannot"},
        {header + "maple_meadows_1 50cc race=90000000 lap=95000000\n", "line 2: a time that cannot"},
        {header + "maple_meadows_1 50cc lap=18000000 race=90000000\n", "line 2: a time that cannot"},
        {header + good + "maple_meadows_1\n", "line 3: not a record line"},
        {header + good + "\n", "line 3: not a record line"},
        {header + "maple_meadows_1 50cc race=90000000 lap=18000000 extra\n", "line 2: not a record"},
        {header + std::string(100000, '1') + "\n", "is larger than 64 KB"},
        {header + "comet_cup 100cc trophy=4\n", "line 2: not a trophy line"},
        {header + "comet_cup 100cc trophy=0\n", "line 2: not a trophy line"},
        {header + "comet_cup 100cc race=90000000\n", "line 2: not a trophy line"},
        {header + "comet_cup 75cc trophy=1\n", "line 2: not a trophy line"},
        {header + "comet_cup 100cc trophy=1 extra\n", "line 2: not a trophy line"},
        {header + "comet_cup 100cc trophy=1\ncomet_cup 100cc trophy=2\n",
         "line 3: a second trophy for the same cup and class"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF" + header, "line 1: no records header"},
    };
    int sets = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.reason);
        writeFile(file.content);
        const std::string reported = loadReporting();
        sets++;
        const fs::path aside =
            path.string() + Records::DAMAGED_SUFFIX + (sets == 1 ? "" : std::to_string(sets));

        EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1) << reported;
        EXPECT_EQ(reported.rfind("Error: " + path.string() + " ", 0), 0u) << reported;
        EXPECT_NE(reported.find(file.reason), std::string::npos) << reported;
        EXPECT_NE(reported.find("kept as " + aside.string()), std::string::npos) << reported;
        // Set aside as it was; earlier ones are not overwritten. A file that was read is copied
        // aside and written afresh at once, one that could not be read is moved aside.
        if (file.reason == "is larger than 64 KB") {
            EXPECT_FALSE(fs::exists(path));
        } else {
            EXPECT_EQ(read(path), header);
        }
        EXPECT_EQ(read(aside), file.content);
        EXPECT_TRUE(Records::best(MAPLE_MEADOWS_1, CC_50) == Records::Best{});
        EXPECT_EQ(loadReporting(), "") << "reported once";
        EXPECT_FALSE(fs::exists(path.string() + Records::DAMAGED_SUFFIX + std::to_string(sets + 1)));

        // The game goes on: the next record starts a new file.
        EXPECT_TRUE(Records::recordRace(FENNICK_CIRCUIT_2, CC_100, us(60000000), {us(11000000)}).newRace);
        EXPECT_EQ(loadReporting(), "");
        EXPECT_EQ(Records::best(FENNICK_CIRCUIT_2, CC_100).lap, us(11000000));
        fs::remove(path);
        Records::load();
    }
}

// An editor on another system may save the file with CRLF line ends or a byte-order mark;
// the records read the same.
TEST_F(RecordsTest, FilesWithCrlfLineEndsOrAByteOrderMarkReadTheSame) {
    const std::string lines[] = {"RALLORA RECORDS (times in microseconds)",
                                 "maple_meadows_1 50cc race=90000000 lap=18000000",
                                 "starlight_way 150cc race=70000000"};
    const struct {
        const char* what;
        std::string bom, lineEnd;
    } forms[] = {
        {"CRLF", "", "\r\n"},
        {"byte-order mark", "\xEF\xBB\xBF", "\n"},
        {"both", "\xEF\xBB\xBF", "\r\n"},
        {"CRLF, last line without its end", "", "\r\n"},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.what);
        std::string text = form.bom;
        for (const std::string& line : lines) text += line + form.lineEnd;
        // The form's description decides this: the word "without" cuts the final line end, here
        // two characters. Rewording it would turn the case into plain CRLF.
        if (std::string(form.what).find("without") != std::string::npos) {
            text.resize(text.size() - form.lineEnd.size());
        }
        writeFile(text);
        EXPECT_EQ(loadReporting(), "");
        EXPECT_EQ(read(path), text) << "read as it is, not set aside";
        EXPECT_EQ(Records::best(MAPLE_MEADOWS_1, CC_50).lap, us(18000000));
        EXPECT_EQ(Records::best(STARLIGHT_WAY, CC_150).race, us(70000000));
    }
}

TEST_F(RecordsTest, ADamagedFileThatCannotBeSetAsideIsNeverOverwritten) {
    // A file of the system's process folder: readable, not a records file, and it cannot be
    // renamed, even by the all-powerful user.
    Records::setFilePath("/proc/self/status");
    const std::string reported = loadReporting();
    // The system's own reason stands between the parentheses and is not compared, so the two fixed
    // parts are checked separately.
    EXPECT_NE(reported.find("; it cannot be set aside ("), std::string::npos) << reported;
    EXPECT_NE(reported.find("), so records of this run will not be saved"), std::string::npos)
        << reported;
    EXPECT_TRUE(Records::isSavingRefused());
    testing::internal::CaptureStderr();
    // The race still counts as a record in memory, even though saving is refused.
    EXPECT_TRUE(Records::recordRace(MAPLE_MEADOWS_1, CC_50, us(90000000), {us(18000000)}).newRace);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no attempt to write it";
    EXPECT_EQ(Records::best(MAPLE_MEADOWS_1, CC_50).race, us(90000000));  // shown all the same
}

}  // namespace
