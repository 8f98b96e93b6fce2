/*
 * Builds the stack of screens for an online race from the session's world and client. What could
 * stop it is checked first, so a failure leaves the stack as it was. Then the results, the race
 * and, for a race not yet begun, the start sequence are pushed in that order, so that each one
 * uncovers the next as it goes. The results and the race share one runner, and all of them share
 * one world, owned through the session. A race already under way gets no start sequence: its HUD
 * is caught up and its engines and tune start at once.
 */
#include "states/onlinerace.h"

#include "app/game.h"
#include "audio/audio.h"
#include "gui/gui.h"
#include "map/map.h"
#include "net/worldmodel.h"
#include "online/onlinerunner.h"
#include "online/seatnotices.h"
#include "replay/racerecording.h"
#include "shared/circuitnames.h"
#include "states/onlineleave.h"
#include "states/onlineoverlay.h"
#include "states/race.h"
#include "states/raceend.h"
#include "states/racesetup.h"
#include "states/racestart.h"
#include "states/raceviewer.h"

namespace {

constexpr std::uint32_t FIRST_STEP = 1;

}  // namespace

bool OnlineRace::push(Game& game, const std::shared_ptr<OnlineSession>& session,
                      std::string& problem) {
    Net::WorldModel* model = session->worldModel();
    const Net::RaceClient* client = session->client();
    if (!model || !client) {
        problem = "the race is not here";
        return false;
    }
    const RaceOpening& opening = model->getRace().getOpening();
    const std::optional<int> circuit = CircuitNames::find(opening.circuit);
    if (!circuit || !RaceSetup::loadCircuit(*circuit)) {
        problem = "the circuit cannot be shown";
        return false;
    }
    // The screens draw the client's world and keep the session (and so the world) alive.
    RaceWorld& raced = model->world();
    // This shared_ptr points at the world but counts as an owner of the session: a screen holding
    // it keeps the session from being destroyed, and the world itself is never deleted through it.
    const std::shared_ptr<RaceWorld> world(session, &raced);
    const RaceWorld::DriverArray& drivers = world->getDrivers();
    std::vector<std::shared_ptr<Driver>> players;
    // The client names its karts by their index in the drivers' array. The first one becomes the
    // main player, a second one the second player.
    for (const std::uint8_t kart : client->ownKarts()) players.push_back(drivers[kart]);
    if (players.empty()) {
        problem = "no kart of this machine's";
        return false;
    }
    const std::shared_ptr<Driver>& player = players.front();
    const bool second = players.size() > 1;
    // Back in a race under way (the game started again): no start, the HUD as the race stands.
    const bool underWay = client->step() > 0;
    // The window is reached through a reference to the game, so the game has to outlive the
    // runner.
    const auto runner = std::make_shared<OnlineRunner>(
        session, [&game] { return game.getWindow().hasFocus(); });
    const auto overlay = std::make_shared<OnlineOverlay>(
        session, second ? OnlineOverlay::TWO_PLAYER_NOTICE_TOP : OnlineOverlay::NOTICE_TOP);
    overlay->showAway([runner] { return runner->isAway(); });
    // Wraps an overlay so that it is brought up to date each time it is drawn; nothing else here
    // calls its update().
    const auto drawing = [](const std::shared_ptr<OnlineOverlay>& shown) {
        return [shown](sf::RenderTarget& target) {
            shown->update();
            shown->draw(target);
        };
    };
    // The race and the start sequence draw the same overlay, so a notice raised during the start
    // is still there when the race takes over. The results have one of their own, at another
    // height.
    const auto drawOverlay = drawing(overlay);
    if (underWay) {
        runner->cameBack();
        for (std::size_t n = 0; n < players.size(); n++) {
            // Named, so that it lasts until the end of the loop's body; a temporary would be gone
            // before the HUD is caught up.
            const Gui::Scope hud(n);
            RaceViewer::HudShown shown;
            RaceViewer::catchUpHud(*world, *players[n], shown);
        }
    } else {
        RaceSetup::showStartOnTheHud(world->getRanking(), players, world->getContext().laps);
    }

    auto end = std::make_shared<StateRaceEnd>(game, world, player);
    end->init();
    end->runWith(runner);
    end->showNames(SeatNotices::namesByKart(client->lobby(), client->kartOfSeat()));
    end->setOverlay(drawing(
        std::make_shared<OnlineOverlay>(session, OnlineOverlay::RESULTS_NOTICE_TOP)));
    // Kept as the last race once the server's race is over; the results offer to save it.
    const auto recording = std::make_shared<RaceRecording>();
    runner->keepInto(recording);
    end->offerReplay(recording);
    // Pushed before the race, so the results lie under it and show once it is popped.
    game.pushState(end);

    auto race = std::make_shared<StateRace>(game, world, player, drivers);
    race->runWith(runner);
    if (second) race->addSecondPlayer(players[1]);
    race->init();
    race->setOverlay(drawOverlay);
    // Leaving goes back to the title, under this online race's screens.
    const auto title = static_cast<unsigned int>(game.getStackSize() - 1);
    // Weak, because the race keeps the function below: a shared_ptr to the race inside it would
    // make the race own itself and never be freed.
    const std::weak_ptr<StateRace> shown = race;
    // `title` was counted with the results pushed but not yet the race: a title alone below them
    // makes 2 states, and 2 - 1 = 1 is the number to keep.
    race->setLeaveAsker([&game, shown, runner, session, title] {
        if (const std::shared_ptr<StateRace> asking = shown.lock()) {
            game.pushState(
                std::make_shared<StateOnlineLeave>(game, asking, runner, session, title));
        }
    });
    game.pushState(race);
    // The times belong to the race's screen, so the results can only be given them now that it
    // exists.
    end->keepRecords(static_cast<RaceCircuit>(*circuit), world->getContext().ccOption,
                     race->getPlayerTimes());
    if (second) end->addSecondPlayer(players[1], race->getPlayerTimes(1));

    // The race is already on top of the stack, so the engines are placed where the karts are now,
    // not on the grid.
    if (underWay) {
        RaceSetup::placeEngines(drivers, player->position, player->id);
        Audio::playEngines(true);
        Audio::play(Music::CIRCUIT_NORMAL, true);
        return true;
    }
    Audio::play(Music::CIRCUIT_OPENING, false);
    // The grid position is in the map's pixels, as the start sequence takes it; the engines want
    // the normalised units of a driver's position, hence the factor below.
    const sf::Vector2f gridPosition = RaceSetup::gridPositionOf(world->getRanking(), player.get());
    RaceSetup::placeEngines(drivers, gridPosition * Map::PIXELS_TO_NORMALISED, player->id);
    auto start = std::make_shared<StateRaceStart>(game, world, player, *circuit);
    start->init(gridPosition);
    start->setOverlay(drawOverlay);
    if (second) {
        start->addSecondPlayer(players[1], RaceSetup::gridPositionOf(world->getRanking(),
                                                                     players[1].get()));
    }
    // The client is served while the start runs: it places its clock by the server's countdown.
    start->followServer([session] {
        // The session is updated first and its client fetched anew, since the update may change
        // which client there is. Without one the wait is 0, as if the first step were due now.
        session->update();
        const Net::RaceClient* served = session->client();
        return served ? served->microsecondsToStep(FIRST_STEP, session->nowUs()) : 0;
    });
    // Last, so that it lies on top and runs before the race under it.
    game.pushState(start);
    return true;
}
