// Short-lived pictures: the spinning coin, wheel particles, splashes, sparks and the shadow.
#include <cmath>

#include "pictures/canvas.h"
#include "pictures/generators.h"
#include "pictures/itemart.h"
#include "pictures/palette.h"

namespace assetgen {

namespace {

// A soft round puff of white, shaded at its lower right.
void puff(Canvas& c, float cx, float cy, float r, sf::Color light, sf::Color dark) {
    // Draw order matters here: the light disc must cover the dark one. For r = 4.5 the dark disc
    // reaches 3.7 pixels left of cx and the light one 3.9, so no shade shows there, while to the
    // right dark reaches 5.3 and stays visible.
    c.fillEllipse(cx + 0.8f, cy + 0.8f, r, r, dark);
    c.fillEllipse(cx, cy, r - 0.6f, r - 0.6f, light);
}

void smokeParticle(Canvas& c, int left, int top) {
    puff(c, left + 6.0f, top + 9.0f, 4.5f, palette::WHITE, palette::CLOUD_SHADE);
    puff(c, left + 10.0f, top + 7.0f, 4.5f, palette::WHITE, palette::CLOUD_SHADE);
    puff(c, left + 8.5f, top + 11.0f, 3.8f, palette::WHITE, palette::CLOUD_SHADE);
}

void dustParticle(Canvas& c, int left, int top) {
    const sf::Color sand(236, 208, 150), sandDark(190, 150, 96);
    puff(c, left + 6.0f, top + 9.0f, 4.2f, sand, sandDark);
    puff(c, left + 10.5f, top + 8.0f, 3.6f, sand, sandDark);
    c.set(left + 3, top + 3, sandDark);
    c.set(left + 13, top + 4, sandDark);
}

// Clods and blades in light grey: the animator tints them with the ground's colour.
void clodParticle(Canvas& c, int left, int top) {
    const sf::Color light(236, 236, 236), dark(170, 170, 170);
    // Each entry is x, y and size. The dark square is one pixel larger from the same corner, so a
    // size of 2 leaves a dark edge along the right and bottom of a 2 x 2 light block.
    const int clods[6][3] = {{4, 10, 2}, {9, 6, 2}, {12, 11, 1}, {6, 4, 1}, {2, 6, 1}, {11, 2, 1}};
    for (const auto& k : clods) {
        c.fillRect(left + k[0], top + k[1], k[2] + 1, k[2] + 1, dark);
        c.fillRect(left + k[0], top + k[1], k[2], k[2], light);
    }
}

// Water flung up by the wheels: two fans of droplets, the second frame further out.
void spray(Canvas& c, int left, int top, int phase) {
    for (int i = 0; i < 6; i++) {
        // Offsets are symmetric about the centre: -5, -3, -1, 1, 3, 5 in phase 0. In phase 1 they
        // are -7.5 to 7.5, and the cast cuts towards zero, giving -7, -4, -1, 1, 4, 7.
        const float spread = (i - 2.5f) * (2.0f + phase);
        const int x = left + 8 + int(spread);
        const int y = top + 6 - (i == 0 || i == 5 ? 1 : 3) - phase + (i % 2);
        c.fillRect(x, y, 2, 2, palette::WATER_LIGHT);
        c.set(x, y, palette::WHITE);
        // The tail pixel goes below the droplet and one step towards the centre, the side the
        // water came from.
        if (phase == 0) c.set(x - (spread < 0 ? -1 : 1), y + 2, withAlpha(palette::WATER_LIGHT, 160));
    }
}

// Water thrown up where a kart sank: white and light blue, so a red tint turns it into lava.
void splashColumn(Canvas& c, int left, int top, int height) {
    // Heights are measured up from this base, so columns of different height given the same top
    // stand on one line: with top 61, heights 10 and 14 start at rows 67 and 63.
    const int base = top + 16;
    c.fillEllipse(left + 4.0f, base - 2.0f, 3.5f, 2.0f, palette::WATER_LIGHT);
    for (int y = base - height; y < base - 1; y++) c.fillRect(left + 2, y, 4, 1, palette::WATER_LIGHT);
    c.fillRect(left + 3, base - height, 2, height - 2, palette::WHITE);
    c.fillEllipse(left + 4.0f, float(base - height), 2.5f, 2.0f, palette::WHITE);
}

// The big splash: a dome of water with jets arcing outwards, each ending in a drop.
void splashCrown(Canvas& c, int left, int top) {
    c.fillEllipse(left + 12.0f, top + 20.0f, 10.5f, 3.2f, palette::WATER_LIGHT);
    c.fillEllipse(left + 12.0f, top + 16.0f, 5.0f, 6.0f, palette::WATER_LIGHT);
    c.fillEllipse(left + 11.5f, top + 15.0f, 3.0f, 4.5f, palette::WHITE);
    for (int jet = -2; jet <= 2; jet++) {
        const float reach = jet * 4.2f, rise = 15.0f - std::abs(jet) * 3.0f;
        // These keep the last point plotted, so the drop sits on the jet's tip even if rounding in
        // the summed steps of 0.05 ends the loop just short of 1.
        int lastX = 0, lastY = 0;
        for (float t = 0; t <= 1.0f; t += 0.05f) {
            lastX = int(left + 12.0f + reach * t);
            // 2t - t * t climbs from 0 to 1 and flattens out, so a jet ends at its highest point.
            // The middle jet rises 15 pixels, the outermost ones 9.
            lastY = int(top + 19.0f - rise * (2 * t - t * t));
            c.set(lastX, lastY, t < 0.6f ? palette::WHITE : palette::WATER_LIGHT);
        }
        c.fillEllipse(lastX + 0.5f, lastY - 0.5f, 1.3f, 1.3f, palette::WHITE);
    }
    c.fillEllipse(left + 12.0f, top + 20.5f, 7.0f, 1.8f, palette::WHITE);
}

void ripple(Canvas& c, int left, int top, float rx) {
    c.strokeEllipse(left + 8.0f, top + 4.0f, rx, rx * 0.42f, palette::WHITE);
    c.strokeEllipse(left + 8.0f, top + 4.0f, rx * 0.55f, rx * 0.25f, palette::WATER_LIGHT);
}

// A spark burst: four-pointed stars, growing and then breaking apart.
void sparkle(Canvas& c, int left, int top, int frame) {
    const float cx = left + 12.0f, cy = top + 9.0f;
    const int arm = 2 + frame * 2;
    const sf::Color core = frame < 3 ? palette::WHITE : palette::PALE_YELLOW;
    if (frame < 3) {
        for (int d = -arm; d <= arm; d++) {
            c.set(int(cx) + d, int(cy), std::abs(d) < arm / 2 + 1 ? core : palette::GOLD);
            c.set(int(cx), int(cy) + d / 2, std::abs(d) < arm / 2 + 1 ? core : palette::GOLD);
        }
        // Halving d above puts two steps on one row, so with arm 4 the gold of d = 3 lands on the
        // row d = 2 had just made white. This block, drawn afterwards, restores the bright centre.
        c.fillRect(int(cx) - 1, int(cy) - 1, 3, 3, core);
    }
    const int count = 2 + frame * 2;
    for (int i = 0; i < count; i++) {
        const float a = i * 6.2831853f / count + frame * 0.4f;
        // The ring widens from 3 to 10.5 pixels over frames 0 to 3, flattened to 0.6 in height. At
        // its widest it spans about 1.5 to 22.5 across, which still leaves the contour room in the
        // 24 x 16 cell.
        const float r = 3.0f + frame * 2.5f;
        const int x = int(cx + std::cos(a) * r), y = int(cy + std::sin(a) * r * 0.6f);
        c.set(x, y, palette::GOLD);
        if (frame < 3) c.set(x + 1, y, palette::PALE_YELLOW);
    }
    c.outline(sf::IntRect(left, top, 24, 16), withAlpha(palette::ORANGE, 200));
}

Canvas coinSheet() {
    Canvas c(48, 16);
    itemart::coin(c, 0, 0, 6.0f);
    itemart::coin(c, 16, 0, 3.5f);
    itemart::coin(c, 32, 0, 1.0f);
    return c;
}

Canvas particleSheet() {
    Canvas c(140, 104);
    smokeParticle(c, 1, 1);
    dustParticle(c, 27, 1);
    clodParticle(c, 53, 1);
    spray(c, 1, 26, 0);
    spray(c, 1, 35, 1);
    splashColumn(c, 96, 61, 10);
    splashCrown(c, 105, 53);
    splashColumn(c, 130, 61, 14);
    ripple(c, 79, 61, 5.0f);
    ripple(c, 79, 52, 7.5f);
    // A pitch of 25 for cells 24 wide keeps an empty column between bursts, so neither contour
    // reaches the next cell.
    for (int f = 0; f < 4; f++) sparkle(c, 1 + 25 * f, 85, f);
    return c;
}

Canvas shadowPicture() {
    Canvas c(32, 10);
    c.fillEllipse(16, 5, 15.5f, 4.8f, sf::Color(0, 0, 0, 60));
    // Smaller and more opaque than the ellipse below it, so the shadow is densest in the middle
    // and thins out over the last three pixels at each end.
    c.fillEllipse(16, 5, 12.5f, 3.8f, sf::Color(0, 0, 0, 70));
    return c;
}

}  // namespace

bool generateEffectPictures(const std::string& outDir) {
    bool ok = savePicture(coinSheet(), outDir, "assets/misc/coin.png");
    ok = savePicture(particleSheet(), outDir, "assets/misc/particles.png") && ok;
    ok = savePicture(shadowPicture(), outDir, "assets/misc/shadow.png") && ok;
    return ok;
}

}  // namespace assetgen
