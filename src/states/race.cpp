#include "states/race.h"

#include <algorithm>

#include "app/game.h"
#include "audio/audio.h"
#include "entities/collisionhashmap.h"
#include "gui/cloudmarshal.h"
#include "gui/gui.h"
#include "map/map.h"
#include "states/racepause.h"

const sf::Time StateRace::WAIT_FOR_PC_LAST_PLACE = sf::seconds(5.0f);
EndRanks::Ranking StateRace::endRanking;

namespace {
constexpr int SEVENTH_PLACE = 6;
constexpr int LAST_WINNING_RANK = 3;  // places 1 to 4 win
constexpr float END_ENGINE_VOLUME = 75.0f;
constexpr float TINT_FULL = 255.0f;
constexpr int LOW_BYTE = 0xFF;
}  // namespace

StateRace::StateRace(Game& game, std::shared_ptr<RaceStep> raceStep,
                     const std::shared_ptr<Driver>& player, const DriverArray& minimapDrivers)
    : State(game),
      raceStep(std::move(raceStep)),
      player(player),
      positions(this->raceStep->getPositions()),
      feedback(player.get(), this->raceStep->getContext().laps),
      pauseOpener([&game](const sf::Image& racePicture) { StateRacePause::open(game, racePicture); }),
      picture(RacePicture::Style(), player, this->raceStep->getDrivers(), minimapDrivers) {}

void StateRace::init() {
    pausePushedThisStep = false;
    raceStep->getContext().now = sf::Time::Zero;
    raceStep->restartItems();
    controls.clear();
    lastPlaceDeadline = sf::Time::Zero;
    refreshEndRanking(positions);
    EndRanks::reset(&endRanking);
}

// ---------------------------------------------------------------------------------------------
// The fixed step

bool StateRace::fixedUpdate(const sf::Time& deltaTime) {
    if (!raceFinished) step(deltaTime);
    return true;
}

void StateRace::step(const sf::Time& deltaTime) {
    pausePushedThisStep = false;
    const RaceStep::Input input = RaceStep::Input::forPlayer(controls.take());
    const bool floorChanged = raceStep->run(deltaTime, input);
    if (recording) {
        recording->recordStep(input, deltaTime == sf::Time::Zero, raceStep->getDrivers());
    }
    feedback.show(raceStep->takeEvents());
    feedback.followPlayer();
    RaceFeedback::moveEngines(raceStep->getDrivers());
    RaceFeedback::listenFrom(*player);
    updateRaceOfficials(deltaTime, floorChanged);
    playerTimes->update(std::min(player->maxLapSoFar - 1, raceStep->getContext().laps), now());
    noteEndedLaps(deltaTime);
    armLastPlaceDeadline();
    if (raceIsOver()) endRace();
}

void StateRace::showLapTimes(const sf::Time& recordLap) {
    lapTimesShown = true;
    bestLap = recordLap;
    lapsNoted = 0;
}

void StateRace::noteEndedLaps(const sf::Time& deltaTime) {
    if (!lapTimesShown) return;
    lapNotice.update(deltaTime);
    const std::vector<sf::Time>& laps = playerTimes->getLaps();
    for (; lapsNoted < laps.size(); lapsNoted++) {
        const sf::Time lap = laps[lapsNoted];
        lapNotice.show(static_cast<int>(lapsNoted) + 1, lap, bestLap);
        if (bestLap == sf::Time::Zero || lap < bestLap) bestLap = lap;
    }
}

void StateRace::updateRaceOfficials(const sf::Time& deltaTime, bool floorChanged) {
    Cloudmarshal::update(deltaTime);
    if (floorChanged) {
        Map::updateMinimap();
        picture.minimapChanged();
    }
    refreshEndRanking(positions);
    EndRanks::update(deltaTime);
    Gui::update(deltaTime);
}

void StateRace::refreshEndRanking(const RaceRankingArray& positions) {
    for (std::size_t k = 0; k < positions.size(); k++) {
        if (!positions[k]) continue;
        endRanking[k].character = positions[k]->id;
        endRanking[k].laps = positions[k]->laps;
    }
}

void StateRace::armLastPlaceDeadline() {
    if (lastPlaceDeadline == sf::Time::Zero &&
        positions[SEVENTH_PLACE]->laps > raceStep->getContext().laps) {
        lastPlaceDeadline = now() + WAIT_FOR_PC_LAST_PLACE;
    }
}

bool StateRace::playerHasFinished() const { return player->laps > raceStep->getContext().laps; }

bool StateRace::raceIsOver() const {
    if (playerHasFinished()) return true;
    // A falling or rescued player is only stopped once back on the ground.
    return lastPlaceDeadline != sf::Time::Zero && now() > lastPlaceDeadline &&
           player->canDrive() && player->height == 0.0f;
}

void StateRace::endRace() {
    raceFinished = true;
    if (recording) recording->keepAsLastRace();
    if (playerHasFinished()) playerTimes->finish(now());
    CollisionHashMap::reset();
    Audio::stopSFX();
    Audio::play(SFX::GOAL, false);
    Audio::setEnginesVolume(END_ENGINE_VOLUME);
    Gui::stopEffects();
    const bool won = player->rank <= LAST_WINNING_RANK;
    Audio::play(won ? SFX::WIN : SFX::LOSE, false);
    Audio::play(won ? Music::TOURNAMENT_WIN : Music::TOURNAMENT_LOSE, true);
    for (const auto& driver : raceStep->getDrivers()) driver->endRaceAndReset();
    Cloudmarshal::showFinish();
    Gui::endRace();
    // The player's kart drives on by itself behind the results.
    player->controlType = DriverControlType::AI_GRADIENT;
    game.popState();
}

// ---------------------------------------------------------------------------------------------
// Keys

// The item and drift keys act at the next step, with the player's command.
void StateRace::handleEvent(const sf::Event& event) {
    controls.note(event);
    if (StateRacePause::isPauseRequest(event) && !pausePushedThisStep) openPause();
}

void StateRace::openPause() {
    if (!pauseOpener) {
        pausePushedThisStep = true;
        return;
    }
    if (!raceFinished) step(sf::Time::Zero);
    // Raised after the zero-time step, which clears it like every step does.
    pausePushedThisStep = true;
    pauseOpener(StateRacePause::takePicture(
        game, [this](sf::RenderTarget& target) { draw(target); }));
}

// ---------------------------------------------------------------------------------------------
// Drawing

sf::Color StateRace::hudTint(const sf::Time& deadline, const sf::Time& now) {
    if (deadline == sf::Time::Zero) return sf::Color::White;
    const float v = (deadline - now).asSeconds() * TINT_FULL / WAIT_FOR_PC_LAST_PLACE.asSeconds();
    const auto g = static_cast<sf::Uint8>(static_cast<int>(std::max(0.0f, v)) & LOW_BYTE);
    return sf::Color(255, g, g, 255);
}

void StateRace::draw(sf::RenderTarget& target) {
    picture.draw(target, player, hudTint(lastPlaceDeadline, now()));
    lapNotice.draw(target, Gui::getTimer().getBounds(),
                   static_cast<float>(target.getSize().x) / static_cast<float>(NATIVE_WIDTH));
}
