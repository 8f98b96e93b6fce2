#pragma once

#include <cstddef>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Time.hpp>

#include <functional>
#include <string>

#include "app/state.h"

// The pause menu over the start sequence, the race and the race end: the frozen picture of the
// state below, "give up?" with yes and no, and all sound paused meanwhile. No resumes the game
// exactly where it stopped; yes fades to black and leaves the series for the bottom state.
class StateRacePause : public State {
   public:
    static const sf::Time FADE_TIME;

    enum Selection : int { YES = 0, NO = 1, GIVING_UP = 2 };

    // picture: the state below as a render texture holds it, rows bottom-up.
    StateRacePause(Game& game, const sf::Image& picture);

    // The picture a pause menu freezes: `draw` into a render texture of the size screens draw at.
    static sf::Image takePicture(const Game& game,
                                 const std::function<void(sf::RenderTarget&)>& draw);
    // Pushes a pause menu over the picture.
    static void open(Game& game, const sf::Image& picture);
    // Whether an event opens the pause menu over the start sequence, the race or the race end:
    // the pause key, or the window losing the focus while the preferences ask for a pause then
    // (a player called away from the game finds it waiting) and the window is still without it.
    // With two players, either player's pause key (or pad) pauses the race for both.
    static bool isPauseRequest(const sf::Event& event, std::size_t players = 1);

    void handleEvent(const sf::Event& event) override;
    bool fixedUpdate(const sf::Time& deltaTime) override;
    void draw(sf::RenderTarget& target) override;
    std::string string() const override { return "RacePause"; }

    int getSelected() const { return selected; }
    bool isDone() const { return done; }
    // The menu lines as drawn, marker and padding included.
    std::string yesLine() const;
    std::string noLine() const;
    // Alpha of the black cover while giving up.
    sf::Uint8 fadeAlpha() const;

   private:
    void accept();
    void giveUp();

    sf::Texture background;
    bool done = false;
    bool pauseSoundsPending = true;
    int selected = NO;
    sf::Time fadeTime;
};
