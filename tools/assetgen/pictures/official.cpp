// The race official: a moustached referee in a striped shirt riding a small cloud. The body is
// rendered from a model; the props of each pose (flag, signs, fishing rod, light pole) are drawn
// over it.
#include "pictures/canvas.h"
#include "pictures/generators.h"
#include "pictures/model.h"
#include "pictures/palette.h"
#include "pictures/pixelfont.h"

namespace assetgen {

namespace {

// Each pose is drawn in a 40 x 32 cell. The generator steps 41 columns between the cells of the
// top row, so one empty column keeps neighbours apart.
constexpr int POSE_W = 40, POSE_H = 32;
const sf::Color SHIRT(236, 236, 240);
const sf::Color SKIN(250, 214, 170);
const sf::Color CAP(224, 44, 44);
const sf::Color POLE(150, 96, 50);
const sf::Color LAMP_OFF(64, 60, 76);

// In the model z points up and larger y is nearer the face: the peak, eyes, nose and moustache all
// have y above 4, in front of the head centred on y = 0.
Model officialModel() {
    Model m;
    const Vec3 puffs[5] = {{0, 0, 4}, {-7, 0, 5}, {7, 0, 5}, {-3, 1, 8}, {4, 1, 8}};
    const Vec3 sizes[5] = {{10, 7, 4}, {6, 5, 4}, {6, 5, 4}, {5, 4, 4}, {5, 4, 4}};
    for (int i = 0; i < 5; i++) m.ellipsoid(puffs[i], sizes[i], palette::CLOUD, 1);
    m.ellipsoid({0, 0, 12.5f}, {5.0f, 4.0f, 5.0f}, SHIRT, 2);
    m.ellipsoid({0, 0, 19.6f}, {5.6f, 5.0f, 5.2f}, SKIN, 3);
    m.ellipsoid({0, -0.6f, 24.6f}, {5.3f, 4.9f, 2.4f}, CAP, 4);
    m.box({0, 4.4f, 23.4f}, {3.8f, 2.0f, 0.4f}, shade(CAP, 0.75f), 4);
    // The two eyes are mirrored about x = 0, at -2 and +2.
    for (float side : {-1.0f, 1.0f})
        m.ellipsoid({side * 2.0f, 4.6f, 19.8f}, {0.8f, 0.5f, 1.1f}, palette::INK, 5).flat = true;
    m.ellipsoid({0, 5.2f, 18.4f}, {1.1f, 0.8f, 1.0f}, sf::Color(240, 150, 130), 5);
    m.ellipsoid({0, 4.8f, 17.2f}, {2.6f, 0.8f, 0.7f}, palette::WHITE, 6);
    return m;
}

// Referee stripes on the rendered shirt.
void stripeShirt(Canvas& c, const sf::IntRect& cell) {
    // Shirt pixels are found by exact colour, so this has to run straight after the model is
    // rendered and before any prop adds its own SHIRT pixels.
    const Ramp shirt = rampOf(SHIRT);
    for (int y = cell.top; y < cell.top + cell.height; y++)
        for (int x = cell.left; x < cell.left + cell.width; x++) {
            // The pixel is copied before the loop, so a darkened result is not compared again and
            // cannot be darkened twice. Counting from the cell's left edge, columns 0 and 1 of
            // every four turn dark and 2 and 3 stay light, which puts the stripes in the same
            // place in each pose.
            const sf::Color p = c.get(x, y);
            for (const sf::Color& tone : shirt.tone)
                if (p == tone && (x - cell.left) % 4 < 2) c.set(x, y, shade(p, 0.28f));
        }
}

void body(Canvas& c, const sf::IntRect& cell) {
    View view;
    // Portraits use 180 degrees for a front view, so 188 turns the official slightly aside.
    view.yaw = 188.0f;
    view.elevation = 10.0f;
    view.scale = 1.0f;
    view.anchor = {20.0f, 30.5f};
    renderModel(officialModel(), view, c, cell);
    stripeShirt(c, cell);
}

// Props are drawn on a layer of their own and contoured before they go over the body.
struct Props {
    // Coordinates on this layer count from the cell's corner, not from the sheet's.
    Canvas layer{POSE_W, POSE_H};
    // Two lines side by side make a sleeve two pixels thick. The 2 x 2 glove covers columns x1 to
    // x1 + 1 and rows y1 - 1 to y1.
    void arm(int x0, int y0, int x1, int y1) {
        layer.line(x0, y0, x1, y1, SHIRT);
        layer.line(x0 + 1, y0, x1 + 1, y1, SHIRT);
        layer.fillRect(x1, y1 - 1, 2, 2, palette::WHITE);
    }
    void pole(int x0, int y0, int x1, int y1, sf::Color colour = POLE) { layer.line(x0, y0, x1, y1, colour); }
    // Call this last, once every prop is on the layer. Outlining before the blit makes the contour
    // follow the props alone, even where they cross the body.
    void finish(Canvas& c, const sf::IntRect& cell) {
        layer.outline(palette::INK);
        c.blit(layer, cell.left, cell.top);
    }
};

void chequeredFlag(Canvas& layer, int left, int top, int wave) {
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 11; x++) {
            // Groups of three columns alternate between the upper and lower position. With wave 0,
            // columns 0-2 stay up and 3-5 drop one row; with wave 2, column 0 stays up and 1-3
            // drop. The cloth therefore needs nine rows.
            const int dy = (x + wave) % 6 < 3 ? 0 : 1;
            const bool dark = ((x / 2) + (y / 2)) % 2 == 0;
            layer.set(left + x, top + y + dy, dark ? palette::INK : palette::WHITE);
        }
}

// The frame indexes three-entry arrays, so it must be 0, 1 or 2.
void flagPose(Canvas& c, const sf::IntRect& cell, int frame) {
    body(c, cell);
    Props p;
    const int tipX[3] = {20, 26, 36}, tipY[3] = {2, 1, 3};
    p.arm(26, 16, 28, 12);
    p.pole(28, 13, tipX[frame], tipY[frame]);
    // In frame 2 the pole tip is at column 36, where an 11-wide flag would run past the 40-wide
    // layer, so it hangs to the left over columns 25-35. The other frames fly it to the right.
    chequeredFlag(p.layer, frame == 2 ? tipX[frame] - 11 : tipX[frame], tipY[frame], frame * 2);
    p.finish(c, cell);
}

void wrongWaySign(Canvas& layer, int left, int top) {
    layer.fillRect(left, top, 17, 12, palette::RED);
    layer.strokeRect(left, top, 17, 12, palette::WHITE);
    // A U-turn arrow: up, over and back down with the head pointing down.
    const std::vector<std::string> arrow = {
        "..#####..",
        ".##...##.",
        ".#.....#.",
        ".#.....#.",
        ".#....###",
        ".#.....#.",
    };
    // The 9 x 6 arrow is centred on the 17 x 12 board: four columns remain on each side and three
    // rows above and below.
    layer.pattern(left + 4, top + 3, arrow, {{'#', palette::WHITE}});
}

void wrongWayPose(Canvas& c, const sf::IntRect& cell, int frame) {
    body(c, cell);
    Props p;
    // Frames here are 3 and 4, the column numbers on the sheet. Frame 3 has the hand at row 13 and
    // the sign at row 1; frame 4 has them at rows 12 and 2.
    const int tilt = frame == 3 ? 0 : 2;
    p.arm(25, 17, 27, 13 - tilt / 2);
    wrongWaySign(p.layer, 22, 1 + tilt / 2);
    p.finish(c, cell);
}

// Start and go: a pole to the left edge at mid height, where the light panel hangs.
void lightPolePose(Canvas& c, const sf::IntRect& cell, bool cheering) {
    body(c, cell);
    Props p;
    p.arm(15, 17, 11, 16);
    // Two lines one row apart give a two-pixel pole that reaches column 0.
    p.pole(12, 16, 0, 15);
    p.pole(12, 17, 0, 16);
    if (cheering) p.arm(25, 16, 29, 9);
    p.finish(c, cell);
}

void pickUpPose(Canvas& c, const sf::IntRect& cell) {
    body(c, cell);
    Props p;
    p.arm(26, 16, 28, 12);
    p.pole(28, 13, 37, 2);
    // The line drops to row 31, the last of the cell, and the small weight covers rows 29-30
    // around it.
    p.pole(37, 2, 37, 31, palette::GREY);
    p.layer.fillRect(36, 29, 3, 2, palette::GREY);
    p.finish(c, cell);
}

void lapPose(Canvas& c, const sf::IntRect& cell) {
    body(c, cell);
    Props p;
    p.arm(26, 17, 25, 11);
    // The pole runs up to row 0. The board is a separate picture made by lapSign.
    p.pole(25, 12, 25, 0);
    p.pole(26, 12, 26, 0);
    p.finish(c, cell);
}

void lapSign(Canvas& c, int left, int top, int lap) {
    c.fillRect(left, top, 30, 16, palette::WHITE);
    c.strokeRect(left, top, 30, 16, palette::INK);
    c.strokeRect(left + 1, top + 1, 28, 14, palette::BLUE);
    // Characters advance nine pixels, so "2/5" ends at left + 26, inside the blue frame. A
    // two-digit lap would run over the edge.
    pixelfont::write(c, left + 2, top + 4, std::to_string(lap) + "/5", palette::INK);
}

void lightPanel(Canvas& c, int left, int top, int lit) {
    c.fillRect(left, top, 8, 24, palette::INK_SOFT);
    c.strokeRect(left, top, 8, 24, palette::INK);
    for (int lamp = 0; lamp < 3; lamp++) {
        // Values 0 to 2 light that many lamps from the top in red. Value 3 is the go signal: the
        // upper two go dark and only the bottom lamp shows, in green.
        const bool on = lit == 3 ? lamp == 2 : lamp < lit;
        const sf::Color colour = !on ? LAMP_OFF : lit == 3 ? palette::GREEN : palette::RED;
        const float cy = top + 4.0f + lamp * 8.0f;
        c.fillEllipse(left + 4.0f, cy, 2.8f, 2.8f, colour);
        if (on) c.set(left + 3, int(cy) - 1, palette::WHITE);
    }
}

}  // namespace

bool generateOfficialPictures(const std::string& outDir) {
    Canvas c(208, 104);
    // The loop counter picks both the column and the animation frame, so flag frames 0-2 and sign
    // frames 3-4 fill the top row in order.
    for (int k = 0; k < 3; k++) flagPose(c, sf::IntRect(1 + 41 * k, 1, POSE_W, POSE_H), k);
    for (int k = 3; k < 5; k++) wrongWayPose(c, sf::IntRect(1 + 41 * k, 1, POSE_W, POSE_H), k);
    lightPolePose(c, sf::IntRect(1, 34, POSE_W, POSE_H), false);
    lightPolePose(c, sf::IntRect(43, 34, POSE_W, POSE_H), true);
    pickUpPose(c, sf::IntRect(89, 34, POSE_W, POSE_H));
    lapPose(c, sf::IntRect(3, 68, POSE_W, POSE_H));
    // Signs show laps 2 to 5, since k starts at 0. A step of 31 leaves one column between the
    // 30-wide boards.
    for (int k = 0; k < 4; k++) lapSign(c, 43 + 31 * k, 76, k + 2);
    for (int k = 0; k < 4; k++) lightPanel(c, 168 + 9 * k, 69, k);
    return savePicture(c, outDir, "assets/misc/cloudmarshal.png");
}

}  // namespace assetgen
