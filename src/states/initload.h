#pragma once

#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Time.hpp>

#include "app/state.h"
#include "audio/audio.h"
#include "shared/assetloadlist.h"

// The bottom state of the stack for the whole run. It loads every shared picture and sound
// before the first frame, shows the studio logo with its chime and fades it out, then pushes
// the next screen. Whenever it becomes the top state again it pushes the next screen at once.
class StateInitLoad : public State {
   public:
    // The logo starts to fade, and is gone and the next screen comes.
    static const sf::Time DING_TIME;
    static const sf::Time END_TIME;
    static constexpr const char* LOGO_FILE = "assets/gui/zenterra_logo.png";

    explicit StateInitLoad(Game& game) : State(game) {}

    void init();
    // Every picture and sound shared by several screens, read once at start-up.
    void loadAllGameTextures();
    // The floor objects' pictures, cut to the size each object takes on the land grid.
    static void loadFloorObjectAssets();
    // The thrown items' and the effects' pictures (the ceremony's podium and fishes too).
    static void loadItemAssets();
    // The start-up load list: which file every class takes its pictures from, and the call that
    // cuts them. A screen with pictures of its own adds one line to it.
    static const AssetLoadList& loadList();

    bool update(const sf::Time& deltaTime) override;
    void draw(sf::RenderTarget& target) override;
    std::string string() const override { return "InitLoad"; }

    // The logo's opacity at a moment of the splash: whole until DING_TIME, then fading to
    // nothing at END_TIME.
    static int logoAlpha(const sf::Time& time);

    sf::Time getTime() const { return time; }
    bool isDingPlayed() const { return dingPlayed; }

   private:
    void pushNextScreen();

    sf::Texture logoTexture;
    sf::Time time;
    SFX dingSound = SFX::DING;
    bool dingPlayed = false;
};
