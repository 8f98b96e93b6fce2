#pragma once

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Time.hpp>

#include <array>
#include <cstddef>

#include "gui/playerinstances.h"

class Rescue;

enum class CloudmarshalState : int { START = 0, WRONG_DIR = 1, LAP = 2, FINISH = 3, SLEEP = 4, PICKUP = 5 };

// The flying race official over the race view: start lights, lap signs, the wrong-way
// warning, the chequered flag (waved in the top-left corner of the view, clear of the clock
// and of the results) and the rescue of a fallen kart. A request is taken only when
// its priority is not below that of the display running. While the race runs he keeps to the
// left of the view, clear of the HUD's texts at the right and of the lap at the lower left.
//
// The rescue itself belongs to the race (the kart's Rescue): the official is drawn where it
// says he is while he holds the kart, then climbs away on his own.
//
// With two players each has an official of their own over their half of the screen: the calls
// go to player 1's unless a Scope picks player 2's for a while. Loading, the window size and the
// reset reach both.
class Cloudmarshal {
   public:
    // Picks player n's official for the calls made while it lives.
    using Scope = PlayerInstances<Cloudmarshal>::Scope;

    static constexpr int NUM_FRAMES = 5;
    // The official's poses are this wide; the wrong-way warning's frames begin at this one.
    static constexpr int POSE_WIDTH = 40;
    static constexpr int FIRST_WRONG_WAY_FRAME = 3;
    static constexpr int NUM_LAP_SIGNS = 4;
    static constexpr int NUM_LIGHTS = 4;
    static constexpr int FIRST_SIGNED_LAP = 2;
    static constexpr int LAST_SIGNED_LAP = 5;
    static constexpr float START_FRAME_SECONDS = 1.0f;
    static constexpr float FRAME_SECONDS = 0.5f;
    static constexpr float START_SECONDS = 10.0f;
    static constexpr float LAP_SECONDS = 5.0f;
    static constexpr float FINISH_SECONDS = 6.0f;
    // The rescue display lasts this long after he lets the kart go.
    static constexpr float PICKUP_SECONDS = 7.5f;
    static constexpr float WRONG_DIR_SWING_SECONDS = 5.0f;

    // Reads "assets/misc/cloudmarshal.png" and "assets/misc/shadow.png". The first
    // setWindowSize does it too.
    static void loadAssets();

    static void setWindowSize(sf::Vector2u size);
    static void showStart();
    // The start lights timed from outside (an online race goes green when its server's first
    // step is due): once the official hangs in place, the lights stand where they must for the
    // green to come in `secondsToGreen`. Called every update after showStart.
    static void timeStart(float secondsToGreen);
    // From the official hanging in place to the green light.
    static float lightsSeconds();
    static bool hasStarted();
    static bool isSleeping();
    static void showLap(int lap);
    static void setWrongDir(bool wrong);
    // The official comes down for a fallen kart (the race has begun its rescue).
    static void showRescue();
    // Each step of the rescue: he is where the rescue says, until it lets the kart go.
    static void followRescue(const Rescue& rescue);
    static void showFinish();
    static void showUntil(float seconds, const sf::Time& deltaTime);
    static void sleep();
    static void update(const sf::Time& deltaTime);
    static void drawShadow(sf::RenderTarget& target);
    static void draw(sf::RenderTarget& target);
    static void reset();

    static CloudmarshalState getState() { return self().state; }
    static int getCurrentPriority() { return self().currentPriority; }
    static const sf::Sprite& getSprite() { return self().sprite; }
    static const sf::Sprite& getLightsSprite() { return self().lightsSprite; }
    static const sf::Sprite& getLapSignSprite() { return self().lapSignSprite; }
    static const sf::Sprite& getShadowSprite() { return self().shadowSprite; }
    static const sf::Texture* getShownTexture() { return self().sprite.getTexture(); }
    static const sf::Texture& getFrameTexture(int k) { return self().frameTextures[k]; }
    static const sf::Texture& getLightTexture(int k) { return self().lightTextures[k]; }
    static const sf::Texture& getLapSignTexture(int k) { return self().lapSignTextures[k]; }
    static const sf::Texture& getStartTexture() { return self().startTexture; }
    static const sf::Texture& getGoTexture() { return self().goTexture; }
    static const sf::Texture& getLapTexture() { return self().lapTexture; }
    static const sf::Texture& getPickUpTexture() { return self().pickUpTexture; }
    static float getScale() { return self().scale; }

   private:
    Cloudmarshal();

    friend class PlayerInstances<Cloudmarshal>;
    static Cloudmarshal& self() { return PlayerInstances<Cloudmarshal>::self(); }
    template <typename F>
    static void forEach(F f) {
        PlayerInstances<Cloudmarshal>::forEach(f);
    }
    static void loadOwnAssets();
    static void setOwnWindowSize(sf::Vector2u size);
    static void resetOwn();

    bool inUse = false;

    static Cloudmarshal playerOne, playerTwo;

    void hide();
    void endOnTime();
    // Cleans up after the display being replaced: no warning left sounding.
    void leaveDisplay();
    // Replaces the display with a new one from its first frame, showing the pose given.
    void beginDisplay(CloudmarshalState next, const sf::Texture& pose);
    void animationStep(float seconds);
    void show(const sf::Texture& texture);
    void setOriginToPoseCentre();
    void setOriginToSignHolder();
    void flyAcross(float progress);
    void waveFlag(float progress);

    void updateStart(float seconds);
    void updateWrongDir(float seconds);
    void updateLap(float seconds);
    void updateFinish(float seconds);
    void updatePickUp(float seconds);

    float width() const { return static_cast<float>(windowSize.x); }
    float height() const { return static_cast<float>(windowSize.y); }

    std::array<sf::Texture, NUM_FRAMES> frameTextures;
    sf::Texture lapTexture;
    sf::Texture pickUpTexture;
    std::array<sf::Texture, NUM_LAP_SIGNS> lapSignTextures;
    sf::Texture startTexture;
    sf::Texture goTexture;
    std::array<sf::Texture, NUM_LIGHTS> lightTextures;
    sf::Sprite sprite;
    sf::Sprite lapSignSprite, lightsSprite;
    sf::Texture shadowTexture;
    sf::Sprite shadowSprite;
    // In a rescue display: the rescue still holds the kart.
    bool holdingLine = false;
    std::array<int, 4> finishFrameOrder{0, 1, 2, 1};
    int frameCount = 0;
    float scale = 2.0f;
    std::array<int, 6> priorities{8, 0, 5, 10, 0, 9};
    CloudmarshalState state = CloudmarshalState::SLEEP;
    float stateTime = 0.0f;
    float swingTime = 0.0f;
    float frameTime = FRAME_SECONDS;
    float frameTimer = 0.0f;
    bool started = false;
    bool startSoundPlayed = false;
    int currentPriority = 0;
    sf::Vector2u windowSize;
    bool assetsLoaded = false;
};
