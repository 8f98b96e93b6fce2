#pragma once

#include <SFML/Window/Event.hpp>
#include <array>
#include <cstdint>
#include <vector>

#include "audio/audio.h"
#include "input/input.h"
#include "net/message.h"
#include "states/leavequestion.h"

// The lobby of an online race as this machine's players work it: each picks a driver (Left and
// Right, one driver each, as in the two-player selection) and says ready (accept; cancel takes
// it back); the host also picks the race (circuit, class, laps: Up and Down choose the line,
// Left and Right its value) and starts it. Player 2, playing on this machine too, works their
// own driver line with their own keys. Cancel while not ready asks whether to leave.
//
// It only reads the lobby as the server last told it and asks the server for changes (through
// its Client): what shows is always the server's word.
class LobbyMenu {
   public:
    // What the lobby asks of the game.
    class Client {
       public:
        virtual ~Client() = default;
        virtual void choose(int localPlayer, std::uint8_t character, bool ready) = 0;
        virtual void setRace(const Net::LobbySettings& settings) = 0;
        virtual void startRace() = 0;
        virtual void leave() = 0;
        virtual void playSound(SFX sfx) = 0;
    };

    // The lines player 1 moves between: their driver, then the host's race lines and start.
    enum class Line { DRIVER, CIRCUIT, CLASS, LAPS, START };
    static constexpr int HOST_LINES = 5;
    static constexpr std::uint8_t MOST_LAPS = 9;

    // The lobby as the server last said it, and who this machine is in it.
    struct View {
        const Net::LobbyState* lobby = nullptr;
        std::uint8_t clientId = 0;
        bool host = false;
    };

    explicit LobbyMenu(Client& client) : client(client) {}

    void handleEvent(const sf::Event& event, const View& view);

    Line getLine() const { return line; }
    const LeaveQuestion& getLeaveQuestion() const { return leaveQuestion; }
    bool isAskingToLeave() const { return leaveQuestion.isAsking(); }

    // The lobby seat of each of this machine's players, in the order of its players.
    static std::vector<std::size_t> ownSeats(const View& view);
    // The character a local player's line shows: the seat's choice, or where their picking
    // stands before the server has taken it.
    std::uint8_t shownCharacter(const View& view, int localPlayer) const;
    // Whether every seat is ready (with a character): the host may start.
    static bool allReady(const View& view);

   private:
    enum class Move { NONE, ACCEPT, BACK, UP, DOWN, LEFT, RIGHT };
    static Move moveOf(const sf::Event& event, std::size_t player, bool twoHere);

    void handlePlayer(Move move, const View& view, int localPlayer);
    void handleHostLine(Move move, const View& view);
    void askToLeave();
    void answerLeaveQuestion(Move move);
    void pickNext(const View& view, int localPlayer, int direction);
    void changeSetting(const View& view, int direction);
    bool isTaken(const View& view, std::uint8_t character, std::size_t exceptSeat) const;

    Client& client;
    Line line = Line::DRIVER;
    LeaveQuestion leaveQuestion;
    // Where each local player's picking stands (NO_CHARACTER: not started).
    std::array<std::uint8_t, 2> picking = {Net::NO_CHARACTER, Net::NO_CHARACTER};
    // The race as the server last said it, then each change asked of it since, in order (the
    // server takes them in turn).
    std::vector<Net::LobbySettings> asked;
};
