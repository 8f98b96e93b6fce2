#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/game.h"
#include "entities/collisionhashmap.h"
#include "entities/redshell.h"
#include "gui/finishtimes.h"
#include "gui/gui.h"
#include "input/input.h"
#include "race_fixture.h"
#include "states/race.h"

using namespace racefixture;

namespace {


// Goes through Input::get, so the event carries the key now bound to the action. The modifier
// flags are all off.
sf::Event keyEvent(sf::Event::EventType type, Key action) {
    sf::Event event;
    event.type = type;
    event.key = sf::Event::KeyEvent{Input::get(action), false, false, false, false};
    return event;
}

// The player (character 0) and seven parked computer karts on the ring, and a race over them
// on top of one game for the whole suite.
class RaceStateTest : public ::testing::Test {
   protected:
    static void SetUpTestSuite() { game = std::make_unique<Game>(256, 224, 60); }
    // Destroys the game when the suite ends and not during the destruction of statics after main.
    static void TearDownTestSuite() { game.reset(); }

    void SetUp() override {
        resetCourse();
        buildRing();
        Gui::reset(true);
        Input::useTestKeyboard(Input::TestKeyboard());
        for (int i = 0; i < 8; i++) {
            drivers[i] = makeKart(i == 0 ? DriverControlType::PLAYER : DriverControlType::DISABLED,
                                  cellCentre(100, 25 + 9 * i), -PI / 2.0f, &positions, 64, i);
            positions[i] = drivers[i].get();
        }
        baseStack = game->getStackSize();
        world = std::make_shared<RaceWorld>(
            testCircuit, drivers, positions, std::vector<std::shared_ptr<Driver>>{drivers[0]},
            CC_100);
        race = std::make_shared<StateRace>(*game, world, drivers[0], drivers);
        race->init();
        game->pushState(race);
    }

    void TearDown() override {
        // A finished race has already asked for its own pop; a second one would take away a state
        // below it. Either way the pop is only pending until flushPops() runs a frame.
        if (!race->isRaceFinished()) game->popState();
        flushPops();
        Input::useRealKeyboard();
    }

    // A frame of no time: nothing runs, but pending pops are carried out.
    void flushPops() { game->runFrame(clockReading); }

    void step() { race->fixedUpdate(STEP); }
    sf::Time& now() { return world->getContext().now; }
    void hold(std::initializer_list<Key> keys) {
        Input::TestKeyboard keyboard;
        for (const Key key : keys) keyboard.heldKeys.insert(Input::get(key));
        Input::useTestKeyboard(keyboard);
    }

    static std::unique_ptr<Game> game;
    static sf::Time clockReading;
    RaceStep::DriverArray drivers;
    RaceRankingArray positions{};
    std::shared_ptr<RaceWorld> world;
    std::shared_ptr<StateRace> race;
    std::size_t baseStack = 0;
};

std::unique_ptr<Game> RaceStateTest::game;
sf::Time RaceStateTest::clockReading;

TEST_F(RaceStateTest, ComputerItemChecksRunAtOnceThenFifteenTimesASecond) {
    // Eager drivers: a coin is used whenever its holder is asked.
    for (int i = 0; i < 8; i++) drivers[i]->itemProbModifier = 1e-6f;
    std::vector<int> coins;
    for (int k = 0; k < 6; k++) {
        drivers[0]->powerUp = PowerUps::COIN;  // the player decides for itself
        drivers[1]->powerUp = PowerUps::COIN;
        drivers[1]->itemUsableTime = sf::Time::Zero;  // as if picked up long ago
        step();
        coins.push_back(drivers[1]->coins);
    }
    // A fresh coin is in hand before every step and each use adds two, so the list shows when the
    // checks ran: in the first step, then not until the sixth.
    EXPECT_EQ(coins, (std::vector<int>{2, 2, 2, 2, 2, 4}));
    EXPECT_EQ(drivers[0]->coins, 0);
    EXPECT_EQ(drivers[0]->powerUp, PowerUps::COIN);
}

TEST_F(RaceStateTest, ComputerRedShellsGoWhereTheStrategySays) {
    for (int i = 0; i < 8; i++) drivers[i]->itemProbModifier = 1e-6f;
    // The leader's red shell goes backwards; the second, in its final lap, fires ahead at it.
    drivers[1]->laps = 6;
    drivers[7]->laps = 5;
    step();
    ASSERT_EQ(drivers[1]->rank, 0);
    ASSERT_EQ(drivers[7]->rank, 1);
    drivers[1]->powerUp = PowerUps::RED_SHELL;
    drivers[7]->powerUp = PowerUps::RED_SHELL;
    for (int k = 0; k < 6 && drivers[7]->powerUp != PowerUps::NONE; k++) step();
    EXPECT_EQ(drivers[1]->powerUp, PowerUps::NONE);
    EXPECT_EQ(drivers[7]->powerUp, PowerUps::NONE);
    std::vector<const RedShell*> shells;
    for (const auto& item : world->getItems()) {
        if (const auto* shell = dynamic_cast<const RedShell*>(item.get())) shells.push_back(shell);
    }
    ASSERT_EQ(shells.size(), 2u);
    const RedShell& leaders = *(shells[0]->target ? shells[1] : shells[0]);
    const RedShell& seconds = *(shells[0]->target ? shells[0] : shells[1]);
    EXPECT_EQ(seconds.target, drivers[1].get());
    EXPECT_EQ(leaders.target, nullptr);
    EXPECT_GT(leaders.position.y, drivers[1]->position.y);  // behind a kart facing up
}

TEST_F(RaceStateTest, PlayersRankReachesTheHudEveryStep) {
    drivers[0]->laps = 1;
    // Karts 1 and 2 are a lap ahead of the player and the rest a lap behind, so the player is
    // third: rank 2 counted from zero, 3 on the HUD.
    for (int i = 1; i < 8; i++) drivers[i]->laps = i <= 2 ? 2 : 0;
    step();
    EXPECT_EQ(drivers[0]->rank, 2);
    EXPECT_EQ(Gui::getOthers().getCurrentRank(), 3);
    EXPECT_EQ(StateRace::getEndRanking()[0].laps, 2);
}

TEST_F(RaceStateTest, PlayerFinishingEndsTheRaceOnceAndHandsTheKartToTheComputer) {
    drivers[0]->laps = 6;
    step();
    EXPECT_TRUE(race->isRaceFinished());
    EXPECT_EQ(drivers[0]->controlType, DriverControlType::AI_GRADIENT);
    EXPECT_TRUE(world->getCells().getDynamicCell(drivers[1]->position).empty());
    const sf::Time endTime = now();
    EXPECT_TRUE(race->fixedUpdate(STEP));
    EXPECT_EQ(now(), endTime);
    flushPops();
    EXPECT_EQ(game->getStackSize(), baseStack);
}

TEST_F(RaceStateTest, LastPlaceDeadlineStopsThePlayerOnlyOnceLanded) {
    // All the computer karts reach six laps at once while the player has three, which arms the
    // deadline. It counts from the clock as this step leaves it.
    for (int i = 1; i < 8; i++) drivers[i]->laps = 6;
    drivers[0]->laps = 3;
    step();
    const sf::Time deadline = now() + StateRace::WAIT_FOR_PC_LAST_PLACE;
    EXPECT_EQ(race->getLastPlaceDeadline(), deadline);
    step();
    EXPECT_EQ(race->getLastPlaceDeadline(), deadline);  // armed once
    EXPECT_FALSE(race->isRaceFinished());

    // At the deadline the player is in the air: the race goes on until the kart lands.
    now() = deadline;
    drivers[0]->shortJump();
    ASSERT_GT(drivers[0]->height, 0.0f);
    int steps = 0;
    // The limit of 600 keeps the test from hanging if the kart never comes down. The race must be
    // open before each step in the air, and closed after the step that lands the kart.
    while (drivers[0]->height > 0.0f && steps < 600) {
        EXPECT_FALSE(race->isRaceFinished());
        step();
        steps++;
    }
    EXPECT_GT(steps, 1);
    EXPECT_TRUE(race->isRaceFinished());
}

// Two players trailing the six computer drivers: the same short while, then the race ends with
// both placed behind them; the deadline does not wait for a player.
TEST_F(RaceStateTest, TwoPlayersTrailingAreStoppedAShortWhileAfterTheComputerDrivers) {
    game->popState();
    flushPops();
    drivers[1]->controlType = DriverControlType::PLAYER;
    world = std::make_shared<RaceWorld>(
        testCircuit, drivers, positions,
        std::vector<std::shared_ptr<Driver>>{drivers[0], drivers[1]}, CC_100);
    race = std::make_shared<StateRace>(*game, world, drivers[0], drivers);
    race->addSecondPlayer(drivers[1]);
    race->init();
    game->pushState(race);

    for (int i = 2; i < 8; i++) drivers[i]->laps = 6;
    drivers[0]->laps = 3;
    drivers[1]->laps = 2;
    step();
    const sf::Time deadline = now() + StateRace::WAIT_FOR_PC_LAST_PLACE;
    EXPECT_EQ(race->getLastPlaceDeadline(), deadline);
    step();
    EXPECT_FALSE(race->isRaceFinished());
    now() = deadline;
    step();
    EXPECT_TRUE(race->isRaceFinished());
    EXPECT_EQ(positions[6], drivers[0].get());
    EXPECT_EQ(positions[7], drivers[1].get());
}

// A race of the player alone (a time trial, the others sitting out) has no computer driver to
// wait for.
TEST_F(RaceStateTest, APlayerRacingAloneIsNeverStoppedInLastPlace) {
    for (int i = 1; i < 8; i++) drivers[i]->takesPart = false;
    for (int k = 0; k < 10; k++) step();
    EXPECT_EQ(race->getLastPlaceDeadline(), sf::Time::Zero);
    EXPECT_FALSE(race->isRaceFinished());
}

TEST(RaceHudTint, TurnsFromWhiteToRedOverTheLastFiveSeconds) {
    const sf::Time deadline = sf::seconds(100.0f);
    // A deadline of zero means none is set, so the tint stays white. Otherwise green and blue fall
    // with the time left: at 97.5 half of the five seconds remains, and 127.5 is cut to 127. After
    // the deadline they stay at 0.
    EXPECT_EQ(StateRace::hudTint(sf::Time::Zero, sf::seconds(3.0f)), sf::Color::White);
    EXPECT_EQ(StateRace::hudTint(deadline, sf::seconds(95.0f)), sf::Color(255, 255, 255));
    EXPECT_EQ(StateRace::hudTint(deadline, sf::seconds(97.5f)), sf::Color(255, 127, 127));
    EXPECT_EQ(StateRace::hudTint(deadline, deadline), sf::Color(255, 0, 0));
    EXPECT_EQ(StateRace::hudTint(deadline, sf::seconds(101.0f)), sf::Color(255, 0, 0));
}

TEST_F(RaceStateTest, PauseOpensOncePerStepWithAPictureOfTheRace) {
    std::vector<sf::Vector2u> pictures;
    race->setPauseOpener([&pictures](const sf::Image& picture) { pictures.push_back(picture.getSize()); });
    race->handleEvent(keyEvent(sf::Event::KeyPressed, Key::PAUSE));
    race->handleEvent(keyEvent(sf::Event::KeyPressed, Key::PAUSE));
    // The second press came with no step in between and is ignored; the step below lets the next
    // one through.
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0], game->getWindow().getSize());
    step();
    race->handleEvent(keyEvent(sf::Event::KeyPressed, Key::PAUSE));
    EXPECT_EQ(pictures.size(), 2u);
}

// The hop comes with the step after the press, before anything moves.
TEST_F(RaceStateTest, HoldingTheDriftKeyHopsOncePerPress) {
    Driver& player = *drivers[0];
    // Tells whether the kart is in the air and sets it down at once, so the next call sees only a
    // new hop and not the rest of the last one.
    const auto hopped = [&player] {
        const bool up = player.height > 0.0f;
        player.height = player.heightSpeed = 0.0f;
        return up;
    };
    hold({Key::DRIFT});
    race->handleEvent(keyEvent(sf::Event::KeyPressed, Key::DRIFT));
    step();
    EXPECT_TRUE(hopped());
    race->handleEvent(keyEvent(sf::Event::KeyPressed, Key::DRIFT));  // key repeat while held
    step();
    EXPECT_FALSE(hopped());
    // The release makes the next press count as a new one, even though both arrive before the same
    // step.
    race->handleEvent(keyEvent(sf::Event::KeyReleased, Key::DRIFT));
    race->handleEvent(keyEvent(sf::Event::KeyPressed, Key::DRIFT));
    step();
    EXPECT_TRUE(hopped());
    // Pressed and let go between two steps: one hop, and the next press hops again.
    hold({});
    race->handleEvent(keyEvent(sf::Event::KeyReleased, Key::DRIFT));
    step();
    race->handleEvent(keyEvent(sf::Event::KeyPressed, Key::DRIFT));
    race->handleEvent(keyEvent(sf::Event::KeyReleased, Key::DRIFT));
    step();
    EXPECT_TRUE(hopped());
    race->handleEvent(keyEvent(sf::Event::KeyPressed, Key::DRIFT));
    step();
    EXPECT_TRUE(hopped());
}

// The item is used with the step after the press, before anything moves.
TEST_F(RaceStateTest, PlayerUsesTheHeldItemWithEitherKeyOnlyWhileAbleToDrive) {
    Driver& player = *drivers[0];
    now() = sf::seconds(1.0f);
    player.powerUp = PowerUps::COIN;
    race->handleEvent(keyEvent(sf::Event::KeyPressed, Key::ITEM_FRONT));
    EXPECT_EQ(player.coins, 0) << "nothing happens before the step";
    step();
    EXPECT_EQ(player.coins, 2);
    EXPECT_EQ(player.powerUp, PowerUps::NONE);
    EXPECT_EQ(Gui::getOthers().getCoins(), 2) << "the HUD counts the coins";
    now() += sf::seconds(3.0f);  // past the wait after picking up nothing
    player.powerUp = PowerUps::COIN;
    race->handleEvent(keyEvent(sf::Event::KeyPressed, Key::ITEM_BACK));
    step();
    EXPECT_EQ(player.coins, 4);
    player.applyHit();
    ASSERT_FALSE(player.canDrive());
    player.powerUp = PowerUps::COIN;
    race->handleEvent(keyEvent(sf::Event::KeyPressed, Key::ITEM_FRONT));
    step();
    // The hit takes two of the four coins. Had the item been used as well, the count would be back
    // at 4.
    EXPECT_EQ(player.coins, 2);  // only the hit's loss
    EXPECT_EQ(player.powerUp, PowerUps::COIN);
}

// A time trial's mushrooms come without luck: the box shows each at once, faded until the kart
// may use it (two seconds after it came); an item from a panel in a race spins the roulette.
TEST_F(RaceStateTest, ATimeTrialsMushroomShowsAtOnceFadedUntilItCanBeUsed) {
    RaceStep::giveTimeTrialItems(*world, RaceStep::TIME_TRIAL_MUSHROOMS);
    step();
    const ItemIndicator& box = Gui::getItemIndicator();
    EXPECT_FALSE(box.isSpinning());
    EXPECT_EQ(box.getShownCell(), static_cast<int>(PowerUps::MUSHROOM));
    EXPECT_FALSE(box.isReady());
    while (now() <= Driver::ITEM_USE_WAIT) {
        EXPECT_FALSE(box.isReady()) << now().asSeconds();
        step();
    }
    EXPECT_TRUE(box.isReady());
    EXPECT_TRUE(drivers[0]->canUsePowerUp());

    world->getContext().questionPanels = true;
    drivers[0]->pickUpPowerUp(PowerUps::STAR);
    step();
    EXPECT_TRUE(box.isSpinning()) << "a panel's item spins the roulette";
}

// The HUD shows the lap the player is on, of the race's laps, until the finish.
TEST_F(RaceStateTest, TheHudShowsTheLapUnderWayUntilTheFinish) {
    step();
    EXPECT_EQ(Gui::getLapCounter().text(), "lap 1/5") << "before the first line";
    drivers[0]->maxLapSoFar = 4;
    step();
    EXPECT_EQ(Gui::getLapCounter().text(), "lap 4/5");
    drivers[0]->laps = drivers[0]->maxLapSoFar = RACE_LAPS + 1;
    step();
    EXPECT_TRUE(race->isRaceFinished());
    EXPECT_FALSE(Gui::getLapCounter().isShown()) << "the finishers line up where it was";
}

// Each place of the finishing order keeps the race time its driver took it at; the finishers'
// times show the winner's and the others' gaps to it, and nothing for a driver still racing.
TEST(FinishTimes, EachPlaceKeepsTheTimeItWasTakenAtAndShowsTheGapToTheWinner) {
    RaceRankingArray positions{};
    std::array<std::shared_ptr<Driver>, NUM_DRIVERS> karts;
    for (int i = 0; i < NUM_DRIVERS; i++) {
        karts[i] = makeKart(DriverControlType::DISABLED, cellCentre(100, 25 + 9 * i), -PI / 2.0f,
                            &positions, 64, i);
        positions[i] = karts[i].get();
    }
    StateRace::clearEndRanking();
    const struct {
        int place;
        float seconds;
    } finishes[] = {{0, 80.0f}, {1, 80.0f}, {2, 81.23f}, {3, 95.5f}};
    for (const auto& finish : finishes) {
        positions[finish.place]->laps = RACE_LAPS + 1;
        StateRace::refreshEndRanking(positions, sf::seconds(finish.seconds));
    }
    StateRace::refreshEndRanking(positions, sf::seconds(100.0f));  // the times stay
    const FinishTimes times(StateRace::getEndRanking(), positions[1]->id);
    EXPECT_EQ(times.lineText(0), "1 01'20\"00");
    EXPECT_EQ(times.lineText(1), "2 +0\"00") << "a tie";
    EXPECT_EQ(times.lineText(2), "3 +1\"23");
    EXPECT_EQ(times.lineText(3), "4 +15\"50");
    EXPECT_EQ(times.lineText(4), "") << "still racing";
    EXPECT_EQ(StateRace::getEndRanking()[3].finish, sf::seconds(95.5f));
}

}  // namespace
