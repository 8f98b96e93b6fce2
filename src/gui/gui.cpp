/*
 * Passes each call on to the clock, item box, counters, lap and effects of one player's HUD. Calls
 * act on the instance that is current at that moment, while resizing and resetting go through
 * both. A window size has to be set before drawing, since it places the parts and loads their
 * pictures if that has not been done.
 */
#include "gui/gui.h"

// Built empty: pictures are read when the window exists (loadAssets or the first
// setWindowSize), not during static initialisation, when the graphics library may not be
// ready to make textures.
Gui Gui::playerOne;
Gui Gui::playerTwo;


void Gui::loadAssets() {
    PlayerInstances<Gui>::forFirst(loadOwnAssets);
}

void Gui::loadOwnAssets() {
    self().timer.loadAssets();
    self().itemIndicator.loadAssets();
    self().others.loadAssets();
    self().effects.loadAssets();
    self().assetsLoaded = true;
}

void Gui::setWindowSize(sf::Vector2u size) {
    // The function called for each player finds its instance through self(), so it takes no player
    // argument and must be run from inside forEach to reach both.
    forEach([size] { setOwnWindowSize(size); });
}

void Gui::setOwnWindowSize(sf::Vector2u size) {
    if (!self().assetsLoaded) loadOwnAssets();
    self().windowSize = size;
    self().timer.setWindowSize(size);
    // The item box takes its place from the clock, so the clock must have been given the new size
    // first.
    self().itemIndicator.setPosition(size, self().timer.getItemPos());
    self().others.setWindowSize(size);
    self().lapCounter.setWindowSize(size);
    self().effects.setWindowSize(size);
}

void Gui::setPowerUp(int item, bool roulette) { self().itemIndicator.setItem(item, roulette); }

void Gui::setItemReady(bool ready) { self().itemIndicator.setReady(ready); }

void Gui::addCoin(int amount) { self().others.addCoin(amount); }

void Gui::setRanking(int rank) { self().others.setRanking(rank, false); }

void Gui::showGridPlace(int place) { self().others.showGridPlace(place); }

void Gui::showLap(int lap, int laps) { self().lapCounter.show(lap, laps); }

// The finishers line up where the lap was.
void Gui::endRace() {
    // The rank itself stays as it was; sending it again with true is what marks the race as ended,
    // where setRanking sends false.
    self().others.setRanking(self().others.getCurrentRank(), true);
    self().lapCounter.hide();
}

void Gui::thunder() { self().effects.thunder(THUNDER_SECONDS); }

void Gui::speed(float seconds) { self().effects.speed(seconds); }

void Gui::showFade(int alpha) { self().effects.setFadeAlpha(alpha); }

void Gui::update(const sf::Time& deltaTime) {
    self().timer.update(deltaTime);
    self().itemIndicator.update(deltaTime);
    self().others.update(deltaTime);
    self().effects.update(deltaTime);
}

// Once the race is over the clock, the item box and the effects get no more time and stay as they
// are; just the counters go on.
void Gui::updateAfterFinish(const sf::Time& deltaTime) { self().others.update(deltaTime); }

void Gui::draw(sf::RenderTarget& target, const sf::Color& timerColor, bool withLap) {
    // The effects go first so that the clock, counters and item box stay readable on top of a
    // flash or a fade.
    self().effects.draw(target);
    self().timer.draw(target, timerColor);
    self().itemIndicator.draw(target);
    self().others.draw(target);
    if (withLap) self().lapCounter.draw(target);
}

void Gui::reset(bool newSeries) {
    forEach([newSeries] { resetOwn(newSeries); });
}

void Gui::resetOwn(bool newSeries) {
    self().timer.reset();
    self().others.reset(newSeries);
    self().itemIndicator.reset();
    // The lap stays hidden after a reset until showLap is called again.
    self().lapCounter.hide();
    self().effects.reset();
}

void Gui::stopEffects() { self().effects.stop(); }

// Lists the places of the current player's parts. The effects are left out, and the lap is listed
// even when draw is told to omit it.
void Gui::layout(ScreenLayout& shown) {
    shown.add("clock", self().timer.getBounds());
    shown.add("item box", self().itemIndicator.getSprite().getGlobalBounds());
    shown.add("place number", self().others.getRankBounds());
    shown.add("coins", self().others.getCoinBounds());
    shown.add("lap", self().lapCounter.getBounds());
}
