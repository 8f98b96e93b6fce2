/*
 * Cuts the official's textures out of one picture and turns the race's requests into display
 * states. An accepted request sets the state, origin, frame time and priority, and update() then
 * advances that state until endOnTime() or hide() puts it back to sleep with priority 0. Requests
 * act on the instance self() picks, while the window size and the reset are applied through
 * forEach. The window size has to be set before a display is requested, since the scale and the
 * entry positions come from it.
 */
#include "gui/cloudmarshal.h"

#include <algorithm>
#include <cmath>

#include "entities/rescue.h"
#include "gui/hudsounds.h"
#include "gui/picturefile.h"

// The race official's pictures and what the race asks of him: the start lights, a lap sign, the
// wrong-way warning, a rescue, the finish flag. How each display moves, frame by frame, and the
// drawing are in cloudmarshalmotion.cpp.

namespace {
const char* const OFFICIAL_FILE = "assets/misc/cloudmarshal.png";
const char* const SHADOW_FILE = "assets/misc/shadow.png";

// Every pose of the official is Cloudmarshal::POSE_WIDTH x 32 pixels.
constexpr int POSE_HEIGHT = 32;
constexpr int FRAME_LEFT = 1;
// One more than the pose width of 40, which leaves a pixel between neighbours: frame 2 starts at 1
// + 41 * 2 = 83.
constexpr int FRAME_PITCH = 41;
const sf::IntRect LAP_POSE(3, 68, Cloudmarshal::POSE_WIDTH, POSE_HEIGHT);
const sf::IntRect PICKUP_POSE(89, 34, Cloudmarshal::POSE_WIDTH, POSE_HEIGHT);
const sf::IntRect START_POSE(1, 34, Cloudmarshal::POSE_WIDTH, POSE_HEIGHT);
const sf::IntRect GO_POSE(43, 34, Cloudmarshal::POSE_WIDTH, POSE_HEIGHT);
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

// The sign-holding poses hang from a point two thirds across them.
constexpr float SIGN_HOLDER_X_DIVISOR = 1.5f;

constexpr float HUD_REFERENCE_WIDTH = 512.0f;
constexpr float BASE_SCALE = 2.0f;
// The negative y also keeps the shadow away: drawShadow() skips an official at y <= 0 and does not
// look at the state.
const sf::Vector2f PARKED(-20.0f, -20.0f);
constexpr float ENTRY_Y = -20.0f;
constexpr float PICKUP_ENTRY_Y = -40.0f;
constexpr float PICKUP_X_DIVISOR = 2.25f;

sf::IntRect frameArea(int k) {
    return {FRAME_LEFT + FRAME_PITCH * k, 1, Cloudmarshal::POSE_WIDTH, POSE_HEIGHT};
}
sf::IntRect lapSignArea(int k) {
    return {LAP_SIGN_LEFT + LAP_SIGN_PITCH * k, LAP_SIGN_TOP, LAP_SIGN_WIDTH, LAP_SIGN_HEIGHT};
}
sf::IntRect lightArea(int k) {
    return {LIGHT_LEFT + LIGHT_PITCH * k, LIGHT_TOP, LIGHT_WIDTH, LIGHT_HEIGHT};
}

}  // namespace

// Built without pictures: they are read once the window exists (loadAssets or the first
// setWindowSize), not during static initialisation.
Cloudmarshal Cloudmarshal::playerOne;
Cloudmarshal Cloudmarshal::playerTwo;


// The sprite keeps a pointer to this object's own texture, so the object must stay where it is.
// The texture is still empty here, which leaves the sprite with an empty picture area until
// loadOwnAssets() refreshes it.
Cloudmarshal::Cloudmarshal() {
    sprite.setTexture(startTexture, true);
    sprite.setScale(BASE_SCALE, BASE_SCALE);
    sprite.setPosition(0.0f, ENTRY_Y);
    lapSignSprite.setPosition(PARKED);
    lightsSprite.setPosition(PARKED);
}

void Cloudmarshal::loadAssets() {
    PlayerInstances<Cloudmarshal>::forFirst(loadOwnAssets);
}

void Cloudmarshal::loadOwnAssets() {
    Cloudmarshal& c = self();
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
    // The origin is the middle of the bottom edge, so the shadow stands on the ground line it is
    // positioned at.
    c.shadowSprite.setOrigin(static_cast<float>(shadowSize.x) / 2.0f,
                             static_cast<float>(shadowSize.y));
    // Sprites keep pointing at the textures; refresh their picture areas now that they are filled.
    if (const sf::Texture* shown = c.sprite.getTexture()) {
        c.sprite.setTexture(*shown, true);
    }
    c.assetsLoaded = true;
}

void Cloudmarshal::setWindowSize(sf::Vector2u size) {
    forEach([size] { setOwnWindowSize(size); });
}

void Cloudmarshal::setOwnWindowSize(sf::Vector2u size) {
    if (!self().assetsLoaded) loadOwnAssets();
    self().windowSize = size;
    self().sprite.setPosition(static_cast<float>(size.x / 4), ENTRY_Y);
    // A view 1024 pixels wide gives 1024 / 512 * 2 = 4, twice the scale of a 512-pixel one.
    self().scale = static_cast<float>(size.x) / HUD_REFERENCE_WIDTH * BASE_SCALE;
    // Keep the official the size of the window it is drawn in (and its mirroring).
    const float mirror = self().sprite.getScale().x < 0.0f ? -1.0f : 1.0f;
    self().sprite.setScale(mirror * self().scale, self().scale);
}

void Cloudmarshal::show(const sf::Texture& texture) { sprite.setTexture(texture, true); }

void Cloudmarshal::setOriginToPoseCentre() {
    // Scaling works about the origin, so with it at the centre (20, 16) a mirrored official flips
    // in place instead of jumping sideways.
    sprite.setOrigin(static_cast<float>(POSE_WIDTH / 2), static_cast<float>(POSE_HEIGHT / 2));
}

void Cloudmarshal::setOriginToSignHolder() {
    sprite.setOrigin(POSE_WIDTH / SIGN_HOLDER_X_DIVISOR, POSE_HEIGHT / 2.0f);
}

// Must run before state is overwritten, because the old state decides whether the warning sound
// has to stop.
void Cloudmarshal::leaveDisplay() {
    if (state == CloudmarshalState::WRONG_DIR) {
        HudSounds::current().stop(SFX::CLOUDMARSHAL_WARNING);
    }
    holdingLine = false;
}

// Origin, position, frame time and priority are left to the caller. Anything the caller sets that
// this clears, such as holdingLine, must be set afterwards.
void Cloudmarshal::beginDisplay(CloudmarshalState next, const sf::Texture& pose) {
    leaveDisplay();
    frameCount = 0;
    frameTimer = 0.0f;
    stateTime = 0.0f;
    started = false;
    state = next;
    show(pose);
}

// Unlike endOnTime(), this also parks the sprite, restores the start pose and stops the warning
// sound whatever the state was.
void Cloudmarshal::hide() {
    leaveDisplay();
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

// The sprite keeps its last place and pose, which draw() does not show while asleep. Priority 0 is
// what lets a wrong-way warning in again.
void Cloudmarshal::endOnTime() {
    leaveDisplay();
    state = CloudmarshalState::SLEEP;
    stateTime = 0.0f;
    frameCount = 0;
    currentPriority = 0;
    started = false;
}

// Taken without a priority check, so it replaces whatever is on display.
void Cloudmarshal::showStart() {
    Cloudmarshal& c = self();
    c.beginDisplay(CloudmarshalState::START, c.startTexture);
    c.setOriginToPoseCentre();
    // Mirrored, and it stays mirrored for the later displays until the next start.
    c.sprite.setScale(-c.scale, c.scale);
    c.sprite.setPosition(static_cast<float>(c.windowSize.x / 4), ENTRY_Y);
    c.lightsSprite.setTexture(c.lightTextures[0], true);
    // The origin is the middle of the top edge, so the panel hangs down from the point
    // updateStart() gives it.
    c.lightsSprite.setOrigin(LIGHT_WIDTH / 2.0f, 0.0f);
    c.lightsSprite.setScale(c.scale, c.scale);
    c.frameTime = START_FRAME_SECONDS;
    // The table is indexed by the enum's value, so its order must follow CloudmarshalState: START
    // is 0 and gives 8, FINISH is 3 and gives 10.
    c.currentPriority = c.priorities[static_cast<int>(CloudmarshalState::START)];
}

// Turns true with the go pose, after four frames of one second counted from the end of the
// descent, and false again when the start display ends or is replaced.
bool Cloudmarshal::hasStarted() { return self().started; }

bool Cloudmarshal::isSleeping() { return self().state == CloudmarshalState::SLEEP; }

// A lap sign has priority 5, so it replaces a wrong-way warning (0) and restarts over an earlier
// lap sign. The pose and position are left to updateLap().
void Cloudmarshal::showLap(int lap) {
    Cloudmarshal& c = self();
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
    // Lap 3 takes sign 1. The range check above also keeps this index within 0..3.
    c.lapSignSprite.setTexture(c.lapSignTextures[lap - FIRST_SIGNED_LAP], true);
    c.lapSignSprite.setOrigin(LAP_SIGN_WIDTH / 2.0f, LAP_SIGN_HEIGHT / 2.0f);
    c.lapSignSprite.setScale(c.scale, c.scale);
    c.frameTime = FRAME_SECONDS;
    c.currentPriority = lapPriority;
}

// Can be called repeatedly with the same value: a warning already showing is left alone, so its
// looping sound and animation do not restart. False ends only a warning, not another display.
void Cloudmarshal::setWrongDir(bool wrong) {
    Cloudmarshal& c = self();
    // The warning's own priority is 0, the same as when idle, so a start, lap sign, rescue or
    // finish keeps it out.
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

// Priority 9 gives way only to the finish (10). A new request during a rescue display starts it
// over.
void Cloudmarshal::showRescue() {
    Cloudmarshal& c = self();
    const int pickUpPriority = c.priorities[static_cast<int>(CloudmarshalState::PICKUP)];
    if (c.currentPriority > pickUpPriority) {
        return;
    }
    c.beginDisplay(CloudmarshalState::PICKUP, c.pickUpTexture);
    HudSounds::current().stop(SFX::CLOUDMARSHAL_WARNING);
    c.setOriginToPoseCentre();
    // The x scale is negative after a start, hence the absolute value. At width 512 and scale 2
    // the pose is 80 wide and x is 256 - 80 / 2.25, about 220.
    const float poseWidth = POSE_WIDTH * std::fabs(c.sprite.getScale().x);
    c.sprite.setPosition(c.width() / 2.0f - poseWidth / PICKUP_X_DIVISOR, PICKUP_ENTRY_Y);
    c.frameTime = FRAME_SECONDS;
    // Set after beginDisplay(), which clears it. While it is true updatePickUp() does nothing and
    // followRescue() alone moves the official.
    c.holdingLine = true;
    c.currentPriority = pickUpPriority;
}

void Cloudmarshal::followRescue(const Rescue& rescue) {
    Cloudmarshal& c = self();
    if (c.state != CloudmarshalState::PICKUP || !c.holdingLine) return;
    // The rescue is timed in a view of its own size: the official keeps his place in ours.
    const float y = rescue.getOfficialY() * c.height() / static_cast<float>(Rescue::VIEW_HEIGHT);
    c.sprite.setPosition(c.sprite.getPosition().x, y);
    // Once this turns false, later calls return at the top, and updatePickUp() starts the climb
    // and the PICKUP_SECONDS count.
    c.holdingLine = rescue.isHolding();
}

// Needs no priority check, as no display ranks above the finish.
void Cloudmarshal::showFinish() {
    Cloudmarshal& c = self();
    c.beginDisplay(CloudmarshalState::FINISH, c.frameTextures[c.finishFrameOrder[0]]);
    c.setOriginToSignHolder();
    c.sprite.setPosition(0.0f, 0.0f);
    c.frameTime = FRAME_SECONDS;
    c.currentPriority = c.priorities[static_cast<int>(CloudmarshalState::FINISH)];
}

// Cuts the display short once it has run longer than the given seconds. The time is the stateTime
// that update() advances, so the second parameter is not used.
void Cloudmarshal::showUntil(float seconds, const sf::Time&) {
    if (self().stateTime > seconds) {
        self().endOnTime();
    }
}

void Cloudmarshal::sleep() { self().hide(); }

void Cloudmarshal::reset() { forEach(resetOwn); }

void Cloudmarshal::resetOwn() {
    Cloudmarshal& c = self();
    c.hide();
    c.frameCount = 0;
    c.stateTime = 0.0f;
    c.frameTimer = 0.0f;
    c.started = false;
    // Only the reset clears this flag, so it must come between two races for the start sound to
    // play again.
    c.startSoundPlayed = false;
    c.currentPriority = 0;
    // A new race's warning swings from its start, not from where the last race's stopped.
    c.swingTime = 0.0f;
}
