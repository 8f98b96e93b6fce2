#pragma once

#include <memory>
#include <string>

#include "app/state.h"
#include "online/onlinesession.h"
#include "race/racerunner.h"
#include "states/leavequestion.h"

class StateRace;

// Whether to leave an online race, asked over it while it goes on: an online race has no
// pause. The race below keeps running by its runner (this machine's karts roll on without
// keys) and is drawn under the question. No goes back to the race; yes leaves the server and
// every screen of the online race, back to the title's online lines.
class StateOnlineLeave : public State {
   public:
    // leaveTo: the number of states to keep (the title and those under it).
    StateOnlineLeave(Game& game, std::shared_ptr<StateRace> race,
                     std::shared_ptr<RaceRunner> runner, std::shared_ptr<OnlineSession> session,
                     unsigned int leaveTo);

    void handleEvent(const sf::Event& event) override;
    bool fixedUpdate(const sf::Time& deltaTime) override;
    void draw(sf::RenderTarget& target) override;
    std::string string() const override { return "OnlineLeave"; }

    const LeaveQuestion& getQuestion() const { return question; }
    static constexpr const char* QUESTION_TEXT = "leave the race?";

   private:
    std::shared_ptr<StateRace> race;
    std::shared_ptr<RaceRunner> runner;
    std::shared_ptr<OnlineSession> session;
    unsigned int leaveTo;
    LeaveQuestion question;
    bool answered = false;
};
