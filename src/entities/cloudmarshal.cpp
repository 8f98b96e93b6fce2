/*
 * Animates the race official who hovers over the view: start lights, lap sign, wrong-way warning,
 * finish flag and rescue. One shared instance holds a state; a request sets the state, its pose
 * and its priority, update moves only the display of that state, and draw shows it. A display that
 * runs out of time, or is hidden, falls back to sleep and sets the priority to zero so that the
 * next request can get in. setWindowSize loads the pictures on its first call and sets the scale
 * the displays are drawn at, so it belongs before them.
 */
#include "entities/cloudmarshal.h"

#include <algorithm>
#include <cmath>

#include "entities/rescue.h"
#include "gui/hudsounds.h"
#include "gui/picturefile.h"

namespace {
const char* const OFFICIAL_FILE = "assets/misc/cloudmarshal.png";
const char* const SHADOW_FILE = "assets/misc/shadow.png";

// Every pose of the official is 40 x 32 pixels.
constexpr int POSE_WIDTH = 40;
constexpr int POSE_HEIGHT = 32;
constexpr int FRAME_LEFT = 1;
constexpr int FRAME_PITCH = 41;
const sf::IntRect LAP_POSE(3, 68, POSE_WIDTH, POSE_HEIGHT);
const sf::IntRect PICKUP_POSE(89, 34, POSE_WIDTH, POSE_HEIGHT);
const sf::IntRect START_POSE(1, 34, POSE_WIDTH, POSE_HEIGHT);
const sf::IntRect GO_POSE(43, 34, POSE_WIDTH, POSE_HEIGHT);
constexpr int LAP_SIGN_LEFT = 43;
constexpr int LAP_SIGN_PITCH = 31;
constexpr int LAP_SIGN_TOP = 76;
constexpr int LAP_SIGN_WIDTH = 30;
constexpr int LAP_SIGN_HEIGHT = 16;
constexpr int LIGHT_LEFT = 168;
constexpr int LIGHT_PITCH = 9;
constexpr int LIGHT_TOP = 69;
constexpr int LIGHT_WIDTH = 8;
constexpr int LIGHT_HEIGHT = 24;

// The warning alternates between this frame and the one after it.
constexpr int FIRST_WRONG_WAY_FRAME = 3;
// The sign-holding poses hang from a point two thirds across them.
constexpr float SIGN_HOLDER_X_DIVISOR = 1.5f;

// A window 512 wide draws the pictures at scale 2, one 1024 wide at scale 4.
constexpr float HUD_REFERENCE_WIDTH = 512.0f;
constexpr float BASE_SCALE = 2.0f;
const sf::Vector2f PARKED(-20.0f, -20.0f);
constexpr float ENTRY_Y = -20.0f;
constexpr float PICKUP_ENTRY_Y = -40.0f;
constexpr float PICKUP_X_DIVISOR = 2.25f;
// The steps of the descent and climbs are pixels per update call and do not depend on the elapsed
// time.
constexpr float DESCENT_PER_UPDATE = 2.0f;
constexpr float CLIMB_PER_UPDATE = 2.0f;
constexpr float RESCUE_RISE_PER_UPDATE = 1.0f;
constexpr unsigned int START_HEIGHT_DIVISOR = 6;
constexpr int LAST_LIGHT_FRAME = 4;
constexpr int GO_AFTER_FRAME = 3;
constexpr int CLIMB_AFTER_FRAME = 4;
constexpr float LIGHTS_NARROWING = 0.95f;
constexpr float WRONG_DIR_Y = 0.2f;
constexpr float SWING_PERIOD = 2.0f * Cloudmarshal::WRONG_DIR_SWING_SECONDS;
// The flight of the lap sign: a rising curve from the left edge at 0.233 H.
constexpr float FLIGHT_CURVE = -0.25f;
constexpr float FLIGHT_OFFSET = -0.1f;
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

// Neighbouring poses are one pixel apart: k = 1 starts at 1 + 41 = 42, just past the first pose's
// columns 1 to 40. The lap signs and lights are laid out the same way.
sf::IntRect frameArea(int k) { return {FRAME_LEFT + FRAME_PITCH * k, 1, POSE_WIDTH, POSE_HEIGHT}; }
sf::IntRect lapSignArea(int k) {
    return {LAP_SIGN_LEFT + LAP_SIGN_PITCH * k, LAP_SIGN_TOP, LAP_SIGN_WIDTH, LAP_SIGN_HEIGHT};
}
sf::IntRect lightArea(int k) { return {LIGHT_LEFT + LIGHT_PITCH * k, LIGHT_TOP, LIGHT_WIDTH, LIGHT_HEIGHT}; }

}  // namespace

// Built without pictures: they are read once the window exists (loadAssets or the first
// setWindowSize), not during static initialisation.
Cloudmarshal Cloudmarshal::instance;

Cloudmarshal::Cloudmarshal() {
    // The texture is still empty here, but the sprite keeps its address, which lets loadAssets
    // refresh the picture area later.
    sprite.setTexture(startTexture, true);
    sprite.setScale(BASE_SCALE, BASE_SCALE);
    sprite.setPosition(0.0f, ENTRY_Y);
    lapSignSprite.setPosition(PARKED);
    lightsSprite.setPosition(PARKED);
}

void Cloudmarshal::loadAssets() {
    Cloudmarshal& c = instance;
    sf::Image official, shadow;
    PictureFile::loadImage(official, OFFICIAL_FILE);
    PictureFile::loadImage(shadow, SHADOW_FILE);
    for (int k = 0; k < NUM_FRAMES; k++) {
        PictureFile::cutTexture(c.frameTextures[k], official, frameArea(k));
    }
    PictureFile::cutTexture(c.lapTexture, official, LAP_POSE);
    PictureFile::cutTexture(c.pickUpTexture, official, PICKUP_POSE);
    for (int k = 0; k < NUM_LAP_SIGNS; k++) {
        PictureFile::cutTexture(c.lapSignTextures[k], official, lapSignArea(k));
    }
    PictureFile::cutTexture(c.startTexture, official, START_POSE);
    PictureFile::cutTexture(c.goTexture, official, GO_POSE);
    for (int k = 0; k < NUM_LIGHTS; k++) {
        PictureFile::cutTexture(c.lightTextures[k], official, lightArea(k));
    }
    PictureFile::wholeTexture(c.shadowTexture, shadow);
    c.shadowSprite.setTexture(c.shadowTexture, true);
    const sf::Vector2u shadowSize = c.shadowTexture.getSize();
    // The origin is the middle of the bottom edge, so the shadow's position is the point where it
    // touches the ground line.
    c.shadowSprite.setOrigin(static_cast<float>(shadowSize.x) / 2.0f, static_cast<float>(shadowSize.y));
    // Sprites keep pointing at the textures; refresh their picture areas now that they are filled.
    if (const sf::Texture* shown = c.sprite.getTexture()) {
        c.sprite.setTexture(*shown, true);
    }
    c.assetsLoaded = true;
}

void Cloudmarshal::setWindowSize(sf::Vector2u size) {
    if (!instance.assetsLoaded) {
        loadAssets();
    }
    instance.windowSize = size;
    // The lap, warning and finish displays work out their position anew on their next update, so
    // this placement lasts only until then for them.
    instance.sprite.setPosition(static_cast<float>(size.x / 4), ENTRY_Y);
    instance.scale = static_cast<float>(size.x) / HUD_REFERENCE_WIDTH * BASE_SCALE;
    // Keep the official the size of the window it is drawn in (and its mirroring).
    const float mirror = instance.sprite.getScale().x < 0.0f ? -1.0f : 1.0f;
    instance.sprite.setScale(mirror * instance.scale, instance.scale);
}

void Cloudmarshal::show(const sf::Texture& texture) { sprite.setTexture(texture, true); }

void Cloudmarshal::setOriginToPoseCentre() {
    sprite.setOrigin(static_cast<float>(POSE_WIDTH / 2), static_cast<float>(POSE_HEIGHT / 2));
}

// The origin lands at x = 40 / 1.5, about 26.7, instead of the centre's 20. Positions set
// afterwards refer to that point, so each display must choose its origin along with its position.
void Cloudmarshal::setOriginToSignHolder() {
    sprite.setOrigin(POSE_WIDTH / SIGN_HOLDER_X_DIVISOR, POSE_HEIGHT / 2.0f);
}

// Must run while state still names the display being left, because that is how it knows whether
// the looping warning has to be silenced.
void Cloudmarshal::leaveDisplay() {
    if (state == CloudmarshalState::WRONG_DIR) {
        HudSounds::current().stop(SFX::CLOUDMARSHAL_WARNING);
    }
    holdingLine = false;
}

// Common opening of the start, rescue and finish displays. It leaves the position, origin, frame
// time and priority alone, so the caller sets those afterwards.
void Cloudmarshal::beginDisplay(CloudmarshalState next, const sf::Texture& pose) {
    leaveDisplay();
    frameCount = 0;
    frameTimer = 0.0f;
    stateTime = 0.0f;
    started = false;
    state = next;
    show(pose);
}

void Cloudmarshal::hide() {
    leaveDisplay();
    // leaveDisplay silences the warning only in the wrong-way state; this call covers the other
    // states too.
    HudSounds::current().stop(SFX::CLOUDMARSHAL_WARNING);
    show(startTexture);
    setOriginToPoseCentre();
    state = CloudmarshalState::SLEEP;
    sprite.setPosition(PARKED);
    started = false;
    stateTime = 0.0f;
    frameCount = 0;
    // Nothing is shown any more, so nothing blocks the next request.
    currentPriority = 0;
}

// Unlike hide, this keeps the last picture and position; draw skips a sleeping official, so they
// do not show.
void Cloudmarshal::endOnTime() {
    leaveDisplay();
    state = CloudmarshalState::SLEEP;
    stateTime = 0.0f;
    frameCount = 0;
    currentPriority = 0;
    started = false;
}

// Takes over without comparing priorities, as showFinish does, so it replaces whatever is on
// display.
void Cloudmarshal::showStart() {
    Cloudmarshal& c = instance;
    c.beginDisplay(CloudmarshalState::START, c.startTexture);
    c.setOriginToPoseCentre();
    // Mirrored, and it stays mirrored for the later displays until the next start.
    c.sprite.setScale(-c.scale, c.scale);
    c.sprite.setPosition(static_cast<float>(c.windowSize.x / 4), ENTRY_Y);
    c.lightsSprite.setTexture(c.lightTextures[0], true);
    c.lightsSprite.setOrigin(LIGHT_WIDTH / 2.0f, 0.0f);
    c.lightsSprite.setScale(c.scale, c.scale);
    c.frameTime = START_FRAME_SECONDS;
    c.currentPriority = c.priorities[static_cast<int>(CloudmarshalState::START)];
}

// Turns true when updateStart shows the go pose and false again when that display ends, so it has
// to be asked while the display runs.
bool Cloudmarshal::hasStarted() { return instance.started; }

bool Cloudmarshal::isSleeping() { return instance.state == CloudmarshalState::SLEEP; }

void Cloudmarshal::showLap(int lap) {
    Cloudmarshal& c = instance;
    const int lapPriority = c.priorities[static_cast<int>(CloudmarshalState::LAP)];
    // A lap sign yields to the start, the finish and a rescue in progress.
    if (lap < FIRST_SIGNED_LAP || lap > LAST_SIGNED_LAP || c.currentPriority > lapPriority) {
        return;
    }
    c.leaveDisplay();
    c.stateTime = 0.0f;
    c.frameTimer = 0.0f;
    c.frameCount = 0;
    c.state = CloudmarshalState::LAP;
    c.setOriginToPoseCentre();
    c.lapSignSprite.setTexture(c.lapSignTextures[lap - FIRST_SIGNED_LAP], true);
    c.lapSignSprite.setOrigin(LAP_SIGN_WIDTH / 2.0f, LAP_SIGN_HEIGHT / 2.0f);
    c.lapSignSprite.setScale(c.scale, c.scale);
    c.frameTime = FRAME_SECONDS;
    c.currentPriority = lapPriority;
}

// Meant to be told the current direction repeatedly: a warning already showing is left running,
// and a warning refused because of a higher priority is not remembered.
void Cloudmarshal::setWrongDir(bool wrong) {
    Cloudmarshal& c = instance;
    if (wrong && c.currentPriority <= 0) {
        if (c.state == CloudmarshalState::WRONG_DIR) {
            return;
        }
        c.currentPriority = c.priorities[static_cast<int>(CloudmarshalState::WRONG_DIR)];
        HudSounds::current().play(SFX::CLOUDMARSHAL_WARNING, true);
        c.state = CloudmarshalState::WRONG_DIR;
        c.show(c.frameTextures[FIRST_WRONG_WAY_FRAME]);
        c.setOriginToSignHolder();
        c.sprite.setPosition(0.0f, 0.0f);
        c.frameTime = FRAME_SECONDS;
    } else if (c.state == CloudmarshalState::WRONG_DIR) {
        c.hide();
    }
}

void Cloudmarshal::showRescue() {
    Cloudmarshal& c = instance;
    const int pickUpPriority = c.priorities[static_cast<int>(CloudmarshalState::PICKUP)];
    if (c.currentPriority > pickUpPriority) {
        return;
    }
    c.beginDisplay(CloudmarshalState::PICKUP, c.pickUpTexture);
    HudSounds::current().stop(SFX::CLOUDMARSHAL_WARNING);
    c.setOriginToPoseCentre();
    // The scale is negative while the official is mirrored, hence the absolute value. In a window
    // 512 wide the pose is 80 wide and x becomes 256 - 80 / 2.25, about 220.
    const float poseWidth = POSE_WIDTH * std::fabs(c.sprite.getScale().x);
    c.sprite.setPosition(c.width() / 2.0f - poseWidth / PICKUP_X_DIVISOR, PICKUP_ENTRY_Y);
    c.frameTime = FRAME_SECONDS;
    c.holdingLine = true;
    c.currentPriority = pickUpPriority;
}

void Cloudmarshal::followRescue(const Rescue& rescue) {
    Cloudmarshal& c = instance;
    if (c.state != CloudmarshalState::PICKUP || !c.holdingLine) return;
    // The rescue is timed in a view of its own size: the official keeps his place in ours.
    const float y = rescue.getOfficialY() * c.height() / static_cast<float>(Rescue::VIEW_HEIGHT);
    c.sprite.setPosition(c.sprite.getPosition().x, y);
    // Once the rescue lets go, later calls return at the top and updatePickUp moves the official
    // instead.
    c.holdingLine = rescue.isHolding();
}

void Cloudmarshal::showFinish() {
    Cloudmarshal& c = instance;
    c.beginDisplay(CloudmarshalState::FINISH, c.frameTextures[c.finishFrameOrder[0]]);
    c.setOriginToSignHolder();
    c.sprite.setPosition(0.0f, 0.0f);
    c.frameTime = FRAME_SECONDS;
    c.currentPriority = c.priorities[static_cast<int>(CloudmarshalState::FINISH)];
}

// Compares with the display's own clock, which advances only in update. That clock stands still
// while the official descends at the start or holds a kart.
void Cloudmarshal::showUntil(float seconds, const sf::Time&) {
    if (instance.stateTime > seconds) {
        instance.endOnTime();
    }
}

void Cloudmarshal::sleep() { instance.hide(); }

void Cloudmarshal::reset() {
    Cloudmarshal& c = instance;
    c.hide();
    c.frameCount = 0;
    c.stateTime = 0.0f;
    c.frameTimer = 0.0f;
    c.started = false;
    // Nothing else here rearms the start sound: without a reset between races, showStart would run
    // the lights in silence.
    c.startSoundPlayed = false;
    c.currentPriority = 0;
    // A new race's warning swings from its start, not from where the last race's stopped.
    c.swingTime = 0.0f;
}

// Advances at most one frame per call and drops the time left over, so one long step does not skip
// frames.
void Cloudmarshal::animationStep(float seconds) {
    frameTimer += seconds;
    if (frameTimer >= frameTime) {
        frameTimer = 0.0f;
        frameCount++;
    }
}

void Cloudmarshal::update(const sf::Time& deltaTime) {
    Cloudmarshal& c = instance;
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

void Cloudmarshal::updateStart(float seconds) {
    const float lightsHeight = static_cast<float>(windowSize.y / START_HEIGHT_DIVISOR);
    // The lights wait until the official has come down, and START_SECONDS counts from then. In a
    // window 448 high he goes from -20 to 74 in 47 updates. The test of started keeps him from
    // descending again once he climbs back above that height.
    if (sprite.getPosition().y < lightsHeight && !started) {
        sprite.move(0.0f, DESCENT_PER_UPDATE);
        frameCount = 0;
    } else {
        if (!startSoundPlayed) {
            startSoundPlayed = true;
            HudSounds::current().play(SFX::RACE_START, false);
        }
        animationStep(seconds);
        // Frames 2, 3 and 4 show light pictures 1, 2 and 3; before that, picture 0 from showStart
        // stays.
        if (frameCount >= 2 && frameCount <= LAST_LIGHT_FRAME) {
            lightsSprite.setTexture(lightTextures[frameCount - 1], true);
        }
        // The go pose appears at frame 4, and the climb begins one frame later, at frame 5.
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
    // At scale 2 the panel sits 38 pixels to the right of the official's centre through frame 3,
    // and 40 from frame 4, when the go pose is up.
    const float reach = frameCount <= GO_AFTER_FRAME ? halfWidth * LIGHTS_NARROWING : halfWidth;
    lightsSprite.setPosition(p.x + reach, p.y);
}

void Cloudmarshal::updateWrongDir(float seconds) {
    show(frameTextures[FIRST_WRONG_WAY_FRAME + (frameCount % 2)]);
    animationStep(seconds);
    // A triangle wave: swing rises from 0 to 1 over the first half of the period and falls back
    // over the second, so it is 0.5 at both a quarter and three quarters.
    float swing;
    if (swingTime <= WRONG_DIR_SWING_SECONDS) {
        swing = swingTime / WRONG_DIR_SWING_SECONDS;
    } else if (swingTime < SWING_PERIOD) {
        swing = (SWING_PERIOD - swingTime) / WRONG_DIR_SWING_SECONDS;
    } else {
        swingTime = 0.0f;
        // This gives 2, which the test below turns into 0, so the new period begins at the left
        // end of the swing.
        swing = SWING_PERIOD / WRONG_DIR_SWING_SECONDS;
    }
    stateTime += seconds;
    swingTime += seconds;
    const float v = swing <= 1.0f ? swing : 0.0f;
    // The official moves between one third and two thirds of the width: from 300 to 600 in a
    // window 900 wide.
    sprite.setPosition(v * width() / 3.0f + static_cast<float>(windowSize.x / 3), WRONG_DIR_Y * height());
}

// The height is 0.233 H at the start, about 0.171 H halfway, and -0.017 H at the right edge, so
// the flight ends just above the window.
void Cloudmarshal::flyAcross(float progress) {
    sprite.setPosition(progress * width(), (FLIGHT_CURVE * progress * progress + FLIGHT_OFFSET) * height() +
                                               static_cast<float>(windowSize.y / 3));
}

void Cloudmarshal::updateLap(float seconds) {
    show(lapTexture);
    // The position uses the time before this step is added, so the flight begins exactly at the
    // left edge.
    flyAcross(stateTime / LAP_SECONDS);
    // The sign grows with the window like the official, and so does the way it is held up.
    lapSignSprite.setPosition(sprite.getPosition() + LAP_SIGN_OFFSET * scale);
    stateTime += seconds;
    if (stateTime > LAP_SECONDS) {
        endOnTime();
    }
}

// The variable down is 0 above the window and 1 at the waving height. At progress 0.05 it is 0.5,
// which puts y at 0, the top edge; from 0.1 to 0.9 it stays 1; at 0.95 it is 0.5 again.
void Cloudmarshal::waveFlag(float progress) {
    float down = 1.0f;
    if (progress < FLAG_ARRIVED) down = progress / FLAG_ARRIVED;
    if (progress > FLAG_LEAVING) down = (1.0f - progress) / (1.0f - FLAG_LEAVING);
    // Progress outside 0 to 1 would otherwise push him beyond the raised position.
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
    // Neither the frames nor the clock advance while the kart is held, so PICKUP_SECONDS measures
    // only the climb after the release.
    if (holdingLine) return;
    animationStep(seconds);
    sprite.move(0.0f, -RESCUE_RISE_PER_UPDATE);
    stateTime += seconds;
    if (stateTime > PICKUP_SECONDS) {
        endOnTime();
    }
}

void Cloudmarshal::draw(sf::RenderTarget& target) {
    const Cloudmarshal& c = instance;
    if (c.state == CloudmarshalState::SLEEP) {
        return;
    }
    // The official is drawn first so that the lights or the lap sign appear in front of him.
    target.draw(c.sprite);
    if (c.state == CloudmarshalState::START) {
        target.draw(c.lightsSprite);
    } else if (c.state == CloudmarshalState::LAP) {
        target.draw(c.lapSignSprite);
    }
}

void Cloudmarshal::drawShadow(sf::RenderTarget& target) {
    Cloudmarshal& c = instance;
    const float y = c.sprite.getPosition().y;
    if (y <= 0.0f) {
        return;
    }
    const float groundY = SHADOW_Y * c.height();
    // The shadow darkens as the official comes down: halfway to the ground line the alpha is 127,
    // and on it 255.
    const int alpha = static_cast<int>(y / groundY * OPAQUE) & 0xFF;
    c.shadowSprite.setColor(sf::Color(255, 255, 255, static_cast<sf::Uint8>(alpha)));
    // The shadow follows him sideways but stays on the ground line whatever his height.
    c.shadowSprite.setPosition(c.sprite.getPosition().x, groundY);
    c.shadowSprite.setScale(c.scale / SHADOW_SCALE_DIVISOR, c.scale / SHADOW_SCALE_DIVISOR);
    target.draw(c.shadowSprite);
}
