// Replays: the file format (a round trip, and every way a file can be refused with one line),
// the recorder's runs and checkpoints, a recorded race played back bit for bit (and stopped at
// the first checkpoint a damaged file no longer meets), and `rallora-sim --record` and
// `--check` with their exit codes.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "player_stream.h"
#include "race/headlessrace.h"
#include "race/racegrid.h"
#include "replay/checkpointhash.h"
#include "replay/replayfile.h"
#include "replay/replayplayer.h"
#include "replay/replayrecorder.h"

namespace {

namespace fs = std::filesystem;

// The defaults leave a steady hold: keys down, with no press or release on this step. The tests
// use that for a key that was already down, so that no press is acted on.
KartCommand command(std::uint8_t held, std::uint8_t pressed = 0, std::uint8_t released = 0,
                    KartCommand::Turn turn = KartCommand::Turn::BUILT_UP) {
    KartCommand made;
    made.held = held;
    made.pressed = pressed;
    made.released = released;
    made.turn = turn;
    return made;
}

// A replay that uses every part of the format: two players, a kart spun at the start, a kart
// with the player's handling, a kart sitting the race out, zero-time steps, turn keys that are
// not player 1's command.
Replay everyPartReplay() {
    Replay replay;
    replay.gameVersion = "9.8.7";
    RaceOpening& opening = replay.opening;
    opening.circuit = "fennick_circuit_2";
    opening.ccOption = CCOption::CC_150;
    opening.series = RaceOpening::Series::VERSUS;
    opening.laps = 3;
    opening.randomState = 0xDEADBEEFu;
    // The character is shifted and the grid is strided so that neither is simply the index, which
    // would let a mixed-up field pass. Both must still give each value once, because decode
    // refuses a character or a grid place that appears twice. Kart 0 has character 3, and grid
    // place 1 holds 5.
    for (int i = 0; i < NUM_DRIVERS; i++) {
        RaceOpening::Kart kart;
        kart.character = (i + 3) % NUM_DRIVERS;
        // The first two karts get -2 and -1, so the single byte this takes in the file has to come
        // back with its sign.
        kart.farVision = i - 2;
        kart.itemProbModifier = 0.5f + static_cast<float>(i);
        kart.impediment = 16 * (i + 1);
        kart.startSpeed = 0.01f * static_cast<float>(i);
        // For kart 0 this is negative zero, which EXPECT_EQ takes as equal to zero. Only a
        // comparison of the encoded bytes can tell whether the sign survived.
        kart.startTurn = -0.25f * static_cast<float>(i);
        opening.karts.push_back(kart);
        opening.grid.push_back((i * 5) % NUM_DRIVERS);
    }
    // Players are numbered from 0, so this is player 1's kart, and kart 6 is player 2's. They sit
    // apart, and away from kart 0, so the player number cannot be mistaken for the kart's index.
    opening.karts[2].player = 0;
    opening.karts[2].playersHandling = true;
    opening.karts[6].player = 1;
    opening.karts[4].spunAtStart = true;
    opening.karts[5].takesPart = false;
    opening.karts[6].computerSteered = true;

    Replay::Run accelerate{100, false, {}};
    accelerate.input.players[0] = command(KartCommand::ACCELERATE);
    accelerate.input.players[1] = command(KartCommand::ACCELERATE | KartCommand::TURN_LEFT, 0, 0,
                                          KartCommand::Turn::SHARP);
    accelerate.input.turnKeys = accelerate.input.players[0];
    // Same input as the run before and a length of one: only the zero-time flag tells the two
    // apart, so losing it would show in the comparison of runs.
    Replay::Run pause{1, true, accelerate.input};
    Replay::Run item{1, false, {}};
    // Pressed and released hold different keys here, so a reader that swapped the two bytes would
    // be noticed.
    item.input.players[0] = command(KartCommand::ITEM_FRONT, KartCommand::ITEM_FRONT,
                                    KartCommand::ACCELERATE);
    item.input.turnKeys = command(KartCommand::TURN_RIGHT);
    // A length above 65535 is deliberate: kept in sixteen bits, 70000 would come back as 4464.
    Replay::Run longRun{70000, false, {}};
    replay.runs = {accelerate, pause, item, longRun};
    // Zero-time steps count in the total: 100 + 1 + 1 + 70000 = 70102 steps, which at sixty steps
    // a checkpoint makes 1168 of them. A replay built by hand has to keep the proportion the
    // recorder would give.
    for (std::uint64_t k = 0; k < replay.totalSteps() / Replay::STEPS_PER_CHECKPOINT; k++) {
        // The product wraps past 64 bits from the 226th checkpoint on, which is well defined for
        // unsigned numbers. The factor is odd, so the values stay distinct and a checkpoint out of
        // place would show.
        replay.checkpoints.push_back(0x0123456789ABCDEFull * (k + 1));
    }
    replay.finalHash = 42;
    return replay;
}

// The summary and the format version are not compared here; tests that care check them on their
// own or compare the encoded bytes. The ASSERTs on sizes leave only this helper, not the test that
// called it, and keep the loops from indexing past the shorter list.
void expectSameReplay(const Replay& a, const Replay& b) {
    EXPECT_EQ(a.gameVersion, b.gameVersion);
    EXPECT_EQ(a.opening.circuit, b.opening.circuit);
    EXPECT_EQ(a.opening.ccOption, b.opening.ccOption);
    EXPECT_EQ(a.opening.series, b.opening.series);
    EXPECT_EQ(a.opening.laps, b.opening.laps);
    EXPECT_EQ(a.opening.randomState, b.opening.randomState);
    ASSERT_EQ(a.opening.karts.size(), b.opening.karts.size());
    for (std::size_t i = 0; i < a.opening.karts.size(); i++) {
        const RaceOpening::Kart& x = a.opening.karts[i];
        const RaceOpening::Kart& y = b.opening.karts[i];
        EXPECT_EQ(x.character, y.character);
        EXPECT_EQ(x.farVision, y.farVision);
        // Floats are compared exactly, without a tolerance, since a start that is off by one bit
        // could lead to another race.
        EXPECT_EQ(x.itemProbModifier, y.itemProbModifier);
        EXPECT_EQ(x.impediment, y.impediment);
        EXPECT_EQ(x.playersHandling, y.playersHandling);
        EXPECT_EQ(x.player, y.player);
        EXPECT_EQ(x.startSpeed, y.startSpeed);
        EXPECT_EQ(x.startTurn, y.startTurn);
        EXPECT_EQ(x.spunAtStart, y.spunAtStart);
        EXPECT_EQ(x.takesPart, y.takesPart);
        EXPECT_EQ(x.computerSteered, y.computerSteered);
    }
    EXPECT_EQ(a.opening.grid, b.opening.grid);
    ASSERT_EQ(a.runs.size(), b.runs.size());
    for (std::size_t k = 0; k < a.runs.size(); k++) {
        EXPECT_EQ(a.runs[k].steps, b.runs[k].steps) << "run " << k;
        EXPECT_EQ(a.runs[k].zeroTime, b.runs[k].zeroTime) << "run " << k;
        EXPECT_TRUE(sameInput(a.runs[k].input, b.runs[k].input)) << "run " << k;
    }
    EXPECT_EQ(a.checkpoints, b.checkpoints);
    EXPECT_EQ(a.finalHash, b.finalHash);
}

TEST(ReplayFile, EveryPartOfAReplayReadsBackAsItWasWritten) {
    const Replay replay = everyPartReplay();
    const std::string bytes = ReplayFile::encode(replay);
    const ReplayFile::Decoded decoded = ReplayFile::decode(bytes);
    ASSERT_TRUE(decoded.ok) << decoded.problem;
    expectSameReplay(decoded.replay, replay);
    // Encoding again catches what the field comparison lets through, such as a lost sign of zero
    // or a changed format version.
    EXPECT_EQ(ReplayFile::encode(decoded.replay), bytes);
}

TEST(ReplayFile, TheSummaryIsKeptAndAFileOfTheFirstFormatStillReadsWithoutOne) {
    // The format version is left at its default, which the check on the decoded version below
    // expects to be the latest one.
    Replay replay = everyPartReplay();
    replay.summary = {1797393863, 83450123};
    const std::string latest = ReplayFile::encode(replay);
    const ReplayFile::Decoded withSummary = ReplayFile::decode(latest);
    ASSERT_TRUE(withSummary.ok) << withSummary.problem;
    EXPECT_EQ(withSummary.replay.summary.recordedAt, 1797393863);
    EXPECT_EQ(withSummary.replay.summary.finishMicroseconds, 83450123);
    EXPECT_EQ(withSummary.replay.formatVersion, Replay::LATEST_FORMAT);

    // The first format: the same bytes without the summary's sixteen at the end.
    replay.formatVersion = Replay::FIRST_FORMAT;
    const std::string first = ReplayFile::encode(replay);
    // The summary is two values of eight bytes each, the date and then the finish time, at the
    // very end. Tests further down edit or cut the last eight bytes on the strength of this.
    ASSERT_EQ(first.size() + 16, latest.size());
    EXPECT_EQ(first[ReplayFile::MAGIC_SIZE], 1);
    const ReplayFile::Decoded old = ReplayFile::decode(first);
    ASSERT_TRUE(old.ok) << old.problem;
    // A format with no summary reads back as zeros, so zero has to mean "not given" for both
    // fields.
    EXPECT_EQ(old.replay.summary.recordedAt, 0);
    EXPECT_EQ(old.replay.summary.finishMicroseconds, 0);
    expectSameReplay(old.replay, replay);
    EXPECT_EQ(ReplayFile::encode(old.replay), first);

    // A summary out of range is damage; one cut off is a file cut short.
    const struct {
        const char* name;
        std::int64_t recordedAt, finish;
        const char* problem;
    } spoilt[] = {
        {"a date after the year 9999", ReplayFile::LATEST_DATE + 1, 0, "is damaged (bad summary)"},
        {"a race time longer than any race", 0, ReplayFile::LONGEST_FINISH + 1,
         "is damaged (bad summary)"},
        {"a negative race time", 0, -1, "is damaged (bad summary)"},
    };
    replay.formatVersion = Replay::LATEST_FORMAT;
    // Encoding does not refuse these values, it writes them as they are. The refusal under test is
    // therefore the one made when the file is read.
    for (const auto& c : spoilt) {
        replay.summary = {c.recordedAt, c.finish};
        EXPECT_EQ(ReplayFile::decode(ReplayFile::encode(replay)).problem, c.problem) << c.name;
    }
    // Dropping eight bytes leaves the date whole and removes the finish time, so the reader stops
    // halfway through the summary.
    EXPECT_EQ(ReplayFile::decode(latest.substr(0, latest.size() - 8)).problem, "is cut short");
}

// Byte offsets of the fixed layout: magic, version, the game version "9.8.7", the circuit name.
constexpr std::size_t VERSION_AT = ReplayFile::MAGIC_SIZE;
// The format version takes two bytes, the low one first, so a test can change a small version
// number by writing the byte at VERSION_AT alone.
constexpr std::size_t GAME_VERSION_AT = VERSION_AT + 2;
// Text is stored as one length byte and then its characters: 1 + 5 for "9.8.7", and 1 + 17 for the
// circuit on the next line. Changing either text in everyPartReplay() means changing these
// numbers, as each later offset builds on them.
constexpr std::size_t CIRCUIT_AT = GAME_VERSION_AT + 1 + 5;
constexpr std::size_t CC_AT = CIRCUIT_AT + 1 + 17;
constexpr std::size_t SERIES_AT = CC_AT + 1;
constexpr std::size_t LAPS_AT = SERIES_AT + 1;
// Laps take two bytes and the generator's state four. With 3 laps the high byte is already zero,
// so clearing the low one is enough to make a race of no laps.
constexpr std::size_t KART_COUNT_AT = LAPS_AT + 2 + 4;
constexpr std::size_t FIRST_KART_AT = KART_COUNT_AT + 1;
// One kart takes 18 bytes, in the order character, far vision, item modifier, impediment, flags,
// player, start speed, start turn. That puts the impediment at offset 6, the player at 9 and the
// start speed at 10, the offsets the refusal cases write to.
constexpr std::size_t KART_SIZE = 1 + 1 + 4 + 2 + 1 + 1 + 4 + 4;
constexpr std::size_t GRID_AT = FIRST_KART_AT + NUM_DRIVERS * KART_SIZE;
constexpr std::size_t RUNS_AT = GRID_AT + NUM_DRIVERS;
// The first run: its count of runs (one byte), its length 100 (one byte), its flags, then
// player 1's command.
constexpr std::size_t FIRST_COMMAND_AT = RUNS_AT + 3;

// One way to spoil a good file: the function changes the encoded bytes in place, and the problem
// is the exact text decode must give for the result.
struct RefusalCase {
    const char* name;
    std::function<void(std::string&)> spoil;
    const char* problem;
};

TEST(ReplayFile, EachWayAFileIsWrongIsRefusedWithOneLineSayingSo) {
    const std::string good = ReplayFile::encode(everyPartReplay());
    // Stops the test if the layout ahead of the circuit name has moved, since the cases below
    // would then spoil other fields than the ones they name.
    ASSERT_EQ(good.substr(CIRCUIT_AT + 1, 17), "fennick_circuit_2");
    // Most cases overwrite bytes without changing the file's length, so the reader gets as far as
    // the spoilt field and has only that to complain of. The circuit becomes "../nick_circuit_2",
    // still 17 characters. The start speed becomes a NaN, built with an explicit length because
    // its zero bytes would otherwise end the string. Taking the player number from kart 2 leaves
    // player 2 in the race without player 1.
    const std::vector<RefusalCase> cases = {
        {"empty", [](std::string& b) { b.clear(); }, "is not a replay"},
        {"foreign", [](std::string& b) { b = "RALLORA SETTINGS\nscale=3\n"; }, "is not a replay"},
        {"newer format",
         [](std::string& b) { b[VERSION_AT] = 4; },
         "is a replay of format version 4; this game reads versions 1 to 3"},
        {"truncated", [](std::string& b) { b.resize(b.size() - 1); }, "is cut short"},
        {"trailing bytes", [](std::string& b) { b += "x"; }, "is damaged (bytes after its end)"},
        {"circuit outside the folder",
         [](std::string& b) { b.replace(CIRCUIT_AT + 1, 3, "../"); },
         "is damaged (bad circuit name)"},
        {"engine class", [](std::string& b) { b[CC_AT] = 3; }, "is damaged (bad engine class)"},
        {"series", [](std::string& b) { b[SERIES_AT] = 9; }, "is damaged (bad series)"},
        {"no laps", [](std::string& b) { b[LAPS_AT] = 0; }, "is damaged (bad laps)"},
        {"seven karts", [](std::string& b) { b[KART_COUNT_AT] = 7; }, "is damaged (bad number of karts)"},
        {"character twice",
         [](std::string& b) { b[FIRST_KART_AT + KART_SIZE] = b[FIRST_KART_AT]; },
         "is damaged (a character twice)"},
        {"impediment zero",
         [](std::string& b) { b[FIRST_KART_AT + 6] = 0; b[FIRST_KART_AT + 7] = 0; },
         "is damaged (bad strength)"},
        {"start speed not a number",
         [](std::string& b) { b.replace(FIRST_KART_AT + 10, 4, std::string("\x00\x00\xc0\x7f", 4)); },
         "is damaged (bad start)"},
        {"player 2 alone",
         [](std::string& b) { b[FIRST_KART_AT + 2 * KART_SIZE + 9] = static_cast<char>(0xFF); },
         "is damaged (bad players)"},
        {"grid place twice", [](std::string& b) { b[GRID_AT + 1] = b[GRID_AT]; }, "is damaged (bad grid)"},
        {"a run of no steps", [](std::string& b) { b[RUNS_AT + 1] = 0; }, "is damaged (bad run)"},
        {"a command no key gives",
         [](std::string& b) { b[FIRST_COMMAND_AT + 1] = static_cast<char>(0x80); },
         "is damaged (a command no key gives)"},
    };
    for (const RefusalCase& refusal : cases) {
        // Each case starts from a fresh copy, so one kind of damage cannot hide another.
        std::string bytes = good;
        refusal.spoil(bytes);
        const ReplayFile::Decoded decoded = ReplayFile::decode(bytes);
        EXPECT_FALSE(decoded.ok) << refusal.name;
        EXPECT_EQ(decoded.problem, refusal.problem) << refusal.name;
    }
}

TEST(ReplayFile, AFileCutShortAnywhereIsRefusedAndNeverTaken) {
    const std::string good = ReplayFile::encode(everyPartReplay());
    // Tries each length from nothing up to one byte short, over nine thousand of them because the
    // 1168 checkpoints alone take 9344 bytes. ASSERT is used so that a broken reader reports one
    // length and not thousands.
    for (std::size_t size = 0; size < good.size(); size++) {
        const ReplayFile::Decoded decoded = ReplayFile::decode(good.substr(0, size));
        ASSERT_FALSE(decoded.ok) << size;
        // Until the magic is complete the file cannot be told from a foreign one. From that length
        // on, it is known as a replay and the complaint becomes a missing end.
        ASSERT_EQ(decoded.problem, size < ReplayFile::MAGIC_SIZE ? "is not a replay" : "is cut short")
            << size;
    }
}

class ReplayFileOnDisk : public ::testing::Test {
   protected:
    void SetUp() override {
        // The process number in the name keeps test programs running at the same time out of each
        // other's folder, which TearDown removes with all it holds.
        folder = fs::temp_directory_path() / ("rallora_replay_" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_F(ReplayFileOnDisk, IsSavedWholeAndOnlyARegularFileIsRead) {
    const std::string path = (folder / "last.rlr").string();
    ASSERT_TRUE(ReplayFile::save(path, everyPartReplay()));
    const ReplayFile::Decoded loaded = ReplayFile::load(path);
    ASSERT_TRUE(loaded.ok) << loaded.problem;
    expectSameReplay(loaded.replay, everyPartReplay());

    EXPECT_EQ(ReplayFile::load((folder / "none.rlr").string()).problem, "does not exist");
    const ReplayFile::Decoded aFolder = ReplayFile::load(folder.string());
    EXPECT_FALSE(aFolder.ok);
    // Only the presence of a message is checked for a folder, not its wording.
    EXPECT_FALSE(aFolder.problem.empty());
    // Saving over a folder fails and leaves it.
    fs::create_directories(folder / "taken.rlr");
    EXPECT_FALSE(ReplayFile::save((folder / "taken.rlr").string(), everyPartReplay()));
    EXPECT_TRUE(fs::is_directory(folder / "taken.rlr"));
}

// ---------------------------------------------------------------------------------------------
// The recorder

TEST(ReplayRecorder, KeepsARunPerChangeOfInputAndACheckpointEverySecond) {
    RaceOpening opening;
    opening.karts.resize(NUM_DRIVERS);
    opening.karts[0].player = 0;
    ReplayRecorder recorder(opening, "1.2.3");
    // No driver is set in this array. The test counts runs and checkpoints and never looks at the
    // hash values, so no real karts are needed.
    const RaceStep::DriverArray noKarts{};
    const RaceStep::Input coast;
    const RaceStep::Input accelerate = RaceStep::Input::forPlayer(command(KartCommand::ACCELERATE));
    RaceStep::Input secondPlayer = accelerate;
    // Player 2's keys never reach a kart in a race of one player.
    secondPlayer.players[1] = command(KartCommand::BRAKE);
    // The calls are chosen to land on both sides of a checkpoint. After 30 and 50 steps the total
    // is 80, the pause makes 81, and the last 49 bring it to 130, so checkpoints fall at steps 60
    // and 120 and the remaining 10 steps add none.
    for (int k = 0; k < 30; k++) recorder.recordStep(coast, false, noKarts);
    for (int k = 0; k < 50; k++) recorder.recordStep(accelerate, false, noKarts);
    // The input is the same as in the step before, but a zero-time step may not join a run of
    // ordinary ones, so this makes a run of its own and the steps after it start another.
    recorder.recordStep(accelerate, true, noKarts);
    for (int k = 0; k < 49; k++) recorder.recordStep(secondPlayer, false, noKarts);

    const Replay& replay = recorder.getReplay();
    EXPECT_EQ(replay.gameVersion, "1.2.3");
    ASSERT_EQ(replay.runs.size(), 4u);
    EXPECT_EQ(replay.runs[0].steps, 30u);
    EXPECT_EQ(replay.runs[1].steps, 50u);
    EXPECT_TRUE(replay.runs[2].zeroTime);
    EXPECT_EQ(replay.runs[3].steps, 49u);
    // The brake given for player 2 was dropped on recording: with only one player in the opening,
    // that command is stored as an empty one.
    EXPECT_EQ(replay.runs[3].input.players[1], KartCommand());
    EXPECT_EQ(replay.totalSteps(), 130u);
    EXPECT_EQ(replay.checkpoints.size(), 2u);
}

TEST(CheckpointHash, ChangesWithTheLeastBitOfAnyKartsPositionHeadingOrSpeed) {
    // The drivers are handed this array's address, so it is declared before them and is destroyed
    // after them.
    RaceRankingArray ranking{};
    RaceStep::DriverArray karts;
    for (int i = 0; i < NUM_DRIVERS; i++) {
        karts[static_cast<std::size_t>(i)] = RaceGrid::makeDriver(i, i, CCOption::CC_50, &ranking);
        karts[static_cast<std::size_t>(i)]->position = sf::Vector2f(0.1f * i, 0.2f);
    }
    const std::uint64_t before = CheckpointHash::of(karts);
    // The return type is spelled out as a reference because a lambda would otherwise return a
    // copy, and the change below would never reach the kart.
    const std::vector<std::function<float&(Driver&)>> fields = {
        [](Driver& d) -> float& { return d.position.x; },
        [](Driver& d) -> float& { return d.position.y; },
        [](Driver& d) -> float& { return d.posAngle; },
        [](Driver& d) -> float& { return d.speedForward; }};
    for (std::size_t f = 0; f < fields.size(); f++) {
        float& value = fields[f](*karts[5]);
        const float kept = value;
        // Moves the float to its nearest neighbour in the direction of 1, the smallest change it
        // can hold. This needs a value other than 1 itself, which would stay as it is; the x
        // position here is 0.1 * 5.
        value = std::nextafter(value, 1.0f);
        EXPECT_NE(CheckpointHash::of(karts), before) << "field " << f;
        // Put back before the next field, so each difference comes from one field alone.
        value = kept;
    }
    // With the values restored the hash must return to the first one, which shows that it depends
    // on the karts and not on earlier calls.
    EXPECT_EQ(CheckpointHash::of(karts), before);
}

// ---------------------------------------------------------------------------------------------
// A race recorded and played back

struct RecordedRace {
    Replay replay;
    // A kart that did not finish has sf::Time::Zero here.
    std::vector<sf::Time> finishTimes;  // by character
};

// The recorded player race (Grumak Castle 1, 100 cc, five laps) for as long as its stream of
// commands lasts, paused (a zero-time step) every 500 steps, recorded as the race screen
// records one. The computer drivers finish; the player, falling and lost, does not.
const RecordedRace& recordedPlayerRace() {
    // The race is run on the first call and kept for the rest of the program, as more than one
    // test uses it. Callers get a const reference and must copy the replay before changing it.
    static const RecordedRace recorded = [] {
        constexpr int PLAYER_CHARACTER = 0;
        constexpr std::size_t PAUSE_EVERY = 500;
        const std::vector<KartCommand> stream = playerstream::read();
        HeadlessRace race(CCOption::CC_100, 5, 1, {PLAYER_CHARACTER});
        RecordedRace result;
        // Without the command stream or the circuit the result stays empty. The tests notice by
        // asserting a least number of steps or checkpoints before they rely on it.
        if (stream.empty() || !race.load("assets/circuit/grumak_castle_1")) return result;
        ReplayRecorder recorder(race.getOpening());
        for (std::size_t k = 0; k < stream.size() && !race.allFinished(); k++) {
            const KartCommand player = stream[k];
            // True at k = 499, 999 and so on, before that step of the stream is driven. The pause
            // is an extra recorded step and uses up no command, so the recording ends up longer
            // than the part of the stream it drove.
            if (k % PAUSE_EVERY == PAUSE_EVERY - 1) {
                // The keys held as the pause opens; no press acts twice.
                const RaceStep::Input held = RaceStep::Input::forPlayer(command(player.held));
                race.stepZeroTime(held);
                recorder.recordStep(held, true, race.getDrivers());
            }
            const RaceStep::Input input = RaceStep::Input::forPlayer(player);
            race.step(input);
            // Recorded after the race has moved, because a checkpoint taken on this step must
            // describe the karts as the step left them. Recording first would put each checkpoint
            // one step behind the playback.
            recorder.recordStep(input, false, race.getDrivers());
        }
        result.replay = recorder.getReplay();
        for (const HeadlessDriverResult& kart : race.getResults()) {
            result.finishTimes.push_back(kart.finished ? kart.finishTime : sf::Time::Zero);
        }
        return result;
    }();
    return recorded;
}

// Plays the replay after a trip through its file.
ReplayPlayer playedBack(const Replay& replay, ReplayPlayer::Status& status) {
    const ReplayFile::Decoded decoded = ReplayFile::decode(ReplayFile::encode(replay));
    EXPECT_TRUE(decoded.ok) << decoded.problem;
    ReplayPlayer player(decoded.replay);
    EXPECT_TRUE(player.load());
    status = player.playToEnd();
    return player;
}

TEST(ReplayRace, APlayersRacePlaysBackBitForBitWithItsFinishTimes) {
    const RecordedRace& recorded = recordedPlayerRace();
    // Also stops the test when recordedPlayerRace() came back empty, which would otherwise play
    // back without an error and prove nothing.
    ASSERT_GT(recorded.replay.totalSteps(), 1000u);
    // Unfinished karts compare as zero on both sides, so enough real finish times are needed for
    // the comparison below to mean something.
    ASSERT_GE(std::count_if(recorded.finishTimes.begin(), recorded.finishTimes.end(),
                            [](const sf::Time& time) { return time != sf::Time::Zero; }),
              5);
    ReplayPlayer::Status status;
    ReplayPlayer player = playedBack(recorded.replay, status);
    EXPECT_EQ(status, ReplayPlayer::Status::FINISHED)
        << ReplayPlayer::describe(player.getDivergence());
    EXPECT_EQ(player.getStepsRun(), recorded.replay.totalSteps());
    for (std::size_t id = 0; id < recorded.finishTimes.size(); id++) {
        const HeadlessDriverResult& kart = player.getRace().getResults()[id];
        EXPECT_EQ(kart.finished ? kart.finishTime : sf::Time::Zero, recorded.finishTimes[id]) << id;
    }
    // A minute of racing with a player keeps well under 10 KB.
    const double minutes = static_cast<double>(recorded.replay.totalSteps()) / 3600.0;
    // Checkpoints take 60 * 8 = 480 bytes of each minute, so nearly all of this limit is left for
    // the runs, whose number grows with each change of input.
    EXPECT_LT(static_cast<double>(ReplayFile::encode(recorded.replay).size()) / minutes, 10240.0);
}

TEST(ReplayRace, ADamagedFileStopsAtTheFirstCheckpointThatDiffers) {
    const Replay& recorded = recordedPlayerRace().replay;
    ASSERT_GT(recorded.checkpoints.size(), 20u);
    struct Case {
        const char* name;
        std::function<void(Replay&)> damage;
        // Checkpoints are counted from 1 in a divergence, so damage to checkpoints[6] must be
        // reported as checkpoint 7, at step 420. Zero is therefore free to stand for ANYWHERE.
        std::size_t checkpoint;  // the first that must differ, ANYWHERE or FINAL
        bool summary = false;    // the race runs as recorded, its summary says otherwise
    };
    constexpr std::size_t ANYWHERE = 0;
    constexpr std::size_t FINAL = ~std::size_t{0};
    // The step the 11th checkpoint is taken at, and the run it falls in.
    constexpr std::uint64_t step = 11 * Replay::STEPS_PER_CHECKPOINT;
    const std::vector<Case> cases = {
        {"a checkpoint", [](Replay& r) { r.checkpoints[6] ^= 1; }, 7},
        {"the final checkpoint", [](Replay& r) { r.finalHash ^= 1; }, FINAL},
        // The player did not finish; a summary that gives a race time was edited.
        {"the summary's race time", [](Replay& r) { r.summary.finishMicroseconds = 83466640; },
         FINAL, true},
        // Shows once the race draws from the generator: the computer drivers' pace does.
        {"the generator's state", [](Replay& r) { r.opening.randomState ^= 1; }, ANYWHERE},
        {"a command",
         [](Replay& r) {
             // Player 1 brakes, hard left, through the 11th second.
             Replay damaged = r;
             // The runs are rebuilt one step at a time, which saves splitting a run that crosses
             // the edge of the damaged second. The reader accepts neighbouring runs with the same
             // input.
             damaged.runs.clear();
             std::uint64_t at = 0;
             for (const Replay::Run& run : r.runs) {
                 for (std::uint32_t k = 0; k < run.steps; k++, at++) {
                     Replay::Run one{1, run.zeroTime, run.input};
                     // Covers steps 600 to 659, counted from 0. The 10th checkpoint is taken after
                     // 600 steps and still agrees, so the 11th, at step 660, is the first that can
                     // differ.
                     if (at >= step - Replay::STEPS_PER_CHECKPOINT && at < step) {
                         one.input = RaceStep::Input::forPlayer(
                             command(KartCommand::BRAKE | KartCommand::TURN_LEFT));
                     }
                     damaged.runs.push_back(one);
                 }
             }
             r = damaged;
         },
         11},
    };
    for (const Case& damage : cases) {
        Replay replay = recorded;
        // Works on a copy, as the recording is shared with the other tests.
        damage.damage(replay);
        ReplayPlayer::Status status;
        ReplayPlayer player = playedBack(replay, status);
        ASSERT_EQ(status, ReplayPlayer::Status::DIVERGED) << damage.name;
        const ReplayPlayer::Divergence& where = player.getDivergence();
        EXPECT_EQ(where.summary, damage.summary) << damage.name;
        if (damage.checkpoint == FINAL) {
            EXPECT_TRUE(where.final) << damage.name;
            // The final hash and the summary are compared only after the whole race has run, so
            // both are reported at the last step.
            EXPECT_EQ(where.step, recorded.totalSteps()) << damage.name;
        } else if (damage.checkpoint != ANYWHERE) {
            EXPECT_FALSE(where.final) << damage.name;
            EXPECT_EQ(where.checkpoint, damage.checkpoint) << damage.name;
            EXPECT_EQ(where.step, damage.checkpoint * Replay::STEPS_PER_CHECKPOINT) << damage.name;
        }
        // Nothing is played past it.
        EXPECT_EQ(player.getStepsRun(), where.step) << damage.name;
        // A player that has diverged stays so: asking for another step gives the same status and
        // the count of steps does not move.
        EXPECT_EQ(player.step(), ReplayPlayer::Status::DIVERGED) << damage.name;
        EXPECT_EQ(player.getStepsRun(), where.step) << damage.name;
    }
}

// A two-player race (Maple Meadows 1, 100 cc, one lap) as the race screen records one: player 1
// drives the recorded player's commands, player 2 the same commands a few seconds later, so that
// the two hold different turn keys most of the time; each kart follows its own player's.
const Replay& recordedTwoPlayerRace() {
    static const Replay recorded = [] {
        constexpr std::size_t PLAYER_2_LAG = 200;
        constexpr std::size_t STEPS = 2400;
        const std::vector<KartCommand> stream = playerstream::read();
        HeadlessRace race(CCOption::CC_100, 1, 3, {0, 1});
        // Player 1 reads up to 200 entries ahead, so 2400 steps need 2600 commands. A shorter
        // stream gives an empty replay, which the test meets at its check for two players.
        if (stream.size() < STEPS + PLAYER_2_LAG ||
            !race.load("assets/circuit/maple_meadows_1")) {
            return Replay();
        }
        ReplayRecorder recorder(race.getOpening());
        for (std::size_t k = 0; k < STEPS; k++) {
            const RaceStep::Input input =
                RaceStep::Input::forPlayers(stream[k + PLAYER_2_LAG], stream[k]);
            race.step(input);
            recorder.recordStep(input, false, race.getDrivers());
        }
        return recorder.getReplay();
    }();
    return recorded;
}

TEST(ReplayRace, ATwoPlayerRaceWhoseKartsFollowTheirOwnTurnKeysPlaysBackBitForBit) {
    const Replay& recorded = recordedTwoPlayerRace();
    ASSERT_EQ(recorded.opening.playerCount(), 2);
    // 2400 steps at 60 to a checkpoint give 40, so this also tells a full recording from one that
    // broke off early.
    ASSERT_GT(recorded.checkpoints.size(), 30u);
    ReplayPlayer::Status status;
    const ReplayPlayer player = playedBack(recorded, status);
    EXPECT_EQ(status, ReplayPlayer::Status::FINISHED)
        << ReplayPlayer::describe(player.getDivergence());
    EXPECT_EQ(player.getStepsRun(), recorded.totalSteps());

    // The rule shows in this race: run with every kart following player 1's turn keys, as a
    // one-player race does, the same commands make another race, which a playback that lost
    // the rule would be.
    HeadlessRace shared(recorded.opening);
    ASSERT_TRUE(shared.load("assets/circuit/" + recorded.opening.circuit));
    for (const Replay::Run& run : recorded.runs) {
        RaceStep::Input input = run.input;
        input.playersFollowOwnTurnKeys = false;
        // Plain steps are enough here because this recording was made without any zero-time ones.
        for (std::uint32_t k = 0; k < run.steps; k++) shared.step(input);
    }
    EXPECT_NE(CheckpointHash::of(shared.getDrivers()), recorded.finalHash);
}

// A player's race (Maple Meadows 1, 100 cc) in which the player holds the rescue key for a
// second and a half after driving the recorded commands for a while; `rescue` false: the same
// commands without the key. Whether the official was called is kept with it.
struct RescueRace {
    Replay replay;
    bool called = false;
};
RescueRace recordedRescueRace(bool rescue) {
    // Together 1390 steps, hence 23 checkpoints. The held part takes nothing from the stream, so
    // driving goes on at entry 700 and only 1300 commands are needed.
    constexpr std::size_t DRIVEN = 700, HELD = 90, AFTER = 600;
    const std::vector<KartCommand> stream = playerstream::read();
    HeadlessRace race(CCOption::CC_100, 1, 5, {0});
    RescueRace result;
    if (stream.size() < DRIVEN + AFTER || !race.load("assets/circuit/maple_meadows_1")) {
        return result;
    }
    ReplayRecorder recorder(race.getOpening());
    const auto drive = [&](const KartCommand& player) {
        const RaceStep::Input input = RaceStep::Input::forPlayer(player);
        race.step(input);
        recorder.recordStep(input, false, race.getDrivers());
        // Gathered after each step over all the karts, so a call that is over again by the end of
        // the race is still remembered.
        for (const auto& kart : race.getDrivers()) result.called |= kart->isRescueCalled();
    };
    for (std::size_t k = 0; k < DRIVEN; k++) drive(stream[k]);
    for (std::size_t k = 0; k < HELD; k++) {
        // The accelerator is held with or without the rescue key, so the two races get commands
        // that differ in that key alone.
        KartCommand held = command(KartCommand::ACCELERATE);
        if (rescue) held.hold(KartCommand::RESCUE);
        drive(held);
    }
    for (std::size_t k = DRIVEN; k < DRIVEN + AFTER; k++) drive(stream[k]);
    result.replay = recorder.getReplay();
    return result;
}

TEST(ReplayRace, ARaceInWhichThePlayerCallsTheOfficialPlaysBackBitForBit) {
    const RescueRace recorded = recordedRescueRace(true);
    ASSERT_TRUE(recorded.called);
    ASSERT_GT(recorded.replay.checkpoints.size(), 20u);
    // The race has to be recorded in the format that can hold the rescue key; the older one
    // refuses the command, as checked below.
    EXPECT_EQ(recorded.replay.formatVersion, Replay::RESCUE_FORMAT);
    ReplayPlayer::Status status;
    const ReplayPlayer player = playedBack(recorded.replay, status);
    EXPECT_EQ(status, ReplayPlayer::Status::FINISHED)
        << ReplayPlayer::describe(player.getDivergence());
    // The key made the race: without it the same commands give another.
    const RescueRace without = recordedRescueRace(false);
    // Checks that the official came because of the key and not because the recorded driving led to
    // a rescue anyway.
    EXPECT_FALSE(without.called);
    EXPECT_NE(without.replay.finalHash, recorded.replay.finalHash);

    // A file of the second format cannot hold the key: such a command is damage there.
    Replay older = recorded.replay;
    // Encoding follows the version set here and still writes the rescue command, so the refusal
    // comes from the reader.
    older.formatVersion = Replay::SUMMARY_FORMAT;
    EXPECT_EQ(ReplayFile::decode(ReplayFile::encode(older)).problem,
              "is damaged (a command no key gives)");
    // The counterpart: without the key, a file of the second format must still read, and must
    // encode again to the same bytes.
    older = without.replay;
    older.formatVersion = Replay::SUMMARY_FORMAT;
    const ReplayFile::Decoded read = ReplayFile::decode(ReplayFile::encode(older));
    ASSERT_TRUE(read.ok) << read.problem;
    EXPECT_EQ(ReplayFile::encode(read.replay), ReplayFile::encode(older));
}

// ---------------------------------------------------------------------------------------------
// rallora-sim --record and --check

struct Output {
    // Stays -1 when the command could not be started or did not exit by itself, so it cannot be
    // mistaken for an exit code.
    int status = -1;
    std::string out;
    std::string err;
};

Output run(const std::string& command) {
    Output result;
    // popen gives only the standard output, so the error output goes by way of a file in the
    // working directory, named after the process so that parallel runs do not share it.
    const std::string errFile = "replay_test_stderr_" + std::to_string(::getpid()) + ".txt";
    FILE* pipe = ::popen((command + " 2>" + errFile).c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    std::size_t read;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, read);
    // Called after the output has been read to its end, so the program is never left waiting on a
    // full pipe. It also waits for the program to exit, after which the error file is complete.
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errFile);
    result.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    fs::remove(errFile);
    return result;
}

std::size_t lines(const std::string& text) {
    // Counts line ends and not lines, so a message without a newline at its end counts as none. A
    // test asking for one line thus also asks for the newline.
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty string and no error.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const std::string& path, const std::string& bytes) {
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before the next program opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The same replay with another race time for player 1 in its summary, which ends the file.
std::string withSummary(const std::string& bytes, std::uint64_t finishMicroseconds) {
    std::string edited = bytes;
    for (std::size_t k = 0; k < 8; k++) {
        // Writes the time over the last eight bytes, lowest byte first: 61234567 is 0x03A65D87 and
        // is stored as 87 5D A6 03 and four zeros. The bytes must be a whole file with a summary,
        // as nothing here checks the size.
        edited[edited.size() - 8 + k] = static_cast<char>((finishMicroseconds >> (8 * k)) & 0xff);
    }
    return edited;
}

class ReplayCheckTool : public ::testing::Test {
   protected:
    void SetUp() override {
        // The program is looked for in the working directory, where run() also starts it, so the
        // tests are skipped when started from elsewhere.
        if (!fs::exists("rallora-sim")) GTEST_SKIP() << "rallora-sim is not built here";
        path = "replay_check_" + std::to_string(::getpid()) + ".rlr";
    }
    void TearDown() override { fs::remove(path); }
    std::string path;
};

TEST_F(ReplayCheckTool, RecordsTheHeadlessRaceAndChecksItOrSaysInOneLineWhyNot) {
    const Output plain = run("./rallora-sim maple_meadows_1 2 1");
    const Output recorded = run("./rallora-sim --record " + path + " maple_meadows_1 2 1");
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    EXPECT_EQ(recorded.out, plain.out) << "recording changed the race";
    // Kept in memory because the cases below write their damaged versions over the same file.
    const std::string good = readAll(path);

    const Output checked = run("./rallora-sim --check " + path);
    EXPECT_EQ(checked.status, 0) << checked.err;
    EXPECT_EQ(checked.err, "");
    // Every finish time the race printed to the hundredth, the check prints to the microsecond.
    for (const std::string name : {"duchess", "tumbo", "fennick"}) {
        const std::size_t at = plain.out.find(name + " ");
        ASSERT_NE(at, std::string::npos) << name;
        // Looks for "finished" from this kart's name onward, so another kart's time is not picked
        // up, then skips the word's 8 letters and takes the next 9 characters. std::stod passes
        // over the spaces in front of the number.
        const std::string hundredths = plain.out.substr(plain.out.find("finished", at) + 8, 9);
        const double seconds = std::stod(hundredths);
        const std::size_t exactAt = checked.out.find(name + " ");
        ASSERT_NE(exactAt, std::string::npos) << name << checked.out;
        const double exact = std::stod(checked.out.substr(checked.out.find("finished", exactAt) + 8));
        // Rounding to hundredths moves a time by at most 0.005 s: 83.454 would be printed as
        // 83.45, which is 0.004 away.
        EXPECT_NEAR(exact, seconds, 0.005) << name;
    }

    // A checkpoint eight before the final one, which ends the file.
    const std::size_t checkpointAt = good.size() - 8 * 9;
    struct Case {
        const char* name;
        std::string bytes;
        int status;
        const char* says;
    };
    std::string damagedCheckpoint = good;
    // One flipped bit in a recorded hash is enough. The race itself runs as before, and the case
    // asks for a message about a checkpoint without fixing its number.
    damagedCheckpoint[checkpointAt] = static_cast<char>(damagedCheckpoint[checkpointAt] ^ 0x10);
    std::string otherVersion = good;
    otherVersion[ReplayFile::MAGIC_SIZE] = 7;
    ReplayFile::Decoded elsewhere = ReplayFile::decode(good);
    ASSERT_TRUE(elsewhere.ok) << elsewhere.problem;
    // The name is well formed, so the file still decodes. It is the tool that refuses it when it
    // looks for the circuit.
    elsewhere.replay.opening.circuit = "nowhere_9";
    // The exit codes keep two outcomes apart: 1 when the race was played and did not match its
    // recording, 2 when the file could not be played at all.
    const std::vector<Case> cases = {
        {"a damaged checkpoint", damagedCheckpoint, 1, "differs from its recording at checkpoint "},
        {"a circuit not here", ReplayFile::encode(elsewhere.replay), 2,
         "nowhere_9, which is no circuit of the game"},
        {"a summary giving a race time never driven", withSummary(good, 61234567), 1,
         "differs from its recording at its summary (player 1's race time 61.234567 s, where the "
         "race gives no finish)"},
        {"a truncated file", good.substr(0, good.size() / 2), 2, "is cut short"},
        {"a foreign file", "RALLORA RECORDS (times in microseconds)\n", 2, "is not a replay"},
        {"another format version", otherVersion, 2, "format version 7"},
    };
    for (const Case& spoilt : cases) {
        writeAll(path, spoilt.bytes);
        const Output out = run("./rallora-sim --check " + path);
        EXPECT_EQ(out.status, spoilt.status) << spoilt.name << ": " << out.err;
        // Exactly one line is asked for, and it must name the file, so that a message still makes
        // sense when several files are checked in a row.
        EXPECT_EQ(lines(out.err), 1u) << spoilt.name << ": " << out.err;
        EXPECT_NE(out.err.find(path), std::string::npos) << spoilt.name << ": " << out.err;
        EXPECT_NE(out.err.find(spoilt.says), std::string::npos) << spoilt.name << ": " << out.err;
    }
    fs::remove(path);
    const Output missing = run("./rallora-sim --check " + path);
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(lines(missing.err), 1u) << missing.err;
}

}  // namespace
