#pragma once

#include <cstddef>

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include "gui/effects.h"
#include "gui/itemindicator.h"
#include "gui/lapcounter.h"
#include "gui/others.h"
#include "gui/playerinstances.h"
#include "gui/screenlayout.h"
#include "gui/timer.h"

// The race HUD: clock, item box, coins and rank, and the screen effects, reached through
// static functions; it lays its parts out for the window size. With two players each has a HUD
// of their own over their half of the screen: the calls go to player 1's unless a Scope picks
// player 2's for a while. Loading, the window size and the reset reach both.
class Gui {
   public:
    // Picks player n's HUD for the calls made while it lives.
    using Scope = PlayerInstances<Gui>::Scope;

    static constexpr float THUNDER_SECONDS = 0.2f;

    // Reads the HUD's pictures. The first setWindowSize does it too, so the game need not call it.
    static void loadAssets();

    static void setWindowSize(sf::Vector2u size);
    // item is a PowerUps value: the roulette starts (or, without it, the item shows at once),
    // or NONE empties the box.
    static void setPowerUp(int item, bool roulette = true);
    // Whether the player's kart can use its item now (the box shows it faded until then).
    static void setItemReady(bool ready);
    static void addCoin(int amount);
    static void setRanking(int rank);
    // The place the player starts from, shown as it is before the first step (no pop).
    static void showGridPlace(int place);
    // The lap under way, of laps; endRace and reset hide it.
    static void showLap(int lap, int laps);
    static void endRace();
    static void thunder();
    static void speed(float seconds);
    // The black over the race view while the player's kart falls (the race runs the fade).
    static void showFade(int alpha);
    static void update(const sf::Time& deltaTime);
    // After the finish, with the clock stopped: the place number settles after its pop and goes
    // on flashing, the coin count follows the coins.
    static void updateAfterFinish(const sf::Time& deltaTime);
    // withLap false leaves the lap counter out (something else stands in its place for a while).
    static void draw(sf::RenderTarget& target, const sf::Color& timerColor, bool withLap = true);
    static void reset(bool newSeries);
    static void stopEffects();

    // What the HUD shows: the clock, the item box, the rank number, the coins and the lap.
    static void layout(ScreenLayout& shown);

    static const Timer& getTimer() { return self().timer; }
    static const ItemIndicator& getItemIndicator() { return self().itemIndicator; }
    static const Others& getOthers() { return self().others; }
    static const Effects& getEffects() { return self().effects; }
    static const LapCounter& getLapCounter() { return self().lapCounter; }
    static sf::Vector2u getWindowSize() { return self().windowSize; }

   private:
    friend class PlayerInstances<Gui>;
    static Gui& self() { return PlayerInstances<Gui>::self(); }
    template <typename F>
    static void forEach(F f) {
        PlayerInstances<Gui>::forEach(f);
    }
    static void loadOwnAssets();
    static void setOwnWindowSize(sf::Vector2u size);
    static void resetOwn(bool newSeries);

    bool inUse = false;

    static Gui playerOne, playerTwo;

    Timer timer;
    ItemIndicator itemIndicator;
    Others others;
    LapCounter lapCounter;
    Effects effects;
    sf::Vector2u windowSize;
    bool assetsLoaded = false;
};
