#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/message.h"

namespace Net {

// What a race server is told: where it listens, the race it runs and whom it waits for; and the
// command line of rallora-server that says it:
//
//   rallora-server [--port P] [--circuit C] [--cc 0|1|2] [--laps N] [--players N] [--rounds N]
//                  [--races N] [--countdown S] [--address A]
//
//   --port P      the UDP port (default 37412)
//   --circuit C   a circuit's folder name, e.g. maple_meadows_1 (default the first)
//   --cc K        the engine class: 0, 1 or 2 (50, 100, 150 cc; default 0)
//   --laps N      1 to 99 (default 5)
//   --players N   the human players to wait for, 1 to 8 (default 2)
//   --rounds N    races one after another with the same players (default 1; 0: for ever)
//   --races N     races at once in the one process, on ports P, P + 1, ... (default 1)
//   --countdown S seconds from the race's start message to its first step, 1 to 60 (default
//                 14: the game's fly-over of the circuit and the start lights)
//   --address A   the IPv4 address to listen on (default every address of the machine)
// Anything else is refused with one line and exit status 2.
struct ServerOptions {
    std::string address;
    std::uint16_t port = DEFAULT_PORT;
    LobbySettings race;
    int players = 2;
    // Races one after another (0: for ever), and (rallora-server alone) races at once.
    int rounds = 1;
    int races = 1;
    // The lobby's host starts the race (the game's host menu); else it starts by itself once
    // `players` have joined and chosen (rallora-server).
    bool hostStarts = false;
    // Steps between the race's start message and its first step: the game shows the circuit and
    // the start lights meanwhile.
    static constexpr std::uint16_t DEFAULT_COUNTDOWN_STEPS = 14 * 60;
    std::uint16_t countdownSteps = DEFAULT_COUNTDOWN_STEPS;

    enum class Action { RUN, HELP, REFUSE };
    struct Parsed;
    static Parsed parse(const std::vector<std::string>& arguments);
    static const char* usage();
};

struct ServerOptions::Parsed {
    Action action = Action::RUN;
    ServerOptions options;
    std::string problem;  // REFUSE: the line to print
};

}  // namespace Net
