/*
 * Carries an online race from the first connection through the lobby to the ceremony. Each
 * update() advances the session and then acts on its phase: it pushes the race or watching screen,
 * later the ceremony, or ends with the reason for a failure. Events go to the LobbyMenu while
 * view() has a lobby, and what the menu asks for comes back through the private Client methods to
 * the session's client. raceShown and ceremonyShown let each of those steps happen once, and ended
 * stops input and phase handling once the screen has asked to be popped. Drawing works in native
 * pixels, scaled to the target's width.
 */
#include "states/online.h"

#include <SFML/Graphics/Sprite.hpp>
#include <algorithm>
#include <iostream>

#include "app/game.h"
#include "gui/leavepanel.h"
#include "gui/menuline.h"
#include "gui/menupanel.h"
#include "gui/textutils.h"
#include "input/input.h"
#include "online/localaddresses.h"
#include "net/worldmodel.h"
#include "shared/circuitnames.h"
#include "states/congratulations.h"
#include "states/onlinerace.h"
#include "states/onlinewatch.h"
#include "states/start.h"
#include "states/titlenotice.h"

namespace {

using Phase = OnlineSession::Phase;
using Align = TextUtils::TextAlign;

constexpr float BACKGROUND_SPEED = 12.0f;  // background pixels a second
// The seats panel is sized for these rows plus a heading: 9 * 10 + 2 * 3 = 96 pixels from 30 down
// to 126, two above RACE_TOP. More rows would run into the race panel.
constexpr int SEAT_ROWS = 8;
// The host's addresses share a single line of the server panel, hence the limit.
constexpr std::size_t ADDRESSES_SHOWN = 2;
// Indexed by the lobby's cc setting, so the order must match its numbers.
const std::array<const char*, 3> CLASS_TEXTS = {"50 cc", "100 cc", "150 cc"};

std::string keyName(Key action) { return Input::getKeyCodeName(Input::get(action)); }

// The number comes out of the lobby state, so it is checked before it indexes the table; anything
// past the last driver, shows as a dash.
std::string driverName(std::uint8_t character) {
    return character < NUM_DRIVERS ? DRIVER_DISPLAY_NAMES[character] : "-";
}

std::string circuitName(std::uint8_t circuit) {
    return circuit < NUM_CIRCUITS ? CIRCUIT_DISPLAY_NAMES[circuit] : "?";
}

// A name as the server sent it, at most as long as a name may be (the font shows anything it
// has no glyph for as '?').
std::string shownName(const std::string& name) { return name.substr(0, Net::MAX_NAME_LENGTH); }

// Takes x and y in native pixels and scales them here, so callers pass the layout constants as
// they are.
void write(sf::RenderTarget& target, const std::string& text, float x, float y, float scale,
           const sf::Color& color, Align align = Align::LEFT) {
    TextUtils::write(target, text, {x * scale, y * scale}, scale, color, true, align);
}

// Panels share one left edge and width; only top and height, in native pixels, differ.
void panel(sf::RenderTarget& target, float top, float height, float scale) {
    MenuPanel::draw(target,
                    {StateOnline::PANEL_LEFT * scale, top * scale, StateOnline::PANEL_WIDTH * scale,
                     height * scale},
                    scale);
}

const sf::Color& focusColor(bool focused) { return MenuLine::colour(focused); }

}  // namespace

StateOnline::StateOnline(Game& game, std::shared_ptr<OnlineSession> session, Notice notice)
    : State(game), session(std::move(session)), notice(std::move(notice)), lobby(*this) {
    // The parameter has the member's name and was moved from above, so it is empty by now: this->
    // is needed to reach the session. The addresses are read once and not refreshed later.
    if (this->session->isHosting()) hostAddresses = LocalAddresses::ipv4();
    if (hostAddresses.size() > ADDRESSES_SHOWN) hostAddresses.resize(ADDRESSES_SHOWN);
}

// A null lobby in the result is how the rest of the screen knows to show the status line instead.
// That covers a phase other than LOBBY, and also a lobby whose seats have not arrived yet.
LobbyMenu::View StateOnline::view() const {
    LobbyMenu::View shown;
    const Net::RaceClient* client = session->client();
    if (!client || session->phase() != Phase::LOBBY || client->lobby().seats.empty()) return shown;
    // This points into the session's client, so a View is taken afresh for each event and each
    // drawing step and not kept.
    shown.lobby = &client->lobby();
    shown.clientId = client->clientId();
    shown.host = client->isHost();
    return shown;
}

void StateOnline::handleEvent(const sf::Event& event) {
    if (ended) return;
    const LobbyMenu::View shown = view();
    if (shown.lobby) {
        lobby.handleEvent(event, shown);
    } else if (Input::pressed(event, Key::CANCEL)) {
        // Before the lobby, cancel gives up at once.
        playSound(SFX::MENU_BACK);
        leave();
    }
}

// The background goes on moving even after the end; all else stops there, so that popState is not
// called a second time.
bool StateOnline::update(const sf::Time& deltaTime) {
    backgroundOffset += BACKGROUND_SPEED * deltaTime.asSeconds();
    if (ended) return true;
    // The session goes first, so the phase acted on below is this frame's.
    session->update();
    switch (session->phase()) {
        case Phase::FAILED:
            // The error stream gets heading and problem unwrapped on one line, unlike the title's
            // lines.
            std::cerr << "Online: " << failureHeading() << ": " << session->problem() << std::endl;
            end(failureLines());
            break;
        case Phase::RACING:
            if (!raceShown) showRace();
            break;
        case Phase::FINISHED:
            // Back from the race's screens: the ceremony, then the title.
            if (raceShown && !ceremonyShown) {
                showCeremony();
            } else {
                end({});
            }
            break;
        default:
            break;
    }
    return true;
}

// Racing, or, for a watcher (no kart of this machine's), watching.
void StateOnline::showRace() {
    // Set before anything is tried, so a race that fails to open is not tried again on the next
    // update.
    raceShown = true;
    std::string problem;
    const Net::RaceClient* client = session->client();
    bool shown = false;
    if (client && client->ownKarts().empty()) {
        // Leaving goes back to the title, under this screen.
        auto watch = std::make_shared<StateOnlineWatch>(
            game, session, static_cast<unsigned int>(game.getStackSize() - 1));
        shown = watch->init(problem);
        // The watching screen is pushed only once init has succeeded; otherwise problem goes to
        // the title's lines below.
        if (shown) game.pushState(watch);
    } else {
        shown = OnlineRace::push(game, session, problem);
    }
    // The session is left before the screen ends, as nothing here will go on using the connection.
    if (!shown) {
        session->leave();
        end({"no online race", problem});
    }
}

// The finishing order of the race, the winner first, as the ceremony takes it.
void StateOnline::showCeremony() {
    ceremonyShown = true;
    const Net::WorldModel* model = session->worldModel();
    const Net::RaceClient* client = session->client();
    // A watcher has no kart to honour, and without a world there is no ranking: both go back
    // without a ceremony or a notice.
    if (!model || !client || client->ownKarts().empty()) {
        end({});
        return;
    }
    const RaceWorld& world = model->world();
    StateCongratulations::Standings standings{};
    // The index is the finishing place, 0 for the winner. The size of the standings sets the
    // bound, so the ranking must have at least that many entries.
    for (std::size_t place = 0; place < standings.size(); place++) {
        standings[place] = {world.getRanking()[place], 0};
    }
    const RaceWorld::DriverArray& drivers = world.getDrivers();
    // A circuit name that is not found falls back to circuit 0.
    const int circuit = CircuitNames::find(model->getRace().getOpening().circuit).value_or(0);
    auto ceremony = std::make_shared<StateCongratulations>(
        game, circuit, RaceMode::VERSUS, world.getContext().ccOption,
        drivers[client->ownKarts().front()]->id);
    // ownKarts holds indexes into the drivers; the first is player 1's, and a second exists only
    // with two players on this machine.
    if (client->ownKarts().size() > 1) ceremony->setSecondPlayer(drivers[client->ownKarts()[1]]->id);
    ceremony->init(standings);
    game.pushState(ceremony);
}

// The one way out of this screen. Empty lines mean a plain departure, and the title's notice is
// then left alone; otherwise the notice is given before the pop.
void StateOnline::end(const std::vector<std::string>& lines) {
    ended = true;
    if (!lines.empty()) notice(lines);
    game.popState();
}

// Joining and watching name the server, as in "cannot join host.example"; hosting has no server
// worth naming.
std::string StateOnline::failureHeading() const {
    const OnlineSession::Request& asked = session->request();
    std::string first = asked.purpose == OnlineSession::Purpose::HOST    ? "no race hosted"
                        : asked.purpose == OnlineSession::Purpose::WATCH ? "cannot watch"
                                                                         : "cannot join";
    if (asked.purpose != OnlineSession::Purpose::HOST) first += " " + asked.server.text();
    return first;
}

// Heading and problem are wrapped apart, so the problem starts on a line of its own.
std::vector<std::string> StateOnline::failureLines() const {
    std::vector<std::string> lines = TitleNotice::wrap(failureHeading());
    for (const std::string& line : TitleNotice::wrap(session->problem())) lines.push_back(line);
    return lines;
}

std::string StateOnline::statusLine() const {
    const OnlineSession::Request& asked = session->request();
    switch (session->phase()) {
        case Phase::LOOKING_UP:
            return "looking up " + asked.server.host;
        case Phase::CONNECTING:
            // A host's machine goes through the connecting phase as well, but its player is told
            // that the lobby is opening.
            return session->isHosting() ? "opening the lobby" : "connecting";
        case Phase::REJOINING:
            return "back in " + std::to_string(session->rejoinSecondsLeft()) + " s at most";
        default:
            // Also reached in the LOBBY phase while there are no seats yet, when view() still
            // reports no lobby.
            return "waiting for the server";
    }
}

// LobbyMenu::Client

void StateOnline::choose(int localPlayer, std::uint8_t character, bool ready) {
    // With no client the request is dropped silently; setRace and startRace do the same.
    if (Net::RaceClient* client = session->client()) client->choose(localPlayer, character, ready);
}

void StateOnline::setRace(const Net::LobbySettings& settings) {
    if (Net::RaceClient* client = session->client()) client->setRace(settings);
}

void StateOnline::startRace() {
    if (Net::RaceClient* client = session->client()) client->startRace();
}

// Serves both the lobby's leave question and cancel before the lobby. No lines are passed, so the
// title shows no reason.
void StateOnline::leave() {
    session->leave();
    end({});
}

void StateOnline::playSound(SFX sfx) { Audio::play(sfx, false); }

// Drawing

void StateOnline::draw(sf::RenderTarget& target) {
    target.clear(sf::Color::Black);
    // The scale comes from the width alone: a target three times NATIVE_WIDTH across gives 3.
    const float scale = static_cast<float>(target.getSize().x) / NATIVE_WIDTH;
    drawBackground(target, scale);
    drawServer(target, scale);
    // The panels further down read the lobby without checking it, so they must not be reached
    // without one.
    if (!view().lobby) {
        panel(target, SEATS_TOP, ROW + 2.0f * PADDING, scale);
        write(target, statusLine(), NATIVE_WIDTH / 2.0f, SEATS_TOP + PADDING, scale,
              sf::Color::White, Align::CENTER);
        drawFoot(target, scale);
        return;
    }
    drawSeats(target, scale);
    drawRace(target, scale);
    drawOwn(target, scale);
    drawFoot(target, scale);
    // Drawn last, to lie over the panels.
    drawLeaveQuestion(target);
}

void StateOnline::drawBackground(sf::RenderTarget& target, float scale) const {
    const sf::Texture& picture = StateStart::assetBackground;
    // A picture that is not loaded has height 0, which the scale below would divide by.
    if (picture.getSize().y == 0) return;
    const float backgroundScale =
        static_cast<float>(target.getSize().y) / static_cast<float>(picture.getSize().y);
    sf::Sprite background(picture);
    // The cast drops the fraction, so the picture moves by whole pixels of its own; the float
    // offset keeps the remainder for later frames.
    background.setTextureRect(sf::IntRect(static_cast<int>(backgroundOffset), 0,
                                          static_cast<int>(picture.getSize().x),
                                          static_cast<int>(picture.getSize().y)));
    background.setScale(backgroundScale, backgroundScale);
    target.draw(background);
    (void)scale;
}

// Hosting: the addresses friends join at; joining: the server joined.
void StateOnline::drawServer(sf::RenderTarget& target, float scale) const {
    panel(target, SERVER_TOP, 2.0f * ROW + 2.0f * PADDING, scale);
    const float top = SERVER_TOP + PADDING;
    if (!session->isHosting()) {
        write(target, "server", LABEL_LEFT, top, scale, Color::MenuSecondary);
        write(target, session->request().server.text(), VALUE_LEFT, top, scale,
              Color::MenuPrimaryOnFocus);
        return;
    }
    const std::uint16_t port = session->hostedPort();
    write(target, "friends join at", LABEL_LEFT, top, scale, Color::MenuSecondary);
    std::string where;
    for (const std::string& address : hostAddresses) {
        Net::ServerAddress at;
        at.host = address;
        at.port = port;
        where += (where.empty() ? "" : " ") + at.text();
    }
    // No address was found for this machine, so the port at least is shown.
    if (where.empty()) where = "this machine, port " + std::to_string(port);
    write(target, where, LABEL_LEFT, top + ROW, scale, Color::MenuPrimaryOnFocus);
    if (port != Net::DEFAULT_PORT) {
        write(target, "port " + std::to_string(port), PING_RIGHT, top, scale, Color::MenuPrimary,
              Align::RIGHT);
    }
}

void StateOnline::drawSeats(sf::RenderTarget& target, float scale) const {
    const LobbyMenu::View shown = view();
    panel(target, SEATS_TOP, ROW * (SEAT_ROWS + 1) + 2.0f * PADDING, scale);
    const float top = SEATS_TOP + PADDING;
    write(target, "player", NAME_LEFT, top, scale, Color::MenuSecondary);
    write(target, "driver", DRIVER_LEFT, top, scale, Color::MenuSecondary);
    const std::vector<Net::LobbySeat>& seats = shown.lobby->seats;
    // Seats past the eighth are not drawn, as the panel has no room for them.
    for (std::size_t k = 0; k < seats.size() && k < SEAT_ROWS; k++) {
        const Net::LobbySeat& seat = seats[k];
        // Row 0 is the heading, so the first seat is at 30 + 3 + 10 = 43.
        const float y = top + ROW * static_cast<float>(k + 1);
        const bool mine = seat.clientId == shown.clientId;
        // A lost connection is tested first, so it also dims a seat of this machine.
        const sf::Color& nameColor = !seat.connected ? Color::MenuPrimary
                                     : mine          ? sf::Color::White
                                                     : Color::MenuPrimaryOnFocus;
        write(target, shownName(seat.name), NAME_LEFT, y, scale, nameColor);
        const sf::Color& driverColor = seat.ready ? Color::MenuActive : Color::MenuPrimary;
        write(target, driverName(seat.character), DRIVER_LEFT, y, scale, driverColor);
        // Two players on the host's machine share a client id; with their seats side by side, only
        // the upper one is marked.
        const bool firstOfItsMachine = k == 0 || seats[k - 1].clientId != seat.clientId;
        if (seat.clientId == shown.lobby->hostClient && firstOfItsMachine) {
            write(target, "host", PING_RIGHT, y, scale, Color::MenuSecondary, Align::RIGHT);
        }
    }
}

void StateOnline::drawRace(sf::RenderTarget& target, float scale) const {
    const LobbyMenu::View shown = view();
    const Net::LobbySettings& race = shown.lobby->settings;
    panel(target, RACE_TOP, ROW * 4.0f + 2.0f * PADDING, scale);
    const float top = RACE_TOP + PADDING;
    const LobbyMenu::Line line = lobby.getLine();
    const struct {
        LobbyMenu::Line line;
        const char* label;
        std::string value;
    } rows[] = {{LobbyMenu::Line::CIRCUIT, "circuit", circuitName(race.circuit)},
                {LobbyMenu::Line::CLASS, "class",
                 race.cc < CLASS_TEXTS.size() ? CLASS_TEXTS[race.cc] : "?"},
                {LobbyMenu::Line::LAPS, "laps", std::to_string(race.laps)}};
    for (std::size_t k = 0; k < std::size(rows); k++) {
        const float y = top + ROW * static_cast<float>(k);
        // Only the host sees a cursor here; the others see the same values without one.
        const bool focused = shown.host && line == rows[k].line;
        MenuLine::write(target, rows[k].label, {LABEL_LEFT * scale, y * scale}, scale,
                        Color::MenuSecondary, focused);
        write(target, rows[k].value, VALUE_LEFT, y, scale, focusColor(focused));
    }
    const float y = top + ROW * 3.0f;
    if (shown.host) {
        const bool focused = line == LobbyMenu::Line::START;
        const bool ready = LobbyMenu::allReady(shown);
        // Until all are ready the text keeps the plain colour even under the cursor, and accept on
        // this line sends nothing.
        MenuLine::write(target, ready ? "start the race" : "start once all are ready",
                        {LABEL_LEFT * scale, y * scale}, scale,
                        ready ? focusColor(focused) : Color::MenuPrimary, focused);
    } else {
        write(target, "the host picks the race", LABEL_LEFT, y, scale, Color::MenuPrimary);
    }
}

// This machine's players: the driver each is picking, and whether they said ready.
void StateOnline::drawOwn(sf::RenderTarget& target, float scale) const {
    const LobbyMenu::View shown = view();
    const std::vector<std::size_t> seats = LobbyMenu::ownSeats(shown);
    // A watcher has no seats and gets no panel; footTop allows for that.
    if (seats.empty()) return;
    panel(target, OWN_TOP, ROW * static_cast<float>(seats.size()) + 2.0f * PADDING, scale);
    for (std::size_t player = 0; player < seats.size(); player++) {
        const float y = OWN_TOP + PADDING + ROW * static_cast<float>(player);
        const Net::LobbySeat& seat = shown.lobby->seats[seats[player]];
        // Player 2, and a player 1 who is not the host, have only this line, so it is always
        // theirs. The host's player 1 has it only while the cursor is on DRIVER.
        const bool focused =
            player > 0 || !shown.host || lobby.getLine() == LobbyMenu::Line::DRIVER;
        MenuLine::write(target, std::to_string(player + 1) + "p", {LABEL_LEFT * scale, y * scale},
                        scale, Color::MenuSecondary, focused && !seat.ready);
        // Asked of the menu and not read from the seat, so that a pick shows before the server has
        // confirmed it.
        const std::uint8_t character = lobby.shownCharacter(shown, static_cast<int>(player));
        write(target, "< " + driverName(character) + " >", VALUE_LEFT - 44.0f, y, scale,
              seat.ready ? Color::MenuActive : focusColor(focused));
        write(target, seat.ready ? "ready" : "", PING_RIGHT, y, scale, Color::MenuActive,
              Align::RIGHT);
    }
}

// Must agree with the heights of the panels above. Without a lobby: 30 + 10 + 6 + 2 = 48. With
// one: 178 for a watcher, 194 for one player here, 204 for two.
float StateOnline::footTop() const {
    const LobbyMenu::View shown = view();
    if (!shown.lobby) return SEATS_TOP + ROW + 2.0f * PADDING + PANEL_GAP;
    const std::size_t own = LobbyMenu::ownSeats(shown).size();
    const float top = own == 0 ? OWN_TOP : OWN_TOP + ROW * static_cast<float>(own) + 2.0f * PADDING;
    return top + PANEL_GAP;
}

void StateOnline::drawFoot(sf::RenderTarget& target, float scale) const {
    const LobbyMenu::View shown = view();
    std::string keys = keyName(Key::CANCEL) + " leave";
    // Ready is offered only to someone with a seat; a watcher, or anyone before the lobby, can
    // only leave.
    if (shown.lobby && !LobbyMenu::ownSeats(shown).empty()) {
        keys = keyName(Key::ACCEPT) + " ready  " + keys;
    }
    const float top = footTop();
    panel(target, top, ROW + 2.0f * PADDING, scale);
    write(target, keys, NATIVE_WIDTH / 2.0f, top + PADDING, scale, Color::MenuPrimaryOnFocus,
          Align::CENTER);
}

// The panel is told just whether yes is under the cursor; no is the other case.
void StateOnline::drawLeaveQuestion(sf::RenderTarget& target) const {
    if (!lobby.isAskingToLeave()) return;
    LeavePanel::draw(target, "leave the lobby?",
                     lobby.getLeaveQuestion().getCursor() == LeaveQuestion::YES);
}
