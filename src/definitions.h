#pragma once

#include <SFML/Graphics/Color.hpp>

#include <array>
#include <random>
#include <string>

#include "gamerandom.h"

// Tables shared by nearly every part of the game: characters, circuits, engine classes,
// race modes and menu colours. Each translation unit gets its own copy (internal linkage).

constexpr int NUM_DRIVERS = 8;
constexpr int NUM_CIRCUITS = 5;

static const std::array<std::string, NUM_DRIVERS> DRIVER_DISPLAY_NAMES = {
    "fennick", "duchess", "grumak", "tortel guard", "brannoc", "geckle", "tumbo", "sprig"};

// Asset names are not derived from the display names: the sheet of "duchess" is quince.png
// and the sheet of "tumbo" is tb.png.
static const std::array<std::string, NUM_DRIVERS> DRIVER_ASSET_NAMES = {
    "assets/drivers/fennick.png", "assets/drivers/quince.png", "assets/drivers/grumak.png",
    "assets/drivers/tortel.png",  "assets/drivers/brannoc.png", "assets/drivers/geckle.png",
    "assets/drivers/tb.png",      "assets/drivers/sprig.png"};

enum RaceCircuit : int {
    MAPLE_MEADOWS_1 = 0,
    FENNICK_CIRCUIT_2 = 1,
    PHANTOM_HOLLOW_1 = 2,
    GRUMAK_CASTLE_1 = 3,
    STARLIGHT_WAY = 4,
    __NUM_CIRCUITS = 5
};

static const std::array<std::string, NUM_CIRCUITS> CIRCUIT_DISPLAY_NAMES = {
    "maple meadows 1", "fennick circuit 2", "phantom hollow 1", "grumak castle 1",
    "starlight way"};

static const std::array<std::string, NUM_CIRCUITS> CIRCUIT_ASSET_NAMES = {
    "assets/circuit/maple_meadows_1", "assets/circuit/fennick_circuit_2",
    "assets/circuit/phantom_hollow_1", "assets/circuit/grumak_castle_1",
    "assets/circuit/starlight_way"};

enum CCOption : int { CC_50 = 0, CC_100 = 1, CC_150 = 2, __NUM_CC_OPTIONS = 3 };

// Per engine class: the speed scale factor, the player character multiplier and the text.
static const std::array<float, 3> CC_SPEED_SCALE_FACTORS = {1.75f, 2.1f, 2.7f};
static const std::array<float, 3> CC_PLAYER_CHARACTER_MULTIPLIERS = {1.15f, 1.09f, 1.055f};
static const std::array<std::string, 3> CC_OPTION_TEXTS = {"50cc", "100cc", "150cc"};

enum RaceMode : int { GRAND_PRIX = 0, VERSUS = 1, __NUM_RACE_MODES = 2 };

static const std::array<std::string, 2> RACE_MODE_TEXTS = {"grand prix", "versus"};

namespace Color {
static const sf::Color Default(81, 142, 225, 255);
static const sf::Color MenuPrimary(40, 71, 112, 255);
static const sf::Color MenuPrimaryOnFocus(0, 105, 255, 255);
static const sf::Color MenuSecondary(214, 0, 214, 255);
static const sf::Color MenuActive(0, 255, 0, 255);
}  // namespace Color

// Only the race manager draws from this one (the shuffle of the computer drivers' strengths);
// everything else uses rand15().
static std::random_device rd;
static std::mt19937 randGen(rd());
