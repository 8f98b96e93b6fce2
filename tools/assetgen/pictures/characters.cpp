/*
 * Builds the drivers and their karts out of coloured ellipsoids, boxes and limbs, with x to the
 * side, y forwards and z up. A table pairs each driver's colours and torso scale with a head
 * builder, which is called through a function pointer. The builder models the head around the
 * origin and returns where the eyes and mouth sit, so the same head serves both the portraits and
 * the kart. For the kart, the body and wheels come first, then the driver, whose head is built
 * separately and shifted over the seat. The model groups decide where contour lines fall: parts
 * that should melt together share a group.
 */
#include "pictures/characters.h"

namespace assetgen {

namespace {

// These colours belong to this file alone; GOLD here is separate from palette::GOLD, so changing
// one leaves the other as it is.
const sf::Color EYE_DARK(24, 20, 40);
const sf::Color EYE_WHITE(250, 250, 250);
const sf::Color IVORY(240, 232, 200);
const sf::Color GOLD(250, 200, 40);
const sf::Color STEEL(170, 180, 200);
const sf::Color TYRE(52, 48, 60);
const sf::Color HUB(200, 200, 210);
const sf::Color ENGINE(110, 110, 125);

// The radii make an eye shallow from front to back and slightly taller than wide: radius 0.6 gives
// 0.6 across, 0.36 deep and 0.72 up. The flag is set on the part just added, which keeps the dark
// spot unshaded.
void eye(Model& m, Vec3 at, float radius, sf::Color colour = EYE_DARK) {
    m.ellipsoid(at, {radius, radius * 0.6f, radius * 1.2f}, colour, GROUP_FEATURE).flat = true;
}

// Takes the eye on the positive x side and mirrors it by negating x, so a face stays symmetric.
void eyePair(Model& m, Vec3 right, float radius, sf::Color colour = EYE_DARK) {
    eye(m, right, radius, colour);
    eye(m, {-right.x, right.y, right.z}, radius, colour);
}

// Mirrors the right eye just as eyePair does. Head builders pass the same position to both, so
// that expressions land on the modelled eyes; move the two together.
FaceAnchors anchorsFor(Vec3 rightEye, Vec3 mouth) {
    return {Vec3{-rightEye.x, rightEye.y, rightEye.z}, rightEye, mouth};
}

// Fennick: a desert fox with huge ears and a white muzzle.
FaceAnchors fennickHead(Model& m, const Character& c) {
    // The muzzle and cheeks share the head's group, so the white runs into the fur without a
    // contour line, while the nose and ears get one.
    const sf::Color white(250, 244, 230);
    m.ellipsoid({0, 0, 0}, {3.7f, 3.5f, 3.4f}, c.skin, GROUP_HEAD);
    m.ellipsoid({0, 2.6f, -1.0f}, {2.1f, 2.0f, 1.5f}, white, GROUP_HEAD);
    m.ellipsoid({0, 4.3f, -0.6f}, {0.8f, 0.6f, 0.6f}, EYE_DARK, GROUP_FEATURE).flat = true;
    for (float side : {-1.0f, 1.0f}) {
        m.limb({side * 2.0f, -0.3f, 2.0f}, 1.7f, {side * 4.0f, -0.6f, 7.0f}, 0.3f, c.skin, GROUP_FEATURE);
        // The pink inner ear is thinner but set further forward, so it shows from the front: at
        // the tip it reaches y 0.3, the outer ear only -0.3.
        m.limb({side * 2.2f, 0.3f, 2.6f}, 0.9f, {side * 3.7f, 0.1f, 6.0f}, 0.2f, sf::Color(255, 200, 190),
               GROUP_FEATURE);
        m.ellipsoid({side * 2.8f, 1.8f, -1.6f}, {1.2f, 1.0f, 1.0f}, white, GROUP_HEAD);
    }
    eyePair(m, {1.5f, 3.0f, 0.7f}, 0.6f);
    return anchorsFor({1.5f, 3.0f, 0.7f}, {0, 3.6f, -1.8f});
}

// Duchess: a noble lady with long golden hair and a jewelled crown.
FaceAnchors duchessHead(Model& m, const Character& c) {
    const sf::Color hair(250, 196, 70);
    // The hair is wider than the face but set further back: 4.1 against 3.3 to the side, while its
    // front ends at y 2.5 and the face reaches 3.6. That frames the face without covering it.
    m.ellipsoid({0, -0.9f, 0.2f}, {4.1f, 3.4f, 4.0f}, hair, GROUP_FEATURE);
    m.ellipsoid({0, -1.6f, -3.0f}, {3.8f, 2.4f, 3.0f}, hair, GROUP_FEATURE);
    m.ellipsoid({0, 0.4f, 0}, {3.3f, 3.2f, 3.5f}, c.skin, GROUP_HEAD);
    m.ellipsoid({0, 0.8f, 2.6f}, {3.5f, 2.6f, 1.3f}, hair, GROUP_FEATURE);
    m.box({0, 0, 4.0f}, {2.4f, 2.4f, 0.8f}, GOLD, GROUP_FEATURE, 45);
    for (int i = 0; i < 4; i++) {
        // Walks the four sign combinations for the crown's points: i = 0 gives (-1.8, 1.8), i = 1
        // (1.8, 1.8), i = 2 (-1.8, -1.8) and i = 3 (1.8, -1.8).
        const float x = (i % 2 ? 1.0f : -1.0f) * 1.8f, y = (i < 2 ? 1.0f : -1.0f) * 1.8f;
        m.ellipsoid({x, y, 5.2f}, {0.55f, 0.55f, 0.8f}, GOLD, GROUP_FEATURE);
    }
    m.ellipsoid({0, 2.2f, 4.4f}, {0.6f, 0.5f, 0.6f}, sf::Color(230, 40, 90), GROUP_FEATURE).flat = true;
    eyePair(m, {1.3f, 3.3f, 0.5f}, 0.55f);
    m.ellipsoid({0, 3.5f, -1.6f}, {0.8f, 0.4f, 0.35f}, sf::Color(210, 40, 70), GROUP_FEATURE).flat = true;
    return anchorsFor({1.3f, 3.3f, 0.5f}, {0, 3.6f, -1.6f});
}

// Grumak: a hulking brute king with curled horns, a heavy jaw and tusks.
FaceAnchors grumakHead(Model& m, const Character& c) {
    m.ellipsoid({0, 0, 0.4f}, {4.0f, 3.6f, 3.6f}, c.skin, GROUP_HEAD);
    m.ellipsoid({0, 1.6f, -1.7f}, {3.6f, 2.6f, 2.1f}, c.skin, GROUP_HEAD);
    m.ellipsoid({0, 2.6f, 1.5f}, {3.4f, 1.2f, 0.8f}, sf::Color(70, 90, 40), GROUP_FEATURE);
    for (float side : {-1.0f, 1.0f}) {
        m.limb({side * 3.0f, 0, 2.2f}, 1.2f, {side * 5.4f, -0.3f, 3.4f}, 0.9f, IVORY, GROUP_FEATURE);
        // The second piece of the horn starts at the point and radius where the first ends, so the
        // bend has no step. Change both ends together.
        m.limb({side * 5.4f, -0.3f, 3.4f}, 0.9f, {side * 5.6f, 0.6f, 6.4f}, 0.25f, IVORY, GROUP_FEATURE);
        m.limb({side * 1.6f, 3.4f, -1.8f}, 0.5f, {side * 1.9f, 3.6f, 0.2f}, 0.2f, IVORY, GROUP_FEATURE);
    }
    eyePair(m, {1.5f, 3.1f, 0.7f}, 0.6f, sf::Color(230, 30, 30));
    return anchorsFor({1.5f, 3.1f, 0.7f}, {0, 3.9f, -2.0f});
}

// Tortel guard: a turtle soldier in a steel helmet with a red plume.
FaceAnchors tortelHead(Model& m, const Character& c) {
    m.ellipsoid({0, 0.6f, -0.3f}, {3.2f, 3.6f, 3.1f}, c.skin, GROUP_HEAD);
    m.ellipsoid({0, 0.0f, 1.8f}, {3.6f, 3.6f, 2.5f}, STEEL, GROUP_FEATURE);
    m.box({0, 0.2f, 1.2f}, {3.7f, 3.7f, 0.4f}, shade(STEEL, 0.8f), GROUP_FEATURE);
    // The plume is two limbs that meet at (0, -2.6, 5.0) with radius 1.3, first rising backwards
    // and then drooping behind the helmet.
    m.limb({0, 1.0f, 3.6f}, 0.9f, {0, -2.6f, 5.0f}, 1.3f, sf::Color(220, 40, 40), GROUP_FEATURE);
    m.limb({0, -2.6f, 5.0f}, 1.3f, {0, -4.4f, 3.4f}, 0.7f, sf::Color(220, 40, 40), GROUP_FEATURE);
    // The eyes sit low enough to stay clear of the helmet's rim: their tops reach about z 0.56,
    // and the rim is centred at 1.2.
    eyePair(m, {1.3f, 3.6f, -0.1f}, 0.55f);
    return anchorsFor({1.3f, 3.6f, -0.1f}, {0, 3.9f, -1.9f});
}

// Brannoc: a burly red-bearded mechanic with brass goggles on his brow.
FaceAnchors brannocHead(Model& m, const Character& c) {
    const sf::Color beard(210, 80, 30);
    m.ellipsoid({0, 0, 0.3f}, {3.5f, 3.4f, 3.6f}, c.skin, GROUP_HEAD);
    m.ellipsoid({0, -0.6f, 1.6f}, {3.8f, 3.4f, 2.6f}, beard, GROUP_FEATURE);
    m.ellipsoid({0, 1.9f, -1.9f}, {3.4f, 2.1f, 2.7f}, beard, GROUP_FEATURE);
    m.ellipsoid({0, 3.3f, -0.6f}, {1.9f, 0.8f, 0.6f}, shade(beard, 0.85f), GROUP_FEATURE);
    // The nose is in the head's group, so only its darker tone sets it off from the face, not a
    // contour line.
    m.ellipsoid({0, 3.4f, 0.2f}, {0.7f, 0.7f, 0.7f}, shade(c.skin, 0.9f), GROUP_HEAD);
    m.box({0, 0.4f, 2.3f}, {3.7f, 3.3f, 0.45f}, sf::Color(70, 50, 40), GROUP_FEATURE);
    for (float side : {-1.0f, 1.0f})
        m.ellipsoid({side * 1.3f, 3.1f, 2.5f}, {1.0f, 0.6f, 0.9f}, GOLD, GROUP_FEATURE);
    eyePair(m, {1.3f, 3.2f, 0.9f}, 0.55f);
    return anchorsFor({1.3f, 3.2f, 0.9f}, {0, 3.8f, -1.0f});
}

// Geckle: a grinning gecko with big golden eyes on top of a flat head.
FaceAnchors geckleHead(Model& m, const Character& c) {
    m.ellipsoid({0, 0.8f, -0.3f}, {3.4f, 4.2f, 2.8f}, c.skin, GROUP_HEAD);
    for (float side : {-1.0f, 1.0f}) {
        m.ellipsoid({side * 2.1f, 1.6f, 1.6f}, {1.6f, 1.5f, 1.6f}, sf::Color(250, 214, 50), GROUP_FEATURE);
        // These slit pupils take the place of eyePair. Their front reaches y 3.3, just ahead of
        // the golden eyeballs at 3.1; buried any deeper they would vanish. The anchors below use
        // the pupil centres.
        m.ellipsoid({side * 2.3f, 2.9f, 1.8f}, {0.45f, 0.4f, 1.0f}, EYE_DARK, GROUP_FEATURE).flat = true;
        m.ellipsoid({side * 1.8f, -1.4f, 1.6f}, {0.6f, 0.6f, 0.4f}, sf::Color(250, 130, 40), GROUP_HEAD);
    }
    m.ellipsoid({0, -0.6f, 2.2f}, {0.7f, 0.7f, 0.5f}, sf::Color(250, 130, 40), GROUP_HEAD);
    m.ellipsoid({0, 4.0f, -1.2f}, {2.4f, 0.9f, 0.35f}, sf::Color(120, 30, 50), GROUP_FEATURE).flat = true;
    return anchorsFor({2.3f, 2.9f, 1.8f}, {0, 4.4f, -1.2f});
}

// Tumbo: a round, cheerful elephant with flapping ears and a curled trunk.
FaceAnchors tumboHead(Model& m, const Character& c) {
    const sf::Color inner(240, 170, 190);
    m.ellipsoid({0, 0, 0}, {3.6f, 3.5f, 3.6f}, c.skin, GROUP_HEAD);
    for (float side : {-1.0f, 1.0f}) {
        // Multiplying the angle by side turns the two ears in opposite directions, and the pink
        // inner ear must use the same angle to stay aligned with the outer one.
        m.ellipsoid({side * 4.1f, -0.6f, 0.6f}, {0.9f, 2.9f, 3.4f}, c.skin, GROUP_FEATURE, side * 20.0f);
        m.ellipsoid({side * 4.2f, -0.1f, 0.6f}, {0.6f, 2.2f, 2.6f}, inner, GROUP_FEATURE, side * 20.0f);
        m.limb({side * 1.1f, 3.0f, -1.6f}, 0.45f, {side * 1.5f, 4.4f, -1.2f}, 0.2f, IVORY, GROUP_FEATURE);
    }
    // The trunk bends where its two limbs meet, at (0, 4.6, -2.0) with radius 0.9, and then curls
    // upwards.
    m.limb({0, 3.0f, -0.2f}, 1.2f, {0, 4.6f, -2.0f}, 0.9f, c.skin, GROUP_FEATURE);
    m.limb({0, 4.6f, -2.0f}, 0.9f, {0, 5.6f, -1.0f}, 0.6f, c.skin, GROUP_FEATURE);
    eyePair(m, {1.5f, 3.0f, 1.0f}, 0.55f);
    return anchorsFor({1.5f, 3.0f, 1.0f}, {0, 3.2f, -2.2f});
}

// Sprig: a small forest sprite with a leafy cap and two leaves sprouting on top.
FaceAnchors sprigHead(Model& m, const Character& c) {
    const sf::Color leaf(90, 200, 70);
    m.ellipsoid({0, 0.2f, -0.2f}, {3.2f, 3.1f, 3.1f}, c.skin, GROUP_HEAD);
    m.ellipsoid({0, -0.4f, 1.2f}, {3.5f, 3.4f, 2.3f}, sf::Color(60, 150, 60), GROUP_FEATURE);
    m.limb({0, 0, 3.0f}, 0.5f, {0, 0, 4.6f}, 0.4f, sf::Color(120, 90, 50), GROUP_FEATURE);
    // The leaves mirror each other in both position and angle, one on each side of the stem.
    m.ellipsoid({1.9f, 0, 5.4f}, {2.2f, 1.0f, 0.5f}, leaf, GROUP_FEATURE, 0, 0, -30);
    m.ellipsoid({-1.9f, 0, 5.4f}, {2.2f, 1.0f, 0.5f}, leaf, GROUP_FEATURE, 0, 0, 30);
    for (float side : {-1.0f, 1.0f})
        m.ellipsoid({side * 2.0f, 2.6f, -1.2f}, {0.7f, 0.4f, 0.5f}, sf::Color(250, 140, 150), GROUP_HEAD).flat = true;
    eyePair(m, {1.2f, 3.0f, 0.0f}, 0.6f);
    return anchorsFor({1.2f, 3.0f, 0.0f}, {0, 3.2f, -1.7f});
}

// Head height above the ground and its place over the seat.
const Vec3 HEAD_POSITION{0, -2.2f, 14.2f};

void addKartBody(Model& m, const Character& c) {
    // Floor pan and side pods.
    m.box({0, 0, 3.6f}, {5.6f, 9.0f, 1.5f}, c.kart, GROUP_KART);
    m.ellipsoid({0, 6.6f, 4.2f}, {5.2f, 4.6f, 2.4f}, c.kart, GROUP_KART);
    m.ellipsoid({0, 9.6f, 3.6f}, {6.6f, 1.4f, 1.4f}, c.trim, GROUP_KART);
    for (float side : {-1.0f, 1.0f}) m.ellipsoid({side * 5.4f, 0.5f, 4.2f}, {1.8f, 5.8f, 1.9f}, c.trim, GROUP_KART);
    // Engine and exhausts at the back.
    m.box({0, -8.0f, 5.4f}, {3.4f, 2.0f, 2.0f}, ENGINE, GROUP_KART);
    for (float side : {-1.0f, 1.0f})
        m.ellipsoid({side * 1.8f, -10.0f, 6.4f}, {0.9f, 1.2f, 0.9f}, sf::Color(150, 150, 160), GROUP_KART);
    // Steering wheel in front of the driver.
    m.ellipsoid({0, 2.6f, 8.6f}, {2.0f, 0.5f, 1.4f}, sf::Color(60, 56, 70), GROUP_KART, 0, -30);
    // Wheels: fat tyres with light hubs on the outer side.
    for (float side : {-1.0f, 1.0f}) {
        for (float y : {-6.6f, 6.2f}) {
            // The rear wheels are larger than the front ones. Using the radius as the centre's
            // height too puts the bottom of every tyre at z 0, on the ground.
            const float r = y < 0 ? 3.5f : 3.1f;
            m.ellipsoid({side * 7.0f, y, r}, {1.6f, r, r}, TYRE, GROUP_WHEEL);
            // The hub reaches x 8.8 and the tyre 8.6, so it stands out on the outer side only; its
            // inner end at 7.2 stays hidden in the tyre.
            m.ellipsoid({side * 8.0f, y, r}, {0.8f, r * 0.5f, r * 0.5f}, HUB, GROUP_WHEEL);
        }
    }
}

// Only the torso, the shoulders' x and the head's height follow torsoScale. The hands stay fixed
// so that drivers of any build reach the same steering wheel.
void addDriver(Model& m, const Character& c) {
    const float s = c.torsoScale;
    m.ellipsoid({0, -2.6f, 8.2f}, Vec3{3.6f, 2.8f, 3.6f} * s, c.suit, GROUP_BODY);
    for (float side : {-1.0f, 1.0f}) {
        m.limb({side * 3.0f * s, -2.0f, 9.6f}, 1.2f, {side * 2.2f, 2.0f, 8.8f}, 1.0f, c.suit, GROUP_BODY);
        m.ellipsoid({side * 1.8f, 2.4f, 8.8f}, {1.0f, 1.0f, 1.0f}, sf::Color(245, 245, 245), GROUP_BODY);
    }
    Model head;
    c.buildHead(head, c);
    // The shift keeps the head on a torso that grows or shrinks around a fixed centre: scale 1.15
    // puts the head at z 14.65, scale 0.85 at 13.75. The head itself is not scaled.
    m.append(head, HEAD_POSITION + Vec3{0, 0, (s - 1.0f) * 3.0f});
}

// Values follow the field order of Character: name, sheet, kart, trim, suit, skin, torso scale,
// head builder. The index is the driver's place in the game's order, so entries must not be
// swapped. buildHead has no default, so each slot needs one before a model is built. Sheet names
// may differ from the display name, as with "quince.png" and "tb.png".
std::array<Character, 8> makeCharacters() {
    std::array<Character, 8> all;
    all[0] = {"fennick", "assets/drivers/fennick.png", sf::Color(224, 48, 40), sf::Color(250, 250, 250),
              sf::Color(60, 150, 80), sf::Color(236, 150, 60), 1.0f, fennickHead};
    all[1] = {"duchess", "assets/drivers/quince.png", sf::Color(240, 110, 190), sf::Color(250, 220, 110),
              sf::Color(190, 70, 200), sf::Color(252, 210, 180), 0.95f, duchessHead};
    all[2] = {"grumak", "assets/drivers/grumak.png", sf::Color(110, 70, 160), sf::Color(250, 190, 40),
              sf::Color(150, 40, 40), sf::Color(120, 160, 70), 1.15f, grumakHead};
    all[3] = {"tortel guard", "assets/drivers/tortel.png", sf::Color(50, 110, 230), sf::Color(240, 240, 250),
              sf::Color(190, 140, 60), sf::Color(130, 200, 100), 1.05f, tortelHead};
    all[4] = {"brannoc", "assets/drivers/brannoc.png", sf::Color(250, 200, 40), sf::Color(60, 60, 70),
              sf::Color(60, 90, 190), sf::Color(232, 176, 134), 1.1f, brannocHead};
    all[5] = {"geckle", "assets/drivers/geckle.png", sf::Color(40, 200, 220), sf::Color(250, 250, 250),
              sf::Color(250, 140, 40), sf::Color(140, 220, 60), 0.95f, geckleHead};
    all[6] = {"tumbo", "assets/drivers/tb.png", sf::Color(250, 130, 40), sf::Color(250, 250, 250),
              sf::Color(220, 60, 60), sf::Color(156, 166, 206), 1.1f, tumboHead};
    all[7] = {"sprig", "assets/drivers/sprig.png", sf::Color(236, 236, 244), sf::Color(90, 190, 80),
              sf::Color(70, 160, 80), sf::Color(255, 216, 176), 0.85f, sprigHead};
    return all;
}

}  // namespace

const std::array<Character, 8>& characters() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::array<Character, 8> all = makeCharacters();
    return all;
}

Model kartModel(const Character& character) {
    Model m;
    addKartBody(m, character);
    addDriver(m, character);
    // The tortel guard carries its shell on its back.
    if (character.sheetFile == "assets/drivers/tortel.png") {
        // The shell hangs on the exact sheet path given in makeCharacters; rename it there and
        // this test must follow. The green plate is smaller but reaches further back, to y -8.0
        // against -7.6, which leaves a brown rim around it.
        m.ellipsoid({0, -5.6f, 9.4f}, {4.4f, 2.0f, 4.2f}, sf::Color(180, 120, 50), GROUP_BODY);
        m.ellipsoid({0, -6.2f, 9.4f}, {3.4f, 1.8f, 3.2f}, sf::Color(120, 170, 60), GROUP_BODY);
    }
    return m;
}

Model headModel(const Character& character, FaceAnchors& anchors) {
    Model m;
    // The anchors are in the same coordinates as the returned model, because the head stays at the
    // origin. In kartModel the head is moved, and its anchors are dropped.
    anchors = character.buildHead(m, character);
    return m;
}

}  // namespace assetgen
