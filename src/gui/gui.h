#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include "gui/effects.h"
#include "gui/itemindicator.h"
#include "gui/others.h"
#include "gui/screenlayout.h"
#include "gui/timer.h"

// The race HUD: clock, item box, coins and rank, and the screen effects. One object for the
// whole program, reached through static functions; it lays its parts out for the window size.
class Gui {
   public:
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

    static const Timer& getTimer() { return instance.timer; }
    static const ItemIndicator& getItemIndicator() { return instance.itemIndicator; }
    static const Others& getOthers() { return instance.others; }
    static const Effects& getEffects() { return instance.effects; }
    static sf::Vector2u getWindowSize() { return instance.windowSize; }

    static Gui instance;

   private:
    Timer timer;
    ItemIndicator itemIndicator;
    Others others;
    Effects effects;
    sf::Vector2u windowSize;
    bool assetsLoaded = false;
};
