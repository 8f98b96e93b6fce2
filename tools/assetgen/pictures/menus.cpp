// Screens around the races: the studio splash, the title band and the Rallora logo, the
// standings background and panel, and the player-selection screen.
#include <cmath>

#include "pictures/canvas.h"
#include "pictures/generators.h"
#include "pictures/itemart.h"
#include "pictures/palette.h"
#include "pictures/pixelfont.h"

namespace assetgen {

namespace {

constexpr float TAU = 6.2831853f;
const sf::Color GRASS(84, 180, 70);
const sf::Color GRASS_DARK(50, 130, 56);
const sf::Color ROAD(120, 116, 132);
const sf::Color ROAD_DARK(92, 88, 106);
const sf::Color HILL_FAR(120, 190, 170);
const sf::Color HILL_NEAR(70, 160, 90);

// A wave that repeats exactly every `period` pixels, so bands built from it tile.
float periodicWave(int x, int period, int harmonics, float phase) {
    // The sum of the weights 1/k bounds the result: it stays within ±1.5 for two harmonics and
    // about ±1.83 for three. Each k is a whole number, so moving x by one period adds k full turns
    // and gives the same value again. A fractional harmonic would break the tiling.
    float v = 0;
    for (int k = 1; k <= harmonics; k++) v += std::sin(TAU * k * x / period + phase * k) / k;
    return v;
}

// Rows of text stretched into big letters, sheared to lean forwards.
Canvas bigWord(const std::string& word, int columnWidth, const int rows[7], sf::Color top, sf::Color bottom,
               int pitch, int lean) {
    // Each column gets the same width, so a letter is 7 * columnWidth pixels wide. The pitch has
    // to exceed that to leave a gap: 4 gives 28 pixels against the logo's pitch of 30, and 3 gives
    // 21 against the splash's 26.
    const int columns[7] = {columnWidth, columnWidth, columnWidth, columnWidth, columnWidth, columnWidth,
                            columnWidth};
    int height = 0;
    for (int r = 0; r < 7; r++) height += rows[r];
    // The 4 extra pixels in each direction are a margin of 2 on every side, matching the offset of
    // 2 at which the glyphs are placed, so that their contours have room.
    Canvas upright(unsigned(pitch * int(word.size()) + 4), unsigned(height + 4));
    for (size_t i = 0; i < word.size(); i++)
        itemart::bigGlyph(upright, 2 + int(i) * pitch, 2, word[i], columns, rows, top, bottom, palette::INK);
    // Here lean is the number of rows per pixel of shift, so a smaller value slants more. Zero
    // means upright and has to leave before the divisions by lean below.
    if (lean == 0) return upright;
    Canvas leaning(upright.width() + unsigned(height / lean + 1), upright.height());
    for (int y = 0; y < int(upright.height()); y++) {
        // The bottom row stays put and rows higher up move further right. For the Rallora logo the
        // rows add up to 47, so the canvas is 51 high, the top row shifts by 50 / 6 = 8, and the
        // width grows by 47 / 6 + 1 = 8, which just holds it.
        const int shift = (int(upright.height()) - 1 - y) / lean;
        for (int x = 0; x < int(upright.width()); x++) leaning.set(x + shift, y, upright.get(x, y));
    }
    return leaning;
}

// --- splash -------------------------------------------------------------------------------

Canvas splashLogo() {
    Canvas c(256, 224, palette::NAVY);
    c.gradientRect(0, 0, 256, 224, sf::Color(10, 12, 40), sf::Color(40, 20, 70));
    // Emblem: a striped sun setting behind two peaks.
    c.fillEllipse(128, 76, 30, 30, palette::ORANGE);
    c.fillEllipse(128, 73, 27, 27, palette::GOLD);
    c.fillEllipse(120, 62, 9, 9, palette::PALE_YELLOW);
    // Cuts the stripes out of the sun by copying the background back from column 0, which holds
    // nothing but the gradient. The gaps start at y = 74, 80, 86 and so on and grow from 1 to 6
    // rows. This has to run before the peaks are drawn, or they would be striped too.
    for (int y = 74, gap = 1; y < 108; y += 6, gap++)
        for (int g = 0; g < gap; g++)
            for (int x = 90; x < 166; x++) c.set(x, y + g, c.get(0, y + g));
    c.fillPolygon({{82, 108}, {110, 82}, {124, 94}, {142, 74}, {174, 108}}, sf::Color(60, 30, 90));
    // The sun lights the peaks from the left: their right faces lie in shade.
    const sf::Color shade(40, 20, 64);
    c.fillPolygon({{110, 82}, {124, 94}, {118, 102}, {113, 108}, {110, 108}}, shade);
    c.fillPolygon({{142, 74}, {174, 108}, {150, 108}, {146, 92}}, shade);
    // The snow goes on after the shade because it covers the same summits. Each cap is painted
    // whole in white, then its right part is repainted to follow the light.
    c.fillPolygon({{104, 88}, {110, 82}, {116, 88}}, palette::WHITE);
    c.fillPolygon({{110, 82}, {116, 88}, {112, 88}}, palette::SKY_LIGHT);
    c.fillPolygon({{136, 81}, {142, 74}, {148, 81}}, palette::WHITE);
    c.fillPolygon({{142, 74}, {148, 81}, {144, 81}}, palette::SKY_LIGHT);
    // A thin horizon under the range.
    c.fillRect(78, 108, 100, 1, sf::Color(90, 50, 120));
    const int rows[7] = {3, 3, 3, 3, 3, 3, 3};
    const Canvas word = bigWord("zenterra", 3, rows, palette::PALE_YELLOW, palette::ORANGE, 26, 0);
    // The word canvas is 8 * 26 + 4 = 212 wide, so plain centring gives 22. It ends in the empty
    // gap after the last letter, which would make the word look too far left, hence the extra 4.
    c.blit(word, (256 - int(word.width())) / 2 + 4, 120);
    const std::string line = "games";
    pixelfont::write(c, (256 - pixelfont::textWidth(line)) / 2, 160, line, palette::SKY_LIGHT, palette::INK);
    return c;
}

// --- title ---------------------------------------------------------------------------------

void cloud(Canvas& c, float x, float y, float size, int wrapLeft, int wrapWidth) {
    // Draws the cloud three times, one wrapWidth apart, and keeps only the pixels inside the band.
    // A cloud running over the right edge therefore comes back in at the left edge, and the
    // neighbouring pictures on the sheet stay untouched.
    for (int copy = -1; copy <= 1; copy++) {
        const float cx = x + copy * wrapWidth;
        Canvas puff(unsigned(size * 4), unsigned(size * 2));
        const float s = size;
        puff.fillEllipse(s * 1.2f, s * 1.2f, s * 0.8f, s * 0.6f, palette::CLOUD_SHADE);
        puff.fillEllipse(s * 2.0f, s * 0.95f, s * 0.9f, s * 0.8f, palette::CLOUD_SHADE);
        puff.fillEllipse(s * 2.8f, s * 1.2f, s * 0.8f, s * 0.6f, palette::CLOUD_SHADE);
        // The bright puffs are smaller and sit a little higher than the shaded ones beneath, so a
        // rim of shade is left along the underside.
        puff.fillEllipse(s * 1.2f, s * 1.1f, s * 0.7f, s * 0.5f, palette::CLOUD);
        puff.fillEllipse(s * 2.0f, s * 0.85f, s * 0.8f, s * 0.7f, palette::CLOUD);
        puff.fillEllipse(s * 2.8f, s * 1.1f, s * 0.7f, s * 0.5f, palette::CLOUD);
        for (int py = 0; py < int(puff.height()); py++)
            for (int px = 0; px < int(puff.width()); px++) {
                const int tx = int(cx) + px;
                if (tx >= wrapLeft && tx < wrapLeft + wrapWidth) c.blend(tx, int(y) + py, puff.get(px, py));
            }
    }
}

// The title band: sky, clouds, two rows of hills, a road where the karts parade and a meadow.
// Everything repeats every 512 pixels so the band scrolls without a seam.
void titleBand(Canvas& c, int left, int top) {
    constexpr int W = 512, H = 224;
    // The sky needs only 120 rows: the far ridge reaches down to row 114 at the lowest, and the
    // hills fill everything below it.
    c.gradientRect(left, top, W, 120, sf::Color(70, 130, 240), palette::SKY_LIGHT);
    const float clouds[6][3] = {{20, 18, 9}, {150, 40, 7}, {260, 12, 10}, {370, 50, 6}, {430, 26, 8}, {90, 70, 5}};
    for (const auto& k : clouds) cloud(c, left + k[0], top + k[1], k[2], left, W);
    for (int x = 0; x < W; x++) {
        const int far = int(96 + 10 * periodicWave(x, W, 3, 0.3f));
        // Half the band's width is still a divisor of it, so the near hills run through their
        // shape twice and meet at the seam. Their ridge stays between rows 106 and 130, above the
        // meadow that starts at 140.
        const int near = int(118 + 8 * periodicWave(x, W / 2, 2, 1.7f));
        for (int y = far; y < H; y++) c.set(left + x, top + y, y < far + 2 ? mix(HILL_FAR, palette::WHITE, 0.3f) : HILL_FAR);
        for (int y = near; y < H; y++) c.set(left + x, top + y, y < near + 2 ? mix(HILL_NEAR, palette::WHITE, 0.25f) : HILL_NEAR);
    }
    // Trees on the near hills.
    for (int i = 0; i < 16; i++) {
        // Multiplying by 97, which shares no factor with 512, scatters the trees without putting
        // two on the same spot: 13, 110, 207, 304, 401, 498, then 595 - 512 = 83.
        const int x = (i * 97 + 13) % W;
        // This has to be the same formula as the near ridge above, otherwise the trees would float
        // or sink when the hills are changed. The tree covers rows y - 10 to y + 3, so its trunk
        // is rooted just below the ridge line.
        const int y = int(118 + 8 * periodicWave(x, W / 2, 2, 1.7f));
        for (int copy = -1; copy <= 1; copy++) {
            const int tx = x + copy * W;
            if (tx < -6 || tx > W + 6) continue;
            Canvas tree(10, 14);
            tree.fillRect(4, 9, 2, 5, palette::BROWN);
            tree.fillEllipse(5, 5, 4.5f, 5, GRASS_DARK);
            tree.fillEllipse(4, 4, 2.5f, 3, GRASS);
            tree.outline(palette::INK);
            for (int py = 0; py < 14; py++)
                for (int px = 0; px < 10; px++)
                    if (tx - 5 + px >= 0 && tx - 5 + px < W) c.blend(left + tx - 5 + px, top + y - 10 + py, tree.get(px, py));
        }
    }
    // Meadow, the road with kerbs and a dashed centre line, and the meadow in front.
    c.fillRect(left, top + 140, W, 84, GRASS);
    // The specks are sown before the road is painted. Rows 149 and 200 receive some as well, and
    // the kerbs then cover them.
    for (int x = 0; x < W; x++) {
        for (int y = 140; y < 150; y += 3)
            if ((x + y * 5) % 17 == 0) c.set(left + x, top + y, GRASS_DARK);
        for (int y = 200; y < H; y += 3)
            if ((x * 3 + y * 7) % 13 == 0) c.set(left + x, top + y, GRASS_DARK);
    }
    c.fillRect(left, top + 152, W, 46, ROAD);
    c.fillRect(left, top + 152, W, 3, ROAD_DARK);
    for (int x = 0; x < W; x++) {
        // Kerb colours repeat every 16 pixels and the dashes below every 32. Both divide 512, so
        // the pattern carries on across the seam; a new stripe width has to keep that property.
        const bool red = (x / 8) % 2 == 0;
        c.fillRect(left + x, top + 149, 1, 3, red ? palette::RED : palette::WHITE);
        c.fillRect(left + x, top + 198, 1, 3, red ? palette::RED : palette::WHITE);
        if ((x / 16) % 2 == 0) c.fillRect(left + x, top + 174, 1, 2, palette::WHITE);
    }
}

Canvas ralloraLogo() {
    Canvas logo(234, 76);
    const int rows[7] = {7, 7, 6, 7, 6, 7, 7};
    const Canvas word = bigWord("rallora", 4, rows, palette::PALE_YELLOW, palette::ORANGE, 30, 6);
    // A thick dark backing first so the letters read over the sky.
    Canvas backing(word.width() + 4, word.height() + 4);
    // The word sits at 2, 2 inside its backing, and the backing is placed 2 pixels left of and
    // above the word on the logo, so letters and silhouette coincide. With a word 222 wide, x0 is
    // 6, the backing goes to 5 and the word to 7. These offsets have to change together.
    backing.blit(word, 2, 2);
    for (int y = 0; y < int(backing.height()); y++)
        for (int x = 0; x < int(backing.width()); x++)
            if (backing.get(x, y).a) backing.set(x, y, palette::INK);
    backing.outline(palette::INK);
    const int x0 = (234 - int(word.width())) / 2;
    logo.blit(backing, x0 - 1, 1);
    logo.blit(word, x0 + 1, 3);
    // A chequered strip under the name.
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 176; x++) {
            // The strip leans like the letters: its top row is moved 4 pixels right and its bottom
            // row 0. The chequer is worked out from x and not px, so the squares slant along with
            // it.
            const int px = 30 + x + (8 - y) / 2, py = 64 + y;
            logo.set(px, py, ((x / 4) + (y / 4)) % 2 ? palette::WHITE : palette::INK);
        }
    logo.outline(palette::INK);
    return logo;
}

// --- standings -------------------------------------------------------------------------------

void standingsBand(Canvas& c, int left, int top) {
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 512; x++) {
            // Crossing two sets of diagonal stripes gives diamonds that repeat every 32 pixels
            // both ways, so the 512 x 256 band tiles. Adding 512 keeps x - y from going negative,
            // where integer division rounds towards zero and would make one stripe too wide; as
            // 512 / 32 is even, the colours do not change.
            const bool light = (((x + y) / 32) + ((x - y + 512) / 32)) % 2 == 0;
            c.set(left + x, top + y, light ? sf::Color(60, 90, 190) : sf::Color(44, 70, 160));
        }
}

void standingsPanel(Canvas& c, int left, int top) {
    // Table body: the rows of text sit at y = 84 + 12k, the title line at y = 55.
    const sf::IntRect table(6, 46, 245, 150);
    c.fillRect(left + table.left, top + table.top, table.width, table.height, sf::Color(12, 14, 44, 235));
    c.strokeRect(left + table.left, top + table.top, table.width, table.height, palette::WHITE);
    c.strokeRect(left + table.left + 1, top + table.top + 1, table.width - 2, table.height - 2, palette::SKY);
    c.fillRect(left + 10, top + 70, 237, 1, palette::SKY);
    // Shades every second one of the eight rows. A stripe starts 2 pixels above its text: for k =
    // 2 it begins at 82 + 24 = 106 and the text at 108.
    for (int k = 0; k < 8; k += 2) c.fillRect(left + 10, top + 82 + 12 * k, 237, 12, sf::Color(30, 36, 90, 235));
    // Title plate.
    c.fillRect(left + 64, top + 10, 128, 22, palette::RED);
    c.fillRect(left + 64, top + 10, 128, 3, mix(palette::RED, palette::WHITE, 0.4f));
    c.fillRect(left + 64, top + 29, 128, 3, palette::RED_DARK);
    const std::string title = "standings";
    pixelfont::write(c, left + 128 - pixelfont::textWidth(title) / 2, top + 17, title, palette::WHITE, palette::INK);
    // The outline runs before the chequered strips are drawn, so it works on the table and the
    // title plate alone.
    c.outline(sf::IntRect(left, top, 256, 224), palette::INK);
    // Chequered strips along the top and bottom of the screen.
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 256; x++) {
            const sf::Color chequer = ((x / 3) + (y / 3)) % 2 ? palette::WHITE : palette::INK;
            c.set(left + x, top + y, chequer);
            c.set(left + x, top + 218 + y, chequer);
        }
}

// --- player selection ---------------------------------------------------------------------------

const int CELL_X[4] = {37, 85, 133, 181};
// The columns are 48 apart and the rows 64. A window of 38 plus a 3-pixel frame on both sides
// takes 44, which leaves 4 pixels between neighbouring frames.
const int CELL_Y[2] = {64, 128};
const sf::IntRect FRAME_HOLE(0, 14, 38, 35);  // relative to a cell origin
const sf::IntRect BANNER_HOLE(80, 24, 96, 16);

void selectionBackground(Canvas& c) {
    c.gradientRect(0, 0, 256, 224, sf::Color(70, 40, 140), sf::Color(20, 30, 90));
    for (int y = 0; y < 224; y++)
        for (int x = 0; x < 256; x++)
            if ((x + y) % 8 == 0) c.set(x, y, sf::Color(90, 60, 170));
    // Top bar behind the banner, with a chequered trim.
    c.fillRect(0, 16, 256, 32, palette::NAVY);
    for (int x = 0; x < 256; x++)
        for (int y = 0; y < 4; y++) {
            const sf::Color chequer = ((x / 4) + (y / 2)) % 2 ? palette::WHITE : palette::INK;
            c.set(x, 14 + y, chequer);
            c.set(x, 46 + y, chequer);
        }
    c.strokeRect(BANNER_HOLE.left - 2, BANNER_HOLE.top - 2, BANNER_HOLE.width + 4, BANNER_HOLE.height + 4, palette::GOLD);
    // Frames around each cell's window.
    for (int row = 0; row < 2; row++)
        for (int col = 0; col < 4; col++) {
            const int x = CELL_X[col] + FRAME_HOLE.left, y = CELL_Y[row] + FRAME_HOLE.top;
            // The fill covers the window area as well as the frame, and the rings go on top of it.
            // The window is emptied later, so the punching has to stay after this loop.
            c.fillRect(x - 3, y - 3, FRAME_HOLE.width + 6, FRAME_HOLE.height + 6, palette::GOLD_DARK);
            c.strokeRect(x - 3, y - 3, FRAME_HOLE.width + 6, FRAME_HOLE.height + 6, palette::INK);
            c.strokeRect(x - 2, y - 2, FRAME_HOLE.width + 4, FRAME_HOLE.height + 4, palette::GOLD);
            c.strokeRect(x - 1, y - 1, FRAME_HOLE.width + 2, FRAME_HOLE.height + 2, palette::INK);
        }
    // Punch the windows through which the cells and the banner show.
    for (int row = 0; row < 2; row++)
        for (int col = 0; col < 4; col++)
            for (int y = 0; y < FRAME_HOLE.height; y++)
                for (int x = 0; x < FRAME_HOLE.width; x++)
                    c.set(CELL_X[col] + FRAME_HOLE.left + x, CELL_Y[row] + FRAME_HOLE.top + y, sf::Color::Transparent);
    // The holes are written with set, because blending a fully transparent colour would leave the
    // bar behind the banner visible.
    for (int y = 0; y < BANNER_HOLE.height; y++)
        for (int x = 0; x < BANNER_HOLE.width; x++)
            c.set(BANNER_HOLE.left + x, BANNER_HOLE.top + y, sf::Color::Transparent);
    // Bottom strip: the game writes the highlighted driver's name on its left and shows the
    // confirmation sign on its right.
    c.fillRect(0, 188, 256, 36, palette::NAVY);
    for (int x = 0; x < 256; x++)
        for (int y = 0; y < 4; y++)
            c.set(x, 186 + y, ((x / 4) + (y / 2)) % 2 ? palette::WHITE : palette::INK);
}

// Behind each driver: a little stage with a spotlight.
void cellFrame(Canvas& c, int left, int top) {
    // The 38 x 35 size has to match FRAME_HOLE, since this stage is what fills the punched
    // windows.
    c.gradientRect(left, top, 38, 35, sf::Color(30, 50, 130), sf::Color(90, 140, 230));
    c.fillEllipse(left + 19.0f, top + 12.0f, 12, 12, sf::Color(255, 255, 255, 40));
    c.fillRect(left, top + 26, 38, 9, sf::Color(60, 40, 100));
    c.fillEllipse(left + 19.0f, top + 30.0f, 14, 3.5f, sf::Color(140, 120, 200));
    c.strokeRect(left, top, 38, 35, palette::WHITE);
}

void scrollingBanner(Canvas& c, int left, int top) {
    c.gradientRect(left, top, 256, 16, palette::GOLD, palette::ORANGE);
    // Two copies of the message, 128 pixels apart, so every jump of the scroll lands on the same text.
    const std::string message = "pick a racer";
    // The banner is 256 wide and its window 96, so the window can slide by up to a whole 128-pixel
    // repeat and still stay on the picture: 128 + 96 = 224.
    for (int copy = 0; copy < 2; copy++)
        pixelfont::write(c, left + copy * 128 + 2, top + 4, message, palette::WHITE, palette::RED_DARK);
}

void tag(Canvas& c, const sf::IntRect& r, const std::string& text, sf::Color fill) {
    c.fillRect(r.left, r.top, r.width, r.height, fill);
    c.strokeRect(r.left, r.top, r.width, r.height, palette::INK);
    // The + 1 rounds an odd remainder up, so a spare pixel ends up on the left of the text: 7
    // spare pixels put 4 before it and 3 after.
    pixelfont::write(c, r.left + (r.width - pixelfont::textWidth(text) + 1) / 2, r.top + 1, text, palette::WHITE);
}

void onePlayerMarker(Canvas& c, int left, int top) {
    // Each string is one row of 16 pixels, and each letter is looked up in the colour list below.
    // The dots have no entry there. The arrow's tip is in columns 7 and 8, the middle of the
    // marker.
    const std::vector<std::string> marker = {
        "..kkkkkkkkkkkk..",
        "..krrwrrwwwrrk..",
        "..krwwrrwrrwrk..",
        "..krrwrrwwwrrk..",
        "..krrwrrwrrrrk..",
        "..kkkkrrrrkkkk..",
        "......krrk......",
        ".......kk.......",
    };
    c.pattern(left, top, marker, {{'k', palette::INK}, {'r', palette::RED}, {'w', palette::WHITE}});
}

// Player 2's marker: the same shape in blue, reading "2P".
void twoPlayerMarker(Canvas& c, int left, int top) {
    // Keep the 16 x 8 size and the tip position equal to player 1's marker, so that either one
    // points at the same spot.
    const std::vector<std::string> marker = {
        "..kkkkkkkkkkkk..",
        "..kbwwbbwwwbbk..",
        "..kbbbwbwbbwbk..",
        "..kbbwbbwwwbbk..",
        "..kbwwwbwbbbbk..",
        "..kkkkbbbbkkkk..",
        "......kbbk......",
        ".......kk.......",
    };
    c.pattern(left, top, marker, {{'k', palette::INK}, {'b', palette::BLUE}, {'w', palette::WHITE}});
}

}  // namespace

// Paints three sheets and saves each under outDir. The result is true only if all three were
// saved.
bool generateMenuPictures(const std::string& outDir) {
    bool ok = savePicture(splashLogo(), outDir, "assets/gui/zenterra_logo.png");

    // The positions below are the layout of the sheet, and code that cuts pieces out of it has to
    // use the same numbers. The pieces do not overlap: the logo ends at x = 239, the title band
    // covers 246 to 757, and the standings band starts at 764.
    Canvas start(1280, 528);
    start.blit(ralloraLogo(), 6, 16);
    titleBand(start, 246, 16);
    standingsBand(start, 764, 16);
    standingsPanel(start, 887, 301);
    // Calling savePicture before testing ok means that one failed save does not keep the later
    // pictures from being written.
    ok = savePicture(start, outDir, "assets/menu/start/background.png") && ok;

    Canvas selection(528, 224);
    selectionBackground(selection);
    cellFrame(selection, 281, 146);
    // The banner spans 272 to 527, exactly up to the right edge of the sheet, so widening it means
    // widening the canvas as well.
    scrollingBanner(selection, 272, 24);
    onePlayerMarker(selection, 352, 57);
    twoPlayerMarker(selection, 352, 67);
    tag(selection, sf::IntRect(376, 48, 34, 10), "ok?", palette::BLUE);
    tag(selection, sf::IntRect(376, 59, 34, 10), "ok!", palette::GREEN_DARK);
    ok = savePicture(selection, outDir, "assets/gui/player_selection.png") && ok;
    return ok;
}

}  // namespace assetgen
