#pragma once

// What the files of the audio manager (audio.cpp and the audio*.cpp beside it, one concern
// each) share and nothing else includes: the library's sound objects, and how a group of them
// pauses, resumes and stops.

#include <SFML/Audio/Music.hpp>
#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>

#include <array>
#include <mutex>

#include "audio/audio.h"

struct Audio::Channels {
    std::array<sf::Music, NUM_MUSICS> musics;
    std::array<sf::SoundBuffer, NUM_SFX> sfxBuffers;
    std::array<sf::Music, NUM_ENGINES> engines;
    // Declared last so that no voice outlives the buffers it plays.
    std::array<sf::Sound, NUM_VOICES> voices;
};

namespace audiochannels {

// A looped effect not playing on any voice.
constexpr int NO_VOICE = -1;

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

}  // namespace audiochannels

template <typename Action>
void Audio::withExistingChannels(std::mutex& mutex, Action action) {
    Channels* ch = existingChannels();
    if (ch == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex);
    action(*ch);
}
