#include <algorithm>
#include <cmath>

#include "gui/cloudmarshal.h"
#include "gui/hudsounds.h"

// The race official in motion: each display (start lights, lap sign, wrong-way warning, rescue,
// flag, pick-up) frame by frame, and his drawing with his shadow.

namespace {

constexpr float DESCENT_PER_UPDATE = 2.0f;
constexpr float CLIMB_PER_UPDATE = 2.0f;
constexpr float RESCUE_RISE_PER_UPDATE = 1.0f;
constexpr unsigned int START_HEIGHT_DIVISOR = 6;
constexpr int LAST_LIGHT_FRAME = 4;
constexpr int GO_AFTER_FRAME = 3;
constexpr int CLIMB_AFTER_FRAME = 4;
constexpr float LIGHTS_NARROWING = 0.95f;
// The official keeps to the left of the view while the race runs: the clock, the item box and,
// under them, the lap's time and its gaps sit at the right, the coins and the place at the lower
// right, the lap at the lower left, and he must never hide them when the player reads them.
// The wrong-way sign swings to and fro between these points, at a fifth of the height (window
// fractions).
constexpr float WRONG_DIR_Y = 0.2f;
constexpr float WRONG_DIR_FROM_X = 32.0f / 256.0f;
constexpr float WRONG_DIR_TO_X = 96.0f / 256.0f;
constexpr float SWING_PERIOD = 2.0f * Cloudmarshal::WRONG_DIR_SWING_SECONDS;
// The flight of the lap sign: in from the left edge at 0.3 H, across to 100 native pixels on a
// rising curve, and out over the top there.
constexpr float FLIGHT_START_X = -20.0f / 256.0f;
constexpr float FLIGHT_END_X = 100.0f / 256.0f;
constexpr float FLIGHT_START_Y = 0.3f;
constexpr float FLIGHT_RISE = -0.5f;
// The chequered flag is waved in the top-left corner of the race view, clear of the clock and
// item box at the right and of the finishers' column below: the official comes down there,
// waves, and climbs away again at the end (shares of the display's time; window fractions).
constexpr float FLAG_X = 30.0f / 256.0f;
constexpr float FLAG_Y = 20.0f / 224.0f;
constexpr float FLAG_ABOVE_Y = -20.0f / 224.0f;
constexpr float FLAG_ARRIVED = 0.1f;
constexpr float FLAG_LEAVING = 0.9f;
// Where the lap sign's centre is held, from the official's hand, in the pixels of his picture.
const sf::Vector2f LAP_SIGN_OFFSET(5.0f, -17.0f);
constexpr float SHADOW_Y = 0.45f;
constexpr float SHADOW_SCALE_DIVISOR = 1.5f;
constexpr float OPAQUE = 255.0f;

}  // namespace

void Cloudmarshal::animationStep(float seconds) {
    frameTimer += seconds;
    if (frameTimer >= frameTime) {
        frameTimer = 0.0f;
        frameCount++;
    }
}

void Cloudmarshal::update(const sf::Time& deltaTime) {
    Cloudmarshal& c = self();
    const float seconds = deltaTime.asSeconds();
    switch (c.state) {
        case CloudmarshalState::START: c.updateStart(seconds); break;
        case CloudmarshalState::WRONG_DIR: c.updateWrongDir(seconds); break;
        case CloudmarshalState::LAP: c.updateLap(seconds); break;
        case CloudmarshalState::FINISH: c.updateFinish(seconds); break;
        case CloudmarshalState::PICKUP: c.updatePickUp(seconds); break;
        case CloudmarshalState::SLEEP: break;
    }
}

float Cloudmarshal::lightsSeconds() {
    return static_cast<float>(GO_AFTER_FRAME + 1) * START_FRAME_SECONDS;
}

void Cloudmarshal::timeStart(float secondsToGreen) {
    Cloudmarshal& c = self();
    const float lightsHeight = static_cast<float>(c.windowSize.y / START_HEIGHT_DIVISOR);
    if (c.state != CloudmarshalState::START || c.started || c.sprite.getPosition().y < lightsHeight) {
        return;
    }
    // As long as it hangs there since it stopped coming down.
    const float hanging = std::max(0.0f, lightsSeconds() - std::max(0.0f, secondsToGreen));
    c.frameCount = static_cast<int>(hanging / c.frameTime);
    c.frameTimer = hanging - static_cast<float>(c.frameCount) * c.frameTime;
}

void Cloudmarshal::updateStart(float seconds) {
    const float lightsHeight = static_cast<float>(windowSize.y / START_HEIGHT_DIVISOR);
    if (sprite.getPosition().y < lightsHeight && !started) {
        sprite.move(0.0f, DESCENT_PER_UPDATE);
        frameCount = 0;
    } else {
        if (!startSoundPlayed) {
            startSoundPlayed = true;
            HudSounds::current().play(SFX::RACE_START, false);
        }
        animationStep(seconds);
        if (frameCount >= 2 && frameCount <= LAST_LIGHT_FRAME) {
            lightsSprite.setTexture(lightTextures[frameCount - 1], true);
        }
        if (frameCount > GO_AFTER_FRAME) {
            show(goTexture);
            started = true;
        }
        stateTime += seconds;
        if (stateTime > START_SECONDS) {
            endOnTime();
        } else if (started && frameCount > CLIMB_AFTER_FRAME) {
            sprite.move(0.0f, -CLIMB_PER_UPDATE);
        }
    }
    // The light panel hangs from the official's hand.
    const sf::Vector2f p = sprite.getPosition();
    const float halfWidth = POSE_WIDTH * std::fabs(sprite.getScale().x) / 2.0f;
    const float reach = frameCount <= GO_AFTER_FRAME ? halfWidth * LIGHTS_NARROWING : halfWidth;
    lightsSprite.setPosition(p.x + reach, p.y);
}

void Cloudmarshal::updateWrongDir(float seconds) {
    show(frameTextures[FIRST_WRONG_WAY_FRAME + (frameCount % 2)]);
    animationStep(seconds);
    float swing;
    if (swingTime <= WRONG_DIR_SWING_SECONDS) {
        swing = swingTime / WRONG_DIR_SWING_SECONDS;
    } else if (swingTime < SWING_PERIOD) {
        swing = (SWING_PERIOD - swingTime) / WRONG_DIR_SWING_SECONDS;
    } else {
        swingTime = 0.0f;
        swing = SWING_PERIOD / WRONG_DIR_SWING_SECONDS;
    }
    stateTime += seconds;
    swingTime += seconds;
    const float v = swing <= 1.0f ? swing : 0.0f;
    sprite.setPosition((WRONG_DIR_FROM_X + v * (WRONG_DIR_TO_X - WRONG_DIR_FROM_X)) * width(),
                       WRONG_DIR_Y * height());
}

void Cloudmarshal::flyAcross(float progress) {
    const float x = FLIGHT_START_X + progress * (FLIGHT_END_X - FLIGHT_START_X);
    const float y = FLIGHT_START_Y + FLIGHT_RISE * progress * progress;
    sprite.setPosition(x * width(), y * height());
}

void Cloudmarshal::updateLap(float seconds) {
    show(lapTexture);
    flyAcross(stateTime / LAP_SECONDS);
    // The sign grows with the window like the official, and so does the way it is held up.
    lapSignSprite.setPosition(sprite.getPosition() + LAP_SIGN_OFFSET * scale);
    stateTime += seconds;
    if (stateTime > LAP_SECONDS) {
        endOnTime();
    }
}

void Cloudmarshal::waveFlag(float progress) {
    float down = 1.0f;
    if (progress < FLAG_ARRIVED) down = progress / FLAG_ARRIVED;
    if (progress > FLAG_LEAVING) down = (1.0f - progress) / (1.0f - FLAG_LEAVING);
    down = std::clamp(down, 0.0f, 1.0f);
    const float y = FLAG_ABOVE_Y + down * (FLAG_Y - FLAG_ABOVE_Y);
    sprite.setPosition(FLAG_X * width(), y * height());
}

void Cloudmarshal::updateFinish(float seconds) {
    show(frameTextures[finishFrameOrder[frameCount % 4]]);
    animationStep(seconds);
    waveFlag(stateTime / FINISH_SECONDS);
    stateTime += seconds;
    if (stateTime > FINISH_SECONDS) {
        endOnTime();
    }
}

// He comes down and holds the kart where the rescue says (followRescue); once he has let it go
// he climbs away.
void Cloudmarshal::updatePickUp(float seconds) {
    if (holdingLine) return;
    animationStep(seconds);
    sprite.move(0.0f, -RESCUE_RISE_PER_UPDATE);
    stateTime += seconds;
    if (stateTime > PICKUP_SECONDS) {
        endOnTime();
    }
}

void Cloudmarshal::draw(sf::RenderTarget& target) {
    const Cloudmarshal& c = self();
    if (c.state == CloudmarshalState::SLEEP) {
        return;
    }
    target.draw(c.sprite);
    if (c.state == CloudmarshalState::START) {
        target.draw(c.lightsSprite);
    } else if (c.state == CloudmarshalState::LAP) {
        target.draw(c.lapSignSprite);
    }
}

void Cloudmarshal::drawShadow(sf::RenderTarget& target) {
    Cloudmarshal& c = self();
    const float y = c.sprite.getPosition().y;
    if (y <= 0.0f) {
        return;
    }
    const float groundY = SHADOW_Y * c.height();
    const int alpha = static_cast<int>(y / groundY * OPAQUE) & 0xFF;
    c.shadowSprite.setColor(sf::Color(255, 255, 255, static_cast<sf::Uint8>(alpha)));
    c.shadowSprite.setPosition(c.sprite.getPosition().x, groundY);
    c.shadowSprite.setScale(c.scale / SHADOW_SCALE_DIVISOR, c.scale / SHADOW_SCALE_DIVISOR);
    target.draw(c.shadowSprite);
}
