/*
 * Shows an online race to someone who does not drive in it. init() loads the circuit and makes the
 * viewer on the client's world; each fixed step then updates the session, lets the viewer catch up
 * and refreshes the overlay, and draw() lays them over one another. Keys go either to the viewer
 * or, while it is being asked, to the question about leaving. The screen ends in two ways, by the
 * player's yes or by the session's phase, and `done` stops all further events and steps after
 * either.
 */
#include "states/onlinewatch.h"

#include "app/game.h"
#include "audio/audio.h"
#include "gui/leavepanel.h"
#include "gui/menupanel.h"
#include "gui/textutils.h"
#include "input/input.h"
#include "map/floorobjectpictures.h"
#include "net/worldmodel.h"
#include "shared/circuitnames.h"
#include "states/racesetup.h"

namespace {

constexpr const char* LEAVE_TEXT = "stop watching?";
constexpr float KEYS_PADDING = 2.0f;
constexpr float KEYS_HEIGHT = 8.0f;

std::string keyName(Key action) { return Input::getKeyCodeName(Input::get(action)); }

}  // namespace

// The session is copied into its member and not moved: `overlay(session)` reads the parameter too,
// and a move would hand it an empty pointer.
StateOnlineWatch::StateOnlineWatch(Game& game, std::shared_ptr<OnlineSession> session,
                                   unsigned int leaveTo)
    : State(game), session(session), leaveTo(leaveTo), overlay(session) {}

// Has to succeed before the screen gets events or steps, because both use `viewer`, which is made
// only here. draw() alone checks for it.
bool StateOnlineWatch::init(std::string& problem) {
    Net::WorldModel* model = session->worldModel();
    if (!model) {
        problem = "the race is not here";
        return false;
    }
    const std::optional<int> circuit = CircuitNames::find(model->getRace().getOpening().circuit);
    FloorObjectPictures::load();
    if (!circuit || !RaceSetup::loadCircuit(*circuit)) {
        problem = "the circuit cannot be shown";
        return false;
    }
    // The viewer works on the model's own world, not on one built for it; this screen's share in
    // the session keeps that session alive meanwhile.
    viewer = std::make_unique<RaceViewer>(model->world(), 0);
    Audio::play(Music::CIRCUIT_NORMAL, true);
    return true;
}

std::vector<std::string> StateOnlineWatch::keyLines() const {
    // Tab and space are fixed in handleEvent(), so their names are written out; the key to leave
    // can be set, so its name is looked up.
    return {"tab kart  space camera", keyName(Key::CANCEL) + " leave"};
}

void StateOnlineWatch::handleEvent(const sf::Event& event) {
    if (done || !Input::anyPressed(event)) return;
    using Move = LeaveQuestion::Move;
    // While the question is open it gets every press, so tab and space do not reach the viewer.
    if (question.isAsking()) {
        answer(Input::pressed(event, Key::ACCEPT)       ? Move::ACCEPT
               : Input::pressed(event, Key::CANCEL)     ? Move::BACK
               : Input::pressed(event, Key::MENU_LEFT)  ? Move::LEFT
               : Input::pressed(event, Key::MENU_RIGHT) ? Move::RIGHT
                                                        : Move::NONE);
    } else if (Input::pressed(event, Key::CANCEL)) {
        question.ask();
        Audio::play(SFX::MENU_BACK, false);
    } else if (event.type == sf::Event::KeyPressed && event.key.code == sf::Keyboard::Tab) {
        viewer->followNextKart();
    } else if (event.type == sf::Event::KeyPressed && event.key.code == sf::Keyboard::Space) {
        viewer->toggleRiding();
    }
}

void StateOnlineWatch::answer(LeaveQuestion::Move move) {
    SFX sound = SFX::MENU_MOVE;
    const LeaveQuestion::Answer answered = question.answer(move, sound);
    if (move != LeaveQuestion::Move::NONE) Audio::play(sound, false);
    // Any other answer leaves the screen as it is, and the watching goes on.
    if (answered != LeaveQuestion::Answer::LEAVE) return;
    done = true;
    session->leave();
    game.popStatesUntil(leaveTo);
}

bool StateOnlineWatch::fixedUpdate(const sf::Time& deltaTime) {
    if (done) return true;
    // The session goes first, so that the viewer catches up with the world as it stands after this
    // update.
    session->update();
    // Nobody hears a watched race.
    if (Net::WorldModel* model = session->worldModel()) model->takeEvents();
    viewer->catchUp(deltaTime);
    overlay.update();
    const OnlineSession::Phase phase = session->phase();
    // Only this screen is popped when the race ends by itself, whereas the player's yes also
    // leaves the session and goes down to `leaveTo` states.
    if (phase == OnlineSession::Phase::FINISHED || phase == OnlineSession::Phase::FAILED) {
        done = true;
        game.popState();
    }
    return true;
}

void StateOnlineWatch::draw(sf::RenderTarget& target) {
    if (!viewer) return;
    viewer->draw(target);
    overlay.draw(target);
    const float scale = static_cast<float>(target.getSize().x) / NATIVE_WIDTH;
    // Room for exactly two lines: from 204 - 2 = 202 over 9 + 8 + 4 = 21 pixels, to 223. The
    // second line starts at 213 and ends at 221, with the padding below it. A third line in
    // keyLines() would need another KEYS_PITCH here.
    MenuPanel::draw(target,
                    {0.0f, (KEYS_TOP - KEYS_PADDING) * scale, NATIVE_WIDTH * scale,
                     (KEYS_PITCH + KEYS_HEIGHT + 2.0f * KEYS_PADDING) * scale},
                    scale);
    const std::vector<std::string> lines = keyLines();
    for (std::size_t k = 0; k < lines.size(); k++) {
        const float top = KEYS_TOP + KEYS_PITCH * static_cast<float>(k);
        TextUtils::write(target, lines[k], {NATIVE_WIDTH / 2.0f * scale, top * scale}, scale,
                         Color::MenuPrimaryOnFocus, true, TextUtils::TextAlign::CENTER);
    }
    // Drawn last, so the question covers the race, the notices and the key lines.
    if (question.isAsking()) {
        LeavePanel::draw(target, LEAVE_TEXT, question.getCursor() == LeaveQuestion::YES);
    }
}
