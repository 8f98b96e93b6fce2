#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include <array>
#include <memory>
#include <string>

class Circuit;

// What of a kart's animation its steps change, as plain values: which picture it shows and the
// timed looks, the drift sway and the road bump. A saved race keeps it whole, so that the looks
// run out (and say so) at the same steps after a restore.
struct KartLookState {
    enum PlayerState { GO_RIGHT = 0, GO_LEFT = 1, GO_FORWARD = 2, KEEP = 3, FALLING = 4, HIT = 5 };

    int state = GO_FORWARD;
    sf::Time starTime;
    int starHue = 0;
    float baseScale = 2.0f;
    float fallScale = 1.0f;
    int spinIndex = 0;
    int smokeIndex = 0;
    float wobblePhase = 0.0f;
    float bumpPhase = 0.0f;
    sf::Time smashTime;
    sf::Time smallTime;
    bool drifting = false;
    // Sway (x) and road bump (y) in pixels.
    sf::Vector2f offset;
};

// The animation state of one kart: which picture it shows (straight, turning, drifting,
// spinning, falling) and the timed looks (star, shrunk, flattened), the drift sway and the road
// bump. This part holds the state the kart's physics drives; the sprite sheet and the particles
// are drawn from it.
//
// Pictures are loaded only by what draws them: the sheet is read and its textures made on the
// first call that draws (or loadTextures), so a kart raced without a window never reads a
// picture nor needs a graphics context.
class DriverAnimator : public KartLookState {
   public:
    // Side of a square frame of the sprite sheets, in pixels.
    static constexpr float FRAME_SIZE = 32.0f;

    static constexpr int FRAME_PIXELS = 32;  // FRAME_SIZE as a whole number of pixels
    static constexpr int NUM_FRAMES = 12;
    static constexpr int NUM_TOP_ROW_FRAMES = 5;
    static constexpr int NUM_PARTICLES = 3;
    static constexpr int NUM_SPRAY_SLOTS = 4;
    static constexpr int NUM_SMOKE_SPRITES = 5;
    static constexpr int NUM_VIEW_SECTORS = 32;
    // The kart's picture on the course is drawn at 23/56 of its native size before distance.
    static constexpr float VIEW_SCALE = 0.4107143f;
    // View sector to sheet frame: round the kart from behind (0) to the front (11) and back.
    static constexpr std::array<int, NUM_VIEW_SECTORS> FRAME_TABLE = {
        0, 1, 2, 3, 4, 5, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 10, 10, 9, 9, 8, 8, 7, 7, 6, 5, 4, 3,
        2, 1, 0};
    static const char* const PARTICLES_FILE;

    explicit DriverAnimator(const char* spriteFile);

    void goForward();
    void goRight(bool hard);
    void goLeft(bool hard);
    void hit();
    void fall();
    bool canDrive() const { return state != HIT; }

    void small(const sf::Time& duration) { smallTime = duration; }
    void smash(const sf::Time& duration) { smashTime = duration; }
    void star(const sf::Time& duration) { starTime = duration; }

    // The timed looks that ran out in an update.
    struct LooksEnded {
        bool small = false;
        bool star = false;
    };
    // Once per driver update with the kart's forward speed, turning speed and height.
    LooksEnded update(float speedForward, float speedTurn, float height, const sf::Time& deltaTime);
    void reset();

    // Prepares the sprite for a kart seen by the camera at relative angle `angle`.
    void setViewSprite(float angle);
    // A copy of the kart's sprite turned to `angle`, for the minimap and the menus.
    sf::Sprite getMinimapSprite(float angle, float scale) const;
    // The wheel spray and drift smoke under the player's kart, of the ground of the circuit at
    // its position.
    void drawParticles(sf::RenderTarget& target, const sf::Sprite& kartSprite, bool small,
                       const sf::Vector2f& position, const Circuit& circuit);
    // Makes the textures from the pictures read at construction (once; later calls do nothing).
    void loadTextures();

    // What another kart's picture on the course shows of this kart at one moment, kept apart
    // from the state that makes it (a ghost is drawn from such looks recorded earlier).
    struct Look {
        int state = GO_FORWARD;
        int spinIndex = 0;
        int frame = 0;
        bool small = false;
        bool flattened = false;
        sf::Color tint = sf::Color::White;
        sf::Vector2f offset;
    };
    Look getLook() const;
    // Shows the look as if the animation had come to it.
    void showLook(const Look& look);

    // How the kart's pictures stand after its last step (the frame, the kart sprite's scale and
    // colour, the smoke puffs' sizes): what drawing starts from. Kept with a saved race, though
    // no part of its state (drawing changes it too), so that a restored race looks as it did.
    struct Pose {
        int frame = 0;
        sf::Vector2f scale;
        sf::Color colour;
        std::array<sf::Vector2f, NUM_SMOKE_SPRITES> smokeScales{};
    };
    Pose getPose() const;
    void showPose(const Pose& pose);
    // The kart sprite's scale as the animation left it. Drawing scales the sprite for the
    // screen, and may draw again before the next step (a paused or slowed replay): it starts
    // from this, never from the scale it set itself.
    const sf::Vector2f& getPoseScale() const { return poseScale; }

    int getState() const { return state; }
    bool isDrifting() const { return drifting; }
    sf::Time getStarTime() const { return starTime; }
    sf::Time getSmallTime() const { return smallTime; }
    sf::Time getSmashTime() const { return smashTime; }
    // Index in the sheet's second row of the frame shown.
    int getFrame() const { return frame; }
    int getStarHue() const { return starHue; }
    const sf::Sprite& getSmokeSprite(int k) const { return smokeSprites[k]; }
    // The texture of a frame of the sheet's second row; null until the textures are made.
    const sf::Texture* getFrameTexture(int k) const {
        return pictures ? &pictures->frames[k] : nullptr;
    }
    bool hasTextures() const { return pictures != nullptr; }

    // The view sector (0..31) whose centre j pi / 16 is nearest to an angle below 2 pi; a
    // negative angle gives 0, and angles past the last sector wrap to 0.
    static int viewSector(float angle);
    // Frame of a kart turning right at turning speed w (a left turn passes -w).
    static int turnFrame(float speedTurn, bool drifting);
    // Hue in degrees (any integer), saturation and value clamped to [0, 1]; opaque.
    static sf::Color hsv(int hue, float saturation, float value);
    // Which of the course's three materials the land under a kart shows in its particles.
    static int materialSlot(int land);

    // What drawing the particles counts and samples (no part of the race).
    int sprayCounter = 0;
    bool sampleColour = false;
    int colourCounter = 0;
    sf::Color particleColour;
    sf::Sprite sprite;
    std::array<sf::Sprite, NUM_SMOKE_SPRITES> smokeSprites;
    sf::Sprite spraySprite;

   private:
    void keepPoseScale() { poseScale = sprite.getScale(); }
    void showFrame(int index);
    void showFrame(sf::Sprite& target, int index) const;
    void applyTimedLooks(sf::Sprite& target) const;
    void updateFrame(float speedTurn);
    void updateSmoke();
    LooksEnded updateTimers(const sf::Time& deltaTime);
    void updateSwayAndBump(float speedForward, float height, const sf::Time& deltaTime);
    void drawSpray(sf::RenderTarget& target, const sf::Vector2f& p, const sf::Vector2f& size,
                   float factor);
    void drawSmoke(sf::RenderTarget& target, const sf::Vector2f& p, const sf::Vector2f& size,
                   float factor, int material, const sf::Vector2f& position);
    // The textures cut from the sheet and the particles picture.
    struct Pictures {
        std::array<sf::Texture, NUM_FRAMES> frames;
        std::array<sf::Texture, NUM_TOP_ROW_FRAMES> topRowFrames;
        std::array<sf::Texture, NUM_PARTICLES> particleTextures;
        std::array<sf::Texture, NUM_SPRAY_SLOTS> sprayTextures;
    };

    std::string sheetFile;
    std::unique_ptr<Pictures> pictures;
    int frame = 0;
    sf::Vector2f poseScale;
};
