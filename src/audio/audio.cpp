#include "audio/audio.h"

#include <AL/alc.h>
#include <SFML/Audio/AlResource.hpp>
#include <SFML/System/Err.hpp>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <streambuf>
#include <utility>

#include "audio/audiochannels.h"

// The audio manager: the one sound device, loading music and effects, and the volumes. Playing
// music, effects and the karts' engines are in audiomusic.cpp, audioeffects.cpp and
// audioengines.cpp.

using audiochannels::NO_VOICE;

Audio Audio::instance;

// Every resource of the audio library shares one device, opened when the first resource is
// made and closed when the last one goes.
struct Audio::DeviceHold : sf::AlResource {};

namespace {

constexpr float LOUDNESS_SCALE = 80.0f;
// The loudness before the first setVolume call (the settings' 0.5 on a 0..100 scale).
constexpr float START_LOUDNESS_SCALE = 100.0f;
constexpr float START_SETTING = 0.5f;
constexpr float LOG_CURVE_FACTOR = 0.9f;
constexpr float MAX_LOG_VALUE = 1.0f;

const char* const NO_DEVICE_MESSAGE = "Audio: no sound device, the game runs silently";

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

bool Audio::isSilent() { return instance.silent.load(); }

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
