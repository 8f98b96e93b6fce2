#pragma once

#include <cstddef>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Time.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/state.h"
#include "gui/screenlayout.h"
#include "input/input.h"

// Who paused: how many players race, and which of them opened the menu (player 1 when the
// window lost the focus).
struct PausingPlayers {
    std::size_t count = 1;
    std::size_t opener = Input::PLAYER_1;
};

// The pause menu over the start sequence, the race and the race end: the frozen picture of the
// state below, "give up?" with yes and no (and "retry", where the race may be run again) on a
// panel of their own, and all sound paused meanwhile. No resumes the game exactly where it
// stopped; yes fades to black and leaves the series for the bottom state; retry fades to black
// and runs the same race again from the start lights. Cancel (or pause, pressed anew) answers no.
// With two players either player works the menu, and it shows in the half of the one who
// opened it.
class StateRacePause : public State {
   public:
    static const sf::Time FADE_TIME;
    // Running the race again should be quick: a shorter fade.
    static const sf::Time RETRY_FADE_TIME;

    // The lines from the top, and the answers being carried out.
    enum Selection : int { YES = 0, NO = 1, GIVING_UP = 2, RETRY = 3, RETRYING = 4 };

    static constexpr const char* QUESTION_TEXT = "give up?";
    static constexpr const char* YES_TEXT = "yes";
    static constexpr const char* NO_TEXT = "no";
    static constexpr const char* RETRY_TEXT = "retry";

    // What "retry" does once the fade is over: it takes the pause and the race's screens away
    // and sets the same race up again.
    using Retry = std::function<void()>;

    using Players = PausingPlayers;

    // picture: the state below as a render texture holds it, rows bottom-up. Without `retry`
    // the menu offers no such line.
    StateRacePause(Game& game, const sf::Image& picture, Retry retry = nullptr,
                   const Players& players = Players());

    // The picture a pause menu freezes: `draw` into a render texture of the size screens draw at.
    static sf::Image takePicture(const Game& game,
                                 const std::function<void(sf::RenderTarget&)>& draw);
    // Pushes a pause menu over the picture.
    static void open(Game& game, const sf::Image& picture, Retry retry = nullptr,
                     const Players& players = Players());
    // Who an event pauses the start sequence, the race or the race end for, if it does: the
    // pause key, or the window losing the focus while the preferences ask for a pause then (a
    // player called away from the game finds it waiting) and the window is still without it.
    // With two players, either player's pause key (or pad) pauses the race for both.
    static std::optional<Players> pauseRequest(const sf::Event& event, std::size_t players = 1);
    static bool isPauseRequest(const sf::Event& event, std::size_t players = 1) {
        return pauseRequest(event, players).has_value();
    }

    void handleEvent(const sf::Event& event) override;
    bool fixedUpdate(const sf::Time& deltaTime) override;
    void draw(sf::RenderTarget& target) override;
    std::string string() const override { return "RacePause"; }

    int getSelected() const { return selected; }
    bool isDone() const { return done; }
    bool offersRetry() const { return static_cast<bool>(retry); }
    // The answers' lines from the top, and the one the cursor is on (where it stays while the
    // answer is carried out).
    std::vector<std::string> lines() const;
    std::size_t cursorLine() const;
    // Alpha of the black cover while giving up or retrying.
    sf::Uint8 fadeAlpha() const;

    // Where the panel and its texts go in a target of that size: centred in the race view (the
    // upper half of the screen), or in player 2's (the lower half) when player 2 opened it.
    sf::FloatRect panelArea(const sf::Vector2f& size) const;
    sf::FloatRect lineArea(std::size_t line, const sf::Vector2f& size) const;
    ScreenLayout layout(const sf::Vector2f& size) const;

   private:
    void accept();
    void resume();
    void move(int step);
    // Whether the event presses the action of either player (of the one player, with every pad).
    bool pressedByAPlayer(const sf::Event& event, Key action) const;
    bool heldByAPlayer(Key action) const;
    void giveUp();
    void runAgain();
    bool answering() const { return selected == GIVING_UP || selected == RETRYING; }
    sf::Vector2f questionPosition(const sf::Vector2f& size) const;

    sf::Texture background;
    Retry retry;
    Players players;
    // The key that opened the menu may still be down (and repeat): cancel and pause answer
    // only once a step has found neither held.
    bool closingKeysArmed = false;
    bool done = false;
    bool pauseSoundsPending = true;
    int selected = NO;
    sf::Time fadeTime;
};
