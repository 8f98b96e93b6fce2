// The lobby's keys: each player here picks a driver nobody else has and says ready, the host
// picks the race and starts it once everyone is ready, and cancel asks before leaving. The
// lobby asks the server for every change; what shows is the server's word, played here by the
// test, which takes every choice it is asked for.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "input/input.h"
#include "menuscript.h"
#include "states/lobbymenu.h"

namespace {

using menuscript::keyPress;
using Line = LobbyMenu::Line;

constexpr std::uint8_t US = 3;
constexpr std::uint8_t THEM = 4;

// Stands for the server: takes every choice at once into its lobby.
class FakeServer : public LobbyMenu::Client {
   public:
    FakeServer() {
        lobby.hostClient = US;
        lobby.seats.push_back(seat("them", THEM, 1));
        lobby.seats.push_back(seat("tumbo", US, Net::NO_CHARACTER));
    }
    static Net::LobbySeat seat(const char* name, std::uint8_t client, std::uint8_t character) {
        Net::LobbySeat made;
        made.name = name;
        made.clientId = client;
        made.character = character;
        return made;
    }
    void choose(int localPlayer, std::uint8_t character, bool ready) override {
        int mine = 0;
        for (Net::LobbySeat& s : lobby.seats) {
            if (s.clientId != US) continue;
            if (mine++ == localPlayer) {
                s.character = character;
                s.ready = ready;
            }
        }
        choices++;
    }
    void setRace(const Net::LobbySettings& settings) override {
        if (onRace) {
            onRace(settings);
        } else {
            lobby.settings = settings;
        }
    }
    void startRace() override { starts++; }
    void leave() override { left++; }
    void playSound(SFX) override {}

    LobbyMenu::View view() const { return {&lobby, US, lobby.hostClient == US}; }

    Net::LobbyState lobby;
    int choices = 0, starts = 0, left = 0;
    // When set, the race asked for goes here and the lobby waits (a server slow to answer).
    std::function<void(const Net::LobbySettings&)> onRace;
};

class LobbyMenuTest : public ::testing::Test {
   protected:
    void SetUp() override { Input::resetDefaults(); }
    void TearDown() override { Input::resetDefaults(); }

    void press(sf::Keyboard::Key key) { menu.handleEvent(keyPress(key), server.view()); }
    const Net::LobbySeat& ours(std::size_t k = 0) {
        return server.lobby.seats[LobbyMenu::ownSeats(server.view())[k]];
    }

    FakeServer server;
    LobbyMenu menu{server};
};

TEST_F(LobbyMenuTest, PickingSkipsTheDriversOthersHaveAndAcceptSaysReady) {
    press(sf::Keyboard::Right);
    EXPECT_EQ(ours().character, 0);
    press(sf::Keyboard::Right);  // 1 is theirs
    EXPECT_EQ(ours().character, 2);
    press(sf::Keyboard::Left);
    EXPECT_EQ(ours().character, 0);
    press(sf::Keyboard::Left);  // round the other way
    EXPECT_EQ(ours().character, 7);
    EXPECT_FALSE(ours().ready);
    press(sf::Keyboard::Enter);
    EXPECT_TRUE(ours().ready);
    EXPECT_EQ(ours().character, 7);
    // Cancel takes ready back; once not ready, it asks whether to leave, "no" first.
    press(sf::Keyboard::Escape);
    EXPECT_FALSE(ours().ready);
    EXPECT_FALSE(menu.isAskingToLeave());
    press(sf::Keyboard::Escape);
    ASSERT_TRUE(menu.isAskingToLeave());
    EXPECT_EQ(menu.getLeaveQuestion().getCursor(), LeaveQuestion::NO);
    press(sf::Keyboard::Enter);
    EXPECT_FALSE(menu.isAskingToLeave());
    EXPECT_EQ(server.left, 0);
    press(sf::Keyboard::Escape);
    press(sf::Keyboard::Left);
    press(sf::Keyboard::Enter);
    EXPECT_EQ(server.left, 1);
}

TEST_F(LobbyMenuTest, TheHostPicksTheRaceAndStartsOnceEveryoneIsReady) {
    press(sf::Keyboard::Down);
    ASSERT_EQ(menu.getLine(), Line::CIRCUIT);
    press(sf::Keyboard::Left);
    EXPECT_EQ(server.lobby.settings.circuit, NUM_CIRCUITS - 1);
    press(sf::Keyboard::Down);
    press(sf::Keyboard::Right);
    press(sf::Keyboard::Right);
    press(sf::Keyboard::Right);
    EXPECT_EQ(server.lobby.settings.cc, 0);  // 50, 100, 150 and round again
    press(sf::Keyboard::Down);
    EXPECT_EQ(menu.getLine(), Line::LAPS);
    server.lobby.settings.laps = LobbyMenu::MOST_LAPS;
    press(sf::Keyboard::Right);
    EXPECT_EQ(server.lobby.settings.laps, 1);
    press(sf::Keyboard::Left);
    EXPECT_EQ(server.lobby.settings.laps, LobbyMenu::MOST_LAPS);
    // Keys quicker than the server: each goes on from the one before, as the server answers
    // them in turn.
    Net::LobbySettings answered = server.lobby.settings;
    std::vector<Net::LobbySettings> sent;
    server.onRace = [&](const Net::LobbySettings& settings) { sent.push_back(settings); };
    for (int k = 0; k < 3; k++) press(sf::Keyboard::Left);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent.back().laps, LobbyMenu::MOST_LAPS - 3);
    server.lobby.settings = sent[0];  // the first answer is in
    press(sf::Keyboard::Left);
    EXPECT_EQ(sent.back().laps, LobbyMenu::MOST_LAPS - 4);
    server.onRace = nullptr;
    server.lobby.settings = answered;

    press(sf::Keyboard::Down);
    ASSERT_EQ(menu.getLine(), Line::START);
    press(sf::Keyboard::Enter);
    EXPECT_EQ(server.starts, 0) << "nobody is ready yet";
    server.lobby.seats[0].ready = true;
    press(sf::Keyboard::Down);  // round to the driver line
    ASSERT_EQ(menu.getLine(), Line::DRIVER);
    press(sf::Keyboard::Enter);  // no driver yet: the first free one
    press(sf::Keyboard::Enter);
    ASSERT_TRUE(ours().ready);
    press(sf::Keyboard::Up);
    press(sf::Keyboard::Enter);
    EXPECT_EQ(server.starts, 1);

    // Someone else's lobby: no race lines, Up and Down do nothing.
    server.lobby.hostClient = THEM;
    press(sf::Keyboard::Down);
    EXPECT_EQ(menu.getLine(), Line::START);
    press(sf::Keyboard::Escape);
    EXPECT_FALSE(ours().ready) << "cancel works the driver line";
}

TEST_F(LobbyMenuTest, TwoPlayersHereEachPickWithTheirOwnKeys) {
    server.lobby.seats.push_back(FakeServer::seat("nella", US, Net::NO_CHARACTER));
    server.lobby.hostClient = THEM;
    press(Input::get(Key::MENU_RIGHT, Input::PLAYER_2));
    EXPECT_EQ(ours(1).character, 0);
    EXPECT_EQ(ours(0).character, Net::NO_CHARACTER);
    press(sf::Keyboard::Right);  // player 1: 0 is player 2's now, 1 theirs
    EXPECT_EQ(ours(0).character, 2);
    press(Input::get(Key::ACCEPT, Input::PLAYER_2));
    EXPECT_TRUE(ours(1).ready);
    EXPECT_FALSE(ours(0).ready);
    // Player 2's cancel takes their ready back but never asks to leave.
    press(Input::get(Key::CANCEL, Input::PLAYER_2));
    press(Input::get(Key::CANCEL, Input::PLAYER_2));
    EXPECT_FALSE(ours(1).ready);
    EXPECT_FALSE(menu.isAskingToLeave());
}

TEST_F(LobbyMenuTest, AWatcherHasNoLineButMayLeave) {
    server.lobby.seats.pop_back();
    press(sf::Keyboard::Right);
    press(sf::Keyboard::Enter);
    EXPECT_EQ(server.choices, 0);
    press(sf::Keyboard::Escape);
    EXPECT_TRUE(menu.isAskingToLeave());
}

}  // namespace
