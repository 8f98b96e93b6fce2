/*
 * Puts a yes-or-no question over a running online race and carries out the answer. Key presses
 * become moves for the LeaveQuestion, whose answer either pops this screen alone or ends the
 * session and unwinds the stack. Until then each fixed step runs the race's runner, so the world
 * drawn under the question moves on. `answered` is set along with each pop, and from then on
 * events and steps do nothing here, so the stack is not popped twice for one question.
 */
#include "states/onlineleave.h"

#include "app/game.h"
#include "gui/leavepanel.h"
#include "input/input.h"
#include "states/race.h"

StateOnlineLeave::StateOnlineLeave(Game& game, std::shared_ptr<StateRace> race,
                                   std::shared_ptr<RaceRunner> runner,
                                   std::shared_ptr<OnlineSession> session, unsigned int leaveTo)
    : State(game),
      race(std::move(race)),
      runner(std::move(runner)),
      session(std::move(session)),
      leaveTo(leaveTo) {
    question.ask();
}

void StateOnlineLeave::handleEvent(const sf::Event& event) {
    if (answered || !Input::anyPressed(event)) return;
    using Move = LeaveQuestion::Move;
    const Move move = Input::pressed(event, Key::ACCEPT)         ? Move::ACCEPT
                      : Input::pressed(event, Key::CANCEL)       ? Move::BACK
                      : Input::pressed(event, Key::PAUSE)        ? Move::BACK
                      : Input::pressed(event, Key::MENU_LEFT)    ? Move::LEFT
                      : Input::pressed(event, Key::MENU_RIGHT)   ? Move::RIGHT
                                                                 : Move::NONE;
    SFX sound = SFX::MENU_MOVE;
    const LeaveQuestion::Answer answer = question.answer(move, sound);
    // A key without a meaning here reaches the question as NONE and makes no sound.
    if (move != Move::NONE) Audio::play(sound, false);
    if (answer == LeaveQuestion::Answer::STAY) {
        answered = true;
        game.popState();
    } else if (answer == LeaveQuestion::Answer::LEAVE) {
        answered = true;
        // The session is left while the race's screens still stand; engines and effects are then
        // silenced before those screens go.
        session->leave();
        Audio::stopEngines();
        Audio::stopSFX();
        game.popStatesUntil(leaveTo);
    }
}

// The race goes on under the question; it ends by itself (the server's end) with the question
// gone, the race's own screen then showing its end.
bool StateOnlineLeave::fixedUpdate(const sf::Time& deltaTime) {
    if (answered) return true;
    runner->run(race->getWorld(), deltaTime, RaceStep::Input());
    if (runner->endedElsewhere()) {
        answered = true;
        game.popState();
    }
    return true;
}

void StateOnlineLeave::draw(sf::RenderTarget& target) {
    race->draw(target);
    LeavePanel::draw(target, QUESTION_TEXT, question.getCursor() == LeaveQuestion::YES);
}
