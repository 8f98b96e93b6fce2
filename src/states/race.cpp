#include "states/race.h"

#include <algorithm>
#include <ctime>

#include "app/game.h"
#include "audio/audio.h"
#include "gui/cloudmarshal.h"
#include "gui/gui.h"
#include "input/input.h"
#include "map/map.h"
#include "states/racepause.h"

const sf::Time StateRace::WAIT_FOR_PC_LAST_PLACE = sf::seconds(5.0f);
// One ranking shared by all races; init() refills it from the current grid.
EndRanks::Ranking StateRace::endRanking;

namespace {
constexpr int LAST_WINNING_RANK = 3;  // places 1 to 4 win
constexpr float END_ENGINE_VOLUME = 75.0f;
constexpr float TINT_FULL = 255.0f;
constexpr int LOW_BYTE = 0xFF;
}  // namespace

StateRace::StateRace(Game& game, std::shared_ptr<RaceWorld> world,
                     const std::shared_ptr<Driver>& player, const DriverArray& minimapDrivers)
    : State(game),
      world(std::move(world)),
      player(player),
      positions(this->world->getRanking()),
      feedback(player.get(), this->world->getContext().laps),
      pauseOpener([this](const sf::Image& racePicture) {
          StateRacePause::open(this->game, racePicture, retry, pausedBy);
      }),
      minimapDrivers(minimapDrivers),
      picture(RacePicture::Style(), *this->world, player, minimapDrivers) {
    players.push_back(player);
    controls.emplace_back(Input::PLAYER_1, Input::Pads::ALL);
    times.push_back(playerTimes);
}

void StateRace::addSecondPlayer(const std::shared_ptr<Driver>& second) {
    if (players.size() >= RaceContext::MAX_LOCAL_PLAYERS || !second) return;
    players.push_back(second);
    // The pads are dealt out between the two.
    controls = {PlayerControls(Input::PLAYER_1, Input::Pads::OWN),
                PlayerControls(Input::PLAYER_2, Input::Pads::OWN)};
    times.push_back(std::make_shared<LapTimes>());
    secondFeedback = std::make_unique<RaceFeedback>(second.get(), world->getContext().laps,
                                                    RaceFeedback::Shared::LEFT_TO_OTHER);
    feedback.startLastLapMusicFor(second.get());
    secondPicture =
        std::make_unique<RacePicture>(RacePicture::Style(), *world, second, minimapDrivers);
}

void StateRace::init() {
    pausePushedThisStep = false;
    runner->prepare(*world);
    for (PlayerControls& control : controls) control.clear();
    finishSeen.assign(players.size(), false);
    lastPlaceDeadline = sf::Time::Zero;
    clearEndRanking();
    refreshEndRanking(positions, now());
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
    const RaceStep::Input input = readCommands();
    const std::vector<KartEvent> events = runner->run(*world, deltaTime, input);
    if (recording) {
        recording->recordStep(input, deltaTime == sf::Time::Zero, world->getDrivers());
    }
    showEvents(events);
    if (players.size() > 1) {
        RaceFeedback::moveEngines(world->getDrivers(), *player, *players[1]);
    } else {
        RaceFeedback::moveEngines(world->getDrivers());
    }
    RaceFeedback::listenFrom(*player);
    updateRaceOfficials(deltaTime);
    for (std::size_t n = 0; n < players.size(); n++) {
        times[n]->update(std::min(players[n]->maxLapSoFar - 1, world->getContext().laps),
                         now());
    }
    letFinishedPlayersDriveOn();
    noteEndedLaps(deltaTime);
    armLastPlaceDeadline();
    if (raceIsOver()) endRace();
}

void StateRace::setGhost(std::shared_ptr<GhostKart> ghost) {
    // Kept here for the lap line times in noteEndedLaps(), and given to the picture for drawing.
    this->ghost = ghost;
    picture.setGhost(std::move(ghost));
}

// A zero record means there is none yet. Counting restarts at 0, so laps already in the player's
// times are shown at the next step.
void StateRace::showLapTimes(const sf::Time& recordLap) {
    lapTimesShown = true;
    bestLap = recordLap;
    lapsNoted = 0;
    lapLine = sf::Time::Zero;
}

void StateRace::noteEndedLaps(const sf::Time& deltaTime) {
    if (!lapTimesShown) return;
    // Comes before new notices are raised, so this step's time is not taken off them.
    lapNotice.update(deltaTime);
    const std::vector<sf::Time>& laps = playerTimes->getLaps();
    for (; lapsNoted < laps.size(); lapsNoted++) {
        const sf::Time lap = laps[lapsNoted];
        // Running total at the line, to compare with the ghost's time at the same line: laps of 30
        // and 31 seconds give 61.
        lapLine += lap;
        lapNotice.show(static_cast<int>(lapsNoted) + 1, lap, bestLap);
        const std::optional<sf::Time> ghostLine =
            ghost ? ghost->getTrack().lapLineTime(static_cast<int>(lapsNoted) + 1) : std::nullopt;
        if (ghostLine) lapNotice.showGhostGap(lapLine, *ghostLine);
        // Updated only after the notice, so that a lap is measured against the best before it and
        // not against itself.
        if (bestLap == sf::Time::Zero || lap < bestLap) bestLap = lap;
    }
}

// Each player's events go to their own HUD and official.
void StateRace::showEvents(const std::vector<KartEvent>& events) {
    feedback.show(events);
    feedback.followPlayer();
    if (!secondFeedback) return;
    // While these two scopes live, the HUD and official calls below are for the second player.
    const Gui::Scope hud(Input::PLAYER_2);
    const Cloudmarshal::Scope official(Input::PLAYER_2);
    secondFeedback->show(events);
    secondFeedback->followPlayer();
}

RaceStep::Input StateRace::readCommands() {
    if (players.size() < 2) return RaceStep::Input::forPlayer(controls[0].take());
    // A player through the finish drives no more: their kart is the computer's.
    std::array<KartCommand, 2> commands;
    for (std::size_t n = 0; n < commands.size(); n++) {
        // Taken even when the player is through, then replaced by an empty command.
        commands[n] = controls[n].take();
        if (finishSeen[n]) commands[n] = KartCommand();
    }
    return RaceStep::Input::forPlayers(commands[0], commands[1]);
}

void StateRace::letFinishedPlayersDriveOn() {
    if (players.size() < 2) return;
    for (std::size_t n = 0; n < players.size(); n++) {
        if (finishSeen[n] || !hasFinished(*players[n])) continue;
        finishSeen[n] = true;
        times[n]->finish(now());
        runner->driveOn(*world, *players[n]);
        {
            const Gui::Scope hud(n);
            Gui::stopEffects();
        }
        showFinishOf(n);
    }
}

void StateRace::showFinishOf(std::size_t n) const {
    const Gui::Scope hud(n);
    const Cloudmarshal::Scope official(n);
    Cloudmarshal::showFinish();
    Gui::endRace();
}

void StateRace::updateRaceOfficials(const sf::Time& deltaTime) {
    Cloudmarshal::update(deltaTime);
    if (secondFeedback) {
        const Gui::Scope hud(Input::PLAYER_2);
        const Cloudmarshal::Scope official(Input::PLAYER_2);
        Cloudmarshal::update(deltaTime);
        updateHud(Input::PLAYER_2, deltaTime);
    }
    if (Map::showFloorOf(*world)) {
        Map::updateMinimap();
        picture.minimapChanged();
    }
    refreshEndRanking(positions, now());
    EndRanks::update(deltaTime);
    updateHud(Input::PLAYER_1, deltaTime);
}

// A player through before the other keeps their time on the clock, as after the race.
void StateRace::updateHud(std::size_t n, const sf::Time& deltaTime) const {
    // In a one-player race finishSeen stays false, so the normal update is used. The size check
    // covers calls made before init() has filled it.
    if (n < finishSeen.size() && finishSeen[n]) {
        Gui::updateAfterFinish(deltaTime);
    } else {
        Gui::update(deltaTime);
    }
}

// Finished drivers keep their places at the head of the ranking: once a place's driver is
// through, the place and its time stay.
void StateRace::refreshEndRanking(const RaceRankingArray& positions, const sf::Time& now) {
    for (std::size_t k = 0; k < positions.size(); k++) {
        if (!positions[k]) continue;
        EndRanks::Place& place = endRanking[k];
        const bool finished = positions[k]->laps > RACE_LAPS;
        if (!finished || place.character != positions[k]->id) place.finish = sf::Time::Zero;
        if (finished && place.finish == sf::Time::Zero) place.finish = now;
        place.character = positions[k]->id;
        place.laps = positions[k]->laps;
    }
}

void StateRace::clearEndRanking() { endRanking.fill(EndRanks::Place()); }

// With one player or two, the players still racing once every computer driver is through are
// given a short while and then placed behind them.
void StateRace::armLastPlaceDeadline() {
    if (lastPlaceDeadline == sf::Time::Zero && computerDriversAreThrough()) {
        lastPlaceDeadline = now() + WAIT_FOR_PC_LAST_PLACE;
    }
}

// A race without computer drivers (a time trial) waits for its players alone.
bool StateRace::computerDriversAreThrough() const {
    int computerDrivers = 0;
    for (const auto& kart : world->getDrivers()) {
        if (!kart->takesPart || std::find(players.begin(), players.end(), kart) != players.end()) {
            continue;
        }
        if (!hasFinished(*kart)) return false;
        computerDrivers++;
    }
    return computerDrivers > 0;
}

bool StateRace::hasFinished(const Driver& kart) const {
    return kart.laps > world->getContext().laps;
}

bool StateRace::playerHasFinished() const {
    for (const auto& kart : players) {
        if (!hasFinished(*kart)) return false;
    }
    return true;
}

bool StateRace::raceIsOver() const {
    if (playerHasFinished() || runner->endedElsewhere()) return true;
    if (lastPlaceDeadline == sf::Time::Zero || now() <= lastPlaceDeadline) return false;
    // A falling or rescued player is only stopped once back on the ground.
    for (const auto& kart : players) {
        if (!hasFinished(*kart) && !(kart->canDrive() && kart->height == 0.0f)) return false;
    }
    return true;
}

// Kept with when it ended and player 1's race time, so that a list of replays can show them
// without running the race again.
void StateRace::keepRecording() {
    if (!recording) return;
    const LapTimes& first = *times.front();
    // Zero stands for a first player who was stopped before the finish. endRace() sets the finish
    // times first, so the total is ready here.
    const sf::Time finish = first.isFinished() ? first.getTotal() : sf::Time::Zero;
    recording->noteEnd(static_cast<std::int64_t>(std::time(nullptr)), finish.asMicroseconds());
    recording->keepAsLastRace();
    if (hasFinished(*player)) recording->keepAsGhostIfFaster();
}

void StateRace::endRace() {
    raceFinished = true;
    for (std::size_t n = 0; n < players.size(); n++) {
        if (hasFinished(*players[n]) && !times[n]->isFinished()) times[n]->finish(now());
    }
    keepRecording();
    Audio::stopSFX();
    Audio::play(SFX::GOAL, false);
    Audio::setEnginesVolume(END_ENGINE_VOLUME);
    Gui::stopEffects();
    if (secondFeedback) {
        const Gui::Scope hud(Input::PLAYER_2);
        Gui::stopEffects();
    }
    // With two players, the better placed one's result sets the tune.
    int bestRank = player->rank;
    for (const auto& kart : players) bestRank = std::min(bestRank, kart->rank);
    const bool won = bestRank <= LAST_WINNING_RANK;
    Audio::play(won ? SFX::WIN : SFX::LOSE, false);
    Audio::play(won ? Music::TOURNAMENT_WIN : Music::TOURNAMENT_LOSE, true);
    // Behind the results nothing collides, and every kart drives on by itself, the players' too.
    std::vector<Driver*> karts;
    for (const auto& kart : players) karts.push_back(kart.get());
    runner->finish(*world, karts);
    for (std::size_t n = 0; n < players.size(); n++) {
        // A player through before the other has had the flag already.
        if (players.size() < 2 || !finishSeen[n]) showFinishOf(n);
    }
    game.popState();
}

// ---------------------------------------------------------------------------------------------
// Keys

// The item and drift keys act at the next step, with the player's command.
void StateRace::handleEvent(const sf::Event& event) {
    for (PlayerControls& control : controls) control.note(event);
    const auto request = StateRacePause::pauseRequest(event, players.size());
    if (!request || pausePushedThisStep) return;
    if (runner->pauses()) {
        openPause(*request);
        return;
    }
    // A race that goes on (online): its pause key asks whether to leave; the window losing the
    // focus asks nothing.
    if (event.type != sf::Event::LostFocus && leaveAsker) {
        pausePushedThisStep = true;
        leaveAsker();
    }
}

void StateRace::openPause(const StateRacePause::Players& who) {
    pausedBy = who;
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
    // Green and blue fall from 255 to 0 as the wait runs out, turning white to red. With 2 of the
    // 5 seconds left they are 102. After the deadline the max holds them at 0, for instance while
    // a falling player is still awaited.
    const float v = (deadline - now).asSeconds() * TINT_FULL / WAIT_FOR_PC_LAST_PLACE.asSeconds();
    const auto g = static_cast<sf::Uint8>(static_cast<int>(std::max(0.0f, v)) & LOW_BYTE);
    return sf::Color(255, g, g, 255);
}

void StateRace::draw(sf::RenderTarget& target) {
    const sf::Color tint = hudTint(lastPlaceDeadline, now());
    if (!secondPicture) {
        picture.draw(target, player, tint);
        lapNotice.draw(target, Gui::getTimer().getBounds(),
                       static_cast<float>(target.getSize().x) / static_cast<float>(NATIVE_WIDTH));
    } else {
        RacePicture::drawSplit(target, picture, player, *secondPicture, players[1], tint);
    }
    if (overlay) overlay(target);
}
