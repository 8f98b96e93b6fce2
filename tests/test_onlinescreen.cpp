// The online race's screen before the race, as a player sees it: hosting shows where friends
// join, the lobby lists every player with their driver and who is ready, and a session that
// ends early sends the player back with its reason. The server runs in a thread of the test on
// a free loopback port, with the tests' small race.
#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/game.h"
#include "capture_support.h"
#include "menuscript.h"
#include "net/enettransport.h"
#include "net/raceclient.h"
#include "net_toyrace.h"
#include "online/onlinesession.h"
#include "saved/preferences.h"
#include "states/online.h"

namespace {

using Phase = OnlineSession::Phase;
constexpr std::uint64_t FINGERPRINT = 5;

std::uint64_t nowUs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// A state under the online screen, standing for the title.
class Below : public State {
   public:
    using State::State;
    std::string string() const override { return "Below"; }
};

class OnlineScreenTest : public ::testing::Test {
   protected:
    void SetUp() override {
        Preferences::resetDefaults();
        game = std::make_unique<Game>(256, 224, 60);
        game->pushState(std::make_shared<Below>(*game));
    }
    void TearDown() override {
        bots.clear();
        game.reset();
        Preferences::resetDefaults();
    }

    std::shared_ptr<StateOnline> host(const std::vector<std::string>& names) {
        OnlineSession::Links links;
        links.factory = factory;
        links.assetFingerprint = FINGERPRINT;
        links.serverLog = &serverLog;
        OnlineSession::Request request;
        request.purpose = OnlineSession::Purpose::HOST;
        request.names = names;
        request.hostPort = 0;  // a free port: other tests run beside this one
        session = std::make_shared<OnlineSession>(request, links);
        auto screen = std::make_shared<StateOnline>(
            *game, session, [this](const std::vector<std::string>& lines) { noticed = lines; });
        game->pushState(screen);
        return screen;
    }
    Net::RaceClient& bot(const std::string& name) {
        std::string problem;
        auto transport = Net::EnetTransport::connect("127.0.0.1", session->hostedPort(), problem);
        EXPECT_TRUE(transport) << problem;
        Net::RaceClient::Options options;
        options.names = {name};
        options.bot = true;
        options.assetFingerprint = FINGERPRINT;
        bots.push_back(std::make_unique<Net::RaceClient>(options, std::move(transport), factory));
        return *bots.back();
    }
    // Frames of the game at real time, with the bots pumped, until `done` (three seconds at
    // most).
    bool runUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end) {
            game->runFrame(clock += menuscript::FRAME);
            for (const auto& b : bots) b->update(nowUs());
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    sf::Image shot(const std::shared_ptr<StateOnline>& screen, unsigned int scale,
                   const std::string& name) {
        sf::RenderTexture target;
        EXPECT_TRUE(target.create(256 * scale, 224 * scale));
        screen->draw(target);
        target.display();
        sf::Image image = target.getTexture().copyToImage();
        image.saveToFile(shots.file(name + "_x" + std::to_string(scale)));
        return image;
    }

    std::unique_ptr<Game> game;
    sf::Time clock;
    std::shared_ptr<toyrace::ToyFactory> factory = std::make_shared<toyrace::ToyFactory>();
    std::ostringstream serverLog;
    std::shared_ptr<OnlineSession> session;
    std::vector<std::unique_ptr<Net::RaceClient>> bots;
    std::vector<std::string> noticed;
    capture::ShotFolder shots{"rallora_online_screen"};
};

TEST_F(OnlineScreenTest, TheHostsLobbyListsThePlayersAndTheirDriversAsTheServerSaysThem) {
    auto screen = host({"Tumbo"});
    ASSERT_TRUE(runUntil([&] { return screen->view().lobby != nullptr; }))
        << session->problem() << serverLog.str();
    bot("Bot");
    ASSERT_TRUE(runUntil([&] {
        const LobbyMenu::View v = screen->view();
        return v.lobby && v.lobby->seats.size() == 2 && v.lobby->seats[1].ready;
    })) << serverLog.str();
    EXPECT_TRUE(screen->view().host);
    // Tumbo picks a driver: the bot has the first, so the next one.
    screen->handleEvent(menuscript::keyPress(sf::Keyboard::Right));
    ASSERT_TRUE(
        runUntil([&] { return screen->view().lobby->seats[0].character != Net::NO_CHARACTER; }));
    EXPECT_NE(screen->view().lobby->seats[0].character, screen->view().lobby->seats[1].character);
    for (const unsigned int scale : {2u, 3u}) {
        const sf::Image image = shot(screen, scale, "lobby");
        // The bot is ready: its driver is green, in the seats' table.
        int green = 0;
        for (unsigned int y = 38 * scale; y < 128 * scale; y++) {
            for (unsigned int x = 0; x < 256 * scale; x++)
                green += image.getPixel(x, y) == Color::MenuActive;
        }
        EXPECT_GT(green, 20) << scale;
    }
    screen->handleEvent(menuscript::keyPress(sf::Keyboard::Escape));
    ASSERT_TRUE(screen->getLobbyMenu().isAskingToLeave());
    shot(screen, 2, "leave_question");
    screen->handleEvent(menuscript::keyPress(sf::Keyboard::Left));
    screen->handleEvent(menuscript::keyPress(sf::Keyboard::Enter));
    game->runFrame(clock += menuscript::FRAME);
    EXPECT_EQ(game->getTopState()->string(), "Below");
    EXPECT_TRUE(noticed.empty()) << "leaving is no failure";
}

TEST_F(OnlineScreenTest, TwoPlayersHereHaveALineEachUnderTheTable) {
    auto screen = host({"Tumbo", "Nella"});
    ASSERT_TRUE(runUntil([&] {
        const LobbyMenu::View v = screen->view();
        return v.lobby && v.lobby->seats.size() == 2;
    })) << session->problem()
        << serverLog.str();
    ASSERT_EQ(LobbyMenu::ownSeats(screen->view()).size(), 2u);
    // Player 2 picks with their own keys and says ready.
    screen->handleEvent(menuscript::keyPress(Input::get(Key::MENU_RIGHT, Input::PLAYER_2)));
    ASSERT_TRUE(runUntil([&] { return screen->view().lobby->seats[1].character == 0; }));
    screen->handleEvent(menuscript::keyPress(Input::get(Key::ACCEPT, Input::PLAYER_2)));
    ASSERT_TRUE(runUntil([&] { return screen->view().lobby->seats[1].ready; }));
    EXPECT_EQ(screen->view().lobby->seats[0].character, Net::NO_CHARACTER);
    for (const unsigned int scale : {2u, 3u}) {
        const sf::Image image = shot(screen, scale, "two_here");
        // The foot's panel ends above the bottom of the screen, under the two players' lines.
        EXPECT_EQ(image.getPixel(128 * scale, 223 * scale),
                  image.getPixel(128 * scale, 222 * scale));
    }
}

TEST_F(OnlineScreenTest, ASessionThatEndsEarlyReturnsWithItsReason) {
    OnlineSession::Links links;
    links.factory = factory;
    links.resolver = [](const std::string&) {
        return Net::HostLookup::Answer{false, "", "no machine has that name"};
    };
    OnlineSession::Request request;
    request.purpose = OnlineSession::Purpose::JOIN;
    request.names = {"Tumbo"};
    std::string problem;
    ASSERT_TRUE(Net::ServerAddress::parse("racer.example:4000", request.server, problem));
    session = std::make_shared<OnlineSession>(request, links);
    auto screen = std::make_shared<StateOnline>(
        *game, session, [this](const std::vector<std::string>& lines) { noticed = lines; });
    game->pushState(screen);
    shot(screen, 2, "looking_up");
    ASSERT_TRUE(runUntil([&] { return game->getTopState()->string() == "Below"; }));
    EXPECT_EQ(noticed, (std::vector<std::string>{"cannot join", "racer.example:4000",
                                                 "no machine has that name"}));
}

}  // namespace
