/*
 * Feeds the local players' input to the session's client and hands the resulting events back to
 * the screens. Each run gives the commands first and updates the session after, so that the update
 * already has them. Marking a player as through only sets a flag, which the next handing of
 * commands reads to choose between the player's input and the computer's.
 */
#include "online/onlinerunner.h"

#include <algorithm>
#include <iostream>

#include "net/worldmodel.h"
#include "online/onlinereplay.h"

// The parameter has been moved from by the time the flags are sized, so the names are read through
// the member, which is declared first.
OnlineRunner::OnlineRunner(std::shared_ptr<OnlineSession> session,
                           std::function<bool()> windowHasFocus)
    : session(std::move(session)),
      drivenOn(this->session->request().names.size(), false),
      windowHasFocus(std::move(windowHasFocus)) {}

void OnlineRunner::handCommands(const RaceStep::Input& input) {
    Net::RaceClient* client = session->client();
    Net::RaceModel* model = client ? client->race() : nullptr;
    if (!model) return;
    // Without a focus function the window counts as present. This is set before isAway() is asked,
    // since that reads it.
    away = windowHasFocus && !windowHasFocus();
    if (isAway()) computerDrove = true;
    const std::vector<std::uint8_t>& karts = client->ownKarts();
    for (std::size_t player = 0; player < karts.size() && player < drivenOn.size(); player++) {
        const KartCommand command =
            drivenOn[player] || away ? model->computerCommand(karts[player]) : input.players[player];
        client->setCommand(static_cast<int>(player), command);
    }
}

std::vector<KartEvent> OnlineRunner::run(RaceWorld&, const sf::Time&, const RaceStep::Input& input) {
    handCommands(input);
    session->update();
    if (session->phase() == OnlineSession::Phase::FINISHED) keepRace();
    auto* model = dynamic_cast<Net::WorldModel*>(session->client() ? session->client()->race()
                                                                   : nullptr);
    return model ? model->takeEvents() : std::vector<KartEvent>();
}

void OnlineRunner::keepRace() {
    // Runs go on after the finish and call this each time; marking the race first means one
    // attempt, even if it fails. Without a recording nothing is marked, so one given later is
    // still filled.
    if (raceKept || !recording) return;
    raceKept = true;
    const Net::RaceClient* client = session->client();
    const Net::WorldModel* model = session->worldModel();
    if (!client || !model || client->ownKarts().empty()) return;
    std::string why;
    if (!OnlineReplay::record(*model, client->serverResults().lastStep, *recording, why)) {
        std::cerr << "The online race is not kept as the last race: " << why << std::endl;
        return;
    }
    recording->keepAsLastRace();
}

void OnlineRunner::runAfterFinish(RaceWorld& world, const sf::Time& deltaTime,
                                  const RaceStep::Input& input) {
    // Nobody hears the race behind the results but its engines.
    run(world, deltaTime, input);
}

void OnlineRunner::driveOn(RaceWorld& world, Driver& kart) {
    const Net::RaceClient* client = session->client();
    if (!client) return;
    const int index = world.indexOf(&kart);
    const std::vector<std::uint8_t>& karts = client->ownKarts();
    const auto own = std::find(karts.begin(), karts.end(), static_cast<std::uint8_t>(index));
    // The cast turns an index of -1 into 255, which could equal a kart number, so a match counts
    // only for an index of 0 or more.
    if (index >= 0 && own != karts.end()) {
        const auto player = static_cast<std::size_t>(own - karts.begin());
        if (player < drivenOn.size()) drivenOn[player] = true;
    }
}

void OnlineRunner::finish(RaceWorld&, const std::vector<Driver*>&) {
    std::fill(drivenOn.begin(), drivenOn.end(), true);
}

bool OnlineRunner::isAway() const {
    // With two players, one through and one still racing counts as away; once both are through it
    // does not.
    return away && std::find(drivenOn.begin(), drivenOn.end(), false) != drivenOn.end();
}

bool OnlineRunner::endedElsewhere() const {
    const OnlineSession::Phase phase = session->phase();
    return phase == OnlineSession::Phase::FINISHED || phase == OnlineSession::Phase::FAILED;
}
