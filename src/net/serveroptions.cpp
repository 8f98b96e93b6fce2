/*
 * Reads the race server's command line into a ServerOptions that starts from its members'
 * defaults. parse walks the arguments as pairs of option and value, and parseNumber holds each
 * numeric value to its range before it is narrowed to the field's type. The result tells the
 * caller to run, to show the usage text, or to refuse with a line to print. An option given twice
 * keeps its last value.
 */
#include "net/serveroptions.h"

#include <cstdlib>
#include <optional>

#include "shared/circuitnames.h"

namespace Net {

namespace {

constexpr int MOST_LAPS = 99;
constexpr int MOST_RACES = 1000;
// Races at once: each takes a port and a thread.
constexpr int MOST_RACES_AT_ONCE = 64;
constexpr long LARGEST_PORT = 65535;
constexpr long MOST_COUNTDOWN_SECONDS = 60;
constexpr long STEPS_PER_SECOND = 60;

// The whole text must be used up: strtol stops at the x of "12x", so *end is not the closing zero
// and the text is refused. A number too large for long comes back as the limit of long, which lies
// outside the ranges asked for here. value is written only on success.
bool parseNumber(const std::string& text, long lowest, long highest, long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || parsed < lowest || parsed > highest) return false;
    value = parsed;
    return true;
}

}  // namespace

const char* ServerOptions::usage() {
    return "usage: rallora-server [--port P] [--circuit C] [--cc 0|1|2] [--laps N] [--players N] "
           "[--rounds N] [--races N] [--countdown S] [--address A]   (C e.g. maple_meadows_1; P "
           "37412 unless given; --rounds 0: race after race)";
}

ServerOptions::Parsed ServerOptions::parse(const std::vector<std::string>& arguments) {
    Parsed parsed;
    // Gives back a copy of parsed with the fault noted, so returning its result ends the parse at
    // the first bad argument. Options read before that keep their values in the copy.
    const auto refuse = [&parsed](const std::string& problem) {
        parsed.action = Action::REFUSE;
        parsed.problem = "rallora-server: " + problem;
        return parsed;
    };
    for (std::size_t k = 0; k < arguments.size(); k++) {
        const std::string& option = arguments[k];
        // Tested before a value is demanded, so it works as the last argument. Right after another
        // option it is taken as that option's value: "--port --help" is a bad port.
        if (option == "-h" || option == "--help") {
            parsed.action = Action::HELP;
            return parsed;
        }
        if (k + 1 >= arguments.size()) return refuse(option + " needs a value (or is unknown)");
        const std::string& value = arguments[++k];
        long number = 0;
        if (option == "--port") {
            // 0 is let through: the system then picks the port, and ServerThread::port tells
            // which.
            if (!parseNumber(value, 0, LARGEST_PORT, number)) return refuse("bad port " + value);
            parsed.options.port = static_cast<std::uint16_t>(number);
        } else if (option == "--circuit") {
            const std::optional<int> circuit = CircuitNames::find(value);
            if (!circuit) return refuse("no circuit named " + value);
            parsed.options.race.circuit = static_cast<std::uint8_t>(*circuit);
        } else if (option == "--cc") {
            if (!parseNumber(value, 0, 2, number)) return refuse("bad engine class " + value);
            parsed.options.race.cc = static_cast<std::uint8_t>(number);
        } else if (option == "--laps") {
            if (!parseNumber(value, 1, MOST_LAPS, number)) return refuse("bad laps " + value);
            parsed.options.race.laps = static_cast<std::uint8_t>(number);
        } else if (option == "--players") {
            if (!parseNumber(value, 1, MAX_HUMAN_KARTS, number))
                return refuse("bad players " + value);
            parsed.options.players = static_cast<int>(number);
        } else if (option == "--rounds") {
            if (!parseNumber(value, 0, MOST_RACES, number)) return refuse("bad rounds " + value);
            parsed.options.rounds = static_cast<int>(number);
        } else if (option == "--races") {
            if (!parseNumber(value, 1, MOST_RACES_AT_ONCE, number))
                return refuse("bad races " + value);
            parsed.options.races = static_cast<int>(number);
        } else if (option == "--countdown") {
            if (!parseNumber(value, 1, MOST_COUNTDOWN_SECONDS, number))
                return refuse("bad countdown " + value);
            // At most 60 * 60 = 3600 steps, which fits 16 bits; 14 seconds give 840, the same as
            // the default.
            parsed.options.countdownSteps = static_cast<std::uint16_t>(number * STEPS_PER_SECOND);
        } else if (option == "--address") {
            parsed.options.address = value;
        } else {
            return refuse("unknown option " + option);
        }
    }
    return parsed;
}

}  // namespace Net
