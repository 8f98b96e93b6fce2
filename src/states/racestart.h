#pragma once

#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/state.h"
#include "entities/driver.h"
#include "input/playercontrols.h"
#include "race/raceopening.h"
#include "race/racestep.h"
#include "race/raceworld.h"
#include "shared/gamerandom.h"
#include "replay/racerecording.h"
#include "shared/definitions.h"
#include "states/racepause.h"
#include "states/racepicture.h"

// The start of a race. The camera flies over the course and settles behind the player's kart on
// the grid while the course's guidance data loads on a second thread; then the official shows
// the start lights, and at the green light every kart gets its start: a good start, a spin, or
// for the player the speed revved up during the countdown. Then the state pops itself and the
// race below takes over. Accept skips the fly-over; the lights still wait for the loading.
class StateRaceStart : public State {
   public:
    static const sf::Time ANIMATION_FORWARD_TIME;
    static const sf::Time ANIMATION_TURN_TIME;
    // Chance of a good start for a computer driver, by engine class.
    static const std::array<float, 3> PROB_HIT_BY_CC;
    // Holding the throttle this long before the green light spins the player.
    static const sf::Time MAX_ACCELERATING_TIME;

    using DriverArray = std::array<std::shared_ptr<Driver>, 8>;

    // What the loading thread runs: the guidance data of the loaded circuit. Tests put a loader
    // here that they can hold back.
    static std::function<void()> loadGuidance;

    // world: the race about to start (its karts on the grid); player: the kart the player
    // drives.
    StateRaceStart(Game& game, std::shared_ptr<RaceWorld> world,
                   const std::shared_ptr<Driver>& player, int circuit);
    ~StateRaceStart() override;
    StateRaceStart(const StateRaceStart&) = delete;
    StateRaceStart& operator=(const StateRaceStart&) = delete;

    // gridPosition: the player's place on the grid in course pixels. Starts the loading thread.
    void init(const sf::Vector2f& gridPosition);
    // A time trial's ghost, drawn at the race clock (on the grid until the green light).
    void setGhost(std::shared_ptr<GhostKart> ghost) { picture.setGhost(std::move(ghost)); }
    // What the pause menu's "retry" does (none: no such line).
    void setRetry(std::function<void()> retry) { this->retry = std::move(retry); }
    // A second player drives `second` from gridPosition (course pixels): their kart revs on
    // their own accelerate key, and either player's pause key pauses. Called after init.
    void addSecondPlayer(const std::shared_ptr<Driver>& second, const sf::Vector2f& gridPosition);

    void handleEvent(const sf::Event& event) override;
    // Accept's work: the fly-over jumps to its end (the lights still wait for the loading).
    void skipFlyOver();
    bool update(const sf::Time& deltaTime) override;
    void draw(sf::RenderTarget& target) override;
    std::string string() const override { return "RaceStart"; }

    // Where the camera stands and looks `elapsed` into the sequence, for a player standing at
    // playerPosition (course units).
    struct CameraPose {
        sf::Vector2f position;
        float angle = 0.0f;
    };
    static CameraPose cameraPose(const sf::Time& elapsed, const sf::Vector2f& playerPosition);

    // The start of the player's kart: the camera kart's revving speed, or a spin when the
    // throttle was held too long. True when it spun.
    static bool startPlayer(Driver& player, float revvedSpeed, const sf::Time& acceleratingTime);
    // The start of a computer driver at the engine class: two draws of the race's generator.
    // True when it spun.
    static bool startComputerDriver(Driver& driver, CCOption ccOption,
                                    GameRandom::Generator& random);

    // The race is recorded from the green light on, as a race of the series given.
    void recordInto(std::shared_ptr<RaceRecording> recording, RaceOpening::Series series);

    // An online race starts when its server runs its first step, on every machine at once: the
    // fly-over ends and the lights go green on that time, which `microsecondsToGreen` tells.
    // The karts' starts are the race's own (this screen changes nothing in the world), and the
    // race cannot be paused. Called after init.
    void followServer(std::function<std::int64_t()> microsecondsToGreen);
    // Before the green light the official needs this long to come down and show his lights:
    // an online race's lights come this long before its start.
    static const sf::Time ONLINE_LIGHTS_LEAD;
    // Drawn over the start's picture (an online race's notices and round trip).
    void setOverlay(std::function<void(sf::RenderTarget&)> overlay) { this->overlay = std::move(overlay); }

    sf::Time getElapsed() const { return elapsed; }
    sf::Time getAcceleratingTime() const { return acceleratingTime; }
    // Player n's (0 for player 1).
    sf::Time getAcceleratingTime(std::size_t n) const {
        return n < revs.size() ? revs[n].acceleratingTime : sf::Time::Zero;
    }
    bool isLoadingFinished() const { return asyncLoadFinished; }
    bool areStartLightsShown() const { return startLightsShown; }
    bool hasRaceStarted() const { return raceStarted; }
    const std::shared_ptr<Driver>& getCamera() const { return cameraDriver; }
    const RacePicture& getPicture() const { return picture; }

   private:
    // A player's kart revving on the grid: an invisible kart of its own takes the player's
    // accelerate key, and how long it has been held counts for the start.
    // With two players, player 2's rev kart is also the camera of the lower half, which flies
    // over the course as player 1's does and settles behind player 2's kart.
    struct Rev {
        std::shared_ptr<Driver> player;
        std::shared_ptr<Driver> kart;
        PlayerControls controls;
        sf::Time acceleratingTime;
        sf::Vector2f gridPosition;  // course units
    };
    void revEngines(const sf::Time& deltaTime);

    void asyncLoad(const std::function<void()>& load);
    void joinLoadingThread();
    void moveCamera();
    void waitForTheLights(const sf::Time& deltaTime);
    void keepToTheServer(const sf::Time& deltaTime);
    void drawStart(sf::RenderTarget& target);
    void showLights();
    void startRace();
    void openRecording(const std::array<bool, 8>& spun);
    void openPause(const StateRacePause::Players& who);
    void drawTitles(sf::RenderTarget& target) const;

    sf::Time elapsed;
    sf::Time acceleratingTime;
    sf::Vector2f playerPosition;
    std::shared_ptr<Driver> cameraDriver;
    std::shared_ptr<RaceWorld> world;
    std::shared_ptr<Driver> player;
    int circuit;
    std::thread loadingThread;
    std::atomic<bool> asyncLoadFinished{false};
    bool startLightsShown = false;
    std::function<std::int64_t()> untilGreen;
    std::function<void(sf::RenderTarget&)> overlay;
    bool pausePushedThisUpdate = false;
    bool raceStarted = false;
    RaceRankingArray cameraRanking{};
    std::shared_ptr<RaceRecording> recording;
    RaceOpening::Series series = RaceOpening::Series::VERSUS;
    // Player 2's rev kart, when there is a player 2 (player 1's is the camera).
    std::vector<Rev> revs;
    RaceRankingArray secondRevRanking{};
    RacePicture picture;
    std::unique_ptr<RacePicture> secondPicture;
    std::function<void()> retry;
};
