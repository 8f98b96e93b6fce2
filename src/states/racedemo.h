#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <array>
#include <memory>
#include <string>

#include "app/state.h"
#include "entities/driver.h"
#include "race/racestep.h"
#include "race/raceworld.h"
#include "shared/gamerandom.h"
#include "states/racepicture.h"

// The attract-mode race the title hands over to when nobody touches a key: eight computer
// drivers race the circuit the title loaded, and a camera follows one of them, switching to
// another every eight seconds. The picture is letterboxed, with the game's title above and the
// credits below. A few fixed keys are viewer controls (items for everybody, another driver,
// automatic item use, a fixed camera target, a ride in the followed kart); any other key or pad
// press fades the demo out, and the demo and the title beneath it go, so a fresh title comes.
class StateRaceDemo : public State {
   public:
    static const sf::Time FADE_TIME;
    static const sf::Time TIME_BETWEEN_CAMERA_SWITCHES;
    static const sf::Time TIME_BETWEEN_QP_REFRESHES;
    static const sf::Time TIME_BETWEEN_ITEM_CHECKS;
    static const sf::Time SHOW_MESSAGE_TIME;
    static const sf::Time SHOW_MESSAGE_FADE_TIME;
    // Layout, in fractions of the window.
    static const sf::Vector2f ABS_CREDITS;
    static const sf::Vector2f ABS_NAME0;
    static const sf::Vector2f REL_NAMEDY;
    static const sf::Vector2f ABS_COPY;
    static constexpr float LETTERBOX_BAND_SIZE = 30.0f / 224.0f;

    // The camera keeps this far from the followed kart, closes this share of the way to its
    // place and turns this share of the way towards the kart, each step.
    static constexpr float CAMERA_DISTANCE = 0.05f;
    static constexpr float CAMERA_FOLLOW_SHARE = 0.03f;
    static constexpr float CAMERA_TURN_SHARE = 0.1f;
    // Along the guidance field from the start line, one step in this many drops a kart.
    static constexpr int SCATTER_ODDS = 7;
    // The demo's karts steer alike: no lookahead beyond the course's, items used as they come,
    // a mild lean on their followers.
    static constexpr int DEMO_FAR_VISION = 0;
    static constexpr float DEMO_ITEM_PROB_MODIFIER = 1.0f;
    static constexpr int DEMO_IMPEDIMENT = 8;

    // The game's title and the credits: the team, the tools, the pictures and sounds.
    static constexpr const char* TITLE_TEXT = "rallora";
    static const std::array<const char*, 3> NAME_LINES;
    static constexpr const char* COPY_TEXT = "(c) the rallora team";

    using DriverArray = RaceStep::DriverArray;

    explicit StateRaceDemo(Game& game);
    ~StateRaceDemo() override;
    StateRaceDemo(const StateRaceDemo&) = delete;
    StateRaceDemo& operator=(const StateRaceDemo&) = delete;

    // Sets up the race on the circuit in the course singleton, whose guidance field must be
    // loaded: the karts scattered along the course, the camera on the start line.
    void init();

    void handleEvent(const sf::Event& event) override;
    bool fixedUpdate(const sf::Time& deltaTime) override;
    void draw(sf::RenderTarget& target) override;
    std::string string() const override { return "RaceDemo"; }

    // Follows another driver, chosen at random, from a new side; the next switch comes eight
    // seconds on.
    void selectRandomTarget();

    // One step of the camera outside the kart it follows: it closes a share of the way to its
    // place, CAMERA_DISTANCE from the kart on the side offsetAngle points to, and turns a share
    // of the way towards the kart.
    static void followKart(Driver& camera, const Driver& kart, float offsetAngle);
    // The angle `share` of the way from `angle` to `goal`, the shorter way round.
    static float turnTowards(float angle, float goal, float share);
    // The black over the picture: fading in from black at the start, out to black once a key
    // asked to leave, black for good once the demo has gone.
    static int fadeAlpha(const sf::Time& fadeTime, bool exiting, bool popped);
    // The viewer message's opacity: whole until messageEnd, then fading out.
    static int messageAlpha(const sf::Time& now, const sf::Time& messageEnd);
    // Whether a key is one of the viewer controls (which never end the demo).
    static bool isViewerKey(sf::Keyboard::Key code);

    const DriverArray& getDrivers() const { return drivers; }
    const RaceRankingArray& getRanking() const { return positions; }
    const std::shared_ptr<Driver>& getCamera() const { return cameraDriver; }
    // The demo's race (made by init()).
    RaceWorld& getWorld() { return *world; }
    int getTarget() const { return target; }
    sf::Time getNextCameraSwitch() const { return nextCameraSwitch; }
    bool isAutoUseItems() const { return autoUseItems; }
    bool isFixCamera() const { return fixCamera; }
    bool isFirstPerson() const { return firstPerson; }
    bool isExiting() const { return exiting; }
    bool isPopped() const { return popped; }
    // The demo race's clock.
    sf::Time now() const { return world ? world->getContext().now : sf::Time::Zero; }
    sf::Time getFadeTime() const { return fadeTime; }
    const std::string& getMessage() const { return message; }

   private:
    void scatterDrivers(GameRandom::Generator& draws);
    void placeDriver(int character, const sf::Vector2f& position, float angle);
    void leave();
    void decideFollowedDriversItem();
    void refreshQuestionPanels();
    void moveCamera();
    void handleViewerKey(sf::Keyboard::Key code);
    void giveEveryoneItem(PowerUps item);
    void toggle(bool& flag, const std::string& what);
    void requestExit();

    void drawLetterbox(sf::RenderTarget& target, float band) const;
    void drawCredits(sf::RenderTarget& target, float scale) const;
    void drawMessage(sf::RenderTarget& target, float scale) const;

    sf::Time nextItemCheck;
    bool autoUseItems = true;
    bool fixCamera = false;
    bool firstPerson = false;
    sf::Time messageEnd;
    std::string message;
    DriverArray drivers;
    RaceRankingArray positions{};
    std::shared_ptr<Driver> cameraDriver;
    RaceRankingArray cameraRanking{};
    int target = 0;
    float cameraAngleOffset = 0.0f;
    sf::Time nextCameraSwitch;
    sf::Time nextPanelRefresh;
    bool exiting = false;
    bool popped = false;
    sf::Time fadeTime;
    // Made by init(), once the karts exist.
    std::unique_ptr<RaceWorld> world;
    std::unique_ptr<RacePicture> picture;
};
