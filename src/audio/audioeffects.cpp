#include <algorithm>

#include "audio/audio.h"
#include "audio/audiochannels.h"

// Sound effects: a pool of voices shared by every effect, one looped instance per effect.

using namespace audiochannels;

namespace {

constexpr float NORMAL_PITCH = 1.0f;

}  // namespace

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

int Audio::countPlayingVoices() {
    Channels* ch = instance.existingChannels();
    if (ch == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(instance.sfxMutex);
    const auto playing = [](const sf::Sound& v) {
        return v.getStatus() == sf::SoundSource::Playing;
    };
    return static_cast<int>(std::count_if(ch->voices.begin(), ch->voices.end(), playing));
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
