#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "online/onlinesession.h"
#include "race/racerunner.h"
#include "replay/racerecording.h"

// An online race's steps for the race's screens. The players' commands go to the race's
// client, which runs the steps the server's clock says and rolls the race back when the
// server's confirmations differ from its prediction; the screens hear the events of the steps
// run for the first time. The world is never touched here: once a player is through, their
// kart is driven on by the commands the computer steering gives it, which travel as any others.
class OnlineRunner : public RaceRunner {
   public:
    // `windowHasFocus`: whether the game's window has the keyboard. While it has not (the player
    // is at another window), the race goes on and the computer steering drives this machine's
    // karts.
    OnlineRunner(std::shared_ptr<OnlineSession> session, std::function<bool()> windowHasFocus);

    void prepare(RaceWorld&) override {}
    std::vector<KartEvent> run(RaceWorld& world, const sf::Time& deltaTime,
                               const RaceStep::Input& input) override;
    void runAfterFinish(RaceWorld& world, const sf::Time& deltaTime,
                        const RaceStep::Input& input) override;
    void driveOn(RaceWorld& world, Driver& kart) override;
    void finish(RaceWorld& world, const std::vector<Driver*>& players) override;
    bool pauses() const override { return false; }
    // The server's race is over (or the session ended: there is no race to go on with).
    bool endedElsewhere() const override;
    bool isOver() const override { return endedElsewhere(); }
    bool playersDroveThemselves() const override { return !computerDrove; }
    // This machine's players came back into a race under way: the computer drove meanwhile.
    void cameBack() { computerDrove = true; }
    // Once the server's race is over, it is recorded into `recording` and kept as the last race
    // (see OnlineReplay): the results offer to save it.
    void keepInto(std::shared_ptr<RaceRecording> recording) { this->recording = std::move(recording); }
    // The window is away while this machine's players race: the computer steering drives their
    // karts (as of the last step).
    bool isAway() const;

   private:
    void handCommands(const RaceStep::Input& input);
    void keepRace();

    std::shared_ptr<OnlineSession> session;
    // By local player: the computer steering drives their kart on.
    std::vector<bool> drivenOn;
    std::function<bool()> windowHasFocus;
    bool away = false;
    // The computer drove this machine's karts (the window away) before they were through.
    bool computerDrove = false;
    std::shared_ptr<RaceRecording> recording;
    bool raceKept = false;
};
