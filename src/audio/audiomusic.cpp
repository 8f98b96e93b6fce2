/*
 * Keeps one music track sounding at a time. Starting a track first stops whatever runs, while
 * pause, resume and stop act on the whole set. Every access to a track here happens under
 * musicMutex, so a start and a fade cannot interleave. Starting a track or asking for its volume
 * may create the sound objects; the other functions work only on objects that exist already.
 */
#include <algorithm>

#include "audio/audio.h"
#include "audio/audiochannels.h"

// Music: one track at a time, faded out at the end of a race, paused with the game.

using namespace audiochannels;

namespace {

// A music object reports no channels until a file has been opened in it.
bool isOpen(const sf::Music& track) { return track.getChannelCount() > 0; }

}  // namespace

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
    // Stopping comes before the check for a loaded file, so a request for a track that was never
    // loaded still ends the one playing.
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
        // The share comes off the current volume, so elapsed is the time since the last call: with
        // a music volume of 50 and a duration of 2 s, 0.5 s takes off 12.5.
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
