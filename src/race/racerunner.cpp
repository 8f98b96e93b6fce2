/*
 * Runs a race on this machine alone: each call from the screens goes straight to RaceStep, and
 * what the step raised is taken from the world and handed back. prepare() has to come before the
 * first run(), since it puts the clock and the item checks at zero.
 */
#include "race/racerunner.h"

#include <memory>

namespace {

class LocalRunner : public RaceRunner {
   public:
    void prepare(RaceWorld& world) override {
        world.getContext().now = sf::Time::Zero;
        RaceStep::restartItems(world);
    }
    std::vector<KartEvent> run(RaceWorld& world, const sf::Time& deltaTime,
                               const RaceStep::Input& input) override {
        RaceStep::run(world, deltaTime, input);
        return world.takeEvents();
    }
    void runAfterFinish(RaceWorld& world, const sf::Time& deltaTime,
                        const RaceStep::Input& input) override {
        RaceStep::runAfterFinish(world, deltaTime, input);
        world.dropEvents();
    }
    void driveOn(RaceWorld&, Driver& kart) override {
        kart.controlType = DriverControlType::AI_GRADIENT;
    }
    void finish(RaceWorld& world, const std::vector<Driver*>& players) override {
        world.clearCells();
        for (const auto& driver : world.getDrivers()) driver->endRaceAndReset();
        // Set after the reset, so that the computer steering has the last word on these karts.
        for (Driver* kart : players) kart->controlType = DriverControlType::AI_GRADIENT;
    }
};

}  // namespace

std::shared_ptr<RaceRunner> RaceRunner::local() { return std::make_shared<LocalRunner>(); }
