#pragma once

#include <cstddef>

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include "gui/effects.h"
#include "gui/itemindicator.h"
#include "gui/others.h"
#include "gui/screenlayout.h"
#include "gui/timer.h"

// The race HUD: clock, item box, coins and rank, and the screen effects, reached through
// static functions; it lays its parts out for the window size. With two players each has a HUD
// of their own over their half of the screen: the calls go to player 1's unless a Scope picks
// player 2's for a while. Loading, the window size and the reset reach both.
class Gui {
   public:
    // Picks player n's HUD for the calls made while it lives, and puts back the one picked
    // before.
    class Scope {
       public:
        explicit Scope(std::size_t player);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

       private:
        Gui* previous;
    };

    static constexpr float THUNDER_SECONDS = 0.2f;

    // Reads the HUD's pictures. The first setWindowSize does it too, so the game need not call it.
    static void loadAssets();

    static void setWindowSize(sf::Vector2u size);
    // item is a PowerUps value: the roulette starts, or NONE empties the box.
    static void setPowerUp(int item);
    static void addCoin(int amount);
    static void setRanking(int rank);
    static void endRace();
    static void thunder();
    static void speed(float seconds);
    // The black over the race view while the player's kart falls (the race runs the fade).
    static void showFade(int alpha);
    static void update(const sf::Time& deltaTime);
    // After the finish, with the clock stopped: the place number settles after its pop and goes
    // on flashing, the coin count follows the coins.
    static void updateAfterFinish(const sf::Time& deltaTime);
    static void draw(sf::RenderTarget& target, const sf::Color& timerColor);
    static void reset(bool newSeries);
    static void stopEffects();

    // What the HUD shows: the clock, the item box, the rank number and the coins.
    static void layout(ScreenLayout& shown);

    static const Timer& getTimer() { return self().timer; }
    static const ItemIndicator& getItemIndicator() { return self().itemIndicator; }
    static const Others& getOthers() { return self().others; }
    static const Effects& getEffects() { return self().effects; }
    static sf::Vector2u getWindowSize() { return self().windowSize; }

   private:
    static Gui& self() { return *current; }
    template <typename F>
    static void forEach(F f) {
        Gui* const before = current;
        for (Gui* hud : {&playerOne, &playerTwo}) {
            if (hud == &playerTwo && !(playerTwo.inUse && playerTwo.assetsLoaded)) continue;
            current = hud;
            f();
        }
        current = before;
    }
    static void loadOwnAssets();
    static void setOwnWindowSize(sf::Vector2u size);
    static void resetOwn(bool newSeries);

    // Player 2's is made ready when a Scope picks it (so that a game with one player reads its
    // pictures once, and says once what is missing): loading reaches only player 1's, and
    // player 2's reads them again the next time it is picked.
    static Gui& second();
    bool inUse = false;

    static Gui playerOne, playerTwo;
    static Gui* current;

    Timer timer;
    ItemIndicator itemIndicator;
    Others others;
    Effects effects;
    sf::Vector2u windowSize;
    bool assetsLoaded = false;
};
