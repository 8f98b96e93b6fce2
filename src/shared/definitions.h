#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/System/Time.hpp>

#include <array>
#include <string>

// What nearly every part of the game shares: the native picture size, the step rate, pi, the
// laps of a race, and the tables of the characters, circuits, engine classes, race modes and
// menu colours. One definition of each for the whole program.

// The game's own picture, which every window shows scaled by a whole number.
constexpr int NATIVE_WIDTH = 256;
constexpr int NATIVE_HEIGHT = 224;
// Fixed steps of the simulation per second, and one step (16 666 microseconds).
constexpr int UPDATES_PER_SECOND = 60;
inline const sf::Time FIXED_STEP = sf::microseconds(1000000 / UPDATES_PER_SECOND);

constexpr float PI = 3.14159265358979323846f;
constexpr float TWO_PI = 2.0f * PI;
constexpr float HALF_PI = PI / 2.0f;

// Laps of a race; a kart has finished once its lap counter is above them.
constexpr int RACE_LAPS = 5;

constexpr int NUM_DRIVERS = 8;
constexpr int NUM_CIRCUITS = 20;

inline const std::array<std::string, NUM_DRIVERS> DRIVER_DISPLAY_NAMES = {
    "fennick", "duchess", "grumak", "tortel guard", "brannoc", "geckle", "tumbo", "sprig"};

// Asset names are not derived from the display names: the sheet of "duchess" is quince.png
// and the sheet of "tumbo" is tb.png.
inline const std::array<std::string, NUM_DRIVERS> DRIVER_ASSET_NAMES = {
    "assets/drivers/fennick.png", "assets/drivers/quince.png", "assets/drivers/grumak.png",
    "assets/drivers/tortel.png",  "assets/drivers/brannoc.png", "assets/drivers/geckle.png",
    "assets/drivers/tb.png",      "assets/drivers/sprig.png"};

// The first five are the original circuits, in their grand-prix order; the rest follow in the
// order of the cups they open in. A circuit's value and folder never change once it ships
// (records, replays and ghosts name circuits by their folders).
enum RaceCircuit : int {
    MAPLE_MEADOWS_1 = 0,
    FENNICK_CIRCUIT_2 = 1,
    PHANTOM_HOLLOW_1 = 2,
    GRUMAK_CASTLE_1 = 3,
    STARLIGHT_WAY = 4,
    FENNICK_CIRCUIT_1 = 5,
    SAFFRON_DUNES_1 = 6,
    MAPLE_MEADOWS_2 = 7,
    FROSTMERE_1 = 8,
    TANGLEWOOD_1 = 9,
    SAFFRON_DUNES_2 = 10,
    FROSTMERE_2 = 11,
    PHANTOM_HOLLOW_2 = 12,
    TANGLEWOOD_2 = 13,
    CLOUDREACH_1 = 14,
    GRUMAK_CASTLE_2 = 15,
    FROSTMERE_3 = 16,
    SAFFRON_DUNES_3 = 17,
    TANGLEWOOD_3 = 18,
    CLOUDREACH_2 = 19,
    __NUM_CIRCUITS = 20
};

inline const std::array<std::string, NUM_CIRCUITS> CIRCUIT_DISPLAY_NAMES = {
    "maple meadows 1", "fennick circuit 2", "phantom hollow 1", "grumak castle 1",
    "starlight way",   "fennick circuit 1", "saffron dunes 1",  "maple meadows 2",
    "frostmere 1",     "tanglewood 1",      "saffron dunes 2",  "frostmere 2",
    "phantom hollow 2", "tanglewood 2",     "cloudreach 1",     "grumak castle 2",
    "frostmere 3",     "saffron dunes 3",   "tanglewood 3",     "cloudreach 2"};

inline const std::array<std::string, NUM_CIRCUITS> CIRCUIT_ASSET_NAMES = {
    "assets/circuit/maple_meadows_1",  "assets/circuit/fennick_circuit_2",
    "assets/circuit/phantom_hollow_1", "assets/circuit/grumak_castle_1",
    "assets/circuit/starlight_way",    "assets/circuit/fennick_circuit_1",
    "assets/circuit/saffron_dunes_1",  "assets/circuit/maple_meadows_2",
    "assets/circuit/frostmere_1",      "assets/circuit/tanglewood_1",
    "assets/circuit/saffron_dunes_2",  "assets/circuit/frostmere_2",
    "assets/circuit/phantom_hollow_2", "assets/circuit/tanglewood_2",
    "assets/circuit/cloudreach_1",     "assets/circuit/grumak_castle_2",
    "assets/circuit/frostmere_3",      "assets/circuit/saffron_dunes_3",
    "assets/circuit/tanglewood_3",     "assets/circuit/cloudreach_2"};

// Four cups of five circuits, each harder than the one before: a grand prix races one cup's
// circuits in this order. Every circuit is in exactly one cup.
constexpr int NUM_CUPS = 4;
constexpr int GRAND_PRIX_RACES = 5;

enum RaceCup : int { SPROUT_CUP = 0, BREEZE_CUP = 1, EMBER_CUP = 2, COMET_CUP = 3 };

inline const std::array<std::string, NUM_CUPS> CUP_DISPLAY_NAMES = {"sprout cup", "breeze cup",
                                                                    "ember cup", "comet cup"};
// The cups' names in files ("sprout_cup"), as circuits are named by their folders.
inline const std::array<std::string, NUM_CUPS> CUP_FILE_NAMES = {"sprout_cup", "breeze_cup",
                                                                 "ember_cup", "comet_cup"};

inline constexpr std::array<std::array<RaceCircuit, GRAND_PRIX_RACES>, NUM_CUPS> CUP_CIRCUITS = {{
    {MAPLE_MEADOWS_1, FENNICK_CIRCUIT_1, SAFFRON_DUNES_1, MAPLE_MEADOWS_2, FROSTMERE_1},
    {FENNICK_CIRCUIT_2, TANGLEWOOD_1, SAFFRON_DUNES_2, FROSTMERE_2, PHANTOM_HOLLOW_2},
    {TANGLEWOOD_2, PHANTOM_HOLLOW_1, CLOUDREACH_1, GRUMAK_CASTLE_1, GRUMAK_CASTLE_2},
    {FROSTMERE_3, SAFFRON_DUNES_3, TANGLEWOOD_3, CLOUDREACH_2, STARLIGHT_WAY},
}};

// The cup a circuit is raced in, and its race in that cup (0 for the first).
constexpr RaceCup cupOf(RaceCircuit circuit) {
    for (int cup = 0; cup < NUM_CUPS; cup++) {
        for (const RaceCircuit c : CUP_CIRCUITS[static_cast<std::size_t>(cup)]) {
            if (c == circuit) return static_cast<RaceCup>(cup);
        }
    }
    return SPROUT_CUP;
}
constexpr int raceInCup(RaceCircuit circuit) {
    const auto& circuits = CUP_CIRCUITS[static_cast<std::size_t>(cupOf(circuit))];
    for (int race = 0; race < GRAND_PRIX_RACES; race++) {
        if (circuits[static_cast<std::size_t>(race)] == circuit) return race;
    }
    return 0;
}

enum CCOption : int { CC_50 = 0, CC_100 = 1, CC_150 = 2, __NUM_CC_OPTIONS = 3 };

// Per engine class: the speed scale factor, the player character multiplier and the text.
inline const std::array<float, 3> CC_SPEED_SCALE_FACTORS = {1.75f, 2.1f, 2.7f};
inline const std::array<float, 3> CC_PLAYER_CHARACTER_MULTIPLIERS = {1.15f, 1.09f, 1.055f};
inline const std::array<std::string, 3> CC_OPTION_TEXTS = {"50cc", "100cc", "150cc"};

enum RaceMode : int { GRAND_PRIX = 0, VERSUS = 1, TIME_TRIAL = 2, __NUM_RACE_MODES = 3 };

inline const std::array<std::string, __NUM_RACE_MODES> RACE_MODE_TEXTS = {"grand prix", "versus",
                                                                          "time trial"};

// Every menu text stands out from the black panels by at least 4.5 to 1 (the lines 4.8, the
// line under the cursor 9); the panels' edge is no text and stays dim.
namespace Color {
inline const sf::Color Default(81, 142, 225, 255);
inline const sf::Color MenuPrimary(96, 120, 172, 255);
inline const sf::Color MenuPrimaryOnFocus(80, 176, 255, 255);
inline const sf::Color MenuEdge(40, 71, 112, 255);
inline const sf::Color MenuSecondary(214, 0, 214, 255);
inline const sf::Color MenuActive(0, 255, 0, 255);
}  // namespace Color
