/*
 * Turns an online race into a recording by running its inputs again in a fresh headless race on
 * the same circuit. The model is only read, and both refusals come before the recording is opened,
 * so a false return leaves it untouched.
 */
#include "online/onlinereplay.h"

#include <algorithm>
#include <ctime>

#include "net/worldmodel.h"
#include "race/headlessrace.h"
#include "replay/racerecording.h"

namespace OnlineReplay {

namespace {

bool computerDroveAPlayer(const std::vector<RaceStep::Input>& inputs) {
    for (const RaceStep::Input& input : inputs) {
        if (std::find(input.computerDrives.begin(), input.computerDrives.end(), true) !=
            input.computerDrives.end()) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool record(const Net::WorldModel& model, std::uint32_t lastStep, RaceRecording& into,
            std::string& why) {
    const std::vector<RaceStep::Input>& inputs = model.stepInputs();
    // The inputs may run past the last step: for a last step of 600, 610 inputs pass and the final
    // 10 are cut off, while 599 are refused.
    if (inputs.size() < lastStep || lastStep == 0) {
        why = "the race was not run here from its start";
        return false;
    }
    const std::vector<RaceStep::Input> steps(inputs.begin(), inputs.begin() + lastStep);
    // Only the steps kept are searched, so computer driving after the last step does not matter.
    if (computerDroveAPlayer(steps)) {
        why = "the computer drove a player who was away";
        return false;
    }
    const RaceOpening& opening = model.getRace().getOpening();
    HeadlessRace race(opening);
    race.start(model.world().getSharedCircuit());
    into.open(opening);
    for (const RaceStep::Input& input : steps) {
        race.step(input);
        into.recordStep(input, false, race.getDrivers());
    }
    const RaceStep::DriverArray& drivers = race.getDrivers();
    const int first = opening.firstPlayerKart();
    std::int64_t finish = 0;
    if (first >= 0) {
        // Results are looked up by driver id, not by kart index. The finish stays 0 without a
        // player kart or when that player did not finish.
        const HeadlessDriverResult& result =
            race.getResults()[static_cast<std::size_t>(drivers[static_cast<std::size_t>(first)]->id)];
        if (result.finished) finish = result.finishTime.asMicroseconds();
    }
    into.noteEnd(static_cast<std::int64_t>(std::time(nullptr)), finish);
    return true;
}

}  // namespace OnlineReplay
