// A time trial through the real states, its replay saved from the results, checked by
// `rallora-sim --check` to the player's finish time, then watched from the replays menu: at the
// same race time the playback shows the same picture of the course as the race did.
//
// The player's kart is driven by the computer steering (the series' test switch): a race of
// five laps cannot be finished by keys pressed blind. Everything after the finish goes through
// the players' keys: the results' panel, the replays list, the playback.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <SFML/Graphics/Image.hpp>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "capture_support.h"
#include "race/headlessrace.h"
#include "replay/racerecording.h"
#include "replay/replayfile.h"
#include "replay/replaylibrary.h"
#include "saved/records.h"
#include "series_support.h"
#include "states/race.h"
#include "states/raceend.h"
#include "states/replayplayback.h"
#include "states/replaysmenu.h"

namespace {

namespace fs = std::filesystem;

const sf::Time FRAME = sf::milliseconds(500);
const sf::Time RACE_LIMIT = sf::seconds(300.0f);
// The moment of the race both pictures are taken at (from the frame that reaches it): well into
// the first lap, the start's official gone, the first lap's time not yet shown.
const sf::Time PICTURE_AT = sf::seconds(12.0f);
constexpr int PLAYER = 0;

// The part of the course view that only the race itself draws: below the clock and the item
// box, left of the coins and the place, above the minimap (native pixels); and the minimap above
// the playback's keys. The HUD differs on purpose: the race shows each lap's time under the
// clock and the official with the lap sign (both made from the race's events, which a replay
// does not hand on), and the item box's roulette and the place's pop are animations the
// playback starts when it sees their result. The dust and smoke behind the kart are drawn
// frame by frame, so their phase follows the frames drawn, not the race: a few pixels differ.
// The time trial's ghost (a faint kart and its minimap icon) is the race's, not the replay's.
const sf::IntRect COURSE_ONLY(0, 40, 176, 70);
constexpr int MINIMAP_TOP = 114;
// The keys' panel begins two pixels above its first line.
const sf::IntRect MINIMAP_ABOVE_KEYS(0, MINIMAP_TOP, 256,
                                     static_cast<int>(StateReplayPlayback::KEYS_TOP) - 2 -
                                         MINIMAP_TOP);

// The share of the pixels of the area that differ between two pictures of the same size.
float differs(const sf::Image& a, const sf::Image& b, const sf::IntRect& area, float scale) {
    int different = 0, all = 0;
    const auto x0 = static_cast<unsigned int>(static_cast<float>(area.left) * scale);
    const auto y0 = static_cast<unsigned int>(static_cast<float>(area.top) * scale);
    const auto x1 = static_cast<unsigned int>(static_cast<float>(area.left + area.width) * scale);
    const auto y1 = static_cast<unsigned int>(static_cast<float>(area.top + area.height) * scale);
    for (unsigned int y = y0; y < y1; y++) {
        for (unsigned int x = x0; x < x1; x++) {
            all++;
            different += a.getPixel(x, y) != b.getPixel(x, y);
        }
    }
    return all == 0 ? 1.0f : static_cast<float>(different) / static_cast<float>(all);
}

// "83.450123 s", as rallora-sim prints a finish time.
std::string simTime(sf::Int64 microseconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%06lld s", static_cast<long long>(microseconds / 1000000),
                  static_cast<long long>(microseconds % 1000000));
    return text;
}

struct ToolRun {
    int status = -1;
    std::string out;
};
ToolRun runTool(const std::string& command) {
    ToolRun run;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) run.out += buffer;
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class ReplayEndToEnd : public series::SeriesTest {
   protected:
    void SetUp() override {
        series::SeriesTest::SetUp();
        previousFolder = ReplayLibrary::folder();
        library = fs::temp_directory_path() /
                  ("rallora-e2e-replays-" + std::to_string(static_cast<long>(::getpid())));
        fs::remove_all(library);
        ReplayLibrary::setFolder(library);
        std::remove(RaceRecording::getLastRacePath().c_str());
        Records::clear();
    }
    void TearDown() override {
        ReplayLibrary::setFolder(previousFolder);
        fs::remove_all(library);
        Records::clear();
        series::SeriesTest::TearDown();
    }

    sf::Image canvas() const { return game->getCanvas().getTexture().copyToImage(); }
    float scale() const {
        return static_cast<float>(game->getCanvas().getSize().x) / NATIVE_WIDTH;
    }

    fs::path previousFolder, library;
    capture::ShotFolder shots{"rallora_replay_e2e"};
};

TEST_F(ReplayEndToEnd, ATimeTrialSavedFromTheResultsChecksToItsFinishAndPlaysBackTheSameRace) {
    StateRaceManager::setComputerSteersPlayer(true);
    startSeries(TIME_TRIAL, CC_150, MAPLE_MEADOWS_1);
    frame(FRAME);
    choosePlayer(PLAYER);
    if (HasFatalFailure()) return;

    // The race, with its picture at PICTURE_AT; then the results: "save replay", "continue".
    sf::Image raced;
    sf::Time racedAt;
    std::string saidByResults;
    const sf::Time limit = clock + RACE_LIMIT;
    // A time trial ends with the title taken away too: a fresh one comes.
    while (game->getStackSize() >= titleStack && clock < limit) {
        frame(FRAME);
        const std::string screen = top();
        if (screen == "Race" && racedAt == sf::Time::Zero) {
            const auto race = std::dynamic_pointer_cast<StateRace>(game->getTopState());
            if (race->getWorld().getContext().now >= PICTURE_AT) {
                raced = canvas();
                racedAt = race->getWorld().getContext().now;
                raced.saveToFile(shots.file("race"));
            }
        } else if (screen == "RaceEnd" && saidByResults.empty()) {
            const auto results = std::dynamic_pointer_cast<StateRaceEnd>(game->getTopState());
            // "save replay" is the last line, under "continue" and the line that races again.
            results->handleEvent(series::keyEvent(Key::MENU_UP));
            results->handleEvent(series::keyEvent(Key::ACCEPT));
            saidByResults = results->getChoices().getNotice();
            frame(sf::milliseconds(20));
            canvas().saveToFile(shots.file("results_saved"));
            results->handleEvent(series::keyEvent(Key::MENU_DOWN));
            results->handleEvent(series::keyEvent(Key::ACCEPT));
        }
    }
    ASSERT_EQ(game->getStackSize(), titleStack - 1) << "the time trial did not end in time";
    game->pushState(std::make_shared<series::TitleStandIn>(*game));
    ASSERT_GT(racedAt, sf::Time::Zero);
    EXPECT_EQ(saidByResults, ResultsChoices::REPLAY_SAVED_TEXT);

    // One replay saved, its summary the player's finish as the records took it.
    std::vector<fs::path> saved;
    for (const auto& entry : fs::directory_iterator(library)) saved.push_back(entry.path());
    ASSERT_EQ(saved.size(), 1u);
    const ReplayFile::Decoded decoded = ReplayFile::load(saved[0].string());
    ASSERT_TRUE(decoded.ok) << decoded.problem;
    const sf::Time finish = Records::best(MAPLE_MEADOWS_1, CC_150).race;
    ASSERT_GT(finish, sf::Time::Zero);
    EXPECT_EQ(decoded.replay.summary.finishMicroseconds, finish.asMicroseconds());
    EXPECT_EQ(decoded.replay.opening.series, RaceOpening::Series::TIME_TRIAL);

    // The determinism check reproduces the finish to the microsecond.
    const ToolRun check = runTool("./rallora-sim --check " + saved[0].string());
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("finished " + simTime(finish.asMicroseconds())), std::string::npos)
        << check.out;

    // The replays menu: the last race on top, the saved replay under it; watched to the moment
    // of the race's picture.
    auto menu = std::make_shared<StateReplays>(*game);
    menu->init();
    game->pushState(menu);
    ASSERT_EQ(menu->getListing().getEntries().size(), 2u);
    EXPECT_TRUE(menu->getListing().getEntries()[0].lastRace);
    menu->handleEvent(series::keyEvent(Key::MENU_DOWN));
    menu->handleEvent(series::keyEvent(Key::ACCEPT));  // its choices, "watch" first
    menu->handleEvent(series::keyEvent(Key::ACCEPT));
    ASSERT_EQ(top(), "ReplayPlayback");
    const auto playback = std::dynamic_pointer_cast<StateReplayPlayback>(game->getTopState());
    const auto playedTime = [&] { return playback->getPlayer().getRace().now(); };
    while (playedTime() + sf::seconds(1.0f) < racedAt) frame(FRAME);
    while (playedTime() < racedAt && !playback->isStopped()) frame(HeadlessRace::STEP);
    ASSERT_EQ(playedTime(), racedAt);
    const sf::Image played = canvas();
    played.saveToFile(shots.file("playback"));
    EXPECT_LT(differs(raced, played, COURSE_ONLY, scale()), 0.02f) << "the same race";
    EXPECT_LT(differs(raced, played, MINIMAP_ABOVE_KEYS, scale()), 0.005f) << "the same race";
    // The comparison sees a difference of a second.
    while (playedTime() < racedAt + sf::seconds(1.0f)) frame(HeadlessRace::STEP);
    EXPECT_GT(differs(raced, canvas(), COURSE_ONLY, scale()), 0.2f);

    // Cancel: back to the list, and from it to the title.
    playback->handleEvent(series::keyEvent(Key::CANCEL));
    frame(sf::milliseconds(20));
    EXPECT_EQ(top(), "Replays");
    menu->handleEvent(series::keyEvent(Key::CANCEL));
    frame(sf::milliseconds(20));
    EXPECT_EQ(game->getStackSize(), titleStack);
}

}  // namespace
