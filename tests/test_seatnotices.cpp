// What an online race tells its players about the others: who left (their kart driven on by
// the computer), who came back, and whose kart is whose.
#include <gtest/gtest.h>

#include "online/seatnotices.h"

namespace {

Net::LobbySeat seat(const char* name, bool connected) {
    Net::LobbySeat made;
    made.name = name;
    made.connected = connected;
    return made;
}

TEST(SeatNotices, ALeavingAndAReturningPlayerAreToldByName) {
    Net::LobbyState before, now;
    before.seats = {seat("Tumbo", true), seat("nella", false), seat("ada", true)};
    now.seats = {seat("Tumbo", false), seat("nella", true), seat("ada", true)};
    EXPECT_EQ(SeatNotices::between(before, now),
              (std::vector<std::string>{"TUMBO LEFT: THE COMPUTER DRIVES", "NELLA IS BACK"}));
    EXPECT_TRUE(SeatNotices::between(now, now).empty());
    // A seat someone else took is no one coming back; a seat gone or new tells nothing.
    Net::LobbyState other = before;
    other.seats[1] = seat("bo", true);
    other.seats.push_back(seat("cy", true));
    EXPECT_TRUE(SeatNotices::between(before, other).empty());
}

TEST(SeatNotices, EachHumanKartHasItsPlayersName) {
    Net::LobbyState lobby;
    lobby.seats = {seat("Tumbo", true), seat("nella", true)};
    const auto names = SeatNotices::namesByKart(lobby, {6, 2});
    EXPECT_EQ(names[6], "Tumbo");
    EXPECT_EQ(names[2], "nella");
    EXPECT_EQ(names[0], "");
    // A kart number past the field (a server's mistake) names nothing.
    EXPECT_EQ(SeatNotices::namesByKart(lobby, {9}), (std::array<std::string, 8>{}));
}

}  // namespace
