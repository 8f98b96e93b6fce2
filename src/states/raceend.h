#pragma once

#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include <array>
#include <memory>
#include <string>

#include "entities/driver.h"
#include "state.h"
#include "states/racepicture.h"

// The results after the player's finish: for ten seconds every kart drives on under computer
// control while the camera swings round to face the player's kart from the front and moves a
// little ahead of it, the official flies the flag and the finishers' faces line up. Accept skips
// to the end; then the state pops itself.
class StateRaceEnd : public State {
   public:
    static const sf::Time ANIMATION_TURN_TIME;
    static const sf::Time ANIMATION_ZOOM_OUT_TIME;
    static const sf::Time ANIMATION_TOTAL_TIME;
    // How far ahead of the player's kart the camera ends up, in course units.
    static constexpr float CAMERA_DISTANCE = 0.04f;

    using DriverArray = std::array<std::shared_ptr<Driver>, 8>;

    StateRaceEnd(Game& game, const std::shared_ptr<Driver>& player, const DriverArray& drivers,
                 RaceRankingArray& positions);

    void init();
    void handleEvent(const sf::Event& event) override;
    bool fixedUpdate(const sf::Time& deltaTime) override;
    void draw(sf::RenderTarget& target) override;
    std::string string() const override { return "RaceEnd"; }

    // Where the camera stands and looks, `elapsed` after the finish, around a kart at
    // kartPosition heading kartAngle.
    struct CameraPose {
        sf::Vector2f position;
        float angle = 0.0f;
    };
    static CameraPose cameraPose(const sf::Time& elapsed, const sf::Vector2f& kartPosition,
                                 float kartAngle);

    sf::Time getElapsed() const { return elapsed; }
    bool isDone() const { return done; }
    const std::shared_ptr<Driver>& getCamera() const { return cameraDriver; }

   private:
    void updateDrivers(const sf::Time& deltaTime);
    void followPlayer();
    void openPause();

    sf::Time elapsed;
    bool done = false;
    bool pausePushedThisStep = false;
    std::shared_ptr<Driver> cameraDriver;
    std::shared_ptr<Driver> player;
    DriverArray drivers;
    RaceRankingArray* positions;
    RaceRankingArray cameraRanking{};
    RacePicture picture;
};
