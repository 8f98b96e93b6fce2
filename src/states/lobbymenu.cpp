/*
 * Turns key and pad events into changes asked of the lobby. handleEvent gives an event to the
 * leave question while that is open, otherwise to each player seated here, whose move goes to the
 * line cursor, a host line or their own driver line. The handlers leave the lobby they are given
 * alone and send requests through client; picking and asked remember what was requested, so that
 * quick presses build on each other. Seats are looked up anew from the View passed in, and the
 * private handlers rely on handleEvent having checked that it has a lobby.
 */
#include "states/lobbymenu.h"

#include <algorithm>

#include "shared/definitions.h"

namespace {

// The cc setting runs from 0 to 2; the lobby screen has one class text for each of these.
constexpr int CC_CLASSES = 3;

}  // namespace

// One machine can hold several seats under the same client id. The position in the result is the
// local player's number, the value there the index into the lobby's seats, good only for this
// view.
std::vector<std::size_t> LobbyMenu::ownSeats(const View& view) {
    std::vector<std::size_t> seats;
    if (!view.lobby) return seats;
    for (std::size_t seat = 0; seat < view.lobby->seats.size(); seat++) {
        if (view.lobby->seats[seat].clientId == view.clientId) seats.push_back(seat);
    }
    return seats;
}

// An empty lobby is refused first, since the loop would otherwise find nobody unready and say yes.
bool LobbyMenu::allReady(const View& view) {
    if (!view.lobby || view.lobby->seats.empty()) return false;
    for (const Net::LobbySeat& seat : view.lobby->seats) {
        if (!seat.ready || seat.character == Net::NO_CHARACTER) return false;
    }
    return true;
}

// The sign is tested before the cast, as a negative number would turn into a huge index.
std::uint8_t LobbyMenu::shownCharacter(const View& view, int localPlayer) const {
    const std::vector<std::size_t> seats = ownSeats(view);
    if (localPlayer < 0 || static_cast<std::size_t>(localPlayer) >= seats.size()) {
        return Net::NO_CHARACTER;
    }
    const std::uint8_t chosen =
        view.lobby->seats[seats[static_cast<std::size_t>(localPlayer)]].character;
    // The seat's character wins over picking: with 5 in the seat and 3 in picking, 5 shows; with
    // none in the seat, 3 shows.
    return chosen != Net::NO_CHARACTER ? chosen : picking[static_cast<std::size_t>(localPlayer)];
}

// The excepted seat is the asking player's own, so the driver they already hold does not count
// against them.
bool LobbyMenu::isTaken(const View& view, std::uint8_t character, std::size_t exceptSeat) const {
    for (std::size_t seat = 0; seat < view.lobby->seats.size(); seat++) {
        if (seat != exceptSeat && view.lobby->seats[seat].character == character) return true;
    }
    return false;
}

// With two players here each reads their own keys and pad; alone, every pad is player 1's.
LobbyMenu::Move LobbyMenu::moveOf(const sf::Event& event, std::size_t player, bool twoHere) {
    const Input::Pads pads = twoHere ? Input::Pads::OWN : Input::Pads::ALL;
    const auto pressed = [&](Key action) { return Input::pressed(event, action, player, pads); };
    if (pressed(Key::ACCEPT)) return Move::ACCEPT;
    if (pressed(Key::CANCEL)) return Move::BACK;
    if (pressed(Key::MENU_UP)) return Move::UP;
    if (pressed(Key::MENU_DOWN)) return Move::DOWN;
    if (pressed(Key::MENU_LEFT)) return Move::LEFT;
    if (pressed(Key::MENU_RIGHT)) return Move::RIGHT;
    // Accelerate accepts too, but is tested last: a key bound both to it and to a menu direction
    // moves instead.
    if (pressed(Key::ACCELERATE)) return Move::ACCEPT;
    return Move::NONE;
}

void LobbyMenu::handleEvent(const sf::Event& event, const View& view) {
    if (!view.lobby || !Input::anyPressed(event)) return;
    const std::vector<std::size_t> seats = ownSeats(view);
    const bool twoHere = seats.size() > 1;
    // The question takes all input while it is open, and only player 1's moves answer it.
    if (leaveQuestion.isAsking()) {
        answerLeaveQuestion(moveOf(event, Input::PLAYER_1, twoHere));
        return;
    }
    // A watcher has no seat: cancel still leaves.
    if (seats.empty()) {
        if (moveOf(event, Input::PLAYER_1, false) == Move::BACK) askToLeave();
        return;
    }
    // Both players are tested against the same event, and the bound on picking keeps the index
    // inside its two entries.
    for (std::size_t player = 0; player < seats.size() && player < picking.size(); player++) {
        const Move move = moveOf(event, player, twoHere);
        if (move == Move::NONE) continue;
        const bool firstPlayer = player == Input::PLAYER_1;
        if (firstPlayer && view.host && (move == Move::UP || move == Move::DOWN)) {
            // Going up adds 4 instead of taking 1, so the sum never falls below zero: from DRIVER
            // (0), (0 + 4) % 5 is 4, START.
            const int step = move == Move::DOWN ? 1 : HOST_LINES - 1;
            line = static_cast<Line>((static_cast<int>(line) + step) % HOST_LINES);
            client.playSound(SFX::MENU_MOVE);
        } else if (firstPlayer && view.host && line != Line::DRIVER) {
            handleHostLine(move, view);
        } else {
            handlePlayer(move, view, static_cast<int>(player));
        }
    }
}

void LobbyMenu::handlePlayer(Move move, const View& view, int localPlayer) {
    const std::size_t seat = ownSeats(view)[static_cast<std::size_t>(localPlayer)];
    const Net::LobbySeat& mine = view.lobby->seats[seat];
    const std::uint8_t character = shownCharacter(view, localPlayer);
    switch (move) {
        case Move::LEFT:
        case Move::RIGHT:
            // This works when ready as well; pickNext sends ready as false, so changing driver
            // takes the ready back.
            pickNext(view, localPlayer, move == Move::RIGHT ? 1 : -1);
            return;
        case Move::ACCEPT:
            if (character == Net::NO_CHARACTER) {
                // Accept without a driver picks the first free one; it takes another accept to say
                // ready.
                pickNext(view, localPlayer, 1);
            } else if (!mine.ready) {
                client.choose(localPlayer, character, true);
                client.playSound(SFX::MENU_SELECTION);
            }
            return;
        case Move::BACK:
            if (mine.ready) {
                client.choose(localPlayer, character, false);
                client.playSound(SFX::MENU_BACK);
            } else if (localPlayer == 0) {
                askToLeave();
            }
            return;
        default:
            return;
    }
}

// The next driver no other seat has, that way round from the one shown.
void LobbyMenu::pickNext(const View& view, int localPlayer, int direction) {
    const std::size_t seat = ownSeats(view)[static_cast<std::size_t>(localPlayer)];
    const std::uint8_t from = shownCharacter(view, localPlayer);
    // With nothing picked, start one step outside the range: right gives -1 + 1 = 0, the first
    // driver, and left gives 0 - 1, which wraps to the last.
    int candidate = from == Net::NO_CHARACTER ? (direction > 0 ? -1 : 0) : from;
    // The last try comes back round to the driver shown, so if all the others are taken the player
    // keeps their own. If none is free, nothing is sent.
    for (int tries = 0; tries < NUM_DRIVERS; tries++) {
        candidate = (candidate + direction + NUM_DRIVERS) % NUM_DRIVERS;
        const auto character = static_cast<std::uint8_t>(candidate);
        if (isTaken(view, character, seat)) continue;
        picking[static_cast<std::size_t>(localPlayer)] = character;
        client.choose(localPlayer, character, false);
        client.playSound(SFX::MENU_MOVE);
        return;
    }
}

void LobbyMenu::handleHostLine(Move move, const View& view) {
    if (move == Move::LEFT || move == Move::RIGHT) {
        if (line != Line::START) changeSetting(view, move == Move::RIGHT ? 1 : -1);
    } else if (move == Move::ACCEPT && line == Line::START) {
        if (allReady(view)) {
            client.startRace();
            client.playSound(SFX::MENU_SELECTION);
        } else {
            client.playSound(SFX::MENU_BACK);
        }
    } else if (move == Move::BACK) {
        // On the race lines cancel asks at once, even if the host's own seat is ready.
        askToLeave();
    }
}

void LobbyMenu::changeSetting(const View& view, int direction) {
    // Keys quicker than the server's answers each go on from the race asked for last; once the
    // server says something it was not asked, its word stands.
    const auto said = std::find(asked.begin(), asked.end(), view.lobby->settings);
    // Say laps went from 3 to 4 to 5, so asked holds 3, 4, 5. If the server now says 4, the 3 is
    // dropped and Right asks for 6; if it says 1, the list restarts and Right asks for 2.
    if (said == asked.end()) {
        asked = {view.lobby->settings};
    } else {
        asked.erase(asked.begin(), said);
    }
    Net::LobbySettings settings = asked.back();
    const auto wrap = [direction](int value, int count) {
        return static_cast<std::uint8_t>((value + direction + count) % count);
    };
    switch (line) {
        case Line::CIRCUIT:
            settings.circuit = wrap(settings.circuit, NUM_CIRCUITS);
            break;
        case Line::CLASS:
            settings.cc = wrap(settings.cc, CC_CLASSES);
            break;
        case Line::LAPS:
            // Laps run from 1 to 9, so they are wrapped as 0 to 8 and shifted back: Right from 9
            // gives (8 + 1 + 9) % 9 + 1 = 1, Left from 1 gives 9.
            settings.laps = static_cast<std::uint8_t>(wrap(settings.laps - 1, MOST_LAPS) + 1);
            break;
        default:
            return;
    }
    asked.push_back(settings);
    client.setRace(settings);
    client.playSound(SFX::MENU_MOVE);
}

void LobbyMenu::askToLeave() {
    leaveQuestion.ask();
    client.playSound(SFX::MENU_BACK);
}

// The local asked is the move in the question's own terms and hides the member of that name. Up
// and Down become NONE, which makes no sound.
void LobbyMenu::answerLeaveQuestion(Move move) {
    const auto asked = [move] {
        switch (move) {
            case Move::ACCEPT:
                return LeaveQuestion::Move::ACCEPT;
            case Move::BACK:
                return LeaveQuestion::Move::BACK;
            case Move::LEFT:
                return LeaveQuestion::Move::LEFT;
            case Move::RIGHT:
                return LeaveQuestion::Move::RIGHT;
            default:
                return LeaveQuestion::Move::NONE;
        }
    }();
    SFX sound = SFX::MENU_MOVE;
    const LeaveQuestion::Answer answer = leaveQuestion.answer(asked, sound);
    if (asked != LeaveQuestion::Move::NONE) client.playSound(sound);
    if (answer == LeaveQuestion::Answer::LEAVE) client.leave();
}
