#pragma once

#include "audio/audio.h"

// The sounds the HUD and the race official make go through this one seam to the audio
// manager, so that the HUD can be run, and its sounds checked, without an audio device.
class HudSounds {
   public:
    virtual ~HudSounds() = default;
    virtual void play(SFX sound, bool loop) = 0;
    virtual void stop(SFX sound) = 0;

    // The sounds in use: the game's audio manager unless another player was installed.
    static HudSounds& current();
    // Installs a player (not owned); nullptr returns to the audio manager.
    static void use(HudSounds* player);

    // While it lives nothing is heard: what a second player's official does that the first
    // one's does at the same moment (the start lights' beeps) must not sound twice.
    class Muted;
};

class HudSounds::Muted : private HudSounds {
   public:
    Muted();
    ~Muted() override;
    Muted(const Muted&) = delete;
    Muted& operator=(const Muted&) = delete;

   private:
    void play(SFX, bool) override {}
    void stop(SFX) override {}
    HudSounds* previous;
};
