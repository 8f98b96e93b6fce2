// Two players at one keyboard and its pads: each player's keys drive only their own kart, the
// pads are dealt out (first pad player 1, second player 2, a single pad player 1), the
// controls menu's exchange reaches the other player's keys, and a pause or a drive on the
// other player's key is refused.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "input/bindingcheck.h"
#include "input/input.h"
#include "input/playercontrols.h"
#include "input/rebinding.h"
#include "states/racepause.h"

namespace {

using K = sf::Keyboard;
constexpr std::size_t P1 = Input::PLAYER_1;
constexpr std::size_t P2 = Input::PLAYER_2;
constexpr unsigned int XBOX = 0x045E;
constexpr unsigned int SOUTH_BUTTON = 0;  // accelerate on an Xbox-style pad

class TwoPlayerControlsTest : public ::testing::Test {
   protected:
    void SetUp() override {
        Input::resetDefaults();
        Input::useTestKeyboard(Input::TestKeyboard{});
        Input::useTestPads(pads);
        for (unsigned int id = 0; id < Gamepads::MAX_PADS; id++) {
            sf::Event event{};
            event.type = sf::Event::JoystickDisconnected;
            event.joystickConnect = {id};
            Input::translate(event);
        }
    }
    void TearDown() override {
        Input::useRealPads();
        Input::useRealKeyboard();
        Input::resetDefaults();
    }

    static void hold(std::set<sf::Keyboard::Key> keys) {
        Input::useTestKeyboard(Input::TestKeyboard{std::move(keys), true});
    }
    void plug(unsigned int id) {
        pads[id] = PadState{};
        pads[id].connected = true;
        pads[id].vendorId = XBOX;
        Input::useTestPads(pads);
    }
    void press(unsigned int id, unsigned int button, bool down) {
        pads[id].buttons[button] = down;
        Input::useTestPads(pads);
    }
    static sf::Event keyPress(sf::Keyboard::Key code) {
        sf::Event event{};
        event.type = sf::Event::KeyPressed;
        event.key.code = code;
        return event;
    }
    static sf::Event padPress(unsigned int id, unsigned int button) {
        sf::Event event{};
        event.type = sf::Event::JoystickButtonPressed;
        event.joystickButton = {id, button};
        return event;
    }

    Gamepads::TestPads pads{};
};

TEST_F(TwoPlayerControlsTest, PlayerTwosDefaultKeysShareNoKeyWithPlayerOnesAndLockNothing) {
    const Input::KeySet keys1 = Input::keySet(P1);
    const std::set<sf::Keyboard::Key> first(keys1.begin(), keys1.end());
    for (int a = 0; a < Input::NUM_ACTIONS; a++) {
        const Key action = static_cast<Key>(a);
        const sf::Keyboard::Key key = Input::get(action, P2);
        EXPECT_EQ(first.count(key), 0u) << Input::getActionName(action);
        EXPECT_NE(Input::getKeyCodeName(key), "?") << Input::getActionName(action);
        EXPECT_EQ(key, Input::getDefault(action, P2));
    }
    EXPECT_TRUE(BindingCheck::clashes(Input::keySet(P2)).empty());
    EXPECT_TRUE(BindingCheck::clashesBetween(Input::keySet(P1), Input::keySet(P2)).empty());
    // A player past the second has no keys.
    EXPECT_EQ(Input::get(Key::ACCELERATE, 2), K::Unknown);
}

TEST_F(TwoPlayerControlsTest, EachPlayersKeysDriveOnlyThatPlayersCommand) {
    PlayerControls one(P1, Input::Pads::OWN), two(P2, Input::Pads::OWN);
    hold({Input::get(Key::ACCELERATE, P1), Input::get(Key::TURN_LEFT, P1)});
    EXPECT_EQ(one.heldNow().held, KartCommand::ACCELERATE | KartCommand::TURN_LEFT);
    EXPECT_EQ(two.heldNow().held, 0);
    hold({Input::get(Key::BRAKE, P2), Input::get(Key::TURN_RIGHT, P2)});
    EXPECT_EQ(one.heldNow().held, 0);
    EXPECT_EQ(two.heldNow().held, KartCommand::BRAKE | KartCommand::TURN_RIGHT);
    // Each calls the official with a key of their own (V and H).
    hold({K::V});
    EXPECT_EQ(one.heldNow().held, KartCommand::RESCUE);
    EXPECT_EQ(two.heldNow().held, 0);
    hold({K::H});
    EXPECT_EQ(one.heldNow().held, 0);
    EXPECT_EQ(two.heldNow().held, KartCommand::RESCUE);

    // One-shot presses go to the player whose key it is.
    one.note(keyPress(Input::get(Key::ITEM_FRONT, P2)));
    two.note(keyPress(Input::get(Key::ITEM_FRONT, P2)));
    EXPECT_FALSE(one.take().wasPressed(KartCommand::ITEM_FRONT));
    EXPECT_TRUE(two.take().wasPressed(KartCommand::ITEM_FRONT));
    // Player 1 alone reads as always; player 2's keys do nothing then.
    hold({Input::get(Key::ACCELERATE, P2)});
    EXPECT_EQ(PlayerControls::held().held, 0);
}

TEST_F(TwoPlayerControlsTest, PadsAreDealtOutFirstToPlayerOneThenToPlayerTwo) {
    const auto accelerates = [](std::size_t player, Input::Pads share) {
        return Input::held(Key::ACCELERATE, player, share);
    };
    // One pad (at any number): player 1's.
    plug(2);
    press(2, SOUTH_BUTTON, true);
    EXPECT_TRUE(accelerates(P1, Input::Pads::OWN));
    EXPECT_FALSE(accelerates(P2, Input::Pads::OWN));
    EXPECT_TRUE(Input::pressed(padPress(2, SOUTH_BUTTON), Key::ACCELERATE, P1, Input::Pads::OWN));
    EXPECT_FALSE(Input::pressed(padPress(2, SOUTH_BUTTON), Key::ACCELERATE, P2, Input::Pads::OWN));

    // A second pad with a higher number: player 2's; the first stays player 1's.
    plug(5);
    press(2, SOUTH_BUTTON, false);
    press(5, SOUTH_BUTTON, true);
    EXPECT_FALSE(accelerates(P1, Input::Pads::OWN));
    EXPECT_TRUE(accelerates(P2, Input::Pads::OWN));
    EXPECT_TRUE(Input::pressed(padPress(5, SOUTH_BUTTON), Key::ACCELERATE, P2, Input::Pads::OWN));
    EXPECT_FALSE(Input::pressed(padPress(5, SOUTH_BUTTON), Key::ACCEPT, P1, Input::Pads::OWN));
    // With one player every pad is player 1's, as the menus read them; player 2 has none.
    EXPECT_TRUE(accelerates(P1, Input::Pads::ALL));
    EXPECT_FALSE(accelerates(P2, Input::Pads::ALL));
    EXPECT_TRUE(Input::pressed(padPress(5, SOUTH_BUTTON), Key::ACCEPT));

    // The first pad pulled out: the other is the only one, and player 1's.
    pads[2] = PadState{};
    Input::useTestPads(pads);
    EXPECT_TRUE(accelerates(P1, Input::Pads::OWN));
    EXPECT_FALSE(accelerates(P2, Input::Pads::OWN));
}

TEST_F(TwoPlayerControlsTest, EachPlayersPadButtonsAreTheirOwn) {
    plug(0);
    plug(1);
    Input::setPad(Key::ACCELERATE, PadButton::R_TRIGGER, P2);
    press(1, SOUTH_BUTTON, true);
    EXPECT_FALSE(Input::held(Key::ACCELERATE, P2, Input::Pads::OWN));
    EXPECT_EQ(Input::getPad(Key::ACCELERATE, P1), PadButton::SOUTH);
    // Player 2's rebinding by pad changes their binding alone.
    ASSERT_TRUE(Input::tryRebindPad(Key::DRIFT, padPress(1, SOUTH_BUTTON), P2));
    EXPECT_EQ(Input::getPad(Key::DRIFT, P2), PadButton::SOUTH);
    EXPECT_EQ(Input::getPad(Key::DRIFT, P1), PadButton::R_SHOULDER);
}

TEST_F(TwoPlayerControlsTest, TheExchangeReachesTheOtherPlayersKeysAndLocksAreRefused) {
    const struct {
        const char* name;
        std::size_t player;
        Key action;
        sf::Keyboard::Key key;
        bool bound;
        std::optional<Key> taker;
        std::size_t takerPlayer;
    } cases[] = {
        {"player 2 accelerates on player 1's accelerate key", P2, Key::ACCELERATE, K::X, true,
         Key::ACCELERATE, P1},
        {"player 1 turns on player 2's item front key", P1, Key::TURN_LEFT, K::W, true,
         Key::ITEM_FRONT, P2},
        {"player 2's own brake key for their drift", P2, Key::DRIFT, K::J, true, Key::BRAKE, P2},
        {"player 2's menu up on player 1's accept key", P2, Key::MENU_UP, K::Enter, true,
         Key::ACCEPT, P1},
        {"a race key and a menu key of the two players may be one", P2, Key::ITEM_BACK, K::Enter,
         true, std::nullopt, P1},
        {"a free key", P2, Key::PAUSE, K::Tab, true, std::nullopt, P1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Input::resetDefaults();
        const sf::Keyboard::Key old = Input::get(c.action, c.player);
        const Rebinding::Outcome outcome = Rebinding::bindKey(c.action, c.key, c.player);
        EXPECT_EQ(outcome.bound, c.bound);
        EXPECT_EQ(Input::get(c.action, c.player), c.key);
        EXPECT_EQ(outcome.exchangedWith, c.taker);
        if (c.taker) {
            EXPECT_EQ(outcome.exchangedPlayer, c.takerPlayer);
            EXPECT_EQ(Input::get(*c.taker, c.takerPlayer), old);
        }
        // No race key of one player is any race key of the other.
        for (int a = 0; a <= static_cast<int>(Key::PAUSE); a++) {
            for (int b = 0; b <= static_cast<int>(Key::PAUSE); b++) {
                EXPECT_NE(Input::get(static_cast<Key>(a), P1), Input::get(static_cast<Key>(b), P2))
                    << a << " and " << b;
            }
        }
    }
}

TEST_F(TwoPlayerControlsTest, APauseOnAKeyTheOtherPlayerDrivesWithIsRefused) {
    // The exchange cannot mend these: player 1's pause on a key player 2 drives with, which
    // player 1 has for no race action.
    Input::set(Key::TURN_LEFT, K::Q, P2);
    const sf::Keyboard::Key pause1 = Input::get(Key::PAUSE, P1);
    EXPECT_FALSE(Input::tryRebind({P1, Key::PAUSE}, K::Q, std::nullopt));
    EXPECT_EQ(Input::get(Key::PAUSE, P1), pause1);
    EXPECT_FALSE(Input::tryRebind({P2, Key::PAUSE}, K::X, std::nullopt));
    EXPECT_EQ(Input::get(Key::PAUSE, P2), K::P);
    // Player 2's own rules hold as player 1's do.
    EXPECT_FALSE(Input::tryRebind({P2, Key::CANCEL}, K::K, std::nullopt));  // accept's key
    EXPECT_FALSE(Input::tryRebind({P2, Key::ACCELERATE}, K::F11, std::nullopt));

    const std::vector<BindingCheck::PlayersClash> found =
        BindingCheck::clashesBetween(Input::keySet(P1), [] {
            Input::KeySet two = Input::keySet(P2);
            two[static_cast<std::size_t>(Key::PAUSE)] = K::Z;  // player 1's brake
            return two;
        }());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].pausingPlayer, P2);
    EXPECT_EQ(found[0].clash.second, Key::BRAKE);
}

TEST_F(TwoPlayerControlsTest, EitherPlayersPauseKeyPausesATwoPlayerRaceOnly) {
    const sf::Event pause2 = keyPress(Input::get(Key::PAUSE, P2));
    const sf::Event pause1 = keyPress(Input::get(Key::PAUSE, P1));
    EXPECT_TRUE(StateRacePause::isPauseRequest(pause1, 2));
    EXPECT_TRUE(StateRacePause::isPauseRequest(pause2, 2));
    EXPECT_TRUE(StateRacePause::isPauseRequest(pause1));
    EXPECT_FALSE(StateRacePause::isPauseRequest(pause2));
    // Player 2's pad's start button too, and only theirs once two pads are in.
    plug(0);
    plug(1);
    constexpr unsigned int XBOX_START = 7;
    EXPECT_TRUE(StateRacePause::isPauseRequest(padPress(1, XBOX_START), 2));
    EXPECT_FALSE(StateRacePause::isPauseRequest(keyPress(K::Q), 2));
}

}  // namespace
