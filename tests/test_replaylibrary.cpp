// The replay library: where saved replays go, what their names are, what the list shows and
// what it says when the folder cannot be written or read.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "replay/replayfile.h"
#include "replay/replaylibrary.h"

namespace {

namespace fs = std::filesystem;

// A short race of eight computer drivers, valid in every field.
Replay shortReplay(int laps = 3) {
    Replay replay;
    replay.gameVersion = "1.2.3";
    RaceOpening& opening = replay.opening;
    opening.circuit = "maple_meadows_1";
    opening.ccOption = CCOption::CC_100;
    opening.series = RaceOpening::Series::TIME_TRIAL;
    opening.laps = laps;
    // Kart i is driven by character i and starts from grid place i, so karts and grid have one
    // entry for each driver.
    for (int i = 0; i < NUM_DRIVERS; i++) {
        opening.karts.push_back(RaceOpening::Kart{});
        opening.karts.back().character = i;
        opening.grid.push_back(i);
    }
    opening.karts[0].player = 0;
    opening.karts[0].playersHandling = true;
    // One run of two checkpoints' worth of steps, to agree with the two checkpoint values below.
    // Those values and the final hash are made up: the tests here encode, save, list and load this
    // replay but do not run its race.
    replay.runs.push_back({Replay::STEPS_PER_CHECKPOINT * 2, false, {}});
    replay.checkpoints = {1, 2};
    replay.finalHash = 3;
    return replay;
}

// A library folder of the test's own, in the process's temporary folder; the one before is
// restored afterwards.
class ReplayLibraryTest : public ::testing::Test {
   protected:
    void SetUp() override {
        // The library's folder is shared by the whole process, so it is read before setFolder
        // replaces it and put back in TearDown.
        previous = ReplayLibrary::folder();
        base = fs::temp_directory_path() /
               ("rallora-library-" + std::to_string(static_cast<long>(::getpid())));
        // A run that ended before its TearDown may have left a folder under the same process
        // number.
        fs::remove_all(base);
        // Two levels under base, and neither is made here: a test that needs the folder creates
        // it, and the others see what the library does when it is missing.
        folder = base / "data" / ReplayLibrary::FOLDER;
        ReplayLibrary::setFolder(folder);
        // Names are local times: fixed, so that the expected names do not depend on the machine.
        const char* zone = std::getenv("TZ");
        // Copied into a string because the setenv below may make getenv's pointer invalid. An
        // empty optional means the variable was not set at all, which TearDown restores with
        // unsetenv rather than with an empty value.
        previousZone = zone ? std::optional<std::string>(zone) : std::nullopt;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    void TearDown() override {
        ReplayLibrary::setFolder(previous);
        fs::remove_all(base);
        if (previousZone) {
            ::setenv("TZ", previousZone->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

    fs::path previous, base, folder;
    std::optional<std::string> previousZone;
};

// 2026-12-16 04:04:23 UTC.
constexpr std::time_t A_MOMENT = 1797393863;

// The first attempt has no number in its name; from the second on the attempt is added, as in
// "_2". The moment 0 shows that small times still fill every digit.
TEST_F(ReplayLibraryTest, NamesComeFromTheMomentAndTheAttempt) {
    const struct {
        std::time_t when;
        int attempt;
        const char* name;
    } cases[] = {
        {A_MOMENT, 1, "replay_20261216_040423.rlr"},
        {A_MOMENT, 2, "replay_20261216_040423_2.rlr"},
        {A_MOMENT + 1, 1, "replay_20261216_040424.rlr"},
        {0, 1, "replay_19700101_000000.rlr"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReplayLibrary::fileName(c.when, c.attempt), c.name);
    }
}

TEST_F(ReplayLibraryTest, SavesWithinOneSecondEachGetANameOfTheirOwnAndNothingIsWrittenOver) {
    // Something of the player's already has the first name.
    fs::create_directories(folder);
    // Takes the name of attempt 1, so the three saves below, all at the same moment, must move on
    // to attempts 2, 3 and 4.
    std::ofstream(folder / ReplayLibrary::fileName(A_MOMENT, 1)) << "mine";

    std::vector<fs::path> saved;
    // The number of laps marks each replay: saved[k] must load with k + 1 laps, which shows that
    // no save replaced an earlier one.
    for (int laps = 1; laps <= 3; laps++) {
        const auto path = ReplayLibrary::save(shortReplay(laps), A_MOMENT);
        ASSERT_TRUE(path.has_value());
        saved.push_back(*path);
    }
    EXPECT_EQ(saved[0].filename(), "replay_20261216_040423_2.rlr");
    EXPECT_EQ(saved[1].filename(), "replay_20261216_040423_3.rlr");
    EXPECT_EQ(saved[2].filename(), "replay_20261216_040423_4.rlr");
    for (int k = 0; k < 3; k++) {
        const ReplayFile::Decoded decoded = ReplayFile::load(saved[k].string());
        ASSERT_TRUE(decoded.ok) << decoded.problem;
        EXPECT_EQ(decoded.replay.opening.laps, k + 1);
    }
    std::ifstream kept(folder / ReplayLibrary::fileName(A_MOMENT, 1));
    std::string content;
    std::getline(kept, content);
    EXPECT_EQ(content, "mine");
}

TEST_F(ReplayLibraryTest, AFolderThatCannotBeMadeGivesOneLineAndNoFile) {
    fs::create_directories(base);
    // A plain file in the place of the parent folder makes creating the library's folder fail,
    // whatever the user's rights.
    std::ofstream(base / "data") << "a file where the data folder should be";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ReplayLibrary::save(shortReplay(), A_MOMENT).has_value());
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find(folder.string()), std::string::npos) << errors;
    EXPECT_TRUE(fs::is_regular_file(base / "data"));
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before the caller goes on.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A replay of that circuit, class and series, recorded at that moment and finished in that time.
std::string replayBytes(const std::string& circuit, std::int64_t recordedAt,
                        std::int64_t finishMicroseconds, std::uint16_t format = Replay::LATEST_FORMAT) {
    Replay replay = shortReplay();
    replay.opening.circuit = circuit;
    // The date is in seconds since 1970, as the list's "when" is; the finish is in microseconds,
    // so 81234567 is 81.234567 s.
    replay.summary = {recordedAt, finishMicroseconds};
    replay.formatVersion = format;
    return ReplayFile::encode(replay);
}

TEST_F(ReplayLibraryTest, TheListShowsTheLastRaceFirstThenTheNewestAndOneLineForEachBrokenFile) {
    fs::create_directories(folder);
    const std::string good = replayBytes("grumak_castle_1", A_MOMENT - 60, 81234567);
    std::string otherVersion = good;
    // The first byte after the magic belongs to the format's version. With the magic intact, the
    // file must be reported as another version, not as damaged or foreign.
    otherVersion[ReplayFile::MAGIC_SIZE] = 9;
    writeBytes(folder / "older.rlr", replayBytes("starlight_way", A_MOMENT - 3600, 99000000));
    writeBytes(folder / "newest.rlr", replayBytes("phantom_hollow_1", A_MOMENT, 0));
    writeBytes(folder / "middle.rlr", good);
    // Half a replay still begins with the magic, so it counts as damaged; the next file has no
    // magic and is not a replay at all.
    writeBytes(folder / "cut.rlr", good.substr(0, good.size() / 2));
    writeBytes(folder / "foreign.rlr", "RALLORA RECORDS (times in microseconds)\n");
    writeBytes(folder / "future.rlr", otherVersion);
    // Opening a pipe for reading normally waits for a writer, and none ever comes: a list that
    // opened it that way would hang this test.
    ASSERT_EQ(::mkfifo((folder / "pipe.rlr").c_str(), 0600), 0);
    fs::create_directories(folder / "folder.rlr");
    // Not replays by their names: never listed.
    writeBytes(folder / "notes.txt", good);
    writeBytes(folder / ".replay_tmp.rlr", good);
    // The last race, of an older build's format.
    const fs::path lastRace = base / "rlr_last_race.rlr";
    // Its date is 0, older than every replay in the folder, so its first place in the list cannot
    // come from sorting by date.
    writeBytes(lastRace, replayBytes("fennick_circuit_2", 0, 0, Replay::FIRST_FORMAT));

    // The capture ends right after the call, before the first ASSERT: one that returned early
    // would leave the error stream captured.
    testing::internal::CaptureStderr();
    const std::vector<ReplayLibrary::Entry> entries = ReplayLibrary::list(lastRace);
    const std::string errors = testing::internal::GetCapturedStderr();

    // The last race, three playable replays and five broken files.
    ASSERT_EQ(entries.size(), 9u);
    EXPECT_TRUE(entries[0].lastRace);
    EXPECT_TRUE(entries[0].playable);
    EXPECT_EQ(entries[0].opening.circuit, "fennick_circuit_2");
    // The replays by their dates inside, newest first (broken files by their files' times).
    std::vector<ReplayLibrary::Entry> playable;
    // Starts after the last race. The broken files are left out because they are sorted by their
    // files' times, which this test does not set, so their places among the others are not fixed.
    std::copy_if(entries.begin() + 1, entries.end(), std::back_inserter(playable),
                 [](const auto& entry) { return entry.playable; });
    ASSERT_EQ(playable.size(), 3u);
    const char* order[] = {"newest.rlr", "middle.rlr", "older.rlr"};
    for (std::size_t k = 0; k < 3; k++) {
        EXPECT_EQ(playable[k].path.filename(), order[k]) << k;
        EXPECT_FALSE(playable[k].lastRace) << k;
    }
    const ReplayLibrary::Entry& middle = playable[1];
    EXPECT_EQ(middle.opening.circuit, "grumak_castle_1");
    EXPECT_EQ(middle.opening.ccOption, CCOption::CC_100);
    EXPECT_EQ(middle.summary.finishMicroseconds, 81234567);
    // The date inside the replay, not the time at which the test wrote the file.
    EXPECT_EQ(middle.when, A_MOMENT - 60);

    const struct {
        const char* file;
        const char* problem;
    } broken[] = {
        {"cut.rlr", "damaged replay"},     {"foreign.rlr", "not a replay"},
        {"future.rlr", "another version"}, {"pipe.rlr", "damaged replay"},
        {"folder.rlr", "damaged replay"},
    };
    for (const auto& b : broken) {
        const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& entry) {
            return entry.path.filename() == b.file;
        });
        ASSERT_NE(found, entries.end()) << b.file;
        EXPECT_FALSE(found->playable) << b.file;
        EXPECT_EQ(found->problem, b.problem) << b.file;
        EXPECT_NE(errors.find((folder / b.file).string()), std::string::npos) << errors;
    }
    // One line for each broken file: the playable replays, the last race and the two files skipped
    // for their names add none.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 5) << errors;
}

// With 50 files over the limit, r0 to r49, the oldest, must drop out: the list runs from the
// highest number down to r50. A missing folder and a missing last race give an empty list.
TEST_F(ReplayLibraryTest, AFolderOfManyFilesListsItsNewestAndNoFolderListsNothing) {
    EXPECT_TRUE(ReplayLibrary::list(base / "no last race").empty());

    fs::create_directories(folder);
    const std::size_t files = ReplayLibrary::MOST_LISTED + 50;
    for (std::size_t k = 0; k < files; k++) {
        const fs::path path = folder / ("r" + std::to_string(k) + ".rlr");
        writeBytes(path, replayBytes("maple_meadows_1", A_MOMENT + static_cast<std::int64_t>(k), 0));
        // The files' own times say which are newest, as the dates inside do.
        fs::last_write_time(path, fs::file_time_type::clock::now() -
                                      std::chrono::seconds(files - k));
    }
    const std::vector<ReplayLibrary::Entry> entries = ReplayLibrary::list(base / "no last race");
    ASSERT_EQ(entries.size(), ReplayLibrary::MOST_LISTED);
    EXPECT_EQ(entries.front().path.filename(), "r" + std::to_string(files - 1) + ".rlr");
    EXPECT_EQ(entries.back().path.filename(), "r50.rlr");
}

// A file's name may hold anything: the list's line about it shows it escaped.
TEST_F(ReplayLibraryTest, AFilesNameIsShownEscapedInItsLine) {
    fs::create_directories(folder);
    // The name holds the control bytes 0x1b and 0x07 and the byte 0x9b, which is outside ASCII;
    // its printable characters must come through unchanged.
    writeBytes(folder / "bad\x1b]0;pwned\x07\x9b.rlr", "not a replay");
    testing::internal::CaptureStderr();
    const std::vector<ReplayLibrary::Entry> entries = ReplayLibrary::list(base / "no last race");
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(errors.find("/bad\\x1b]0;pwned\\x07\\x9b.rlr is not a replay"), std::string::npos)
        << errors;
    // Besides the line's end, only printable ASCII, 0x20 to 0x7e, may reach the error stream.
    EXPECT_TRUE(std::all_of(errors.begin(), errors.end(), [](unsigned char c) {
        return c == '\n' || (c >= 0x20 && c < 0x7f);
    })) << errors;
}

// A save that fails says why, in the system's words: a folder that takes no new file, a disk
// that is full.
TEST_F(ReplayLibraryTest, ASaveThatFailsSaysWhy) {
    // The all-powerful user writes into any folder but the system's process folder.
    fs::path unwritable = folder;
    std::string reason = "Permission denied";
    // Permission bits do not stop this user, so taking the write permission away would not make
    // the save fail.
    if (::geteuid() == 0) {
        unwritable = "/proc/self";
        reason = "No such file or directory";
    } else {
        fs::create_directories(folder);
        // The folder can still be listed and entered, but no file can be created in it.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    }
    ReplayLibrary::setFolder(unwritable);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ReplayLibrary::save(shortReplay(), A_MOMENT).has_value());
    std::string errors = testing::internal::GetCapturedStderr();
    // The whole stream is compared, so there must be exactly one line, and it names the file of
    // the first attempt.
    EXPECT_EQ(errors, "The replay cannot be saved in " +
                          (unwritable / ReplayLibrary::fileName(A_MOMENT, 1)).string() + " (" +
                          reason + ")\n");
    // Write permission has to be back before the second half saves here. For the all-powerful user
    // the folder was never made, and the error code keeps that from throwing.
    std::error_code ignored;
    fs::permissions(folder, fs::perms::owner_all, ignored);

    // A full disk, as a limit on the size of the files this process writes makes it: room for
    // the line that says so, not for a replay of a few thousand changes of command.
    ReplayLibrary::setFolder(folder);
    fs::create_directories(folder);
    Replay large = shortReplay();
    large.runs.clear();
    // Held goes 0, 1, 0, 1, so each one-step run differs from its neighbour and all 3000 are real
    // changes of command.
    for (int k = 0; k < 3000; k++) {
        large.runs.push_back({1, false, {}});
        large.runs.back().input.players[0].held = static_cast<std::uint8_t>(k % 2);
    }
    // The number of checkpoints has to match the new total of steps, or the replay would not be
    // consistent.
    large.checkpoints.assign(large.totalSteps() / Replay::STEPS_PER_CHECKPOINT, 1);
    // Twice the limit set below, so the save is sure to run into it.
    ASSERT_GT(ReplayFile::encode(large).size(), 8192u);
    const fs::path said = base / "said.txt";
    // The limit is set in a child process because it would otherwise hold for the rest of the test
    // program, and a lowered hard limit cannot be raised again by an ordinary user.
    const pid_t child = ::fork();
    if (child == 0) {
        // By default this signal ends the process when a write passes the limit. Ignored, the
        // write fails with an error that the save can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &small);
        // The child's memory is not the parent's, so its error stream goes to a file that the
        // parent reads after waiting.
        std::freopen(said.c_str(), "w", stderr);
        const bool saved = ReplayLibrary::save(large, A_MOMENT).has_value();
        // _exit does not flush the standard streams. The child leaves with it so that it does not
        // run the parent's test cleanup; its status is 0 when the save failed, as expected.
        std::fflush(stderr);
        ::_exit(saved ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal fails here too, since it did not exit by itself.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "it was not saved";
    std::ifstream in(said);
    errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    EXPECT_NE(errors.find(" (File too large)\n"), std::string::npos) << errors;
    EXPECT_TRUE(fs::is_empty(folder)) << "nothing half-written left";
}

// A folder that cannot be read lists the last race alone, and says why, on the error stream
// and to the menu.
TEST_F(ReplayLibraryTest, AFolderThatCannotBeReadSaysWhy) {
    fs::create_directories(base / "data");
    // Only the parent is a folder; the library's own path is a plain file, so reading it as a
    // folder fails for every user.
    writeBytes(folder, "a file where the replays folder should be");
    const fs::path lastRace = base / "rlr_last_race.rlr";
    writeBytes(lastRace, replayBytes("fennick_circuit_2", A_MOMENT, 0));
    std::string unreadable;
    testing::internal::CaptureStderr();
    const std::vector<ReplayLibrary::Entry> entries = ReplayLibrary::list(lastRace, unreadable);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(entries.size(), 1u);
    EXPECT_EQ(unreadable, "Not a directory");
    EXPECT_EQ(errors, "The replays folder " + folder.string() + " cannot be read (Not a directory)\n");
    // The all-powerful user can read a folder without permissions, so this case holds only for the
    // others.
    if (::geteuid() != 0) {
        fs::remove(folder);
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::none);
        testing::internal::CaptureStderr();
        // The same string is passed again, still holding the first reason, which the new one must
        // replace.
        ReplayLibrary::list(lastRace, unreadable);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(unreadable, "Permission denied");
        // TearDown's remove_all has to open the folder to clear it.
        fs::permissions(folder, fs::perms::owner_all);
    }
}

}  // namespace
