// The title's online lines and panel: the names asked once and kept, the servers used last
// offered first, an address typed anew, and every entry that cannot be taken answered on the
// panel.
#include <gtest/gtest.h>

#include <string>

#include "input/input.h"
#include "menuscript.h"
#include "saved/preferences.h"
#include "startmenuhost.h"
#include "states/onlinemenu.h"
#include "states/startmenu.h"

namespace {

using S = StartMenuState;
using Purpose = OnlineMenu::Purpose;
using Step = OnlineMenu::Step;
using menuscript::FRAME;
using menuscript::play;
using startmenuhost::RecordingHost;

// A text-entered event carries a character code rather than a key, so letters take a different way
// into the menu than the key presses that play() sends.
sf::Event typed(sf::Uint32 unicode) {
    sf::Event event;
    event.type = sf::Event::TextEntered;
    event.text.unicode = unicode;
    return event;
}

// Starts each test on the title's online lines, with keys and preferences reset and the cursor on
// the host line. What the menu asks for is read back from the recording host's list of requests.
class OnlineMenuTest : public ::testing::Test {
   protected:
    void SetUp() override {
        // Both resets come before the first key: a name or server kept by an earlier test would
        // let the panel skip a question that these tests expect.
        Input::resetDefaults();
        Preferences::resetDefaults();
        play(menu, "wait enter wait down down down down enter");  // the online lines
    }
    void TearDown() override {
        Input::resetDefaults();
        Preferences::resetDefaults();
    }

    // Types as the keyboard does, one character a frame.
    void type(const std::string& text) {
        // The cast matters for bytes above 127: where char is signed they would be negative, and
        // widen to a huge character code.
        for (const char c : text) {
            menu.handleEvent(typed(static_cast<unsigned char>(c)));
            menu.update(FRAME);
        }
    }
    const OnlineMenu& online() const { return menu.getOnline(); }

    // Declared before the menu, since members are built in this order and the menu is given the
    // host when it is built.
    RecordingHost host;
    StartMenu menu{host};
};

TEST_F(OnlineMenuTest, TheOnlineLineOpensHostJoinAndWatchAndBackReturnsToIt) {
    ASSERT_EQ(menu.getState(), S::MENU);
    EXPECT_TRUE(menu.isOnlineLines());
    EXPECT_EQ(menu.getCursor(), StartMenu::ONLINE_HOST);
    // Up from the first line wraps round to the last. The order is host, join, watch, players,
    // names, and the other tests count their steps by it.
    play(menu, "up");
    EXPECT_EQ(menu.getCursor(), StartMenu::ONLINE_NAMES);
    play(menu, "esc");
    EXPECT_FALSE(menu.isOnlineLines());
    EXPECT_EQ(menu.getCursor(), StartMenu::MENU_ONLINE);
    EXPECT_TRUE(host.online.empty());
}

TEST_F(OnlineMenuTest, TheNameIsAskedOnceAndKeptThenHostingStartsAtOnce) {
    play(menu, "enter");
    ASSERT_EQ(menu.getState(), S::MENU_TO_ONLINE);
    play(menu, "wait");
    ASSERT_EQ(menu.getState(), S::ONLINE);
    EXPECT_EQ(online().getStep(), Step::NAME);
    type("Tumbo");
    play(menu, "enter");
    // The size is asserted before each request is looked at, so a missing request ends the test
    // instead of reading past the list.
    ASSERT_EQ(host.online.size(), 1u);
    EXPECT_EQ(host.online[0].purpose, Purpose::HOST);
    EXPECT_EQ(host.online[0].names, std::vector<std::string>{"Tumbo"});
    EXPECT_EQ(Preferences::getOnlineName(Input::PLAYER_1), "Tumbo");
    // Back on the host line once the panel has closed, as under the online race's screens.
    play(menu, "wait");
    EXPECT_EQ(menu.getState(), S::MENU);
    EXPECT_EQ(menu.getCursor(), StartMenu::ONLINE_HOST);

    // The second time nothing is asked.
    play(menu, "enter");
    // With the name known the panel never opens, so the state stays MENU and the request is there
    // without a wait.
    EXPECT_EQ(menu.getState(), S::MENU);
    ASSERT_EQ(host.online.size(), 2u);
    EXPECT_EQ(host.online[1].names, std::vector<std::string>{"Tumbo"});
}

TEST_F(OnlineMenuTest, ANameThatCannotBeTakenIsAnsweredOnThePanel) {
    play(menu, "enter wait");
    play(menu, "enter");
    EXPECT_EQ(online().getMessage(), "type a name first");
    // The t and u are taken and the sign is refused by itself, leaving "tu" in the entry.
    type("tu#");
    EXPECT_EQ(online().getMessage(), "no such sign in a name");
    EXPECT_EQ(online().getEntry().getText(), "tu");
    type("\x01");  // control A
    EXPECT_EQ(online().getMessage(), "no such sign in a name");
    type("mbo");
    EXPECT_EQ(online().getMessage(), "");  // typing on clears it
    // "tumbo" has 5 letters, so 7 of these 9 fit, a to g; h and i are refused and raise the
    // message.
    type("abcdefghi");
    EXPECT_EQ(online().getMessage(), "at most 12 letters");
    EXPECT_EQ(online().getEntry().getText(), "tumboabcdefg");
    // A refusal goes away by itself too.
    type("z");
    // The refused z has just renewed the message, so one update a tenth of a second longer than
    // its life must clear it.
    menu.update(sf::seconds(OnlineMenu::MESSAGE_SECONDS + 0.1f));
    EXPECT_EQ(online().getMessage(), "");
    EXPECT_TRUE(host.online.empty());
    // Escape leaves the name as it was (none) and the panel.
    play(menu, "esc wait");
    EXPECT_EQ(menu.getState(), S::MENU);
    EXPECT_EQ(Preferences::getOnlineName(Input::PLAYER_1), "");
}

TEST_F(OnlineMenuTest, TwoPlayersHereAreAskedTheirNamesInTurn) {
    play(menu, "down down down");
    ASSERT_EQ(menu.getCursor(), StartMenu::ONLINE_PLAYERS);
    play(menu, "right");
    EXPECT_EQ(Preferences::getOnlinePlayers(), 2);
    // Player 1's name is set directly, so the panel has to pass over that player and ask player 2
    // first.
    ASSERT_TRUE(Preferences::setOnlineName(Input::PLAYER_1, "Tumbo"));
    play(menu, "up up enter wait");  // join
    ASSERT_EQ(online().getStep(), Step::NAME);
    EXPECT_EQ(online().getNamedPlayer(), Input::PLAYER_2);
    type("Nella");
    play(menu, "enter");
    // No server used yet: straight to typing one.
    ASSERT_EQ(online().getStep(), Step::ADDRESS);
    type("127.0.0.1:4000");
    play(menu, "enter");
    ASSERT_EQ(host.online.size(), 1u);
    EXPECT_EQ(host.online[0].purpose, Purpose::JOIN);
    EXPECT_EQ(host.online[0].names, (std::vector<std::string>{"Tumbo", "Nella"}));
    EXPECT_EQ(host.online[0].server.host, "127.0.0.1");
    EXPECT_EQ(host.online[0].server.port, 4000);

    // "change names" asks both again, each with its name to start from.
    play(menu, "wait down down down enter wait");
    ASSERT_EQ(online().getStep(), Step::NAME);
    EXPECT_EQ(online().getEntry().getText(), "Tumbo");
    // Enter on an unchanged entry keeps that name and moves on to the next player.
    play(menu, "enter");
    EXPECT_EQ(online().getEntry().getText(), "Nella");
    play(menu, "enter wait");
    EXPECT_EQ(menu.getState(), S::MENU);
    EXPECT_EQ(menu.getCursor(), StartMenu::ONLINE_NAMES);
    // Changing names sends nothing to the host: the one request is still the join from before.
    EXPECT_EQ(host.online.size(), 1u);
}

TEST_F(OnlineMenuTest, AnAddressThatNamesNoServerIsAnsweredAndCanBeMended) {
    ASSERT_TRUE(Preferences::setOnlineName(Input::PLAYER_1, "Tumbo"));
    play(menu, "down enter wait");
    ASSERT_EQ(online().getStep(), Step::ADDRESS);
    // Ports end at 65535. Typing the number is allowed, and the range is judged when enter is
    // pressed.
    type("host.example:70000");
    play(menu, "enter");
    EXPECT_EQ(online().getMessage(), "port 70000 out of range");
    type("%");
    EXPECT_EQ(online().getMessage(), "no such sign in addresses");
    // Five presses take away exactly the digits 70000 and leave "host.example:". Had the refused
    // sign been added, a 7 would remain and the port would read 737412. All five arrive within one
    // frame.
    for (int k = 0; k < 5; k++) menu.handleEvent(menuscript::keyPress(sf::Keyboard::Backspace));
    menu.update(FRAME);
    type("37412");
    play(menu, "enter");
    ASSERT_EQ(host.online.size(), 1u);
    EXPECT_EQ(host.online[0].server.host, "host.example");
    EXPECT_EQ(host.online[0].server.port, 37412);
}

TEST_F(OnlineMenuTest, TheServersUsedLastAreOfferedFirstThenANewAddress) {
    // Remembered in this order, the second server comes out on top. The brackets keep the colons
    // of an IPv6 address apart from the one before the port.
    Preferences::rememberServer("10.0.0.2");
    Preferences::rememberServer("[::1]:4000");
    // Watching needs no name.
    play(menu, "down down enter wait");
    ASSERT_EQ(online().getStep(), Step::SERVERS);
    EXPECT_EQ(online().getServers(),
              (std::vector<std::string>{"[::1]:4000", "10.0.0.2", OnlineMenu::NEW_ADDRESS_TEXT}));
    // One step down from the newest server chooses the older one, 10.0.0.2.
    play(menu, "down enter");
    ASSERT_EQ(host.online.size(), 1u);
    EXPECT_EQ(host.online[0].purpose, Purpose::WATCH);
    EXPECT_TRUE(host.online[0].names.empty());
    EXPECT_EQ(host.online[0].server.host, "10.0.0.2");

    // The last line types a new one; escape goes back to the list, and again to the lines.
    play(menu, "wait enter wait up enter");
    ASSERT_EQ(online().getStep(), Step::ADDRESS);
    EXPECT_EQ(online().getEntry().getText(), "");
    play(menu, "esc");
    EXPECT_EQ(online().getStep(), Step::SERVERS);
    play(menu, "esc wait");
    EXPECT_EQ(menu.getState(), S::MENU);
    EXPECT_EQ(menu.getCursor(), StartMenu::ONLINE_WATCH);
    EXPECT_EQ(host.online.size(), 1u);
}

// No fixture here, so the test resets the preferences itself, before and after. The menu goes from
// its start to the panel without any key or frame.
TEST(OnlineMenuJoin, JoiningAtOnceAsksOnlyTheNamesStillUnknown) {
    Preferences::resetDefaults();
    Net::ServerAddress server;
    std::string problem;
    ASSERT_TRUE(Net::ServerAddress::parse("192.168.1.20", server, problem));

    RecordingHost host;
    StartMenu menu(host);
    menu.joinAtOnce(server);
    ASSERT_EQ(menu.getState(), S::ONLINE);
    EXPECT_EQ(menu.getOnline().getStep(), Step::NAME);
    // The letter and enter are handled with no update between them, so the entry must take each
    // event as it comes.
    menu.handleEvent(typed('t'));
    menu.handleEvent(menuscript::keyPress(sf::Keyboard::Enter));
    ASSERT_EQ(host.online.size(), 1u);
    EXPECT_EQ(host.online[0].purpose, Purpose::JOIN);
    EXPECT_EQ(host.online[0].server, server);
    EXPECT_EQ(host.online[0].names, std::vector<std::string>{"t"});

    // The first menu kept the name "t" in the shared preferences, so this one has nothing to ask
    // and sends its request from within joinAtOnce.
    RecordingHost known;
    StartMenu again(known);
    again.joinAtOnce(server);
    ASSERT_EQ(known.online.size(), 1u);
    EXPECT_EQ(known.online[0].server, server);
    EXPECT_EQ(again.getState(), S::MENU);
    EXPECT_TRUE(again.isOnlineLines());
    Preferences::resetDefaults();
}

}  // namespace
