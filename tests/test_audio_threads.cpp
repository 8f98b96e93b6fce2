// The audio manager called from several threads at once, as the loading threads of the race
// start and the title menu may call it while the game loop plays effects, music and engines.
// Its two locks must keep every voice and track in order; the ThreadSanitizer run (make tsan)
// checks that nothing is touched without them.
#include <gtest/gtest.h>

#include <SFML/Audio/Sound.hpp>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "audio/audio.h"
#include "audiotestsupport.h"

namespace {

namespace fs = std::filesystem;

constexpr int ROUNDS = 200;

int loopingVoicesOf(SFX sfx) {
    int count = 0;
    for (int v = 0; v < Audio::NUM_VOICES; v++) {
        const sf::Sound* voice = Audio::getVoice(v);
        if (voice->getBuffer() == Audio::getBuffer(sfx) && voice->getLoop() &&
            voice->getStatus() == sf::SoundSource::Playing) {
            count++;
        }
    }
    return count;
}

int playingTracks() {
    int count = 0;
    for (const Music music : {Music::MENU_TITLE_SCREEN, Music::TOURNAMENT_WIN, Music::TOURNAMENT_LOSE}) {
        count += Audio::isMusicPlaying(music) ? 1 : 0;
    }
    return count;
}

class AudioThreads : public ::testing::Test {
   protected:
    void SetUp() override {
        audiotest::recordingPath();
        dir = audiotest::makeTempDir("audio-threads");
        audiotest::writeTone(dir / "tone.wav", 2.0f, 440.0f);
        audiotest::writeTone(dir / "tune.ogg", 2.0f, 330.0f);
        for (const SFX sfx : {SFX::COIN, SFX::SKID, SFX::HIT}) {
            ASSERT_TRUE(Audio::load(sfx, (dir / "tone.wav").string()));
        }
        for (const Music music : {Music::MENU_TITLE_SCREEN, Music::TOURNAMENT_WIN, Music::TOURNAMENT_LOSE}) {
            ASSERT_TRUE(Audio::load(music, (dir / "tune.ogg").string()));
        }
    }

    void TearDown() override {
        Audio::stopSFX();
        Audio::stopMusic();
        Audio::stopEngines();
        Audio::setVolume(0.5f, 0.5f);
        fs::remove_all(dir);
    }

    fs::path dir;
};

TEST_F(AudioThreads, EffectsMusicAndVolumeFromManyThreadsKeepOneLoopAndOneTrack) {
    std::atomic<bool> go{false};
    const auto whenReady = [&go] {
        while (!go.load()) std::this_thread::yield();
    };
    std::vector<std::thread> threads;
    // Two threads start the same looped effect over and over while plain effects fill the pool.
    for (int t = 0; t < 2; t++) {
        threads.emplace_back([&] {
            whenReady();
            for (int i = 0; i < ROUNDS; i++) {
                Audio::play(SFX::SKID, true);
                Audio::play(i % 2 ? SFX::COIN : SFX::HIT, false);
            }
        });
    }
    threads.emplace_back([&] {
        whenReady();
        for (int i = 0; i < ROUNDS; i++) {
            if (Audio::isPlaying(SFX::SKID)) Audio::stop(SFX::SKID);
            if (i % 10 == 0) {
                Audio::pauseSFX();
                Audio::resumeSFX();
            }
        }
    });
    threads.emplace_back([&] {
        whenReady();
        for (int i = 0; i < ROUNDS; i++) {
            Audio::play(i % 2 ? Music::TOURNAMENT_WIN : Music::MENU_TITLE_SCREEN, true);
            if (i % 7 == 0) {
                Audio::pauseMusic();
                Audio::resumeMusic();
            }
            Audio::fadeOut(Music::TOURNAMENT_WIN, sf::milliseconds(1), sf::seconds(1));
        }
    });
    threads.emplace_back([&] {
        whenReady();
        for (int i = 0; i < ROUNDS; i++) {
            Audio::setVolume(static_cast<float>(i % 10) * 0.1f, static_cast<float>(i % 5) * 0.2f);
            Audio::getMusicVolume();
            Audio::getSfxLoudness();
        }
    });
    // The game loop's own part: the engines follow the karts while the rest goes on.
    go.store(true);
    Audio::playEngines(0, false);
    for (int i = 0; i < ROUNDS; i++) {
        for (unsigned kart = 0; kart < Audio::NUM_ENGINES; kart++) {
            Audio::updateEngine(kart, sf::Vector2f(0.5f, 0.5f), 0.0f, 0.1f * static_cast<float>(i % 3), 0.0f);
        }
        Audio::setEnginesVolume(75.0f);
    }
    for (std::thread& thread : threads) thread.join();

    // However the calls interleaved, one looped instance of an effect sounds at most, and it is
    // the one that stop() reaches.
    EXPECT_LE(loopingVoicesOf(SFX::SKID), 1);
    Audio::play(SFX::SKID, true);
    EXPECT_EQ(loopingVoicesOf(SFX::SKID), 1);
    EXPECT_TRUE(Audio::isPlaying(SFX::SKID));
    Audio::stop(SFX::SKID);
    EXPECT_EQ(loopingVoicesOf(SFX::SKID), 0);
    // One track at a time.
    EXPECT_LE(playingTracks(), 1);
    Audio::play(Music::TOURNAMENT_LOSE, true);
    EXPECT_EQ(playingTracks(), 1);
    EXPECT_TRUE(Audio::isMusicPlaying(Music::TOURNAMENT_LOSE));
    // The last volumes set are the ones in force.
    Audio::setVolume(0.9f, 0.4f);
    EXPECT_FLOAT_EQ(Audio::getMusicVolume(), 0.9f);
    EXPECT_FLOAT_EQ(Audio::getSfxVolume(), 0.4f);
}

}  // namespace
