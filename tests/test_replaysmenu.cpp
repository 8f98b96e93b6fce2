// The replays menu: what its lines and details say, how it scrolls, and how it looks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <SFML/Graphics/RenderTexture.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/game.h"
#include "audiotestsupport.h"
#include "capture_support.h"
#include "gui/textutils.h"
#include "input/input.h"
#include "menuscript.h"
#include "replay/racerecording.h"
#include "replay/replayfile.h"
#include "replay/replaylibrary.h"
#include "states/replaylisting.h"
#include "states/replaysmenu.h"

namespace {

namespace fs = std::filesystem;

// Builds a playable entry in memory, with no file behind it, so the text and scrolling tests need
// no disk. The date and path are the same for each call, which lets the expected texts be written
// out in full. A finish of 0 means the race was not finished.
ReplayLibrary::Entry replayEntry(const std::string& circuit, CCOption cc, int character,
                                 RaceOpening::Series series, std::int64_t finish) {
    ReplayLibrary::Entry entry;
    entry.playable = true;
    entry.path = "replays/replay_20261216_040423.rlr";
    entry.opening.circuit = circuit;
    entry.opening.ccOption = cc;
    entry.opening.series = series;
    for (int i = 0; i < NUM_DRIVERS; i++) {
        entry.opening.karts.push_back(RaceOpening::Kart{});
        // Kart 0 gets the character asked for and the others follow in turn, wrapping round at
        // NUM_DRIVERS, so no two karts share one. With character 3, kart 0 has 3 and kart 1 has 4.
        entry.opening.karts.back().character = (i + character) % NUM_DRIVERS;
        entry.opening.grid.push_back(i);
    }
    // The other karts keep the default of a fresh Kart. A test that wants a second player has to
    // mark kart 1 itself.
    entry.opening.karts[0].player = 0;
    entry.summary.finishMicroseconds = finish;
    entry.when = 1797393863;  // 2026-12-16 04:04:23 UTC
    return entry;
}

// The opening, summary and date stay at their defaults, and so does the playable flag, which the
// tests expect to read as false. The listing therefore has just the file name and the problem to
// build its texts from.
ReplayLibrary::Entry brokenEntry(const std::string& name, const char* problem) {
    ReplayLibrary::Entry entry;
    entry.path = fs::path("replays") / name;
    entry.problem = problem;
    return entry;
}

// Dates are local times: fixed for the test.
class ReplaysMenuTexts : public ::testing::Test {
   protected:
    void SetUp() override {
        const char* zone = std::getenv("TZ");
        // The value is copied before setenv runs, because the pointer from getenv may no longer
        // hold the old text after the variable changes.
        if (zone) previousZone = zone;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    void TearDown() override {
        // A zone that was unset is unset again rather than set to an empty string, which the C
        // library would treat as a setting of its own. The tzset at the end makes the library take
        // up the restored value.
        if (previousZone) {
            ::setenv("TZ", previousZone->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    // Empty when TZ was not set before the test.
    std::optional<std::string> previousZone;
};

TEST_F(ReplaysMenuTexts, EachLineSaysTheCircuitAndTimeOrWhyItCannotBePlayed) {
    // The finish of 0 must show as dashes, and the date of 0 set below must leave the date line
    // blank instead of showing 1970.
    ReplayLibrary::Entry last = replayEntry("grumak_castle_1", CC_50, 0, RaceOpening::Series::TIME_TRIAL, 0);
    last.lastRace = true;
    last.when = 0;
    ReplayLibrary::Entry twoPlayers =
        replayEntry("starlight_way", CC_100, 1, RaceOpening::Series::VERSUS, 61500000);
    // Kart 0 has character 1 and kart 1 has character 2. The details are expected to name the
    // character of kart 0 and to count both players.
    twoPlayers.opening.karts[1].player = 1;
    const struct {
        const char* name;
        ReplayLibrary::Entry entry;
        const char* left;
        const char* right;
        // Each case fills every detail line, with "" for a blank one, since a pointer left out
        // would be null and could not be compared as text.
        std::array<const char*, ReplayListing::DETAIL_LINES> details;
    } cases[] = {
        {"a time trial",
         replayEntry("fennick_circuit_2", CC_150, 3, RaceOpening::Series::TIME_TRIAL, 83456789),
         "fennick circuit 2", "01'23\"45",
         {"fennick circuit 2", "150cc tortel guard", "2026-12-16 04.04", "time trial"}},
        // Its line says it is the last race, so that a saved copy beside it reads otherwise.
        {"the last race, unfinished, of an older build", last, "last race", "--'--\"--",
         {"grumak castle 1", "50cc fennick", "", "last race - time trial"}},
        {"two players", twoPlayers, "starlight way", "01'01\"50",
         {"starlight way", "100cc duchess", "2026-12-16 04.04", "2 players versus"}},
        {"a circuit this game lacks",
         replayEntry("moon_base_9", CC_50, 2, RaceOpening::Series::GRAND_PRIX, 1000000),
         "moon_base_9", "00'01\"00", {"moon_base_9", "50cc grumak", "2026-12-16 04.04", "grand prix"}},
        {"cut short", brokenEntry("replay_20261216_040423.rlr", ReplayLibrary::DAMAGED_REPLAY),
         "damaged replay", "", {"replay_20261216_040423.rlr", "damaged replay", "", ""}},
        {"a foreign file with a long name",
         brokenEntry("Notes About My Best Races Ever.rlr", ReplayLibrary::NOT_A_REPLAY),
         "not a replay", "", {"notes about my best races ", "not a replay", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReplayListing::leftText(c.entry), c.left);
        EXPECT_EQ(ReplayListing::rightText(c.entry), c.right);
        const auto details = ReplayListing::details(c.entry);
        for (std::size_t k = 0; k < details.size(); k++) {
            EXPECT_EQ(details[k], c.details[k]) << k;
            // Long file names have to be cut to fit. The foreign name is expected as its first 26
            // characters in lower case, trailing space included, while replay_20261216_040423.rlr
            // is exactly 26 long and stays whole.
            EXPECT_LE(details[k].size(), ReplayListing::WIDEST_TEXT);
        }
    }
}

TEST(ReplaysMenuListing, TheHighlightGoesRoundTheEndsAndALongListScrollsToKeepItInView) {
    std::vector<ReplayLibrary::Entry> entries;
    for (int k = 0; k < 30; k++) {
        entries.push_back(replayEntry("maple_meadows_1", CC_50, 0, RaceOpening::Series::VERSUS, k));
    }
    // One line in reach of the moves cannot be played, so that playable() is seen to answer null
    // on it and an entry elsewhere.
    entries[2] = brokenEntry("x.rlr", ReplayLibrary::ANOTHER_VERSION);
    ReplayListing listing(entries);
    const struct {
        int step;
        std::size_t cursor, firstShown;
        bool playable;
    } moves[] = {
        {0, 0, 0, true},    {2, 2, 0, false},  {8, 10, 0, true},  {1, 11, 1, true},
        {5, 16, 6, true},   {-16, 0, 0, true}, {-1, 29, 19, true}, {1, 0, 0, true},
    };
    for (const auto& m : moves) {
        listing.move(m.step);
        EXPECT_EQ(listing.getCursor(), m.cursor) << m.step;
        EXPECT_EQ(listing.getFirstShown(), m.firstShown) << m.step;
        EXPECT_EQ(listing.playable() != nullptr, m.playable) << m.step;
    }
    // An empty list has no ends to go round, so moving in it must be harmless and leave nothing to
    // play.
    ReplayListing none({});
    none.move(1);
    EXPECT_EQ(none.playable(), nullptr);
}

// The menu as a player sees it, with a folder of replays of the test's own.
class ReplaysMenuScreen : public ::testing::Test {
   protected:
    static void SetUpTestSuite() {
        audiotest::recordingPath();
        // One Game serves the whole suite, and each test opens menus of its own on it.
        game = std::make_unique<Game>(256, 224, 60);
    }
    // Released here rather than at program exit, where its destruction would mix with that of
    // other static objects.
    static void TearDownTestSuite() { game.reset(); }
    void SetUp() override {
        // The folder and the last race's path are set for the whole process, so the old values are
        // kept here and put back in TearDown. Otherwise later tests would read from a deleted
        // folder.
        previousFolder = ReplayLibrary::folder();
        previousLastRace = RaceRecording::getLastRacePath();
        // The process id keeps test runs going on at the same time out of each other's files. An
        // earlier run that broke off may have left a folder with the same id, hence the removal
        // first.
        base = fs::temp_directory_path() /
               ("rallora-menu-" + std::to_string(static_cast<long>(::getpid())));
        fs::remove_all(base);
        // The streams that write the test files do not create folders, so both levels must exist
        // before a test starts.
        fs::create_directories(base / "replays");
        ReplayLibrary::setFolder(base / "replays");
        RaceRecording::setLastRacePath((base / "last.rlr").string());
    }
    void TearDown() override {
        ReplayLibrary::setFolder(previousFolder);
        RaceRecording::setLastRacePath(previousLastRace);
        fs::remove_all(base);
    }

    static void write(const fs::path& path, const std::string& bytes) {
        // Binary mode keeps the bytes as encoded. The stream is a temporary, so the file is
        // flushed and closed by the end of the statement and can be read on the next line.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string replayOf(const std::string& circuit, int character, std::int64_t when,
                                std::int64_t finish) {
        Replay replay;
        replay.gameVersion = "1.0";
        // Just the opening is taken from the entry. Its path, date and flags are dropped, as the
        // menu has to work these out from the file.
        replay.opening = replayEntry(circuit, CC_100, character, RaceOpening::Series::TIME_TRIAL,
                                     finish).opening;
        replay.runs.push_back({1, false, {}});
        replay.summary = {when, finish};
        return ReplayFile::encode(replay);
    }

    // Opens the menu, presses the keys, and keeps its picture under that name.
    std::shared_ptr<StateReplays> show(const std::string& name, int downs = 0) {
        auto menu = std::make_shared<StateReplays>(*game);
        // What init writes to stderr is caught and thrown away, so that files broken on purpose do
        // not clutter the test's output.
        testing::internal::CaptureStderr();
        menu->init();
        testing::internal::GetCapturedStderr();
        // The presses go through handleEvent with the key currently bound to the action, the same
        // way in as a player's.
        for (int k = 0; k < downs; k++) menu->handleEvent(menuscript::keyPress(Input::get(Key::MENU_DOWN)));
        sf::RenderTexture picture;
        // Three times the native 256 by 224 in each direction.
        picture.create(768, 672);
        menu->draw(picture);
        // The texture holds the finished drawing only after display(), so this must come before
        // the copy.
        picture.display();
        picture.getTexture().copyToImage().saveToFile(shots.file(name));
        return menu;
    }

    static inline std::unique_ptr<Game> game;
    fs::path previousFolder, base;
    std::string previousLastRace;
    capture::ShotFolder shots{"rallora_replays_menu"};
};

TEST_F(ReplaysMenuScreen, EmptyOneManyAndBrokenFilesAllShowAsLines) {
    EXPECT_TRUE(show("empty")->getListing().empty());

    write(base / "last.rlr", replayOf("grumak_castle_1", 3, 1797393000, 0));
    EXPECT_EQ(show("last_race_only")->getListing().getEntries().size(), 1u);

    const char* circuits[] = {"maple_meadows_1", "fennick_circuit_2", "phantom_hollow_1",
                              "grumak_castle_1", "starlight_way"};
    for (int k = 0; k < 14; k++) {
        // Each replay is an hour older than the one before and 1.234567 seconds slower, so the
        // lines differ in the picture. The last, k = 13, finishes at 86049371 microseconds, shown
        // as 01'26"04.
        write(base / "replays" / ("r" + std::to_string(k) + ".rlr"),
              replayOf(circuits[k % 5], k % NUM_DRIVERS, 1797393863 - 3600 * k, 70000000 + 1234567 * k));
    }
    const std::string good = replayOf("starlight_way", 0, 1, 1);
    // Half a replay begins like a real one and then breaks off, while the next file does not begin
    // like a replay at all. The two fail in different ways, yet both must get a line.
    write(base / "replays" / "cut.rlr", good.substr(0, good.size() / 2));
    write(base / "replays" / "foreign.rlr", "RALLORA SETTINGS\n");
    const auto many = show("many", 3);
    // Fourteen replays, the two broken files and the last race written earlier in the test.
    EXPECT_EQ(many->getListing().getEntries().size(), 17u);
    // Fourteen presses from the top go past the eleven lines in view, so this picture shows the
    // list scrolled.
    show("many_scrolled", 14);
}

// A full folder, the last race on top: the count of the lines keeps clear of the title.
TEST_F(ReplaysMenuScreen, TheCountOfAFullListKeepsClearOfTheTitle) {
    write(base / "last.rlr", replayOf("grumak_castle_1", 3, 1797393000, 0));
    for (std::size_t k = 0; k < ReplayLibrary::MOST_LISTED; k++) {
        write(base / "replays" / ("r" + std::to_string(k) + ".rlr"),
              replayOf("maple_meadows_1", 0, 1797393863 - static_cast<std::int64_t>(k), 70000000));
    }
    // One press per replay takes the cursor from the last race on top to the bottom line. One more
    // would go round to the top again.
    const auto full = show("full", static_cast<int>(ReplayLibrary::MOST_LISTED));
    const std::size_t lines = full->getListing().getEntries().size();
    // The last race comes on top of the limit and does not use up one of its places.
    ASSERT_EQ(lines, ReplayLibrary::MOST_LISTED + 1);
    const sf::FloatRect title = StateReplays::titleArea();
    // The total is given for both numbers, which makes the count as wide as it gets for this list.
    const sf::FloatRect count = StateReplays::countArea(lines, lines);
    EXPECT_GE(count.left, title.left + title.width + TextUtils::GLYPH_PITCH)
        << "the count runs into the title";
    EXPECT_LE(count.left + count.width, static_cast<float>(NATIVE_WIDTH));
}

// A folder that cannot be read says so under the list; the last race is still there.
TEST_F(ReplaysMenuScreen, AFolderThatCannotBeReadSaysSoUnderTheList) {
    write(base / "last.rlr", replayOf("grumak_castle_1", 3, 1797393000, 0));
    // A plain file in the folder's place makes reading fail whatever rights the test runs with,
    // whereas taking away permissions would not stop root. The folder has to go first, since a
    // stream cannot open a directory for writing.
    fs::remove_all(base / "replays");
    write(base / "replays", "a file where the folder should be");
    const auto menu = show("unreadable_folder");
    // The last race lies beside the folder, not in it, so it can still be listed.
    EXPECT_EQ(menu->getListing().getEntries().size(), 1u);
    EXPECT_EQ(menu->getNotice(), "the folder cannot be read");
    EXPECT_LE(TextUtils::bounds(menu->getNotice().size(), {0.0f, 0.0f}, 1.0f).width,
              static_cast<float>(NATIVE_WIDTH))
        << "the notice fits the screen";
}

// Accept offers what a line allows: the last race is watched, saved among the replays (so that
// the next race does not take it) or deleted; a saved replay is watched or deleted; a file that
// cannot be played can only be deleted. A delete asks first, "no" under the cursor.
TEST_F(ReplaysMenuScreen, TheLastRaceIsSavedAndAnyLineDeletedAfterAQuestion) {
    using Choice = StateReplays::Choice;
    write(base / "last.rlr", replayOf("grumak_castle_1", 3, 1797393000, 81000000));
    write(base / "replays" / "old.rlr", replayOf("maple_meadows_1", 0, 1797300000, 70000000));
    write(base / "replays" / "foreign.rlr", "RALLORA SETTINGS\n");
    auto menu = show("before");
    const auto press = [&](Key action) { menu->handleEvent(menuscript::keyPress(Input::get(action))); };
    const auto files = [&] {
        std::size_t count = 0;
        // Counts what is really on disk, apart from what the menu claims. Each comparison adds 0
        // or 1.
        for (const auto& entry : fs::directory_iterator(base / "replays")) count += entry.is_regular_file();
        return count;
    };
    // The cursor onto the first line that answers, with the keys; its number.
    const auto goTo = [&](const std::function<bool(const ReplayLibrary::Entry&)>& wanted) {
        const auto& entries = menu->getListing().getEntries();
        // Going down wraps round at the end, so as many presses as there are lines reach each of
        // them from any start. The menu must be in its list step and the list must not be empty,
        // as the highlighted entry is dereferenced.
        for (std::size_t k = 0; k < entries.size() && !wanted(*menu->getListing().highlighted()); k++) {
            press(Key::MENU_DOWN);
        }
        EXPECT_TRUE(wanted(*menu->getListing().highlighted()));
        return menu->getListing().getCursor();
    };
    const auto copyOfTheLastRace = [](const ReplayLibrary::Entry& e) {
        // After saving, two lines have this circuit and finish time, and the lastRace flag is what
        // tells the copy from the original.
        return !e.lastRace && e.playable && e.opening.circuit == "grumak_castle_1";
    };
    const auto foreign = [](const ReplayLibrary::Entry& e) { return !e.playable; };
    const auto lastRace = [](const ReplayLibrary::Entry& e) { return e.lastRace; };

    ASSERT_EQ(menu->getListing().getEntries().size(), 3u);
    ASSERT_TRUE(menu->getListing().highlighted()->lastRace);
    press(Key::ACCEPT);
    ASSERT_EQ(menu->getStep(), StateReplays::Step::CHOICES);
    EXPECT_EQ(menu->choices(), (std::vector<Choice>{Choice::WATCH, Choice::SAVE, Choice::DELETE}));
    // The choices open with the cursor on watch, so one press down is save.
    press(Key::MENU_DOWN);
    press(Key::ACCEPT);  // save
    EXPECT_EQ(menu->getStep(), StateReplays::Step::LIST);
    EXPECT_EQ(menu->getNotice(), StateReplays::SAVED_TEXT);
    EXPECT_EQ(files(), 3u);
    // Three files in the folder plus the last race: the list is read anew after saving, without
    // opening the menu again.
    ASSERT_EQ(menu->getListing().getEntries().size(), 4u);
    EXPECT_EQ(menu->getListing().getCursor(), 0u) << "still on the last race";
    goTo(copyOfTheLastRace);
    EXPECT_EQ(menu->getListing().highlighted()->summary.finishMicroseconds, 81000000);
    press(Key::ACCEPT);
    EXPECT_EQ(menu->choices(), (std::vector<Choice>{Choice::WATCH, Choice::DELETE}));
    press(Key::CANCEL);
    EXPECT_EQ(menu->getStep(), StateReplays::Step::LIST);

    // The foreign file: delete only, after the question, whose "no" keeps it.
    const std::size_t foreignLine = goTo(foreign);
    press(Key::ACCEPT);
    EXPECT_EQ(menu->choices(), (std::vector<Choice>{Choice::DELETE}));
    press(Key::ACCEPT);
    ASSERT_EQ(menu->getStep(), StateReplays::Step::DELETE_QUESTION);
    // The answers are yes at 0 and no at 1, so a second careless accept deletes nothing.
    EXPECT_EQ(menu->getChoiceCursor(), 1u) << "no first";
    {
        // Drawn here by hand because show() would open a new menu, which would start in its list
        // and not at the question.
        sf::RenderTexture picture;
        ASSERT_TRUE(picture.create(768, 672));
        menu->draw(picture);
        picture.display();
        picture.getTexture().copyToImage().saveToFile(shots.file("delete_question"));
    }
    press(Key::ACCEPT);
    EXPECT_EQ(files(), 3u);
    EXPECT_EQ(menu->getListing().getEntries().size(), 4u);
    // Yes deletes it; the highlight stays on its place.
    press(Key::ACCEPT);
    // Answering no led back to the list, so the whole way is gone again: accept opens the choices,
    // accept takes delete, up moves from no to yes, and accept confirms.
    press(Key::ACCEPT);
    press(Key::MENU_UP);
    press(Key::ACCEPT);
    EXPECT_EQ(menu->getNotice(), StateReplays::DELETED_TEXT);
    EXPECT_EQ(files(), 2u);
    EXPECT_FALSE(fs::exists(base / "replays" / "foreign.rlr"));
    ASSERT_EQ(menu->getListing().getEntries().size(), 3u);
    // The cursor keeps its number, not its entry, so the line that followed the deleted one is now
    // highlighted.
    EXPECT_EQ(menu->getListing().getCursor(), foreignLine);

    // The last race deleted: gone from its place, the saved copy stays.
    goTo(lastRace);
    press(Key::ACCEPT);
    // Two presses down pass watch and save to reach delete, as the last race has all three
    // choices.
    press(Key::MENU_DOWN);
    press(Key::MENU_DOWN);
    press(Key::ACCEPT);
    press(Key::MENU_UP);
    press(Key::ACCEPT);
    EXPECT_FALSE(fs::exists(base / "last.rlr"));
    ASSERT_EQ(menu->getListing().getEntries().size(), 2u);
    for (const auto& entry : menu->getListing().getEntries()) EXPECT_FALSE(entry.lastRace);
    // The old replay and the saved copy remain, as the copy is a file of its own and does not
    // depend on the last race's file.
    EXPECT_EQ(files(), 2u);
}

}  // namespace
