#include "gui/gui.h"

// Built empty: pictures are read when the window exists (loadAssets or the first
// setWindowSize), not during static initialisation, when the graphics library may not be
// ready to make textures.
Gui Gui::instance;

void Gui::loadAssets() {
    instance.timer.loadAssets();
    instance.itemIndicator.loadAssets();
    instance.others.loadAssets();
    instance.effects.loadAssets();
    instance.assetsLoaded = true;
}

void Gui::setWindowSize(sf::Vector2u size) {
    if (!instance.assetsLoaded) {
        loadAssets();
    }
    instance.windowSize = size;
    instance.timer.setWindowSize(size);
    instance.itemIndicator.setPosition(size, instance.timer.getItemPos());
    instance.others.setWindowSize(size);
    instance.effects.setWindowSize(size);
}

void Gui::setPowerUp(int item) { instance.itemIndicator.setItem(item); }

void Gui::addCoin(int amount) { instance.others.addCoin(amount); }

void Gui::setRanking(int rank) { instance.others.setRanking(rank, false); }

void Gui::endRace() { instance.others.setRanking(instance.others.getCurrentRank(), true); }

void Gui::thunder() { instance.effects.thunder(THUNDER_SECONDS); }

void Gui::speed(float seconds) { instance.effects.speed(seconds); }

void Gui::showFade(int alpha) { instance.effects.setFadeAlpha(alpha); }

void Gui::update(const sf::Time& deltaTime) {
    instance.timer.update(deltaTime);
    instance.itemIndicator.update(deltaTime);
    instance.others.update(deltaTime);
    instance.effects.update(deltaTime);
}

void Gui::updateAfterFinish(const sf::Time& deltaTime) { instance.others.update(deltaTime); }

void Gui::draw(sf::RenderTarget& target, const sf::Color& timerColor) {
    instance.effects.draw(target);
    instance.timer.draw(target, timerColor);
    instance.itemIndicator.draw(target);
    instance.others.draw(target);
}

void Gui::reset(bool newSeries) {
    instance.timer.reset();
    instance.others.reset(newSeries);
    instance.itemIndicator.reset();
    instance.effects.reset();
}

void Gui::stopEffects() { instance.effects.stop(); }

void Gui::layout(ScreenLayout& shown) {
    shown.add("clock", instance.timer.getBounds());
    shown.add("item box", instance.itemIndicator.getSprite().getGlobalBounds());
    shown.add("place number", instance.others.getRankBounds());
    shown.add("coins", instance.others.getCoinBounds());
}
