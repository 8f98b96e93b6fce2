#pragma once

// The sounds the HUD and the race official make. They go through this one seam so that the
// HUD can be run, and its sounds checked, without an audio device.
enum class HudSound { ITEM, RACE_START, CLOUDMARSHAL_WARNING };

class HudSounds {
   public:
    virtual ~HudSounds() = default;
    virtual void play(HudSound sound, bool loop) = 0;
    virtual void stop(HudSound sound) = 0;

    // The sounds in use: the game's audio unless another player was installed.
    static HudSounds& current();
    // Installs a player (not owned); nullptr returns to the game's audio.
    static void use(HudSounds* player);
};
