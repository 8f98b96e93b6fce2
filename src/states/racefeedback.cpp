/*
 * Turns what happens in a race into sounds, HUD changes and signals from the official. Events
 * arrive through show(), which handles thunder for everybody and passes the player's own events to
 * showPlayers(); a count of chasing shells and a music flag carry over between them.
 * followPlayer() works without events, copying the kart's present state to the HUD at each call.
 * The static functions place the engines and the ear from the drivers' positions, and with two
 * players they must be given the same listener.
 */
#include "states/racefeedback.h"

#include <cmath>

#include "audio/audio.h"
#include "entities/driver.h"
#include "gui/cloudmarshal.h"
#include "gui/gui.h"
#include "gui/hudsounds.h"
#include "map/circuit.h"
#include "map/map.h"

namespace {
using Type = KartEvent::Type;

void play(SFX sound, bool loop = false) { HudSounds::current().play(sound, loop); }
void stop(SFX sound) { HudSounds::current().stop(sound); }

SFX fallSound() {
    switch (Map::getCircuit().getFallMaterial()) {
        case Map::FallMaterial::WATER:
            return SFX::WATER;
        case Map::FallMaterial::LAVA:
            return SFX::LAVA;
        default:
            return SFX::FALL;
    }
}

// An item event packs the item and the FRONT bit into one integer, so the bit is masked off before
// the cast; showItemUse() reads the bit separately.
PowerUps usedItem(int value) { return static_cast<PowerUps>(value & ~KartEvent::FRONT); }
}  // namespace

// The kart is kept as a bare pointer and compared with each event's kart, so it must outlive this
// object. With a null player its own events and followPlayer() do nothing.
RaceFeedback::RaceFeedback(const Driver* player, int laps, Shared shared)
    : player(player), laps(laps), shared(shared) {}

void RaceFeedback::show(const std::vector<KartEvent>& events) {
    for (const KartEvent& event : events) show(event);
}

void RaceFeedback::show(const KartEvent& event) {
    // Everybody sees and hears a thunder, whoever used it.
    if (event.type == Type::ITEM_USED && usedItem(event.value) == PowerUps::THUNDER) {
        // Only a PLAYED feedback makes the sound, so a second one given the same event does not
        // double it; the HUD effect runs for both.
        if (shared == Shared::PLAYED) play(SFX::LIGHTNING);
        Gui::thunder();
    }
    if (player && event.kart == player) showPlayers(event);
    // The other player's final lap starts the music, if theirs comes first.
    if (otherPlayer && event.kart == otherPlayer && event.type == Type::NEW_LAP &&
        event.value == laps) {
        startLastLapMusic();
    }
}

// show() calls this only with a player set, which showItemPicked() relies on when it reads the
// player's race.
void RaceFeedback::showPlayers(const KartEvent& event) {
    switch (event.type) {
        case Type::BRAKE_SQUEAL: play(SFX::BRAKE); break;
        case Type::SKID: event.value ? play(SFX::SKID, true) : stop(SFX::SKID); break;
        case Type::FALLING_OFF:
            // The star and skid sounds loop until stopped, so a kart leaving the course has to end
            // both here.
            stop(SFX::STAR);
            stop(SFX::SKID);
            break;
        case Type::WALL_HIT:
            play(SFX::THUD);
            Gui::stopEffects();
            break;
        case Type::FELL: play(fallSound()); break;
        case Type::FALLING: Gui::stopEffects(); break;
        case Type::RESCUED: Cloudmarshal::showRescue(); break;
        case Type::MUSHROOM_BOOST: Gui::speed(Driver::SPEED_UP_DURATION.asSeconds()); break;
        case Type::ZIPPER_BOOST: play(SFX::BOOST); break;
        case Type::STAR_STARTED: play(SFX::STAR, true); break;
        case Type::STAR_ENDED: stop(SFX::STAR); break;
        case Type::SHRUNK: play(SFX::SHRINK); break;
        case Type::GREW: play(SFX::GROW); break;
        case Type::SPUN_OUT:
            Gui::stopEffects();
            // A zero value keeps the spin silent, but the effects have stopped all the same.
            if (event.value) play(SFX::SPINOUT);
            break;
        case Type::SMASHED:
            if (event.value) play(SFX::HIT);
            break;
        case Type::JUMPED: play(SFX::JUMP); break;
        case Type::LANDED: play(SFX::LANDING); break;
        case Type::BUMPED:
            if (event.value) play(SFX::THUD_PIPE);
            break;
        case Type::COINS: Gui::addCoin(event.value); break;
        case Type::COIN_CHIME: play(SFX::COIN); break;
        case Type::ITEM_PICKED: showItemPicked(event.value); break;
        case Type::ITEM_USED: showItemUse(event.value); break;
        case Type::DIRECTION_CHECKED: Cloudmarshal::setWrongDir(event.value != 0); break;
        case Type::NEW_LAP: showNewLap(event.value); break;
        case Type::CHASED: countChase(event.value != 0); break;
        case Type::RESCUE_CALLED: play(SFX::DING); break;
    }
}

// Where items come by luck the roulette spins; a time trial's mushrooms come without it.
void RaceFeedback::showItemPicked(int value) const {
    // A kart without a race counts as drawing by luck. An empty pick plays no reel, yet still
    // reaches the HUD.
    const bool luck = !player->race || player->race->questionPanels;
    if (luck && value != static_cast<int>(PowerUps::NONE)) play(SFX::ITEM_REEL);
    Gui::setPowerUp(value, luck);
}

// The player hears the throw; a banana or shell dropped or fired behind sounds alike.
void RaceFeedback::showItemUse(int value) const {
    const bool front = (value & KartEvent::FRONT) != 0;
    switch (usedItem(value)) {
        case PowerUps::MUSHROOM: play(SFX::BOOST); break;
        case PowerUps::BANANA: play(front ? SFX::THROW : SFX::ITEM_DESTROY_2); break;
        case PowerUps::GREEN_SHELL:
        case PowerUps::RED_SHELL: play(front ? SFX::ITEM_DESTROY : SFX::ITEM_DESTROY_2); break;
        default: break;
    }
}

void RaceFeedback::showNewLap(int lap) {
    if (lap == laps) {
        if (otherPlayer) {
            play(SFX::FINAL_LAP);
            startLastLapMusic();
        } else if (shared == Shared::PLAYED) {
            Audio::stopMusic();
            play(SFX::FINAL_LAP);
            Audio::play(Music::CIRCUIT_LAST_LAP, true);
        } else {
            play(SFX::FINAL_LAP);  // the music is player 1's to start
        }
    }
    // In a race of 5 laps, lap 5 brings the final-lap sound and its sign, while a 6 brings
    // neither.
    if (lap <= laps) Cloudmarshal::showLap(lap);
}

void RaceFeedback::startLastLapMusic() {
    // Whichever player reaches the final lap second must not start the music over from its
    // beginning.
    if (lastLapMusicStarted) return;
    lastLapMusicStarted = true;
    Audio::stopMusic();
    Audio::play(Music::CIRCUIT_LAST_LAP, true);
}

void RaceFeedback::countChase(bool started) {
    if (started) {
        // Overlapping chases share one loop: two shells take the count 0, 1, 2 and start it once,
        // and it stops only when the second has gone. An end arriving at zero is ignored, so the
        // count never turns negative.
        if (chasingShells++ == 0) play(SFX::RED_SHELL, true);
    } else if (chasingShells > 0 && --chasingShells == 0) {
        stop(SFX::RED_SHELL);
    }
}

void RaceFeedback::followPlayer() const {
    if (!player) return;
    // The rank counts from zero, so the leader's 0 is shown as 1.
    Gui::setRanking(player->rank + 1);
    // A kart over the line for the last time keeps showing its last lap until the finish.
    Gui::showLap(player->maxLapSoFar, laps);
    // An empty slot counts as ready; only a held item that cannot be used yet shows as not ready.
    Gui::setItemReady(player->powerUp == PowerUps::NONE || player->canUsePowerUp());
    Gui::showFade(player->getFallFade().getAlpha());
    Cloudmarshal::followRescue(player->getRescue());
}

void RaceFeedback::moveEngines(const RaceStep::DriverArray& drivers) {
    // The index in the array is also the engine's number, so the drivers must keep their order
    // from step to step.
    for (unsigned int i = 0; i < drivers.size(); i++) {
        const Driver& driver = *drivers[i];
        Audio::updateEngine(i, driver.position, driver.height, driver.speedForward,
                            driver.speedTurn);
        // A kart sitting the race out stands silent on the grid.
        if (!driver.takesPart) Audio::setEngineVolume(i, 0.0f);
    }
}

void RaceFeedback::moveEngines(const RaceStep::DriverArray& drivers, const Driver& listener,
                               const Driver& otherPlayer) {
    // There is one ear for two players, so each kart is heard as the nearer player would hear it,
    // moved into the listener's surroundings.
    for (unsigned int i = 0; i < drivers.size(); i++) {
        const Driver& driver = *drivers[i];
        const auto distance2 = [&driver](const Driver& player) {
            const sf::Vector2f d = driver.position - player.position;
            return d.x * d.x + d.y * d.y;
        };
        // Squared distances are enough for comparing, and a tie goes to the listener.
        const Driver& nearer = distance2(otherPlayer) < distance2(listener) ? otherPlayer : listener;
        Audio::updateEngine(i, heardAt(driver.position, listener, nearer), driver.height,
                            driver.speedForward, driver.speedTurn);
    }
}

sf::Vector2f RaceFeedback::heardAt(const sf::Vector2f& kart, const Driver& listener,
                                   const Driver& nearer) {
    // The kart's offset from the nearer player is turned by the difference in heading and laid at
    // the listener. With the nearer player heading 0, the listener at (0.2, 0.2) heading a quarter
    // turn, and an offset of (0.1, 0), the result is (0.2, 0.3): still 0.1 straight ahead. When
    // the nearer player is the listener, the turn is zero and the kart stays where it is.
    const sf::Vector2f offset = kart - nearer.position;
    const float turn = listener.posAngle - nearer.posAngle;
    const float c = std::cos(turn), s = std::sin(turn);
    return listener.position + sf::Vector2f(c * offset.x - s * offset.y, s * offset.x + c * offset.y);
}

// The ear takes the kart's own heading, the one heardAt() turns offsets to match.
void RaceFeedback::listenFrom(const Driver& kart) {
    Audio::updateListener(kart.position, kart.posAngle, kart.height);
}
