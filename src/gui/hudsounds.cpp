#include "gui/hudsounds.h"

namespace {

class GameAudioSounds : public HudSounds {
   public:
    void play(HudSound, bool) override {}
    void stop(HudSound) override {}
};

GameAudioSounds gameAudio;
HudSounds* installed = nullptr;

}  // namespace

HudSounds& HudSounds::current() { return installed ? *installed : gameAudio; }

void HudSounds::use(HudSounds* player) { installed = player; }
