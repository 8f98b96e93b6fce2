#include "audio/audio.h"

#include <AL/alc.h>
#include <SFML/Audio/AlResource.hpp>
#include <SFML/Audio/Listener.hpp>
#include <SFML/System/Err.hpp>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <streambuf>
#include <utility>

Audio Audio::instance;

struct Audio::Channels {
    std::array<sf::Music, NUM_MUSICS> musics;
    std::array<sf::SoundBuffer, NUM_SFX> sfxBuffers;
    std::array<sf::Music, NUM_ENGINES> engines;
    // Declared last so that no voice outlives the buffers it plays.
    std::array<sf::Sound, NUM_VOICES> voices;
};

// Every resource of the audio library shares one device, opened when the first resource is
// made and closed when the last one goes.
struct Audio::DeviceHold : sf::AlResource {};

namespace {

constexpr int NO_VOICE = -1;
constexpr float LOUDNESS_SCALE = 80.0f;
// The loudness before the first setVolume call (the settings' 0.5 on a 0..100 scale).
constexpr float START_LOUDNESS_SCALE = 100.0f;
constexpr float START_SETTING = 0.5f;
constexpr float LOG_CURVE_FACTOR = 0.9f;
constexpr float MAX_LOG_VALUE = 1.0f;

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
constexpr float NORMAL_PITCH = 1.0f;

const char* const NO_DEVICE_MESSAGE = "Audio: no sound device, the game runs silently";

// Music tracks, effect voices and engines pause, resume and stop alike.
template <typename Sources>
void pausePlaying(Sources& sources) {
    for (auto& source : sources) {
        if (source.getStatus() == sf::SoundSource::Playing) {
            source.pause();
        }
    }
}

template <typename Sources>
void resumePaused(Sources& sources) {
    for (auto& source : sources) {
        if (source.getStatus() == sf::SoundSource::Paused) {
            source.play();
        }
    }
}

template <typename Sources>
void stopAll(Sources& sources) {
    for (auto& source : sources) {
        source.stop();
    }
}

const std::pair<Music, const char*> MUSIC_FILES[] = {
    {Music::MENU_TITLE_SCREEN, "assets/music/menu_title_screen.ogg"},
    {Music::MENU_PLAYER_CIRCUIT, "assets/music/menu_player_circuit.ogg"},
    {Music::CIRCUIT_OPENING, "assets/music/circuit_opening.ogg"},
    {Music::TOURNAMENT_WIN, "assets/music/tournament_win.ogg"},
    {Music::TOURNAMENT_LOSE, "assets/music/tournament_lose.ogg"},
};

const std::pair<SFX, const char*> SFX_FILES[] = {
    {SFX::MENU_SELECTION, "assets/sfx/menuselect.ogg"},
    {SFX::MENU_BACK, "assets/sfx/menuback.ogg"},
    {SFX::MENU_MOVE, "assets/sfx/menumove.ogg"},
    {SFX::RACE_START, "assets/sfx/racestart.ogg"},
    {SFX::CLOUDMARSHAL_WARNING, "assets/sfx/cloudmarshalwarning.ogg"},
    {SFX::THUD, "assets/sfx/thud.ogg"},
    {SFX::THUD_PIPE, "assets/sfx/thudpipe.ogg"},
    {SFX::FINAL_LAP, "assets/sfx/finallap.ogg"},
    {SFX::GOAL, "assets/sfx/goal.ogg"},
    {SFX::WIN, "assets/sfx/win.ogg"},
    {SFX::LOSE, "assets/sfx/lose.ogg"},
    {SFX::ENGINE, "assets/sfx/engine.ogg"},
    {SFX::BRAKE, "assets/sfx/brake.ogg"},
    {SFX::SKID, "assets/sfx/skid.ogg"},
    {SFX::JUMP, "assets/sfx/jump.ogg"},
    {SFX::LANDING, "assets/sfx/landing.ogg"},
    {SFX::FALL, "assets/sfx/fall.ogg"},
    {SFX::WATER, "assets/sfx/water.ogg"},
    {SFX::LAVA, "assets/sfx/lava.ogg"},
    {SFX::SPINOUT, "assets/sfx/spinout.ogg"},
    {SFX::HIT, "assets/sfx/hit.ogg"},
    {SFX::GROW, "assets/sfx/grow.ogg"},
    {SFX::SHRINK, "assets/sfx/shrink.ogg"},
    {SFX::COIN, "assets/sfx/coin.ogg"},
    {SFX::ITEM_REEL, "assets/sfx/itemreel.ogg"},
    {SFX::ITEM, "assets/sfx/item.ogg"},
    {SFX::THROW, "assets/sfx/throw.ogg"},
    {SFX::ITEM_DESTROY, "assets/sfx/itemdestroy.ogg"},
    {SFX::ITEM_DESTROY_2, "assets/sfx/itemdestroy.ogg"},
    {SFX::STAR, "assets/sfx/star.ogg"},
    {SFX::BOOST, "assets/sfx/boost.ogg"},
    {SFX::LIGHTNING, "assets/sfx/lightning.ogg"},
    {SFX::RED_SHELL, "assets/sfx/redshell.ogg"},
};

// Sends the audio library's error stream nowhere while it lives.
class LibraryErrorsMuted {
   public:
    LibraryErrorsMuted() : previous(sf::err().rdbuf(&nowhere)) {}
    ~LibraryErrorsMuted() { sf::err().rdbuf(previous); }
    LibraryErrorsMuted(const LibraryErrorsMuted&) = delete;
    LibraryErrorsMuted& operator=(const LibraryErrorsMuted&) = delete;

   private:
    struct Discard : std::streambuf {
        int overflow(int c) override { return traits_type::not_eof(c); }
    };
    Discard nowhere;
    std::streambuf* previous;
};

bool isOpen(const sf::Music& track) { return track.getChannelCount() > 0; }

void setSpread(sf::Music& engine, bool near) {
    engine.setAttenuation(near ? NEAR_ENGINE_ATTENUATION : FAR_ENGINE_ATTENUATION);
    engine.setMinDistance(near ? NEAR_ENGINE_MIN_DISTANCE : FAR_ENGINE_MIN_DISTANCE);
}

}  // namespace

Audio::Audio()
    : musicVolume(START_LOUDNESS_SCALE * logFunc(START_SETTING)),
      sfxVolume(START_LOUDNESS_SCALE * logFunc(START_SETTING)),
      musicSetting(START_SETTING),
      sfxSetting(START_SETTING) {
    loopVoice.fill(NO_VOICE);
    // The audio library reports device failures on sf::err() while our sounds are destroyed at
    // exit; creating that stream first makes it outlive this singleton.
    static_cast<void>(sf::err());
}

Audio::~Audio() = default;

Audio::Channels* Audio::channels() {
    std::call_once(channelsCreated, [this] {
        if (!openDevice()) {
            // Without a device every sound object would fail on each call it makes: none is
            // made, and the game carries on without sound.
            std::cerr << NO_DEVICE_MESSAGE << std::endl;
            silent.store(true);
            return;
        }
        channelsStorage = std::make_unique<Channels>();
        channelsReady.store(channelsStorage.get());
    });
    return channelsReady.load();
}

bool Audio::openDevice() {
    // The library reports a device that failed to open only as a generic line on its error
    // stream and then goes on without a context; the line is replaced by ours.
    const LibraryErrorsMuted muted;
    device = std::make_unique<DeviceHold>();
    return alcGetCurrentContext() != nullptr;
}

Audio::Channels* Audio::existingChannels() { return channelsReady.load(); }

template <typename Action>
void Audio::withExistingChannels(std::mutex& mutex, Action action) {
    Channels* ch = existingChannels();
    if (ch == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex);
    action(*ch);
}

// ----- Loading -----

SFX Audio::loadDing() {
    load(SFX::DING, DING_FILE);
    return SFX::DING;
}

void Audio::loadAll() {
    for (const auto& [music, file] : MUSIC_FILES) {
        load(music, file);
    }
    for (const auto& [sfx, file] : SFX_FILES) {
        load(sfx, file);
    }
}

void Audio::loadCircuit(const std::string& folder) {
    load(Music::CIRCUIT_NORMAL, folder + "/music.ogg");
    load(Music::CIRCUIT_LAST_LAP, folder + "/final_lap.ogg");
}

bool Audio::load(Music music, const std::string& file) {
    const int index = indexOf(music);
    if (index < 0) {
        return false;
    }
    Channels* ch = instance.channels();
    if (ch == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> lock(instance.musicMutex);
    return ch->musics[index].openFromFile(file);
}

bool Audio::load(SFX sfx, const std::string& file) {
    const int index = indexOf(sfx);
    if (index < 0) {
        return false;
    }
    Channels* ch = instance.channels();
    if (ch == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> lock(instance.sfxMutex);
    sf::SoundBuffer& buffer = ch->sfxBuffers[index];
    if (buffer.loadFromFile(file)) return true;
    // The audio library keeps a buffer's old sound when a load fails: a file that cannot be
    // read must leave the effect silent, whatever was loaded before.
    buffer = sf::SoundBuffer();
    return false;
}

// ----- Music -----

void Audio::play(Music music, bool loop) {
    const int index = indexOf(music);
    if (index < 0) {
        return;
    }
    Channels* ch = instance.channels();
    if (ch == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(instance.musicMutex);
    stopAll(ch->musics);
    sf::Music& track = ch->musics[index];
    if (!isOpen(track)) {
        return;  // never loaded: silence
    }
    // Loop and loudness are set before the start so that nothing is heard at a stale volume.
    track.setLoop(loop);
    track.setVolume(instance.musicVolume);
    track.play();
}

void Audio::fadeOut(Music music, const sf::Time& elapsed, const sf::Time& duration) {
    const int index = indexOf(music);
    Channels* ch = instance.existingChannels();
    if (index < 0 || ch == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(instance.musicMutex);
    sf::Music& track = ch->musics[index];
    const float seconds = duration.asSeconds();
    float volume = 0.0f;
    if (seconds > 0.0f) {
        volume = track.getVolume() - elapsed.asSeconds() * (instance.musicVolume / seconds);
    }
    track.setVolume(std::max(volume, 0.0f));
}

void Audio::pauseMusic() {
    instance.withExistingChannels(instance.musicMutex,
                                  [](Channels& ch) { pausePlaying(ch.musics); });
}

void Audio::resumeMusic() {
    instance.withExistingChannels(instance.musicMutex,
                                  [](Channels& ch) { resumePaused(ch.musics); });
}

void Audio::stopMusic() {
    instance.withExistingChannels(instance.musicMutex, [](Channels& ch) { stopAll(ch.musics); });
}

// ----- Sound effects -----

void Audio::play(SFX sfx, bool loop) {
    const int index = indexOf(sfx);
    if (index < 0) {
        return;
    }
    Channels* ch = instance.channels();
    if (ch == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(instance.sfxMutex);
    // One looped instance per effect.
    const int previous = instance.loopVoice[index];
    if (loop && isVoice(previous)) {
        ch->voices[previous].stop();
    }
    const sf::SoundBuffer& buffer = ch->sfxBuffers[index];
    if (buffer.getSampleCount() == 0) {
        return;  // no file behind this effect: silence, and no voice cut for it
    }
    const int voiceIndex = instance.takeVoice();
    instance.forgetLoopsOnVoice(voiceIndex);
    if (loop) {
        instance.loopVoice[index] = voiceIndex;
    }
    sf::Sound& voice = ch->voices[voiceIndex];
    voice.stop();
    voice.setBuffer(buffer);
    voice.setLoop(loop);
    voice.setRelativeToListener(true);  // effects are not placed in space
    voice.setPitch(NORMAL_PITCH);       // a voice may come back from a pitched loop
    voice.setVolume(instance.sfxVolume);
    voice.play();
}

int Audio::takeVoice() {
    Channels& ch = *existingChannels();
    const int first = nextVoice;
    for (int tries = 0; tries < NUM_VOICES; tries++) {
        const int candidate = nextVoice;
        nextVoice = (nextVoice + 1) % NUM_VOICES;
        if (ch.voices[candidate].getStatus() == sf::SoundSource::Stopped) {
            return candidate;
        }
    }
    // Every voice is busy: the one chosen longest ago is cut.
    nextVoice = (first + 1) % NUM_VOICES;
    return first;
}

void Audio::forgetLoopsOnVoice(int voice) {
    // A voice that starts a new sound no longer belongs to the looped effect it played, so
    // that effect can neither be reported as playing nor stop the newcomer.
    for (int& recorded : loopVoice) {
        if (recorded == voice) {
            recorded = NO_VOICE;
        }
    }
}

template <typename Action>
void Audio::withLoopVoice(SFX sfx, Action action) {
    const int index = indexOf(sfx);
    if (index < 0) {
        return;
    }
    withExistingChannels(sfxMutex, [&](Channels& ch) {
        const int voice = loopVoice[index];
        if (isVoice(voice)) {
            action(ch.voices[voice]);
        }
    });
}

bool Audio::isPlaying(SFX sfx) {
    bool playing = false;
    instance.withLoopVoice(sfx, [&playing](sf::Sound& voice) {
        playing = voice.getStatus() == sf::SoundSource::Playing;
    });
    return playing;
}

void Audio::stop(SFX sfx) {
    instance.withLoopVoice(sfx, [](sf::Sound& voice) { voice.stop(); });
}

void Audio::setPitch(SFX sfx, float pitch) {
    instance.withLoopVoice(sfx, [pitch](sf::Sound& voice) { voice.setPitch(pitch); });
}

void Audio::pauseSFX() {
    instance.withExistingChannels(instance.sfxMutex, [](Channels& ch) { pausePlaying(ch.voices); });
}

void Audio::resumeSFX() {
    instance.withExistingChannels(instance.sfxMutex, [](Channels& ch) { resumePaused(ch.voices); });
}

void Audio::stopSFX() {
    instance.withExistingChannels(instance.sfxMutex, [](Channels& ch) { stopAll(ch.voices); });
}

// ----- Volume -----

float Audio::logFunc(float x) {
    const float logarithm = std::log10(1.0f - LOG_CURVE_FACTOR * x);
    // Beyond x = 1 the curve is capped (past 1 / 0.9 the logarithm is not even defined);
    // below 0 it would turn negative.
    if (!(logarithm >= -MAX_LOG_VALUE)) {
        return MAX_LOG_VALUE;
    }
    return std::max(-logarithm, 0.0f);
}

void Audio::setVolume(float music, float sfx) { instance.applyVolumes(music, sfx, LOUDNESS_SCALE); }

void Audio::restoreStartVolumes() {
    instance.applyVolumes(START_SETTING, START_SETTING, START_LOUDNESS_SCALE);
}

void Audio::applyVolumes(float music, float sfx, float loudnessScale) {
    Channels* ch = existingChannels();
    {
        std::lock_guard<std::mutex> lock(musicMutex);
        musicSetting = music;
        musicVolume = loudnessScale * logFunc(music);
        if (ch != nullptr) {
            for (sf::Music& track : ch->musics) {
                track.setVolume(musicVolume);
            }
        }
    }
    std::lock_guard<std::mutex> lock(sfxMutex);
    sfxSetting = sfx;
    sfxVolume = loudnessScale * logFunc(sfx);
}

float Audio::getMusicVolume() {
    std::lock_guard<std::mutex> lock(instance.musicMutex);
    return instance.musicSetting;
}

float Audio::getSfxVolume() {
    std::lock_guard<std::mutex> lock(instance.sfxMutex);
    return instance.sfxSetting;
}

float Audio::getMusicLoudness() {
    std::lock_guard<std::mutex> lock(instance.musicMutex);
    return instance.musicVolume;
}

float Audio::getSfxLoudness() {
    std::lock_guard<std::mutex> lock(instance.sfxMutex);
    return instance.sfxVolume;
}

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

// ----- Inspection -----

int Audio::countPlayingVoices() {
    Channels* ch = instance.existingChannels();
    if (ch == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(instance.sfxMutex);
    return static_cast<int>(std::count_if(ch->voices.begin(), ch->voices.end(), [](const sf::Sound& v) {
        return v.getStatus() == sf::SoundSource::Playing;
    }));
}

const sf::Sound* Audio::getVoice(int voice) {
    Channels* ch = instance.existingChannels();
    return ch != nullptr && isVoice(voice) ? &ch->voices[voice] : nullptr;
}

const sf::SoundBuffer* Audio::getBuffer(SFX sfx) {
    const int index = indexOf(sfx);
    Channels* ch = instance.channels();
    return ch != nullptr ? &ch->sfxBuffers[index < 0 ? 0 : index] : nullptr;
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

bool Audio::isSilent() { return instance.silent.load(); }

bool Audio::areEnginesStarted() { return instance.enginesStarted; }

bool Audio::isMusicPlaying(Music music) {
    const int index = indexOf(music);
    Channels* ch = instance.existingChannels();
    if (index < 0 || ch == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> lock(instance.musicMutex);
    return ch->musics[index].getStatus() == sf::SoundSource::Playing;
}

float Audio::getTrackVolume(Music music) {
    const int index = indexOf(music);
    if (index < 0) {
        return 0.0f;
    }
    Channels* ch = instance.channels();
    if (ch == nullptr) {
        return 0.0f;
    }
    std::lock_guard<std::mutex> lock(instance.musicMutex);
    return ch->musics[index].getVolume();
}

// ----- Helpers -----

int Audio::indexOf(Music music) {
    const int index = static_cast<int>(music);
    return index >= 0 && index < NUM_MUSICS ? index : -1;
}

int Audio::indexOf(SFX sfx) {
    const int index = static_cast<int>(sfx);
    return index >= 0 && index < NUM_SFX ? index : -1;
}

bool Audio::isVoice(int voice) { return voice >= 0 && voice < NUM_VOICES; }

float Audio::engineBaseVolume(unsigned int i) const {
    // The effects' loudness may change on another thread (setVolume): read under its lock.
    const float loudness = getSfxLoudness();
    return isPlayerEngine(i) ? loudness * PLAYER_ENGINE_FACTOR : loudness / OTHER_ENGINE_DIVISOR;
}

bool Audio::isPlayerEngine(unsigned int i) const { return i == playerEngine; }
