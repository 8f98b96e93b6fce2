#pragma once

#include <SFML/Audio/Music.hpp>
#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

// The music tracks; one plays at a time. Value 5 is unused.
enum class Music : int {
    MENU_TITLE_SCREEN = 0,
    MENU_PLAYER_CIRCUIT = 1,
    CIRCUIT_OPENING = 2,
    CIRCUIT_NORMAL = 3,
    CIRCUIT_LAST_LAP = 4,
    TOURNAMENT_WIN = 6,
    TOURNAMENT_LOSE = 7,
};

// The sound effects, each the index of one buffer. Gaps in the numbering are empty buffers.
enum class SFX : int {
    DING = 0,
    MENU_SELECTION = 1,
    MENU_BACK = 2,
    MENU_MOVE = 3,
    RACE_START = 4,
    CLOUDMARSHAL_WARNING = 5,
    THUD = 6,
    THUD_PIPE = 7,
    FINAL_LAP = 11,
    GOAL = 12,
    WIN = 13,
    LOSE = 14,
    ENGINE = 15,
    BRAKE = 17,
    SKID = 18,
    JUMP = 23,
    LANDING = 24,
    FALL = 25,
    WATER = 26,
    LAVA = 27,
    SPINOUT = 28,
    HIT = 29,
    GROW = 30,
    SHRINK = 31,
    COIN = 32,
    ITEM_REEL = 33,
    ITEM = 34,
    THROW = 35,
    ITEM_DESTROY = 36,
    ITEM_DESTROY_2 = 37,
    STAR = 39,
    BOOST = 40,
    LIGHTNING = 41,
    RED_SHELL = 42,
};

// Owner of every sound of the game: streamed music, a bank of effect buffers played through a
// pool of voices, and one looping positional engine sound per kart around a listener that
// follows the player. Everything goes through the static functions.
//
// The audio device is opened on the first operation that needs a sound object, not when the
// program starts, so programs and tests that never make a sound never open one. A file that
// cannot be read leaves its track closed or its buffer empty; playing it is silent.
//
// On a machine without a sound device the game runs silently: one line says so on std::cerr,
// no sound object is ever made, and every function below does nothing (queries answer as if
// nothing were loaded or playing).
class Audio {
   public:
    static constexpr int NUM_MUSICS = 8;
    static constexpr int NUM_SFX = 44;
    static constexpr int NUM_VOICES = 32;
    static constexpr int NUM_ENGINES = 8;

    static constexpr const char* ENGINE_FILE = "assets/sfx/engine.ogg";
    static constexpr const char* DING_FILE = "assets/sfx/zenterralogo.ogg";

    static Audio instance;

    Audio();
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Loading.
    static SFX loadDing();
    static void loadAll();
    static void loadCircuit(const std::string& folder);
    static bool load(Music music, const std::string& file);
    static bool load(SFX sfx, const std::string& file);

    // Music.
    static void play(Music music, bool loop = true);
    static void fadeOut(Music music, const sf::Time& elapsed, const sf::Time& duration);
    static void pauseMusic();
    static void resumeMusic();
    static void stopMusic();

    // Sound effects. Only looped plays are remembered, so isPlaying, stop and setPitch act on
    // the looped instance of an effect.
    static void play(SFX sfx, bool loop = false);
    static bool isPlaying(SFX sfx);
    static void stop(SFX sfx);
    static void setPitch(SFX sfx, float pitch);
    static void pauseSFX();
    static void resumeSFX();
    static void stopSFX();

    // Volume: the settings' values in 0..1, turned into loudness by logFunc.
    static float logFunc(float x);
    static void setVolume(float music, float sfx);
    // The volumes the program starts with, before the settings are first applied: both
    // settings at a half, on a louder scale than setVolume's.
    static void restoreStartVolumes();
    static float getMusicVolume();  // the setting, 0..1
    static float getSfxVolume();    // the setting, 0..1
    static float getMusicLoudness();  // SFML volume scale, 0..100
    static float getSfxLoudness();    // SFML volume scale, 0..100

    // Engines and listener.
    static void playEngines(unsigned int player, bool relative);
    static void playEngines(bool relative);
    static void setEngineVolume(unsigned int i, float percent);
    static void setEnginesVolume(float percent);
    static void updateEngine(unsigned int i, sf::Vector2f position, float height,
                             float forwardSpeed, float turningSpeed);
    static void updateEngine(sf::Vector2f position, float height, float forwardSpeed,
                             float turningSpeed);
    static void updateListener(sf::Vector2f position, float angle, float height);
    static void pauseEngines();
    static void resumeEngines();
    static void stopEngines();

    // The engine pitch for a kart's speeds and height.
    static float enginePitch(float forwardSpeed, float turningSpeed, float height);

    // Inspection of the voice pool and the engines (for tests and diagnostics).
    static int countPlayingVoices();
    static const sf::Sound* getVoice(int voice);  // nullptr before the first sound
    static const sf::SoundBuffer* getBuffer(SFX sfx);  // nullptr without a sound device
    static float getEnginePitch(unsigned int i);
    static float getEngineVolume(unsigned int i);
    static bool isEngineRelative(unsigned int i);
    static bool areEnginesStarted();
    static bool isMusicPlaying(Music music);
    static float getTrackVolume(Music music);
    // True once the first sound found no device to play on.
    static bool isSilent();

   private:
    // The sound objects, created when first needed.
    struct Channels;
    // Keeps the audio device open for as long as the game may make sounds.
    struct DeviceHold;

    // The sound objects, made on the first call; nullptr when there is no sound device.
    Channels* channels();
    bool openDevice();
    // The sound objects if they exist already; nullptr otherwise.
    Channels* existingChannels();
    // Runs `action` on the existing sound objects while holding `mutex`; does nothing when
    // there are none yet.
    template <typename Action>
    void withExistingChannels(std::mutex& mutex, Action action);
    // Runs `action` on the voice that plays the looped instance of `sfx`, under the effects'
    // lock; does nothing when that effect has no looped voice (or there are no sound objects).
    template <typename Action>
    void withLoopVoice(SFX sfx, Action action);

    void applyVolumes(float music, float sfx, float loudnessScale);
    static int indexOf(Music music);
    static int indexOf(SFX sfx);
    static bool isVoice(int voice);
    int takeVoice();
    void forgetLoopsOnVoice(int voice);
    float engineBaseVolume(unsigned int i) const;
    bool isPlayerEngine(unsigned int i) const;

    std::array<int, NUM_SFX> loopVoice;
    unsigned int playerEngine = 0;
    bool relativeEngine = false;
    bool enginesStarted = false;
    std::mutex musicMutex, sfxMutex;
    int nextVoice = 0;
    float musicVolume, sfxVolume;
    float musicSetting, sfxSetting;

    std::once_flag channelsCreated;
    std::atomic<Channels*> channelsReady{nullptr};
    std::atomic<bool> silent{false};
    // Declared before the sound objects so that the device is closed after them.
    std::unique_ptr<DeviceHold> device;
    std::unique_ptr<Channels> channelsStorage;
};
