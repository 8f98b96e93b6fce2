/*
 * Sends HUD sounds to the installed player, or to the game's audio when there is none.
 */
#include "gui/hudsounds.h"

namespace {

class GameAudioSounds : public HudSounds {
   public:
    void play(SFX sound, bool loop) override { Audio::play(sound, loop); }
    void stop(SFX sound) override { Audio::stop(sound); }
};

GameAudioSounds gameAudio;
HudSounds* installed = nullptr;

}  // namespace

HudSounds& HudSounds::current() { return installed ? *installed : gameAudio; }

void HudSounds::use(HudSounds* player) { installed = player; }

// Remembers the player it replaces, so nested mutes work if they end in reverse order.
HudSounds::Muted::Muted() : previous(installed) { installed = this; }

HudSounds::Muted::~Muted() { installed = previous; }
