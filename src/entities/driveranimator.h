#pragma once

#include <SFML/Graphics/Sprite.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

enum class DriverControlType : int;

// The animation state of one kart: which picture it shows (straight, turning, drifting,
// spinning, falling) and the timed looks (star, shrunk, flattened), the drift sway and the road
// bump. This part holds the state the kart's physics drives; the sprite sheet and the particles
// are drawn from it.
class DriverAnimator {
   public:
    // Side of a square frame of the sprite sheets, in pixels.
    static constexpr float FRAME_SIZE = 32.0f;

    enum PlayerState { GO_RIGHT = 0, GO_LEFT = 1, GO_FORWARD = 2, KEEP = 3, FALLING = 4, HIT = 5 };

    DriverAnimator(const char* spriteFile, const DriverControlType& controlType);

    void goForward();
    void goRight(bool hard);
    void goLeft(bool hard);
    void hit();
    void fall();
    bool canDrive() const { return state != HIT; }

    void small(const sf::Time& duration) { smallTime = duration; }
    void smash(const sf::Time& duration) { smashTime = duration; }
    void star(const sf::Time& duration) { starTime = duration; }

    // Once per driver update with the kart's forward speed, turning speed and height.
    void update(float speedForward, float speedTurn, float height, const sf::Time& deltaTime);
    void reset();

    int getState() const { return state; }
    bool isDrifting() const { return drifting; }
    sf::Time getStarTime() const { return starTime; }
    sf::Time getSmallTime() const { return smallTime; }
    sf::Time getSmashTime() const { return smashTime; }

    const DriverControlType& controlType;
    int state = GO_FORWARD;
    sf::Time starTime;
    float fallScale = 1.0f;
    int spinIndex = 0;
    float wobblePhase = 0.0f;
    float bumpPhase = 0.0f;
    sf::Sprite sprite;
    sf::Time smashTime;
    sf::Time smallTime;
    bool drifting = false;
    // Sway (x) and road bump (y) in pixels.
    sf::Vector2f offset;
};
