#pragma once

#include <SFML/Graphics/RenderTarget.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/message.h"
#include "online/onlinesession.h"

// What an online race shows over its pictures: the round trip to the server, small, in the top
// left corner; and a line across the top of the minimap for a few seconds whenever a
// player leaves ("TUMBO LEFT: THE COMPUTER DRIVES", their kart driven on by the computer) or
// comes back ("TUMBO IS BACK"), and for as long as this machine tries to come back itself.
class OnlineOverlay {
   public:
    static constexpr float NOTICE_SECONDS = 4.0f;
    // Native pixels.
    static constexpr float ROUND_TRIP_LEFT = 3.0f;
    static constexpr float ROUND_TRIP_TOP = 3.0f;
    // At the top of the minimap, clear of the course view's lap and coin counters.
    static constexpr float NOTICE_TOP = 118.0f;
    // Two players here: below the second player's sky band, clear of their clock and item box.
    static constexpr float TWO_PLAYER_NOTICE_TOP = 138.0f;
    // Behind the results: under the table of places, above the choices.
    static constexpr float RESULTS_NOTICE_TOP = 160.0f;
    static constexpr float NOTICE_PADDING = 2.0f;

    explicit OnlineOverlay(std::shared_ptr<OnlineSession> session, float noticeTop = NOTICE_TOP);
    // Whether the computer drives this machine's karts while the window is away (the line
    // AWAY_TEXT shows meanwhile).
    void showAway(std::function<bool()> isAway) { away = std::move(isAway); }
    static constexpr const char* AWAY_TEXT = "away: the computer drives for you";

    // Takes in what the lobby says now (players gone, players back) at the session's clock.
    void update();
    void draw(sf::RenderTarget& target) const;

    // The lines shown now, the oldest first.
    std::vector<std::string> lines() const;
    std::string roundTripText() const;
    // Connection lost, coming back: "reconnecting: 23 s left".
    static std::string rejoiningText(int seconds);
    // A notice in lines that fit the screen's width.
    static std::vector<std::string> fitted(const std::string& text);

   private:
    struct Notice {
        std::string text;
        std::uint64_t untilUs = 0;
    };

    std::shared_ptr<OnlineSession> session;
    Net::LobbyState lastLobby;
    bool seenLobby = false;
    std::deque<Notice> notices;
    std::function<bool()> away;
    float noticeTop;
};
