#pragma once

#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/state.h"
#include "entities/driver.h"
#include "gui/finishernames.h"
#include "gui/finishtimes.h"
#include "gui/laptable.h"
#include "gui/recordpanel.h"
#include "gui/resultschoices.h"
#include "input/input.h"
#include "gui/screenlayout.h"
#include "race/laptimes.h"
#include "race/racerunner.h"
#include "race/racestep.h"
#include "replay/racerecording.h"
#include "shared/definitions.h"
#include "states/racepause.h"
#include "states/racepicture.h"

// The results after the player's finish: for ten seconds every kart drives on under computer
// control while the camera swings round to face the player's kart from the front and moves a
// little ahead of it, the official flies the flag and the finishers' faces line up. A small panel
// at the foot offers "continue" (the cursor starts there: accept skips to the end, as it always
// did) and "save replay"; at the end the state pops itself, unless the player has moved in the
// panel, when the results wait for "continue". A race that counts for the records enters the
// player's finish at the first step and shows what it did to them.
class StateRaceEnd : public State {
   public:
    static const sf::Time ANIMATION_TURN_TIME;
    static const sf::Time ANIMATION_ZOOM_OUT_TIME;
    static const sf::Time ANIMATION_TOTAL_TIME;
    // How far ahead of the player's kart the camera ends up, in course units.
    static constexpr float CAMERA_DISTANCE = 0.04f;

    using DriverArray = std::array<std::shared_ptr<Driver>, 8>;

    // world: the race, shared with the race screen, which hands over once the player is
    // through; player: the kart the camera turns to.
    StateRaceEnd(Game& game, std::shared_ptr<RaceWorld> world,
                 const std::shared_ptr<Driver>& player);

    void init();
    // Who moves the race behind the results (alone, the race step itself).
    void runWith(std::shared_ptr<RaceRunner> runner) { this->runner = std::move(runner); }
    // Drawn over the results (an online race's notices and round trip).
    void setOverlay(std::function<void(sf::RenderTarget&)> overlay) { this->overlay = std::move(overlay); }
    // A time trial's ghost, drawn at the race clock (on the grid until the green light).
    void setGhost(std::shared_ptr<GhostKart> ghost);
    // What the pause menu's "retry" does over the results (none: no such line).
    void setRetry(std::function<void()> retry) { this->retry = std::move(retry); }
    // A time trial's line that runs it again (see retry): "race the new ghost" when the run
    // became the ghost, "race the ghost again" when it did not, "retry" with no ghost at all.
    void offerRaceAgain(std::function<void()> raceAgain);
    // A time trial's results: every lap's time and the race against the ghost, over the
    // minimap in the finishers' times' place.
    void showLapTable();
    const std::optional<LapTable>& getLapTable() const { return lapTable; }
    // Whether the finishers' times show (one player, not a time trial).
    bool showsFinishTimes() const { return finishTimes && !lapTableWanted && !secondPlayer; }
    const std::optional<FinishTimes>& getFinishTimes() const { return finishTimes; }
    // What that line says once the race has been entered in the records: whether the run was
    // kept as the player's ghost, its race time (none: not finished), whether a ghost was raced
    // and that ghost's finish (none: it never finished).
    static std::string raceAgainText(bool keptAsGhost, std::optional<sf::Time> runTime,
                                     bool ghostRaced, std::optional<sf::Time> ghostFinish);
    // The race counts for the personal records of the circuit at the engine class: the
    // player's times as the race takes them. Without this (the demo) nothing is recorded.
    void keepRecords(RaceCircuit circuit, CCOption ccOption,
                     std::shared_ptr<const LapTimes> playerTimes);
    // A second player drove `second`: their finish counts for the records too (their times as
    // the race takes them), and either player's pause key pauses.
    void addSecondPlayer(const std::shared_ptr<Driver>& second,
                         std::shared_ptr<const LapTimes> secondTimes);

    // An online race's results name every kart's player (see FinisherNames): by kart index in
    // the race's drivers, empty for a computer's kart.
    void showNames(const FinisherNames::Names& byKart) { names.emplace(*world, byKart); }
    const std::optional<FinisherNames>& getNames() const { return names; }
    const RaceWorld& getWorld() const { return *world; }

    // The race was recorded: "save replay" copies it into the replay library.
    void offerReplay(std::shared_ptr<const RaceRecording> recording);
    // What "continue" does: the results end at the next step.
    void endResults();
    // Whether the panel of choices is up. With two players the split picture has no room for it
    // while both players read their results: it comes when the results' time is up (or a
    // player skips to it), takes the place of player 2's records and finishers, left of their
    // coins and place, and waits for "continue".
    bool choicesShown() const { return !secondPlayer || elapsed >= ANIMATION_TOTAL_TIME; }
    static constexpr float TWO_PLAYER_CHOICES_LEFT = 4.0f;
    static constexpr float TWO_PLAYER_CHOICES_RIGHT = 180.0f;
    // The panel's lines, for the screen that started the race to add its own.
    ResultsChoices& getChoices() { return choices; }
    const ResultsChoices& getChoices() const { return choices; }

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

    // What the results show in a target of that size: the HUD, the official while he waves the
    // flag, the finishers, the records and, once the camera stands still, the player's kart
    // where the last picture drew it.
    ScreenLayout layout(const sf::Vector2f& size) const;

    sf::Time getElapsed() const { return elapsed; }
    bool isDone() const { return done; }
    const std::shared_ptr<Driver>& getCamera() const { return cameraDriver; }
    // What the results show of the records: nothing before the first step, nor for a race
    // that does not count or that the player did not finish.
    const std::optional<RecordPanel>& getRecordPanel() const { return recordPanel; }
    // Player 2's, with two players.
    const std::optional<RecordPanel>& getSecondRecordPanel() const { return secondRecordPanel; }

   private:
    void enterRecords();
    void drawResults(sf::RenderTarget& target);
    std::string raceAgainTextNow() const;
    // The raced ghost's race time (none without a ghost, or one that never finished).
    std::optional<sf::Time> ghostFinish() const;
    // The keys the players hold, every kart's turn damping following them as in the race.
    RaceStep::Input heldCommands() const;
    void followPlayer();
    static void turnCamera(Driver& camera, const Driver& kart, const sf::Time& elapsed);
    void openPause(const StateRacePause::Players& who);
    // Either player's menu key: accept, up or down.
    bool pressedByAnyPlayer(const sf::Event& event, Key action) const;
    void handleChoices(const sf::Event& event);
    std::string saveReplay();

    sf::Time elapsed;
    bool done = false;
    bool pausePushedThisStep = false;
    std::shared_ptr<Driver> cameraDriver;
    std::shared_ptr<RaceWorld> world;
    std::shared_ptr<RaceRunner> runner = RaceRunner::local();
    std::shared_ptr<Driver> player;
    RaceRankingArray cameraRanking{};
    RacePicture picture;
    RaceCircuit circuit = RaceCircuit::MAPLE_MEADOWS_1;
    CCOption ccOption = CCOption::CC_50;
    std::shared_ptr<const LapTimes> playerTimes;
    // With two players: player 2's kart, times, camera (turning round player 2's kart in the
    // lower half), records and picture.
    std::shared_ptr<Driver> secondPlayer;
    std::shared_ptr<const LapTimes> secondTimes;
    std::shared_ptr<Driver> secondCamera;
    RaceRankingArray secondCameraRanking{};
    std::optional<RecordPanel> secondRecordPanel;
    std::unique_ptr<RacePicture> secondPicture;
    bool recordsEntered = false;
    std::optional<RecordPanel> recordPanel;
    ResultsChoices choices;
    // The player moved in the panel: the results wait for "continue".
    bool waitForChoice = false;
    std::shared_ptr<const RaceRecording> recording;
    // Where "save replay" put the race (saved once however often it is chosen).
    std::optional<std::string> savedReplay;
    std::shared_ptr<GhostKart> ghost;
    std::function<void()> retry;
    std::optional<std::size_t> raceAgainLine;
    bool lapTableWanted = false;
    std::optional<LapTable> lapTable;
    // The finishers' times over the minimap, with one player outside a time trial (the split
    // picture has no minimap to give them).
    std::optional<FinishTimes> finishTimes;
    std::optional<FinisherNames> names;
    std::function<void(sf::RenderTarget&)> overlay;
};
