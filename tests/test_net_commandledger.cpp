// The server's book of the human karts' commands: what counts for each step, what stands in for
// a command that came too late, and the spans of decisions the clients are sent.
#include <gtest/gtest.h>

#include "net/commandledger.h"

namespace {

using namespace Net;

KartCommand held(std::uint8_t actions) {
    KartCommand c;
    c.held = actions;
    return c;
}

TEST(NetCommandLedger, EachStepTakesItsOwnCommandOrThePreviousOneOrTheComputer) {
    CommandLedger ledger({2, 5});
    const KartCommand a = held(KartCommand::ACCELERATE);
    const KartCommand b = held(KartCommand::ACCELERATE | KartCommand::TURN_LEFT);
    // Kart 2 sends steps 1 to 3 early; kart 5 sends step 1 only.
    EXPECT_EQ(ledger.receive(0, 1, {a, a, b}), 3);
    ledger.receive(1, 1, {b});
    ledger.decideNext({false, false});
    ledger.decideNext({false, false});
    EXPECT_EQ(ledger.decided(0, 2).command, a);
    EXPECT_EQ(ledger.decided(1, 2).command, b) << "its previous command stands in";
    EXPECT_EQ(ledger.lastReplaced(1), 2u);
    EXPECT_EQ(ledger.lastReplaced(0), NO_STEP);
    // Kart 5's command for step 2 comes after step 2 ran: counted late, not taken.
    EXPECT_EQ(ledger.receive(1, 2, {a, a}), 1);
    EXPECT_EQ(ledger.lateCount(1), 1u);
    EXPECT_EQ(ledger.decided(1, 2).command, b);
    // Its player gone: the computer drives kart 5 from step 3 on, with no command.
    ledger.decideNext({false, true});
    EXPECT_TRUE(ledger.decided(1, 3).computer);
    EXPECT_EQ(ledger.decided(1, 3).command, KartCommand());
    EXPECT_EQ(ledger.decided(0, 3).command, b);
    // Back again and silent: nothing to repeat after the computer's step.
    ledger.decideNext({false, false});
    EXPECT_EQ(ledger.decided(1, 4).command, KartCommand());
    EXPECT_FALSE(ledger.decided(1, 4).computer);
    EXPECT_EQ(ledger.lastDecided(), 4u);
}

TEST(NetCommandLedger, ConfirmationsSpanFromTheAskedStepToTheLastDecidedAtMost64) {
    CommandLedger ledger({0, 1, 7});
    for (int k = 0; k < 100; k++) {
        ledger.receive(0, static_cast<std::uint32_t>(k + 1),
                       {held(static_cast<std::uint8_t>(k % 3))});
        ledger.decideNext({false, false, k >= 50});
    }
    const Confirmed all = ledger.confirmation(10);
    EXPECT_EQ(all.firstStep, 10u);
    EXPECT_EQ(all.karts, (std::vector<std::uint8_t>{0, 1, 7}));
    ASSERT_EQ(all.stepCount(), static_cast<std::size_t>(MAX_CONFIRMED_STEPS));
    for (std::size_t k = 0; k < all.stepCount(); k++) {
        EXPECT_EQ(all.commands[0][k], ledger.decided(0, static_cast<std::uint32_t>(10 + k)));
        EXPECT_EQ(all.commands[2][k].computer, 10 + k > 50);
    }
    EXPECT_EQ(ledger.confirmation(90).stepCount(), 11u);
    EXPECT_EQ(ledger.confirmation(101).stepCount(), 0u);
    EXPECT_TRUE(ledger.confirmation(101).karts.empty());
    EXPECT_EQ(ledger.confirmation(0).firstStep, 1u);
}

}  // namespace
