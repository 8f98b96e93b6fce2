/*
 * Draws three overlays: a white flash over the whole window, and speed lines and a black fade over
 * half its height. thunder() and speed() set how many seconds remain, update() counts them down
 * and draw() shows what is still running. The fade has no timer and holds its alpha until it is
 * set again or reset. Until setWindowSize() is called the shapes have not been given their sizes.
 */
#include "gui/effects.h"

#include <string>

#include "gui/picturefile.h"

const sf::Time Effects::SPEED_UPDATE_TIME = sf::microseconds(Effects::SPEED_UPDATE_MICROSECONDS);

namespace {
const std::string SPEED_FILE_PREFIX = "assets/speed/pixel/speed";
const std::string SPEED_FILE_SUFFIX = ".png";
}  // namespace

Effects::Effects() {
    flashShape.setFillColor(sf::Color(255, 255, 255, FLASH_ALPHA));
    fadeShape.setFillColor(sf::Color(0, 0, 0, 0));
    speedShape.setTexture(&speedTextures[0]);
}

void Effects::loadAssets() {
    for (int n = 0; n < NUM_SPEED_FRAMES; n++) {
        sf::Image frame;
        PictureFile::loadImage(frame, SPEED_FILE_PREFIX + std::to_string(n) + SPEED_FILE_SUFFIX);
        PictureFile::wholeTexture(speedTextures[n], frame);
    }
    // Passing true refits the picture area to the loaded frame; the constructor attached the
    // texture while it was still empty.
    speedShape.setTexture(&speedTextures[speedFrame], true);
}

void Effects::setWindowSize(sf::Vector2u size) {
    const float width = static_cast<float>(size.x);
    flashShape.setSize({width, static_cast<float>(size.y)});
    const float raceViewHeight = static_cast<float>(size.y / 2);
    speedShape.setSize({width, raceViewHeight});
    fadeShape.setSize({width, raceViewHeight});
}

void Effects::thunder(float seconds) { thunderTime = seconds; }

void Effects::speed(float seconds) { speedTime = seconds; }

void Effects::setFadeAlpha(int alpha) {
    // Alpha must be within 0..255, since the cast wraps: 256 would become 0, fully clear.
    fadeShape.setFillColor(sf::Color(0, 0, 0, static_cast<sf::Uint8>(alpha)));
}

void Effects::update(const sf::Time& deltaTime) {
    const float seconds = deltaTime.asSeconds();
    if (thunderTime > 0.0f) {
        // Flips on each update, so the flash flickers at the update rate, lit on every other one.
        flashOn = !flashOn;
        thunderTime -= seconds;
    } else {
        flashOn = false;
    }
    updateSpeedLines(deltaTime);
}

void Effects::updateSpeedLines(const sf::Time& deltaTime) {
    if (speedTime <= 0.0f) {
        return;
    }
    // The update that changes the picture takes nothing off the new timer; counting down begins
    // with the next one.
    if (speedFrameTimer <= sf::Time::Zero) {
        speedFrameTimer = sf::microseconds(SPEED_UPDATE_MICROSECONDS);
        speedFrame = (speedFrame + 1) % NUM_SPEED_FRAMES;
        speedShape.setTexture(&speedTextures[speedFrame], true);
    } else {
        speedFrameTimer -= deltaTime;
    }
    speedTime -= deltaTime.asSeconds();
}

void Effects::draw(sf::RenderTarget& target) const {
    if (flashOn) {
        target.draw(flashShape);
    }
    // Without its picture the frame would draw as a plain white block: leave it out.
    if (speedTime > 0.0f && speedTextures[speedFrame].getSize().x > 0) {
        target.draw(speedShape);
    }
    // Drawn last so that it darkens the flash and the speed lines too.
    target.draw(fadeShape);
}

// Leaves the fade as it is, unlike reset(). A flash already lit goes out at the next update().
void Effects::stop() {
    thunderTime = 0.0f;
    speedTime = 0.0f;
}

void Effects::reset() {
    thunderTime = 0.0f;
    speedTime = 0.0f;
    fadeShape.setFillColor(sf::Color(0, 0, 0, 0));
}
