#pragma once

#include <SFML/Graphics/RenderTarget.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/state.h"
#include "online/onlinesession.h"
#include "states/lobbymenu.h"

// The online race's screen before the race: what the session is doing (starting the server,
// looking the name up, connecting), then the lobby: every player's name and driver, who is
// ready, the race the host picks, and for the host the addresses to give friends. It owns the
// session for as long as the online race lasts and hands it to the race's screens.
//
// Anything that ends the session early (a refusal, no answer, a lost connection) sends the
// player back to the title's online lines with the reason shown there; so does leaving.
class StateOnline : public State, private LobbyMenu::Client {
   public:
    // Shows the lines on the title beneath, which the player comes back to.
    using Notice = std::function<void(const std::vector<std::string>& lines)>;

    StateOnline(Game& game, std::shared_ptr<OnlineSession> session, Notice notice);

    void handleEvent(const sf::Event& event) override;
    bool update(const sf::Time& deltaTime) override;
    void draw(sf::RenderTarget& target) override;
    std::string string() const override { return "Online"; }

    const OnlineSession& getSession() const { return *session; }
    const LobbyMenu& getLobbyMenu() const { return lobby; }
    // The lobby as this machine sees it now (no lobby before the server's first word).
    LobbyMenu::View view() const;
    // What the screen says while there is no lobby yet ("looking up host.example").
    std::string statusLine() const;
    // The lines the title shows when the session ended early (the error stream has them in
    // one: "Online: cannot join host.example: no machine has that name").
    std::vector<std::string> failureLines() const;
    std::string failureHeading() const;

    // Native pixels: panels from the top down, two pixels apart; the foot under this machine's
    // players (one or two lines).
    static constexpr float SERVER_TOP = 2.0f;
    static constexpr float SEATS_TOP = 30.0f;
    static constexpr float ROW = 10.0f;
    static constexpr float RACE_TOP = 128.0f;
    static constexpr float OWN_TOP = 176.0f;
    static constexpr float PANEL_GAP = 2.0f;
    static constexpr float PANEL_LEFT = 2.0f;
    static constexpr float PANEL_WIDTH = 252.0f;
    static constexpr float PADDING = 3.0f;
    static constexpr float NAME_LEFT = 6.0f;
    static constexpr float DRIVER_LEFT = 116.0f;
    static constexpr float PING_RIGHT = 250.0f;
    static constexpr float LABEL_LEFT = 14.0f;
    static constexpr float VALUE_LEFT = 84.0f;

   private:
    // LobbyMenu::Client
    void choose(int localPlayer, std::uint8_t character, bool ready) override;
    void setRace(const Net::LobbySettings& settings) override;
    void startRace() override;
    void leave() override;
    void playSound(SFX sfx) override;

    void end(const std::vector<std::string>& lines);
    void showRace();
    void showCeremony();

    void drawBackground(sf::RenderTarget& target, float scale) const;
    void drawServer(sf::RenderTarget& target, float scale) const;
    void drawSeats(sf::RenderTarget& target, float scale) const;
    void drawRace(sf::RenderTarget& target, float scale) const;
    void drawOwn(sf::RenderTarget& target, float scale) const;
    void drawFoot(sf::RenderTarget& target, float scale) const;
    float footTop() const;
    void drawLeaveQuestion(sf::RenderTarget& target) const;

    std::shared_ptr<OnlineSession> session;
    Notice notice;
    LobbyMenu lobby;
    std::vector<std::string> hostAddresses;
    float backgroundOffset = 0.0f;
    bool ended = false;
    bool raceShown = false;
    bool ceremonyShown = false;
};
