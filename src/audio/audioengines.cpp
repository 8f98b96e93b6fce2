#include <SFML/Audio/Listener.hpp>

#include <algorithm>
#include <cmath>

#include "audio/audio.h"
#include "audio/audiochannels.h"

// The karts' engines, placed on the course around the listener, the player's own pinned to it,
// their pitch following the kart's speed, turn and height.

using namespace audiochannels;

namespace {

constexpr float PLAYER_ENGINE_FACTOR = 0.75f;
constexpr float OTHER_ENGINE_DIVISOR = 1.75f;
constexpr float PERCENT = 100.0f;
// Engines of other karts are heard from afar; the player's (or all, when every engine is heard
// at the listener) fade out quickly. Distances are in normalised course units.
constexpr float FAR_ENGINE_ATTENUATION = 0.15f;
constexpr float FAR_ENGINE_MIN_DISTANCE = 0.001171875f;  // 1.2 course pixels
constexpr float NEAR_ENGINE_ATTENUATION = 0.6f;
constexpr float NEAR_ENGINE_MIN_DISTANCE = 0.0234375f;  // 24 course pixels
constexpr float HEIGHT_TO_DISTANCE = 80.0f;

constexpr double PITCH_SPEED_DIVISOR = 0.2496;
constexpr double PITCH_TURN_DIVISOR = 3.6;
constexpr double PITCH_TURN_FACTOR = 0.65;
constexpr float PITCH_AIRBORNE_BONUS = 0.35f;
constexpr float MAX_ENGINE_PITCH = 2.0f;
// The audio library refuses a pitch that is not positive.
constexpr float MIN_ENGINE_PITCH = 0.05f;

void setSpread(sf::Music& engine, bool near) {
    engine.setAttenuation(near ? NEAR_ENGINE_ATTENUATION : FAR_ENGINE_ATTENUATION);
    engine.setMinDistance(near ? NEAR_ENGINE_MIN_DISTANCE : FAR_ENGINE_MIN_DISTANCE);
}

}  // namespace

// ----- Engines and listener -----

void Audio::playEngines(unsigned int player, bool relative) {
    if (player >= NUM_ENGINES) {
        return;
    }
    Channels* ch = instance.channels();
    if (ch == nullptr) {
        return;
    }
    instance.relativeEngine = relative;
    instance.playerEngine = player;
    for (unsigned int i = 0; i < NUM_ENGINES; i++) {
        sf::Music& engine = ch->engines[i];
        const bool isPlayer = instance.isPlayerEngine(i);
        if (instance.enginesStarted) {
            if (isPlayer) {
                setSpread(engine, true);
            }
            continue;
        }
        if (!engine.openFromFile(ENGINE_FILE)) {
            continue;
        }
        engine.setLoop(true);
        engine.setVolume(instance.engineBaseVolume(i));
        setSpread(engine, isPlayer || relative);
        // Only the player's engine may follow the listener: the player of an earlier race
        // may have been another character.
        engine.setRelativeToListener(false);
        engine.play();
    }
    sf::Music& playerSound = ch->engines[player];
    playerSound.setRelativeToListener(relative);
    if (relative) {
        playerSound.setPosition(0.0f, 0.0f, 0.0f);
    }
    instance.enginesStarted = true;
}

void Audio::playEngines(bool relative) { playEngines(instance.playerEngine, relative); }

void Audio::setEngineVolume(unsigned int i, float percent) {
    Channels* ch = instance.channels();
    if (i >= NUM_ENGINES || ch == nullptr) {
        return;
    }
    ch->engines[i].setVolume(percent / PERCENT * instance.engineBaseVolume(i));
}

void Audio::setEnginesVolume(float percent) {
    for (unsigned int i = 0; i < NUM_ENGINES; i++) {
        setEngineVolume(i, percent);
    }
}

float Audio::enginePitch(float forwardSpeed, float turningSpeed, float height) {
    float pitch = static_cast<float>(
        forwardSpeed / PITCH_SPEED_DIVISOR + 1.0 -
        (std::fabs(static_cast<double>(turningSpeed)) / PITCH_TURN_DIVISOR) * PITCH_TURN_FACTOR);
    if (height > 0.0f) {
        pitch += PITCH_AIRBORNE_BONUS;  // a kart in the air revs up
    }
    pitch = std::min(pitch, MAX_ENGINE_PITCH);
    return std::max(pitch, MIN_ENGINE_PITCH);
}

void Audio::updateEngine(unsigned int i, sf::Vector2f position, float height,
                         float forwardSpeed, float turningSpeed) {
    Channels* ch = instance.channels();
    if (i >= NUM_ENGINES || ch == nullptr) {
        return;
    }
    sf::Music& engine = ch->engines[i];
    // The player's engine stays at the listener once it has been pinned there.
    if (!(instance.isPlayerEngine(i) && instance.relativeEngine)) {
        engine.setPosition(position.x, position.y, height / HEIGHT_TO_DISTANCE);
    }
    engine.setPitch(enginePitch(forwardSpeed, turningSpeed, height));
}

void Audio::updateEngine(sf::Vector2f position, float height, float forwardSpeed,
                         float turningSpeed) {
    updateEngine(instance.playerEngine, position, height, forwardSpeed, turningSpeed);
}

void Audio::updateListener(sf::Vector2f position, float angle, float height) {
    // The library keeps the listener without a device too, but a silent game has no use for it.
    if (isSilent()) {
        return;
    }
    sf::Listener::setPosition(position.x, position.y, height / HEIGHT_TO_DISTANCE);
    sf::Listener::setDirection(-std::cos(angle), -std::sin(angle), 0.0f);
    sf::Listener::setUpVector(0.0f, 0.0f, 1.0f);
}

void Audio::pauseEngines() {
    Channels* ch = instance.existingChannels();
    if (ch == nullptr) {
        return;
    }
    pausePlaying(ch->engines);
}

void Audio::resumeEngines() {
    Channels* ch = instance.existingChannels();
    if (ch == nullptr) {
        return;
    }
    resumePaused(ch->engines);
}

void Audio::stopEngines() {
    Channels* ch = instance.existingChannels();
    if (ch != nullptr) {
        stopAll(ch->engines);
    }
    instance.enginesStarted = false;
}

float Audio::getEnginePitch(unsigned int i) {
    Channels* ch = instance.channels();
    return i < NUM_ENGINES && ch != nullptr ? ch->engines[i].getPitch() : 0.0f;
}

float Audio::getEngineVolume(unsigned int i) {
    Channels* ch = instance.channels();
    return i < NUM_ENGINES && ch != nullptr ? ch->engines[i].getVolume() : 0.0f;
}

bool Audio::isEngineRelative(unsigned int i) {
    Channels* ch = instance.channels();
    return i < NUM_ENGINES && ch != nullptr && ch->engines[i].isRelativeToListener();
}

bool Audio::areEnginesStarted() { return instance.enginesStarted; }

float Audio::engineBaseVolume(unsigned int i) const {
    // The effects' loudness may change on another thread (setVolume): read under its lock.
    const float loudness = getSfxLoudness();
    return isPlayerEngine(i) ? loudness * PLAYER_ENGINE_FACTOR : loudness / OTHER_ENGINE_DIVISOR;
}

bool Audio::isPlayerEngine(unsigned int i) const { return i == playerEngine; }
