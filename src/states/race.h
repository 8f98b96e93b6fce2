#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/System/Time.hpp>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/state.h"
#include "gui/endranks.h"
#include "gui/lapnotice.h"
#include "input/playercontrols.h"
#include "race/laptimes.h"
#include "race/racerunner.h"
#include "race/racestep.h"
#include "replay/racerecording.h"
#include "shared/definitions.h"
#include "states/racefeedback.h"
#include "states/racepause.h"
#include "states/racepicture.h"

// The race screen. Every fixed step it reads the player's command, runs the race step shared
// with the race end, the demo and the headless race, shows the step's events (sounds, HUD,
// official), then runs the official, the HUD, the last-place deadline and the end test. Every
// drawn frame shows the sky, the course in perspective with every sprite in depth order, the
// minimap with the karts' icons, the official and the HUD.
class StateRace : public State {
   public:
    static const sf::Time WAIT_FOR_PC_LAST_PLACE;

    using DriverArray = RaceStep::DriverArray;

    // What the pause key opens, given the race picture (rows bottom-up, as the render texture
    // holds them): the pause menu, unless replaced. Without one the pause key does nothing.
    using PauseOpener = std::function<void(const sf::Image& racePicture)>;

    // world: the race, shared with its start and its end; player: the kart the player drives
    // (player 1 of the race).
    StateRace(Game& game, std::shared_ptr<RaceWorld> world, const std::shared_ptr<Driver>& player,
              const DriverArray& minimapDrivers);

    // A second player drives `second` (player 2 of the race): each player's controls read their
    // own keys and pad, either pause key pauses, and the race ends once both are through (or
    // stopped in last place). Called before init.
    void addSecondPlayer(const std::shared_ptr<Driver>& second);

    void init();
    void handleEvent(const sf::Event& event) override;
    bool fixedUpdate(const sf::Time& deltaTime) override;
    void draw(sf::RenderTarget& target) override;
    std::string string() const override { return "Race"; }

    void setPauseOpener(PauseOpener opener) { pauseOpener = std::move(opener); }
    // Who moves the race (alone, the race step itself). Called before init.
    void runWith(std::shared_ptr<RaceRunner> runner) { this->runner = std::move(runner); }
    // What the pause key does in a race that cannot be paused: ask whether to leave.
    void setLeaveAsker(std::function<void()> asker) { leaveAsker = std::move(asker); }
    // Drawn over the race's picture (an online race's notices and round trip).
    void setOverlay(std::function<void(sf::RenderTarget&)> overlay) { this->overlay = std::move(overlay); }
    // What the pause menu's "retry" does (none: no such line).
    void setRetry(std::function<void()> retry) { this->retry = std::move(retry); }
    // Every step from now on is recorded into it (once it is open), and the race is kept as
    // the last race when it ends.
    void recordInto(std::shared_ptr<RaceRecording> recording) { this->recording = std::move(recording); }
    // Each lap the player ends shows its time and its gap to the best lap before it, starting
    // from the record given (zero: none yet), as a time trial does.
    void showLapTimes(const sf::Time& recordLap);
    const LapNotice& getLapNotice() const { return lapNotice; }
    // A time trial's ghost drives along; each lap notice then shows the gap to it as well.
    void setGhost(std::shared_ptr<GhostKart> ghost);

    bool isRaceFinished() const { return raceFinished; }
    // The player's lap times, and the race time once the player has crossed the finish (a
    // player stopped in last place has not). Shared with the results, which outlive the race.
    std::shared_ptr<const LapTimes> getPlayerTimes() const { return playerTimes; }
    // Player n's (0 for player 1).
    std::shared_ptr<const LapTimes> getPlayerTimes(std::size_t n) const {
        return n < times.size() ? times[n] : nullptr;
    }
    std::size_t getPlayerCount() const { return players.size(); }
    sf::Time getLastPlaceDeadline() const { return lastPlaceDeadline; }
    const RaceWorld& getWorld() const { return *world; }
    RaceWorld& getWorld() { return *world; }
    const RaceFeedback& getFeedback() const { return feedback; }
    // The HUD's colour: white, turning red over the last five seconds before the deadline.
    static sf::Color hudTint(const sf::Time& deadline, const sf::Time& now);
    // The finishing order the end-of-race column reads, refreshed every step of the race and of
    // the race end from the ranking at race time `now`: a place a driver has finished in keeps
    // the time it was taken at.
    static const EndRanks::Ranking& getEndRanking() { return endRanking; }
    static void refreshEndRanking(const RaceRankingArray& positions, const sf::Time& now);
    // A new race: no place taken yet.
    static void clearEndRanking();

   private:
    void step(const sf::Time& deltaTime);
    void noteEndedLaps(const sf::Time& deltaTime);
    void updateRaceOfficials(const sf::Time& deltaTime);
    void showEvents(const std::vector<KartEvent>& events);
    // Player n's HUD (picked already) for one step.
    void updateHud(std::size_t n, const sf::Time& deltaTime) const;
    // Shows the finish of player n: the official's flag and the HUD's place.
    void showFinishOf(std::size_t n) const;
    RaceStep::Input readCommands();
    void armLastPlaceDeadline();
    bool computerDriversAreThrough() const;
    bool hasFinished(const Driver& kart) const;
    bool playerHasFinished() const;
    // A player through the finish before the other: their time is kept and their kart drives
    // on by itself.
    void letFinishedPlayersDriveOn();
    bool raceIsOver() const;
    void endRace();
    void keepRecording();
    void openPause(const StateRacePause::Players& who);

    static EndRanks::Ranking endRanking;

    sf::Time now() const { return world->getContext().now; }

    std::shared_ptr<RaceWorld> world;
    std::shared_ptr<RaceRunner> runner = RaceRunner::local();
    std::shared_ptr<Driver> player;
    RaceRankingArray& positions;
    bool pausePushedThisStep = false;
    bool raceFinished = false;
    sf::Time lastPlaceDeadline;
    // The players' karts, player 1 first, and each one's controls and lap times.
    std::vector<std::shared_ptr<Driver>> players;
    std::vector<PlayerControls> controls;
    std::vector<std::shared_ptr<LapTimes>> times;
    RaceFeedback feedback;
    // Player 2's sounds, HUD and official, and their half of the screen.
    std::unique_ptr<RaceFeedback> secondFeedback;
    std::unique_ptr<RacePicture> secondPicture;
    PauseOpener pauseOpener;
    std::function<void()> leaveAsker;
    std::function<void(sf::RenderTarget&)> overlay;
    // Who opened the pause menu being pushed.
    StateRacePause::Players pausedBy;
    std::function<void()> retry;
    DriverArray minimapDrivers;
    std::shared_ptr<LapTimes> playerTimes = std::make_shared<LapTimes>();
    bool lapTimesShown = false;
    sf::Time bestLap;  // the best before the lap under way (zero: none)
    std::size_t lapsNoted = 0;
    sf::Time lapLine;  // the race time at the last lap line noted
    LapNotice lapNotice;
    std::shared_ptr<RaceRecording> recording;
    std::shared_ptr<GhostKart> ghost;
    std::vector<bool> finishSeen;
    // The karts' minimap icons come from the picture's own copy of minimapDrivers.
    RacePicture picture;
};
