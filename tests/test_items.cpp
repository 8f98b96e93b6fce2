// Using power-ups and the computer drivers' item strategies, on the ring course of the kart
// tests with eight parked karts spread around it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ai/itemstrategy.h"
#include "entities/banana.h"
#include "entities/greenshell.h"
#include "entities/item.h"
#include "entities/redshell.h"
#include "gui/gui.h"
#include "hudfixture.h"
#include "race_fixture.h"
#include "shared/gamerandom.h"
#include "states/racefeedback.h"

using namespace racefixture;

namespace {

// The y axis grows down the course, so a negative quarter turn faces a kart towards smaller rows;
// its opposite, PI / 2, faces it down the road.
constexpr float UP = -PI / 2.0f;
// Grades of the first steps, 0.6 x (1 / (10 - k) - 0.1) for k = 1, 2, 3.
constexpr float GRADE_1 = 0.0066667f;
// For k = 2: 0.6 x (1 / 8 - 0.1) = 0.6 x 0.025 = 0.015.
constexpr float GRADE_2 = 0.015f;
constexpr float GRADE_3 = 0.0257143f;
// The tenth step has its own value because the formula would divide by 10 - 10 there; k = 9 still
// gives 0.6 x (1 - 0.1) = 0.54.
constexpr float TOP = 0.6f;
// What a strategy answers when it sees no good moment. Some strategies add a grade to it and
// others answer the grade alone, so the expected values below keep LOWEST + TOP and TOP apart.
const float LOWEST = 0.0015391707f;

// Where the karts stand, by rank: far apart all around the ring, so that no strategy sees a
// neighbour unless a case moves one.
const sf::Vector2i SPREAD[8] = {{30, 30},  {30, 70},  {30, 100}, {70, 100},
                                {100, 100}, {100, 70}, {100, 30}, {70, 30}};
// A stretch of the left side, below the finish line, where the road runs straight up.
constexpr int LEFT = 30;

// Holds the eight karts, their ranking and a recorder of the sounds played. Table-driven tests
// call build() again for each case, so that moved karts, thrown items and clock changes of one
// case don't reach the next.
class ItemTest : public ::testing::Test {
   public:  // the cases' set-up functions arrange the karts
    void SetUp() override { build(); }

    // Eight parked karts; kart k is ranked k.
    void build() {
        // The world and the course are set up before the karts are placed on them. A rebuild
        // replaces the kart objects, so a reference to a kart taken before this call must not be
        // used after it.
        openWorld();
        resetCourse();
        buildRing();
        Gui::reset(true);
        for (int k = 0; k < 8; k++) {
            drivers[k] = makeKart(DriverControlType::DISABLED, cellCentre(SPREAD[k].x, SPREAD[k].y),
                                  UP, &positions, 64, k);
            // The rank and the index in positions have to agree, since an item's use gets both the
            // kart and the ranking. positions holds plain pointers and is refilled whenever
            // drivers is.
            drivers[k]->rank = k;
            positions[k] = drivers[k].get();
        }
        // Set rather than advanced, because cases move the clock. Starting above zero also lets
        // shrunkUntil() use zero for "not shrunk".
        now() = sf::seconds(10.0f);
    }

    // What the player of the kart given hears and sees of the events raised so far.
    void showEvents(const Driver* player) {
        // Events only become sounds and HUD effects here, so a test must call this before it
        // checks either. Clearing them keeps a second call from playing the same events again.
        RaceFeedback(player, RACE_LAPS).show(testRace().events);
        testRace().events.clear();
    }

    // Moves a kart without touching its rank or speed. On the LEFT stretch a smaller row is
    // further ahead, so row 80 is ten cells in front of row 90.
    void place(int k, int row, int column, float angle = UP) {
        drivers[k]->position = cellCentre(row, column);
        drivers[k]->posAngle = angle;
    }

    // Keeps the world's own order, which lets a test match the results to the order of the throws.
    // The pointers don't own the items and hold only while the world keeps them.
    std::vector<const Item*> itemsNamed(const std::string& name) const {
        std::vector<const Item*> found;
        for (const auto& item : testWorld->getItems()) {
            if (item->name() == name) found.push_back(item.get());
        }
        return found;
    }

    std::array<std::shared_ptr<Driver>, 8> drivers;
    RaceRankingArray positions{};
    hudfixture::RecordedSounds sounds;
};

// ---------------------------------------------------------------------------------------------
// Grading

TEST(ItemGrade, StepsUpAtEachThresholdOfItsBase) {
    // Threshold k of a base b is 1 - b^k: for 0.55 the first is 0.45 and the second 1 - 0.3025 =
    // 0.6975. A larger base therefore needs a higher value for each later step.
    struct Case {
        float base;
        std::array<float, 10> thresholds;
    };
    const Case cases[] = {
        {0.55f, {0.45f, 0.6975f, 0.83362496f, 0.90849376f, 0.94967157f, 0.97231936f, 0.98477566f,
                 0.9916266f, 0.99539465f, 0.99746704f}},
        {0.75f, {0.25f, 0.4375f, 0.578125f, 0.68359375f, 0.7626953f, 0.8220215f, 0.8665161f,
                 0.8998871f, 0.9249153f, 0.9436865f}},
        {0.7f, {0.3f, 0.51f, 0.657f, 0.75990003f, 0.83193004f, 0.88235104f, 0.91764575f,
                0.94235206f, 0.95964646f, 0.9717525f}},
        {0.45f, {0.55f, 0.7975f, 0.908875f, 0.95899373f, 0.9815472f, 0.99169624f, 0.9962633f,
                 0.9983185f, 0.9992433f, 0.9996595f}},
    };
    // Indexed by the number of thresholds reached: with base 0.55 a value of 0.7 has passed 0.45
    // and 0.6975, which gives GRADE_2.
    const float grades[11] = {0.0f,   GRADE_1, GRADE_2, GRADE_3, 0.04f, 0.06f,
                              0.09f,  0.14f,   0.24f,   0.54f,   TOP};
    for (const Case& c : cases) {
        for (int k = 0; k < 10; k++) {
            SCOPED_TRACE("base " + std::to_string(c.base) + " threshold " + std::to_string(k + 1));
            const float at = c.thresholds[k];
            EXPECT_NEAR(itemGrade(c.base, at), grades[k + 1], 1e-6f);
            // The nearest float below the threshold must still get the previous grade, so this
            // pair of checks pins the step to the exact float and shows that the threshold itself
            // belongs to the upper grade.
            EXPECT_NEAR(itemGrade(c.base, std::nextafter(at, 0.0f)), grades[k], 1e-6f);
        }
        EXPECT_EQ(itemGrade(c.base, 0.0f), 0.0f);
        EXPECT_EQ(itemGrade(c.base, 1.0f), TOP);
    }
    EXPECT_FLOAT_EQ(strategyLowest(), LOWEST);
}

// ---------------------------------------------------------------------------------------------
// Strategies

TEST_F(ItemTest, ComputerDriversAnswerByTheirStrategies) {
    // The setup runs on freshly built karts, before the item is handed over. front is the
    // direction the strategy wants to throw in, and a probability of -1 means that there is
    // nothing to use.
    struct Case {
        const char* name;
        PowerUps item;
        int driver;  // also its rank
        std::function<void(ItemTest&)> setup;
        float probability;
        bool front;
    };
    const float fast = 0.9f;  // share of the top speed
    // Captured by copy in the cases that need it. The karts are parked otherwise, which is what
    // the "while slow" cases rely on.
    const auto speed = [fast](ItemTest& t, int k) {
        t.drivers[k]->speedForward = fast * t.drivers[k]->vehicle->maxNormalLinearSpeed;
    };
    const std::vector<Case> cases = {
        {"nothing held", PowerUps::NONE, 3, [](ItemTest&) {}, -1.0f, false},
        {"coin with 8 coins", PowerUps::COIN, 3, [](ItemTest& t) { t.drivers[3]->coins = 8; }, TOP,
         true},
        {"coin with 9 coins", PowerUps::COIN, 3, [](ItemTest& t) { t.drivers[3]->coins = 9; },
         LOWEST, true},
        {"coin with 10 coins", PowerUps::COIN, 3, [](ItemTest& t) { t.drivers[3]->coins = 10; },
         LOWEST, true},
        {"thunder in 1st", PowerUps::THUNDER, 0, [](ItemTest&) {}, LOWEST, true},
        {"thunder in 4th", PowerUps::THUNDER, 3, [](ItemTest&) {}, LOWEST, true},
        {"thunder in 5th", PowerUps::THUNDER, 4, [](ItemTest&) {}, LOWEST + GRADE_1, true},
        {"thunder in 6th", PowerUps::THUNDER, 5, [](ItemTest&) {}, LOWEST + GRADE_2, true},
        {"thunder in 7th", PowerUps::THUNDER, 6, [](ItemTest&) {}, LOWEST + GRADE_3, true},
        {"thunder in 8th", PowerUps::THUNDER, 7, [](ItemTest&) {}, LOWEST + TOP, true},
        {"leader's red shell", PowerUps::RED_SHELL, 0, [](ItemTest&) {}, LOWEST, false},
        {"red shell in the final lap", PowerUps::RED_SHELL, 3,
         [](ItemTest& t) { t.drivers[3]->laps = 5; }, TOP, true},
        {"red shell, driver ahead far", PowerUps::RED_SHELL, 3, [](ItemTest&) {}, TOP, true},
        {"red shell, driver ahead 0.05 away", PowerUps::RED_SHELL, 3,
         [](ItemTest& t) {
             // Up the course is negative y, so this puts the kart of rank 2 just in front of the
             // user. Being that close lowers the answer from TOP to GRADE_1.
             t.drivers[2]->position = t.drivers[3]->position + sf::Vector2f(0.0f, -0.05f);
         },
         GRADE_1, true},
        {"mushroom while slow", PowerUps::MUSHROOM, 3, [](ItemTest&) {}, TOP, true},
        {"star while slow", PowerUps::STAR, 3, [](ItemTest&) {}, TOP, true},
        {"mushroom fast on a straight", PowerUps::MUSHROOM, 3,
         [speed](ItemTest& t) {
             t.place(3, 90, LEFT);
             speed(t, 3);
         },
         LOWEST + TOP, true},
        {"star fast facing back down the road", PowerUps::STAR, 3,
         [speed](ItemTest& t) {
             // Same place and speed as the mushroom case above, but turned round: the straight no
             // longer counts and only LOWEST is left.
             t.place(3, 90, LEFT, PI / 2.0f);
             speed(t, 3);
         },
         LOWEST, true},
        {"green shell, driver right ahead", PowerUps::GREEN_SHELL, 3,
         [](ItemTest& t) {
             t.place(3, 90, LEFT);
             t.place(2, 80, LEFT);
         },
         TOP, true},
        {"green shell, driver right behind", PowerUps::GREEN_SHELL, 3,
         [](ItemTest& t) {
             // Kart 4 is ten cells behind and kart 2 stays far off in its SPREAD place, so the
             // shell goes backwards.
             t.place(3, 90, LEFT);
             t.place(4, 100, LEFT);
         },
         TOP, false},
        {"green shell, everybody far", PowerUps::GREEN_SHELL, 3, [](ItemTest&) {}, GRADE_2, true},
        {"leader's green shell, nobody behind", PowerUps::GREEN_SHELL, 0, [](ItemTest&) {}, LOWEST,
         false},
        {"banana, nobody near", PowerUps::BANANA, 3, [](ItemTest&) {}, LOWEST, false},
        {"banana, driver close behind on the same line", PowerUps::BANANA, 3,
         [](ItemTest& t) {
             // Six cells apart in the same column; the banana is simply dropped behind.
             t.place(3, 90, LEFT);
             t.place(4, 96, LEFT);
         },
         TOP, false},
        {"banana, driver ahead will pass where it lands", PowerUps::BANANA, 3,
         [](ItemTest& t) {
             t.place(3, 96, LEFT);
             t.place(2, 86, LEFT);
             // SPREAD puts kart 6 at row 100 of column 30, only four cells behind row 96. Left
             // there, it would be the close follower that calls for a backward drop.
             t.place(6, 60, 100);  // nobody close behind
         },
         TOP, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        c.setup(*this);
        // Given directly instead of through pickUpPowerUp(), so no roulette or waiting time is
        // involved.
        drivers[c.driver]->powerUp = c.item;
        const ItemChance chance = ItemStrategy::getUseProbability(*drivers[c.driver], positions);
        // The tolerance is far below LOWEST, about 0.0015, so an answer of TOP can't pass for
        // LOWEST + TOP.
        EXPECT_NEAR(chance.probability, c.probability, 1e-5f);
        EXPECT_EQ(chance.front, c.front);
    }
}

TEST_F(ItemTest, UnknownPowerUpWritesTwoErrorLinesAndIsStillDropped) {
    // The strategy and the use each report the unknown value with a line of their own. The
    // strategy still answers a certain use, so a computer driver doesn't hold such an item
    // forever.
    drivers[3]->powerUp = static_cast<PowerUps>(9);
    testing::internal::CaptureStderr();
    const ItemChance chance = ItemStrategy::getUseProbability(*drivers[3], positions);
    Item::useItem(drivers[3], positions, chance.front, false);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(chance, (ItemChance{1.0f, true}));
    EXPECT_EQ(errors,
              "Error: unrecognized item in ItemStrategy::getUseProbability\n"
              "Error: tried to use item without effect\n");
    EXPECT_EQ(drivers[3]->powerUp, PowerUps::NONE);
    EXPECT_TRUE(testWorld->getItems().empty());
}

// ---------------------------------------------------------------------------------------------
// Use

TEST_F(ItemTest, ItemIsKeptWhenTheDriverIsNotReadyUnlessTheUseIsForced) {
    // makeUnready gives the kart a coin and one reason to be refused; makeReady takes away just
    // that reason, so the second try shows that nothing else stood in the way.
    struct Case {
        const char* name;
        DriverControlType control;
        std::function<void(Driver&)> makeUnready;
        std::function<void(Driver&)> makeReady;
    };
    const std::vector<Case> cases = {
        {"within 2 s of the pick-up", DriverControlType::DISABLED,
         [](Driver& d) {
             // The pick-up is at 10 s, so the first try comes at 11.9 s and is refused; makeReady
             // moves the clock to 12.1 s, past the 2 s wait.
             d.pickUpPowerUp(PowerUps::COIN);
             now() += sf::seconds(1.9f);
         },
         [](Driver&) { now() += sf::seconds(0.2f); }},
        {"spinning", DriverControlType::DISABLED,
         [](Driver& d) {
             d.powerUp = PowerUps::COIN;
             d.applyHit();
         },
         [](Driver& d) {
             // Moving the clock is not enough: the state that has ended must also be taken off the
             // kart, which no race loop does here.
             now() += sf::seconds(1.5f);
             d.popStateEnd(now());
         }},
        {"carried by the official", DriverControlType::PLAYER,
         [](Driver& d) {
             d.powerUp = PowerUps::COIN;
             d.heldByOfficial = true;
         },
         [](Driver& d) { d.heldByOfficial = false; }},
    };
    for (const bool forced : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (forced ? ", forced" : ""));
            build();
            // Taken after build(), which has just replaced the kart.
            Driver& d = *drivers[5];
            d.controlType = c.control;
            c.makeUnready(d);
            // Read after makeUnready, so that whatever it does to the coins isn't mistaken for an
            // effect of the item.
            const int coinsBefore = d.coins;
            Item::useItem(drivers[5], positions, true, forced);
            // A forced use has to work at once, with the reason for refusal still in force, so
            // makeReady isn't called.
            if (forced) {
                EXPECT_EQ(d.powerUp, PowerUps::NONE);
                EXPECT_EQ(d.coins, coinsBefore + 2);
                continue;
            }
            EXPECT_EQ(d.powerUp, PowerUps::COIN);
            EXPECT_EQ(d.coins, coinsBefore);
            c.makeReady(d);
            Item::useItem(drivers[5], positions, true, false);
            EXPECT_EQ(d.powerUp, PowerUps::NONE);
            EXPECT_EQ(d.coins, coinsBefore + 2);
        }
    }
}

// The item box's roulette is no condition of an item's use: it always stops before the wait
// after the pick-up is over, step by step as the race runs both.
TEST_F(ItemTest, TheRouletteAlwaysStopsBeforeThePickedItemMayBeUsed) {
    Driver& d = *drivers[5];
    d.pickUpPowerUp(PowerUps::BANANA);
    // The roulette starts from the pick-up's event, and only once that is shown to the kart's own
    // player.
    showEvents(&d);
    ASSERT_TRUE(Gui::getItemIndicator().isSpinning());
    int steps = 0;
    // Race clock and HUD advance by the same step. The limit ends the test if the item never
    // becomes usable, which the check after the loop then reports.
    while (!d.canUsePowerUp() && steps < 600) {
        now() += STEP;
        Gui::update(STEP);
        steps++;
    }
    ASSERT_TRUE(d.canUsePowerUp());
    // Guards against an empty proof: if the item were usable almost at once, the roulette would
    // hardly have been tested.
    EXPECT_GT(steps, 100);
    EXPECT_FALSE(Gui::getItemIndicator().isSpinning());
}

// Whether the HUD flashes in the next two updates (the flash blinks).
bool flashes() {
    // Both updates always run, so a call moves the HUD on by two steps; a single look could fall
    // into the dark half of a blink.
    Gui::update(STEP);
    const bool first = Gui::getEffects().isFlashOn();
    Gui::update(STEP);
    return first || Gui::getEffects().isFlashOn();
}

// The end of the SPEED_DOWN state a thunder sets (the kart stays small that long).
sf::Time shrunkUntil(const Driver& d) {
    // The end time is read only while the state is on, as it says nothing otherwise.
    if (!d.hasState(DriverState::SPEED_DOWN)) return sf::Time::Zero;
    return d.stateEnd[2];
}

TEST_F(ItemTest, ThunderShrinksEveryoneAheadLongerTowardsTheLeaderSkippingStars) {
    drivers[6]->applyStar();  // just ahead of the user
    drivers[7]->powerUp = PowerUps::THUNDER;
    const sf::Time usedAt = now();
    Item::useItem(drivers[7], positions, true, false);
    showEvents(drivers[0].get());

    EXPECT_EQ(shrunkUntil(*drivers[7]), sf::Time::Zero);  // not the user
    EXPECT_EQ(shrunkUntil(*drivers[6]), sf::Time::Zero);  // protected by its star
    // 5 s for rank 5 and 1.5 s more for each place nearer the front: rank 0 gets 5 + 5 x 1.5 =
    // 12.5 s.
    const float expected[6] = {12.5f, 11.0f, 9.5f, 8.0f, 6.5f, 5.0f};  // ranks 0 to 5
    for (int k = 0; k <= 5; k++) {
        EXPECT_EQ(shrunkUntil(*drivers[k]), usedAt + sf::seconds(expected[k])) << "rank " << k;
        EXPECT_FALSE(drivers[k]->canDrive());
    }
    // The events were shown to the leader's player, not the user's: thunder is heard and seen by
    // others too.
    EXPECT_EQ(sounds.playCount(SFX::LIGHTNING), 1);
    EXPECT_TRUE(flashes());
}

TEST_F(ItemTest, LeadersThunderShrinksNobodyButStillFlashesAndCracks) {
    drivers[0]->powerUp = PowerUps::THUNDER;
    Item::useItem(drivers[0], positions, true, false);
    // Shown to the last kart's player, who was neither hit nor the user, so the flash and the
    // crack don't depend on a kart having shrunk.
    showEvents(drivers[7].get());
    for (const auto& d : drivers) EXPECT_EQ(shrunkUntil(*d), sf::Time::Zero);
    EXPECT_EQ(drivers[0]->powerUp, PowerUps::NONE);
    EXPECT_EQ(sounds.playCount(SFX::LIGHTNING), 1);
    EXPECT_TRUE(flashes());
}

TEST_F(ItemTest, MushroomBoostsStarProtectsCoinCounts) {
    Driver& d = *drivers[4];
    d.powerUp = PowerUps::MUSHROOM;
    Item::useItem(drivers[4], positions, true, false);
    EXPECT_TRUE(d.hasState(DriverState::SPEED_UP));
    // The boost sets the speed within the call itself; no race step has run.
    EXPECT_EQ(d.speedForward, d.vehicle->maxSpeedUpLinearSpeed);

    now() += sf::seconds(3.0f);
    d.powerUp = PowerUps::STAR;
    Item::useItem(drivers[4], positions, true, false);
    EXPECT_TRUE(d.isImmune());

    now() += sf::seconds(3.0f);
    d.powerUp = PowerUps::COIN;
    Item::useItem(drivers[4], positions, true, false);
    EXPECT_EQ(d.coins, 2);
}

TEST_F(ItemTest, ThrownItemsStartAtTheThrowerAndOnlyItsPlayerHearsThem) {
    struct Case {
        PowerUps item;
        bool front;
        const char* name;
        SFX sound;
    };
    const Case cases[] = {
        {PowerUps::BANANA, true, "Banana", SFX::THROW},
        {PowerUps::BANANA, false, "Banana", SFX::ITEM_DESTROY_2},
        {PowerUps::GREEN_SHELL, true, "GreenShell", SFX::ITEM_DESTROY},
        {PowerUps::GREEN_SHELL, false, "GreenShell", SFX::ITEM_DESTROY_2},
        {PowerUps::RED_SHELL, true, "RedShell", SFX::ITEM_DESTROY},
        {PowerUps::RED_SHELL, false, "RedShell", SFX::ITEM_DESTROY_2},
    };
    for (const bool playersOwn : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (c.front ? " forward" : " backward"));
            build();
            // The recorder belongs to the fixture and isn't renewed by build(), so earlier plays
            // would be counted again.
            sounds.plays.clear();
            Driver& d = *drivers[4];
            // Off the ground, so that the start height shows: a shell leaves at the kart's own 2,
            // a banana at 3.
            d.height = 2.0f;
            d.powerUp = c.item;
            Item::useItem(drivers[4], positions, c.front, false);
            ASSERT_EQ(testWorld->getItems().size(), 1u);
            const Item& item = *testWorld->getItems()[0];
            EXPECT_EQ(item.name(), c.name);
            EXPECT_TRUE(item.registersCollisions());
            // Ahead of a kart facing up is up the course.
            const float along = d.position.y - item.position.y;
            EXPECT_EQ(along > 0.0f, c.front);
            EXPECT_LT(std::fabs(along), 0.01f);
            EXPECT_EQ(item.height, c.item == PowerUps::BANANA ? 3.0f : 2.0f);
            // In the second round the leader's player listens instead of the thrower's, and must
            // hear nothing.
            showEvents(playersOwn ? &d : drivers[0].get());
            EXPECT_EQ(sounds.playCount(c.sound), playersOwn ? 1 : 0);
        }
    }
}

TEST_F(ItemTest, RedShellChasesTheDriverJustAheadAndTheLeadersHasNoTarget) {
    drivers[5]->powerUp = PowerUps::RED_SHELL;
    Item::useItem(drivers[5], positions, true, false);
    drivers[0]->powerUp = PowerUps::RED_SHELL;
    Item::useItem(drivers[0], positions, true, false);
    const auto shells = itemsNamed("RedShell");
    ASSERT_EQ(shells.size(), 2u);
    // The shells come in the order of their throws: first that of rank 5, aimed at rank 4, then
    // the leader's, with nobody ahead to aim at.
    EXPECT_EQ(static_cast<const RedShell*>(shells[0])->target, drivers[4].get());
    EXPECT_EQ(static_cast<const RedShell*>(shells[1])->target, nullptr);
}

TEST_F(ItemTest, ComputerDecisionDividesTheChanceByItsModifier) {
    // A coin with few coins answers 0.6: a modifier of 1e6 makes that a one-in-a-million chance
    // (never drawn in a few hundred tries of this replayed sequence); a tiny one makes it certain.
    drivers[3]->world->getRandom().seed(20261215);
    // Each try has a chance of 0.6 / 1e6, and the fixed seed makes the draws the same in each run.
    // The coin is handed out anew each time, so one use wouldn't leave the later tries without an
    // item.
    int used = 0;
    for (int k = 0; k < 300; k++) {
        drivers[3]->powerUp = PowerUps::COIN;
        used += ItemStrategy::decideAndUse(drivers[3], positions, 1e6f) != PowerUps::NONE;
    }
    EXPECT_EQ(used, 0);
    // The coin of the last try is still held. 0.6 / 1e-6 is 600000, far above 1, so no draw can
    // refuse it.
    EXPECT_EQ(ItemStrategy::decideAndUse(drivers[3], positions, 1e-6f), PowerUps::COIN);
    // Exactly one coin item's worth, which confirms that none of the 300 refused tries had an
    // effect.
    EXPECT_EQ(drivers[3]->coins, 2);
    // It holds none now.
    EXPECT_EQ(ItemStrategy::decideAndUse(drivers[3], positions, 1e-6f), PowerUps::NONE);
}

}  // namespace
