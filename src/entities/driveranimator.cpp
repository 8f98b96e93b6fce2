/*
 * Turns a kart's driving state into sprite pictures. The go, hit and fall calls record a state;
 * update then picks frame and scale from it, grows the drift smoke, runs the timed looks and works
 * out the sway, in that order, because the timed looks multiply the scale chosen just before.
 * Drawing cuts the textures on first use and rescales the same sprite for the screen, so the scale
 * left by update is kept apart as poseScale. Spray and smoke are drawn from the ground material
 * under the kart and keep their own counters.
 */
#include "entities/driveranimator.h"

#include <algorithm>
#include <cmath>

#include "gui/picturefile.h"
#include "map/circuit.h"
#include "map/map.h"
#include "shared/definitions.h"

namespace {
constexpr float FALL_SHRINK_PER_UPDATE = 0.9f;
constexpr int SPIN_STEP = 2;
constexpr int SPIN_MIRROR_FROM = 16;  // spin positions above this show the mirrored side
// Counted in updates, since the phase grows by 1 per update, while BUMP_PERIOD below is a distance
// travelled (speed times seconds).
constexpr float WOBBLE_PERIOD = 20.0f;
constexpr float BUMP_PERIOD = 0.015f;
constexpr float PHASE_DECAY = 1.5f;
constexpr float WOBBLE_AMPLITUDE = 2.5f;
constexpr float BUMP_AMPLITUDE = 0.4f;
constexpr float SECTOR_HALF_WIDTH = PI / 32.0f;

constexpr float TURN_LIGHT = 0.25f;
constexpr float TURN_MEDIUM = 0.5f;
constexpr int FRAME_STRAIGHT = 0, FRAME_LIGHT = 1, FRAME_MEDIUM = 2, FRAME_HARD = 3,
              FRAME_DRIFT = 4;

constexpr float SHRUNK_FACTOR = 0.5f;
constexpr float FLATTENED_FACTOR = 0.5f;
constexpr int STAR_HUE_STEP = 7;
constexpr int HUE_CIRCLE = 360;
constexpr int HUE_SECTOR = 60;

constexpr float SMOKE_RESTART_ABOVE = 2.0f;
constexpr float SMOKE_RESTART_SCALE = 0.1f;
constexpr float SMOKE_GROWTH = 1.3f;
constexpr float SMOKE_ORIGIN_HEIGHTS = 1.3f;  // of a particle frame, below the smoke's origin
constexpr int UPDATES_PER_COLOUR_SAMPLE = 6;

// Particles picture: three 16 x 16 particles in a row and two 16 x 8 spray frames below.
constexpr int PARTICLE_SIZE = 16;
const sf::Vector2i PARTICLE_CORNERS[DriverAnimator::NUM_PARTICLES] = {{1, 1}, {27, 1}, {53, 1}};
constexpr int SPRAY_WIDTH = 16, SPRAY_HEIGHT = 8;
const sf::Vector2i SPRAY_CORNERS[2] = {{1, 26}, {1, 35}};
// The two spray frames occupy slots 1 and 2 of sprayTextures; loading and drawing must both add
// this offset.
constexpr int FIRST_SPRAY_SLOT = 1;
constexpr float SPRAY_SCALE = 1.5f;
constexpr int SPRAY_CYCLE = 10;
constexpr int SPRAY_FIRST_FRAME_UPDATES = 6;
constexpr float SPRAY_SIDE = 0.3f;     // of the kart's width, either side
constexpr float SPRAY_RAISE = 0.1f;    // of the kart's height
constexpr float SMOKE_SIDE = 0.2f;     // of the kart's width, either side
constexpr float SMOKE_TURN_SHIFT = 0.25f;
constexpr float PARTICLE_TARGET_WIDTH = 512.0f;

// Particle styles by ground material.
constexpr int MATERIAL_GRASS = 1;
constexpr int MATERIAL_DIRT = 2;
constexpr int MATERIAL_SNOW = 3;
constexpr int MATERIAL_SAMPLED = 7;
constexpr float SMALL_PARTICLE = 0.7f;
const sf::Color PARTICLE_UNTINTED(255, 255, 255, 190);
const sf::Color PARTICLE_DIRT(89, 54, 39, 190);
const sf::Color PARTICLE_GRASS(69, 217, 24, 190);

// Needs a value in 0 to 1, which hsv ensures by clamping; the fraction is cut off, so 0.5 gives
// 127.
sf::Uint8 channel(float value) { return static_cast<sf::Uint8>(value * 255.0f); }
}  // namespace

constexpr std::array<int, DriverAnimator::NUM_VIEW_SECTORS> DriverAnimator::FRAME_TABLE;
const char* const DriverAnimator::PARTICLES_FILE = "assets/misc/particles.png";

// Stores the sheet's name without reading it. With no pictures yet, showFrame sets just the frame
// number and the origin, and loadTextures supplies the texture later.
DriverAnimator::DriverAnimator(const char* spriteFile)
    : particleColour(PARTICLE_UNTINTED), sheetFile(spriteFile) {
    showFrame(FRAME_STRAIGHT);
    sprite.setScale(baseScale, baseScale);
    keepPoseScale();
    for (sf::Sprite& smoke : smokeSprites) {
        smoke.setColor(PARTICLE_UNTINTED);
        // The origin lies 20.8 pixels down a 16 pixel frame, so at scale 1 a puff hangs 4.8 pixels
        // above its position, and it rises as it grows.
        smoke.setOrigin(0.0f, SMOKE_ORIGIN_HEIGHTS * PARTICLE_SIZE);
    }
    spraySprite.setOrigin(SPRAY_WIDTH / 2.0f, SPRAY_HEIGHT / 2.0f);
    spraySprite.setScale(SPRAY_SCALE, SPRAY_SCALE);
}

void DriverAnimator::loadTextures() {
    // A non-null pointer means the textures exist, so the drawing methods can call this freely.
    // Sprites hold pointers to these textures, which therefore must stay alive and in place while
    // the sprites use them.
    if (pictures) return;
    pictures = std::make_unique<Pictures>();
    sf::Image sheet, particles;
    PictureFile::loadImage(sheet, sheetFile);
    PictureFile::loadImage(particles, PARTICLES_FILE);
    for (int k = 0; k < NUM_FRAMES; k++) {
        // Frame 3, for example, is cut at left 96, top 32.
        const sf::IntRect secondRow(k * FRAME_PIXELS, FRAME_PIXELS, FRAME_PIXELS, FRAME_PIXELS);
        PictureFile::cutTexture(pictures->frames[k], sheet, secondRow);
    }
    for (int k = 0; k < NUM_TOP_ROW_FRAMES; k++) {
        PictureFile::cutTexture(pictures->topRowFrames[k], sheet,
                                sf::IntRect(k * FRAME_PIXELS, 0, FRAME_PIXELS, FRAME_PIXELS));
    }
    for (int k = 0; k < NUM_PARTICLES; k++) {
        PictureFile::cutTexture(pictures->particleTextures[k], particles,
                                sf::IntRect(PARTICLE_CORNERS[k], {PARTICLE_SIZE, PARTICLE_SIZE}));
    }
    for (int k = 0; k < 2; k++) {
        PictureFile::cutTexture(pictures->sprayTextures[FIRST_SPRAY_SLOT + k], particles,
                                sf::IntRect(SPRAY_CORNERS[k], {SPRAY_WIDTH, SPRAY_HEIGHT}));
    }
    // The sprites had no pictures until now: give them their frames.
    showFrame(frame);
    for (sf::Sprite& smoke : smokeSprites) smoke.setTexture(pictures->particleTextures[0], true);
    spraySprite.setTexture(pictures->sprayTextures[FIRST_SPRAY_SLOT], true);
}

void DriverAnimator::showFrame(int index) {
    frame = index;
    showFrame(sprite, index);
}

// Works on a given sprite and leaves the frame member alone, so that a const method can dress a
// copy.
void DriverAnimator::showFrame(sf::Sprite& target, int index) const {
    // The origin is the bottom centre of a frame whether or not its texture exists yet.
    if (pictures) target.setTexture(pictures->frames[index], true);
    // With the origin at (16, 32), mirroring, shrinking and flattening leave the wheels where they
    // stand.
    target.setOrigin(FRAME_SIZE / 2.0f, FRAME_SIZE);
}

// Keeps spinIndex beside the frame because a spinning kart takes its mirroring from the index but
// its picture from the frame.
DriverAnimator::Look DriverAnimator::getLook() const {
    Look look;
    look.state = state;
    look.spinIndex = spinIndex;
    look.frame = frame;
    look.small = smallTime > sf::Time::Zero;
    look.flattened = smashTime > sf::Time::Zero;
    look.tint = sprite.getColor();
    look.offset = offset;
    return look;
}

// Leaves the sprite's scale and the drifting flag untouched; setViewSprite derives the scale from
// the state, spin and timed looks set here.
void DriverAnimator::showLook(const Look& look) {
    // The timed looks only need to be under way: nothing counts them down here.
    const sf::Time underWay = sf::microseconds(1);
    state = look.state;
    spinIndex = look.spinIndex;
    showFrame(look.frame);
    smallTime = look.small ? underWay : sf::Time::Zero;
    smashTime = look.flattened ? underWay : sf::Time::Zero;
    sprite.setColor(look.tint);
    offset = look.offset;
}

DriverAnimator::Pose DriverAnimator::getPose() const {
    Pose pose;
    pose.frame = frame;
    // Taken from poseScale because the sprite's own scale may be one that setViewSprite set for
    // the screen.
    pose.scale = poseScale;
    pose.colour = sprite.getColor();
    for (std::size_t k = 0; k < smokeSprites.size(); k++) pose.smokeScales[k] = smokeSprites[k].getScale();
    return pose;
}

void DriverAnimator::showPose(const Pose& pose) {
    showFrame(pose.frame);
    sprite.setScale(pose.scale);
    // Without this, drawing after a restore would start from the scale of the pose before it.
    keepPoseScale();
    sprite.setColor(pose.colour);
    for (std::size_t k = 0; k < smokeSprites.size(); k++) smokeSprites[k].setScale(pose.smokeScales[k]);
}

void DriverAnimator::goForward() {
    state = GO_FORWARD;
    drifting = false;
}

// A hard turn is a drift: the flag selects the drift frame and drives both the smoke and the sway.
// The picture itself changes at the next update.
void DriverAnimator::goRight(bool hard) {
    state = GO_RIGHT;
    drifting = hard;
}

void DriverAnimator::goLeft(bool hard) {
    state = GO_LEFT;
    drifting = hard;
}

// spinIndex is not reset, so a new spin carries on from the position where the last one stopped.
void DriverAnimator::hit() {
    state = HIT;
    drifting = false;
}

// May be called on each update of a fall: fallScale is left as it is, so the shrinking continues
// until reset restores it to 1.
void DriverAnimator::fall() {
    state = FALLING;
    drifting = false;
}

// Limits belong to the harder frame: 0.3 gives medium, 0.5 gives hard or drift. A negative speed,
// as when the kart still swings the other way, gives the light frame even in a drift.
int DriverAnimator::turnFrame(float speedTurn, bool drifting) {
    if (speedTurn < TURN_LIGHT) return FRAME_LIGHT;
    if (speedTurn < TURN_MEDIUM) return FRAME_MEDIUM;
    return drifting ? FRAME_DRIFT : FRAME_HARD;
}

int DriverAnimator::viewSector(float angle) {
    for (int j = 0; j < NUM_VIEW_SECTORS; j++) {
        // Sector j ends at (2j + 1) pi / 32. An angle of pi / 2 is 16 pi / 32, beyond sector 7's
        // end at 15 and within sector 8's at 17, so the result is 8.
        if (angle <= (2 * j + 1) * SECTOR_HALF_WIDTH) return j;
    }
    return 0;
}

// Hue 90 at full saturation and value falls in sector 1 with f = 0.5, so q = 0.5 and the colour is
// (127, 255, 0).
sf::Color DriverAnimator::hsv(int hue, float saturation, float value) {
    hue %= HUE_CIRCLE;
    // The remainder keeps the sign of a negative hue: -30 becomes 330 here, which keeps the sector
    // within 0 to 5.
    if (hue < 0) hue += HUE_CIRCLE;
    const float s = std::min(std::max(saturation, 0.0f), 1.0f);
    const float v = std::min(std::max(value, 0.0f), 1.0f);
    const int sector = hue / HUE_SECTOR;
    const float f = static_cast<float>(hue % HUE_SECTOR) / HUE_SECTOR;
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    float r = v, g = t, b = p;
    switch (sector) {
        case 0: r = v; g = t; b = p; break;
        case 1: r = q; g = v; b = p; break;
        case 2: r = p; g = v; b = t; break;
        case 3: r = p; g = q; b = v; break;
        case 4: r = t; g = p; b = v; break;
        default: r = v; g = p; b = q; break;
    }
    return sf::Color(channel(r), channel(g), channel(b), 255);
}

// The result indexes the circuit's land materials, so walls and slow ground share one material.
int DriverAnimator::materialSlot(int land) {
    switch (static_cast<MapLand>(land)) {
        case MapLand::BLOCK:
        case MapLand::SLOW:
            return 1;
        case MapLand::OUTER:
            return 2;
        default:
            return 0;  // the road, and every special land above the outer ground
    }
}

DriverAnimator::LooksEnded DriverAnimator::update(float speedForward, float speedTurn, float height,
                                                  const sf::Time& deltaTime) {
    updateFrame(speedTurn);
    updateSmoke();
    const LooksEnded ended = updateTimers(deltaTime);
    updateSwayAndBump(speedForward, height, deltaTime);
    // Must come after the timed looks have scaled the sprite, so that the kept scale includes
    // them.
    keepPoseScale();
    return ended;
}

void DriverAnimator::updateFrame(float speedTurn) {
    const float s = baseScale;
    switch (state) {
        case GO_RIGHT:
            showFrame(turnFrame(speedTurn, drifting));
            sprite.setScale(s, s);
            break;
        case GO_LEFT:
            // A left turn has a negative speed, so it is negated for turnFrame, and the right-turn
            // picture is mirrored by a negative x scale.
            showFrame(turnFrame(-speedTurn, drifting));
            sprite.setScale(-s, s);
            break;
        case FALLING:
            // The frame stays as it was when the fall began; only the size changes.
            fallScale *= FALL_SHRINK_PER_UPDATE;
            sprite.setScale(fallScale * s, fallScale * s);
            break;
        case HIT:
            // Two of 32 positions per update make a full turn in 16 updates.
            spinIndex = (spinIndex + SPIN_STEP) % NUM_VIEW_SECTORS;
            showFrame(FRAME_TABLE[spinIndex]);
            sprite.setScale(spinIndex <= SPIN_MIRROR_FROM ? s : -s, s);
            break;
        case KEEP:
            break;
        default:
            showFrame(FRAME_STRAIGHT);
            sprite.setScale(s, s);
            break;
    }
}

// One puff changes per update, so a puff's turn comes every fifth update of a drift and the five
// differ in size. Sizes survive the end of a drift; only the index restarts.
void DriverAnimator::updateSmoke() {
    if (!drifting) {
        smokeIndex = 0;
        return;
    }
    smokeIndex = (smokeIndex + 1) % NUM_SMOKE_SPRITES;
    sf::Sprite& smoke = smokeSprites[smokeIndex];
    // From 0.1, twelve growths by 1.3 give about 2.33, above the limit, and the puff's next turn
    // sets it back to 0.1.
    if (smoke.getScale().x > SMOKE_RESTART_ABOVE) {
        smoke.setScale(SMOKE_RESTART_SCALE, SMOKE_RESTART_SCALE);
    } else {
        smoke.scale(SMOKE_GROWTH, SMOKE_GROWTH);
    }
}

// A look still applies in the update where its time runs out, and its end is reported in that
// update alone, since the next one finds the timer at or below zero. Shrunk and flattened combine:
// a scale of (2, 2) becomes (1, 0.5).
DriverAnimator::LooksEnded DriverAnimator::updateTimers(const sf::Time& deltaTime) {
    LooksEnded ended;
    if (smallTime > sf::Time::Zero) {
        smallTime -= deltaTime;
        sprite.scale(SHRUNK_FACTOR, SHRUNK_FACTOR);
        ended.small = smallTime <= sf::Time::Zero;
    }
    if (smashTime > sf::Time::Zero) {
        smashTime -= deltaTime;
        sprite.scale(1.0f, FLATTENED_FACTOR);
    }
    if (starTime > sf::Time::Zero) {
        starTime -= deltaTime;
        sprite.setColor(hsv(starHue, 1.0f, 1.0f));
        // At 7 degrees per update the colours go round in about 51 updates; hsv wraps the growing
        // hue.
        starHue += STAR_HUE_STEP;
        ended.star = starTime <= sf::Time::Zero;
    } else {
        // Clears the tint on the first update after the star has ended, and the next star starts
        // again from hue 0.
        sprite.setColor(sf::Color::White);
        starHue = 0;
    }
    return ended;
}

void DriverAnimator::updateSwayAndBump(float speedForward, float height,
                                       const sf::Time& deltaTime) {
    // An exact comparison works because Driver::updateVerticalMotion clamps a landed kart's height
    // to exactly 0.
    if (height == 0.0f) {
        // Once the drift ends the phase shrinks towards 0 instead of jumping there: from phase 5,
        // the full 2.5 pixels, the next sways are about 2.2 and 1.6.
        wobblePhase = drifting ? std::fmod(wobblePhase + 1.0f, WOBBLE_PERIOD)
                               : wobblePhase / PHASE_DECAY;
        // The bump follows distance, so a faster kart shakes faster: speed 0.3 at 60 updates a
        // second adds 0.005, a third of the period.
        bumpPhase = speedForward > 0.0f
                        ? std::fmod(bumpPhase + deltaTime.asSeconds() * speedForward, BUMP_PERIOD)
                        : bumpPhase / PHASE_DECAY;
    } else {
        wobblePhase /= PHASE_DECAY;
        bumpPhase /= PHASE_DECAY;
    }
    offset = sf::Vector2f(WOBBLE_AMPLITUDE * std::sin(TWO_PI * wobblePhase / WOBBLE_PERIOD),
                          BUMP_AMPLITUDE * std::sin(TWO_PI * bumpPhase / BUMP_PERIOD));
}

// For drawing methods that set a fresh scale and so lose the factors updateTimers applied. It
// counts nothing down, so drawing twice does not shorten a look.
void DriverAnimator::applyTimedLooks(sf::Sprite& target) const {
    if (smallTime > sf::Time::Zero) target.scale(SHRUNK_FACTOR, SHRUNK_FACTOR);
    if (smashTime > sf::Time::Zero) target.scale(1.0f, FLATTENED_FACTOR);
}

void DriverAnimator::setViewSprite(float angle) {
    loadTextures();
    // The camera may look from either side of the kart's heading: a kart turned towards it
    // from the right gives a negative difference, which is the same view one turn further on
    // (left negative, every such kart would show its back).
    float a = std::fmod(angle, TWO_PI);
    if (a < 0.0f) a += TWO_PI;
    // An absolute scale, so repeated draws between two updates do not add up.
    sprite.setScale(VIEW_SCALE, VIEW_SCALE);
    if (state == HIT) {
        // The spin alone decides the view here: the frame from the last update or look stays, and
        // the camera angle has no effect.
        if (spinIndex > SPIN_MIRROR_FROM) sprite.scale(-1.0f, 1.0f);
    } else {
        // This also changes the frame member, so getFrame reports the view's frame until the next
        // update that picks one.
        showFrame(FRAME_TABLE[viewSector(a)]);
        if (a < PI) sprite.scale(-1.0f, 1.0f);
    }
    applyTimedLooks(sprite);
}

// The copy keeps the sprite's colour, so a star's tint shows on the icon too. Textures are not
// loaded here; before loadTextures the icon has none.
sf::Sprite DriverAnimator::getMinimapSprite(float angle, float scale) const {
    sf::Sprite icon(sprite);
    icon.setScale(scale * baseScale, scale * baseScale);
    // The quarter turn makes angle 0 a side view: pi / 2 is sector 8, frame 7. Mirroring is on the
    // opposite half of the circle from setViewSprite.
    float a = std::fmod(angle + HALF_PI, TWO_PI);
    if (a < 0.0f) a += TWO_PI;
    if (state == HIT) {
        if (spinIndex > SPIN_MIRROR_FROM) icon.scale(-1.0f, 1.0f);
    } else {
        showFrame(icon, FRAME_TABLE[viewSector(a)]);
        if (a > PI) icon.scale(-1.0f, 1.0f);
    }
    applyTimedLooks(icon);
    return icon;
}

// The kart sprite must already have its screen position and scale, because the particles are
// placed from its position and its bounds on the target.
void DriverAnimator::drawParticles(sf::RenderTarget& target, const sf::Sprite& kartSprite,
                                   bool small, const sf::Vector2f& position,
                                   const Circuit& circuit) {
    loadTextures();
    const sf::Vector2f p = kartSprite.getPosition();
    const sf::FloatRect bounds = kartSprite.getGlobalBounds();
    const sf::Vector2f size(bounds.width, bounds.height);
    // On a target 1024 pixels wide the factor is 2, or 1 for a shrunk kart.
    const float factor = (small ? SHRUNK_FACTOR : 1.0f) *
                         (static_cast<float>(target.getSize().x) / PARTICLE_TARGET_WIDTH);
    // The course as loaded: the floor objects a race rewrites the land of (coins, panels) all
    // show the road's material, in either state.
    const int land = static_cast<int>(Map::landOf(circuit.getLands(), position));
    const int material = circuit.getLandMaterials()[materialSlot(land)];
    if (material == MATERIAL_GRASS && state == GO_FORWARD) drawSpray(target, p, size, factor);
    if (drifting) drawSmoke(target, p, size, factor, material, position);
}

void DriverAnimator::drawSpray(sf::RenderTarget& target, const sf::Vector2f& p,
                               const sf::Vector2f& size, float factor) {
    // The counter advances per draw, not per update: six draws show the first frame and four the
    // second. The textures must exist, which drawParticles sees to.
    const int slot = FIRST_SPRAY_SLOT + (sprayCounter < SPRAY_FIRST_FRAME_UPDATES ? 0 : 1);
    spraySprite.setTexture(pictures->sprayTextures[slot], true);
    sprayCounter = (sprayCounter + 1) % SPRAY_CYCLE;
    spraySprite.setScale(SPRAY_SCALE * factor, SPRAY_SCALE * factor);
    for (const float side : {SPRAY_SIDE, -SPRAY_SIDE}) {
        spraySprite.setPosition(p.x + side * size.x, p.y - SPRAY_RAISE * size.y);
        target.draw(spraySprite);
    }
}

void DriverAnimator::drawSmoke(sf::RenderTarget& target, const sf::Vector2f& p,
                               const sf::Vector2f& size, float factor, int material,
                               const sf::Vector2f& position) {
    colourCounter++;
    // The seventh call raises the flag. The count runs on whatever the material, and the flag
    // waits until sampled ground uses it.
    if (colourCounter > UPDATES_PER_COLOUR_SAMPLE) {
        colourCounter = 0;
        sampleColour = true;
    }
    int particle = 0;
    float particleSize = 1.0f;
    if (material == MATERIAL_DIRT || material == MATERIAL_GRASS || material == MATERIAL_SAMPLED) {
        particle = 2;
        particleSize = SMALL_PARTICLE;
    } else if (material == MATERIAL_SNOW) {
        particle = 1;
    }
    if (material == MATERIAL_DIRT) {
        particleColour = PARTICLE_DIRT;
    } else if (material == MATERIAL_GRASS) {
        particleColour = PARTICLE_GRASS;
    } else if (material != MATERIAL_SAMPLED) {
        // On sampled ground between two samples no branch changes the colour, so the last one
        // stays.
        particleColour = PARTICLE_UNTINTED;
    } else if (sampleColour) {
        particleColour = Map::sampleMapColor(position);
        sampleColour = false;
    }
    float dx = 0.0f;
    // The smoke trails to the side away from the turn: a kart 40 pixels wide turning right has it
    // moved 10 pixels left.
    if (state == GO_RIGHT) dx = -SMOKE_TURN_SHIFT * size.x;
    if (state == GO_LEFT) dx = SMOKE_TURN_SHIFT * size.x;
    for (const sf::Sprite& smoke : smokeSprites) {
        // Scaling a copy keeps the screen factor out of the stored sizes that updateSmoke grows.
        sf::Sprite puff(smoke);
        puff.setTexture(pictures->particleTextures[particle], true);
        puff.setColor(particleColour);
        // The negative x scale mirrors the puff about its left edge, so it extends to the left of
        // its position.
        puff.scale(-particleSize * factor, particleSize * factor);
        for (const float side : {SMOKE_SIDE, -SMOKE_SIDE}) {
            puff.setPosition(p.x + side * size.x + dx, p.y);
            target.draw(puff);
        }
    }
}

// Timers cleared here report no ended look. The sway and bump phases, the offset and the puff
// sizes are kept; later updates carry the phases on.
void DriverAnimator::reset() {
    showFrame(FRAME_STRAIGHT);
    smashTime = starTime = smallTime = sf::Time::Zero;
    starHue = 0;
    baseScale = 2.0f;
    fallScale = 1.0f;
    spinIndex = 0;
    smokeIndex = 0;
    drifting = false;
    state = GO_FORWARD;
    // Uses the baseScale just restored and undoes the shrinking of a fall; the pose scale is then
    // kept so that drawing before the next update starts from it.
    sprite.setScale(baseScale, baseScale);
    keepPoseScale();
    sprite.setColor(sf::Color::White);
}
