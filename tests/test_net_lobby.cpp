// The server's lobby: names as players see them, seats up to the field, one character per seat,
// the host's rights passing on, and seats kept for a player who drops out of a running race.
#include <gtest/gtest.h>

#include "net/lobby.h"

namespace {

using namespace Net;

TEST(NetLobby, NamesAreCutToTwelvePrintableCharacters) {
    const struct {
        const char* raw;
        const char* shown;
    } cases[] = {
        {"ada", "ada"},
        {"a name far longer than twelve", "a name far l"},
        {"tab\there\nand\x7f bell\a", "tabhereand b"},
        {"\xc3\xa9l\xc3\xa8ve", "lve"},
        {"   padded   ", "padded"},
        {"", "player 4"},
        {"\x01\x02  ", "player 4"},
    };
    for (const auto& c : cases) EXPECT_EQ(Lobby::cleanName(c.raw, 3), c.shown) << c.raw;
}

TEST(NetLobby, SeatsGoToTheClientsThatFitAndTheFirstHosts) {
    Lobby lobby(LobbySettings{});
    EXPECT_TRUE(lobby.join(1, {}, 11).ok);  // a watcher takes no seat
    const Lobby::Joined pair = lobby.join(2, {"ada", "bo"}, 22);
    ASSERT_TRUE(pair.ok);
    EXPECT_EQ(pair.seats, (std::vector<std::uint8_t>{0, 1}));
    EXPECT_TRUE(lobby.isHost(2));
    for (std::uint8_t client = 3; client < 9; client++)
        EXPECT_TRUE(lobby.join(client, {"x"}, client).ok);
    const Lobby::Joined late = lobby.join(9, {"late"}, 99);
    EXPECT_FALSE(late.ok);
    EXPECT_EQ(late.refusal, RefusalReason::FULL);
    EXPECT_EQ(lobby.state().seats.size(), static_cast<std::size_t>(MAX_HUMAN_KARTS));
    // Only the host sets the race; when it leaves, the next one in hosts.
    EXPECT_FALSE(lobby.setSettings(3, LobbySettings{2, 1, 3}));
    EXPECT_TRUE(lobby.setSettings(2, LobbySettings{2, 1, 3}));
    lobby.leave(2);
    EXPECT_TRUE(lobby.isHost(3));
    EXPECT_EQ(lobby.state().seats.size(), static_cast<std::size_t>(MAX_HUMAN_KARTS - 2));
    EXPECT_EQ(lobby.state().settings, (LobbySettings{2, 1, 3}));
}

TEST(NetLobby, EachCharacterOnceAndReadyOnlyWithOne) {
    Lobby lobby(LobbySettings{});
    lobby.join(1, {"ada", "bo"}, 1);
    lobby.join(2, {"cy"}, 2);
    EXPECT_FALSE(lobby.choose(1, 0, NO_CHARACTER, true));
    EXPECT_TRUE(lobby.choose(1, 0, 3, false));
    EXPECT_FALSE(lobby.choose(2, 0, 3, true)) << "taken by another seat";
    EXPECT_FALSE(lobby.choose(2, 1, 4, true)) << "a player the client does not have";
    EXPECT_TRUE(lobby.choose(2, 0, 4, true));
    EXPECT_TRUE(lobby.choose(1, 1, 5, true));
    EXPECT_FALSE(lobby.ready(3));
    EXPECT_TRUE(lobby.choose(1, 0, 3, true));
    EXPECT_TRUE(lobby.ready(3));
    EXPECT_FALSE(lobby.ready(4)) << "fewer seats than the server waits for";
    EXPECT_EQ(lobby.localPlayerOf(1, 1), 1);
    EXPECT_EQ(lobby.localPlayerOf(2, 1), -1);
}

TEST(NetLobby, APlayerWhoDropsOutOfARaceComesBackWithItsToken) {
    Lobby lobby(LobbySettings{});
    lobby.join(1, {"ada"}, 111);
    lobby.join(2, {"bo", "cy"}, 222);
    lobby.setRacing(true);
    EXPECT_EQ(lobby.join(3, {"new"}, 333).refusal, RefusalReason::RACE_RUNNING);
    EXPECT_TRUE(lobby.join(3, {}, 333).ok) << "watching is always possible";
    lobby.leave(2);
    ASSERT_EQ(lobby.state().seats.size(), 3u);
    EXPECT_FALSE(lobby.state().seats[1].connected);
    EXPECT_FALSE(lobby.state().seats[2].connected);
    EXPECT_EQ(lobby.rejoin(4, 999).refusal, RefusalReason::UNKNOWN_TOKEN);
    const Lobby::Joined back = lobby.rejoin(5, 222);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.seats, (std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(lobby.seatsOf(5), back.seats);
    EXPECT_EQ(back.replaced, 0) << "bo and cy's old connection was gone already";
    // Ada's game started again before the server found her old connection gone: her token
    // takes the seat from it.
    const Lobby::Joined again = lobby.rejoin(4, 111);
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.seats, (std::vector<std::uint8_t>{0}));
    EXPECT_EQ(again.replaced, 1);
    EXPECT_TRUE(lobby.seatsOf(1).empty());
    // Away when the race ends: the seat is freed.
    lobby.leave(4);
    lobby.setRacing(false);
    ASSERT_EQ(lobby.state().seats.size(), 2u);
    EXPECT_EQ(lobby.state().seats[0].name, "bo");
    EXPECT_TRUE(lobby.isHost(5));
}

}  // namespace
