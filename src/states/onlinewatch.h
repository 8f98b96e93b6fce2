#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/state.h"
#include "online/onlinesession.h"
#include "states/leavequestion.h"
#include "states/onlineoverlay.h"
#include "states/raceviewer.h"

// An online race watched from its current step: the race as the client runs it (from the
// server's snapshot on, then its confirmations), seen as a replay is (RaceViewer): tab follows
// the next kart, space rides in it or watches it from behind. The round trip and the players'
// notices show as in the race. Cancel asks whether to leave. The screen goes once the race is
// over, or the session ends.
class StateOnlineWatch : public State {
   public:
    // Native pixels: the keys' two lines at the foot of the screen.
    static constexpr float KEYS_TOP = 204.0f;
    static constexpr float KEYS_PITCH = 9.0f;

    // leaveTo: the number of states to keep when the player leaves (the title and below).
    StateOnlineWatch(Game& game, std::shared_ptr<OnlineSession> session, unsigned int leaveTo);

    // The circuit's pictures and tune; false, with one line in `problem`, when they cannot be
    // had (nothing is pushed).
    bool init(std::string& problem);

    void handleEvent(const sf::Event& event) override;
    bool fixedUpdate(const sf::Time& deltaTime) override;
    void draw(sf::RenderTarget& target) override;
    std::string string() const override { return "OnlineWatch"; }

    const RaceViewer& getViewer() const { return *viewer; }
    std::vector<std::string> keyLines() const;

   private:
    void answer(LeaveQuestion::Move move);

    std::shared_ptr<OnlineSession> session;
    unsigned int leaveTo;
    std::unique_ptr<RaceViewer> viewer;
    OnlineOverlay overlay;
    LeaveQuestion question;
    bool done = false;
};
