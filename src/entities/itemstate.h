#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <variant>

// What of each kind of item on the course a race changes, as plain values. Each item class is
// built on its state (a field added here is saved, restored and compared with the rest of the
// race), so that a saved race brings back every item exactly, those added or removed since
// included (ItemSnapshot, RaceSnapshot).

// The kinds a saved race knows. An item of any other kind (a ceremony's podium, a test's own)
// is saved as an empty place.
enum class ItemKind : std::uint8_t {
    NONE = 0,
    BANANA,
    GREEN_SHELL,
    RED_SHELL,
    EFFECT_BREAK,
    EFFECT_COIN,
    EFFECT_DROWN,
    EFFECT_SPARKLES
};

struct BananaState {
    sf::Vector2f speed;
    float verticalSpeed = 0.0f;
};

struct GreenShellState {
    static constexpr int BOUNCES = 6;

    sf::Vector2f speed;
    float verticalSpeed = 0.0f;
    int bouncesLeft = BOUNCES;
};

struct RedShellState {
    // Updates after the throw during which the shell hits nobody.
    static constexpr int GRACE_UPDATES = 10;

    bool chasing = false;
    int graceUpdates = GRACE_UPDATES;
    sf::Vector2f speed;
    sf::Time flightTime;
    sf::Vector2f homingSpeed;
    int launchPosition = -1;
};

struct EffectBreakState {
    static constexpr float JUMP_SPEED = 75.0f;

    float verticalSpeed = JUMP_SPEED;
    // What broke: its picture flies off.
    ItemKind broken = ItemKind::NONE;
};

struct EffectCoinState {
    static constexpr float START_HEIGHT = 2.0f;
    static constexpr float JUMP_SPEED = 110.0f;

    float localHeight = START_HEIGHT;
    sf::Time delay;
    bool gained = false;
    float verticalSpeed = JUMP_SPEED;
    float horizontalSpeed = 0.0f;
    float angle = 0.0f;
    sf::Time elapsed;
    int frame = 0;
    bool chimePending = true;
    bool shown = false;
};

struct EffectDrownState {
    sf::Color tint;
    sf::Time elapsed;
    int frame = 0;
};

struct EffectSparklesState {
    sf::Time elapsed;
    int frame = 0;
};

// One item as a saved race keeps it: its kind, where it is, whether it is finished, the kart it
// follows or chases (by its index in the race's drivers array, -1 none), and its kind's state.
struct ItemSnapshot {
    ItemKind kind = ItemKind::NONE;
    sf::Vector2f position;
    float height = 0.0f;
    bool used = false;
    int kart = -1;
    std::variant<std::monostate, BananaState, GreenShellState, RedShellState, EffectBreakState,
                 EffectCoinState, EffectDrownState, EffectSparklesState>
        state;
};
