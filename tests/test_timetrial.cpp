// The time trial's race: the player alone (the other karts sit it out on the grid, never moving,
// drawn, ranked ahead or collided with), three mushrooms one after another and no item from the
// question panels; its replay plays back bit for bit. And the word at each lap line: the lap's
// time and its gap to the best lap before it.
#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>

#include <cstdlib>

#include "entities/item.h"
#include "gui/gui.h"
#include "gui/lapnotice.h"
#include "gui/textutils.h"
#include "map/circuit.h"
#include "map/map.h"
#include "map/questionpanel.h"
#include "race/headlessrace.h"
#include "replay/replayplayer.h"
#include "replay/replayrecorder.h"

namespace {

constexpr int PLAYER = 3;

// A time trial's opening: the eight karts of a race, the player alone taking part, on place 1.
RaceOpening timeTrialOpening(int laps) {
    HeadlessRace drawn(CCOption::CC_100, laps, 5, {PLAYER});
    drawn.start(std::make_shared<Circuit>());
    RaceOpening opening = drawn.getOpening();
    opening.circuit = "maple_meadows_1";
    opening.series = RaceOpening::Series::TIME_TRIAL;
    for (RaceOpening::Kart& kart : opening.karts) kart.takesPart = kart.player != RaceOpening::COMPUTER;
    std::swap(*std::find(opening.grid.begin(), opening.grid.end(), PLAYER), opening.grid[0]);
    return opening;
}

int activePanels(const RaceWorld& race) {
    int active = 0;
    for (const auto& object : race.getFloorObjects()) {
        if (dynamic_cast<QuestionPanel*>(object.get()) &&
            object->getState() == FloorObjectState::ACTIVE) {
            active++;
        }
    }
    return active;
}

TEST(TimeTrial, ThePlayerRacesAloneWithThreeMushroomsAndNoPanels) {
    HeadlessRace race(timeTrialOpening(2));
    ASSERT_TRUE(race.load("assets/circuit/maple_meadows_1"));
    ReplayRecorder recorder(race.getOpening());
    std::array<sf::Vector2f, NUM_DRIVERS> grid;
    for (std::size_t i = 0; i < grid.size(); i++) grid[i] = race.getDrivers()[i]->position;
    const Driver& player = *race.getDrivers()[PLAYER];
    EXPECT_EQ(player.powerUp, PowerUps::MUSHROOM);
    EXPECT_EQ(activePanels(race.getWorld()), 0);

    for (int k = 0; k < 60 * 120 && !race.getResults()[PLAYER].finished; k++) {
        // Accelerate throughout (the computer steering's line is not needed on a first
        // straight), an item press every three seconds.
        KartCommand command;
        command.hold(KartCommand::ACCELERATE);
        if (k % 180 == 179) command.press(KartCommand::ITEM_FRONT);
        const RaceStep::Input input = RaceStep::Input::forPlayer(command);
        race.step(input);
        recorder.recordStep(input, false, race.getDrivers());
        EXPECT_EQ(player.rank, 0) << k;
        ASSERT_EQ(activePanels(race.getWorld()), 0) << k;
    }
    EXPECT_EQ(player.powerUp, PowerUps::NONE);
    EXPECT_EQ(race.getWorld().tallies[PLAYER].itemsUsed[static_cast<int>(PowerUps::MUSHROOM)],
              RaceStep::TIME_TRIAL_MUSHROOMS);
    for (std::size_t i = 0; i < grid.size(); i++) {
        if (static_cast<int>(i) == PLAYER) continue;
        const Driver& other = *race.getDrivers()[i];
        EXPECT_EQ(other.position, grid[i]) << i;
        EXPECT_FALSE(other.isVisible()) << i;
        EXPECT_EQ(race.getWorld().tallies[i].hitsTaken, 0) << i;
    }

    ReplayPlayer playback(recorder.getReplay());
    ASSERT_TRUE(playback.load());
    EXPECT_EQ(playback.playToEnd(), ReplayPlayer::Status::FINISHED)
        << ReplayPlayer::describe(playback.getDivergence());
    EXPECT_EQ(playback.getRace().getDrivers()[PLAYER]->powerUp, PowerUps::NONE);
}

TEST(LapNotice, ShowsEachLapWithItsGapToTheBestBefore) {
    const struct {
        sf::Time lap, best;
        const char* gap;
        bool faster;
    } cases[] = {
        {sf::milliseconds(21530), sf::milliseconds(21000), "+0\"53", false},
        {sf::milliseconds(20790), sf::milliseconds(21000), "-0\"21", true},
        {sf::milliseconds(21000), sf::milliseconds(21000), "-0\"00", true},
        {sf::milliseconds(95000), sf::milliseconds(21000), "+1'14\"00", false},
        {sf::milliseconds(21000), sf::Time::Zero, "", false},
    };
    for (const auto& c : cases) {
        LapNotice notice;
        notice.show(2, c.lap, c.best);
        EXPECT_TRUE(notice.isShown());
        EXPECT_EQ(notice.getGapText(), c.gap);
        if (c.best != sf::Time::Zero) {
            EXPECT_EQ(notice.isFaster(), c.faster) << c.gap;
        }
    }
    LapNotice notice;
    notice.show(3, sf::milliseconds(21530), sf::milliseconds(21000));
    EXPECT_EQ(notice.getLapText(), "lap 3 00'21\"53");
    notice.update(LapNotice::SHOWN_FOR - sf::milliseconds(1));
    EXPECT_TRUE(notice.isShown());
    notice.update(sf::milliseconds(1));
    EXPECT_FALSE(notice.isShown());
}

int pixelsOf(const sf::Image& image, const sf::Color& colour, const sf::IntRect& area) {
    int count = 0;
    for (int y = area.top; y < area.top + area.height; y++) {
        for (int x = area.left; x < area.left + area.width; x++) {
            if (image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)) == colour) count++;
        }
    }
    return count;
}

// At scale 3 under the clock, right-aligned with it: the lap's line in white, the gap in red
// (slower) or green (faster) below it, nothing of either colour elsewhere.
TEST(LapNotice, IsDrawnUnderTheClockWithTheGapInItsColour) {
    Gui::loadAssets();
    TextUtils::loadAssets("assets/gui/letters.png", "assets/gui/letters_alpha.png", {1, 1}, {1, 32});
    const sf::Vector2u window(768, 672);
    Gui::setWindowSize(window);
    const sf::FloatRect clock = Gui::getTimer().getBounds();
    for (const bool faster : {false, true}) {
        LapNotice notice;
        notice.show(2, sf::milliseconds(faster ? 20790 : 21530), sf::milliseconds(21000));
        sf::RenderTexture target;
        ASSERT_TRUE(target.create(window.x, window.y));
        target.clear(sf::Color::Black);
        notice.draw(target, clock, 3.0f);
        target.display();
        const sf::Image shot = target.getTexture().copyToImage();
        if (std::getenv("RALLORA_KEEP_SCREENSHOTS")) {
            shot.saveToFile(faster ? "/tmp/rallora_lapnotice_faster.png"
                                   : "/tmp/rallora_lapnotice_slower.png");
        }
        const int below = static_cast<int>(clock.top + clock.height);
        const sf::IntRect under(0, below, static_cast<int>(window.x), 3 * 30);
        const sf::Color gapColour = faster ? LapNotice::FASTER : LapNotice::SLOWER;
        const sf::Color otherColour = faster ? LapNotice::SLOWER : LapNotice::FASTER;
        EXPECT_GT(pixelsOf(shot, sf::Color::White, under), 100) << faster;
        EXPECT_GT(pixelsOf(shot, gapColour, under), 50) << faster;
        EXPECT_EQ(pixelsOf(shot, otherColour, {0, 0, static_cast<int>(window.x),
                                                static_cast<int>(window.y)}),
                  0)
            << faster;
        // Nothing over the clock or left of the screen's right half.
        EXPECT_EQ(pixelsOf(shot, sf::Color::White, {0, 0, static_cast<int>(window.x), below}), 0);
        EXPECT_EQ(pixelsOf(shot, gapColour, {0, 0, static_cast<int>(window.x) / 2,
                                             static_cast<int>(window.y)}),
                  0);
    }
}

}  // namespace
