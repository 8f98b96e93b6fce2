// The kart sheets: every view of every driver rendered from one model, so the turn reads
// smoothly from the back (frame 0) through the side to the front (frame 11).
#include <iostream>

#include "pictures/characters.h"
#include "pictures/generators.h"
#include "pictures/portraits.h"

namespace assetgen {

namespace {

constexpr int FRAME = 32;
constexpr int VIEWS = 12;
constexpr int TOP_ROW_FRAMES = 5;
const sf::Vector2f KART_ANCHOR(16.0f, 28.5f);
constexpr float KART_SCALE = 1.1f;

// The turn angle each view shows. Frames 0 to 7 step by a sixteenth of a half turn, the rest
// share two sectors each of the animator's view table, so they sit between those sectors;
// frame 11 is straight from the front.
const float VIEW_YAWS[VIEWS] = {0, 11.25f, 22.5f, 33.75f, 45, 56.25f, 67.5f, 84.375f, 106.875f, 129.375f, 151.875f, 180};

// A little extra turn of the body in the drift frame, so it reads as a slide.
constexpr float DRIFT_EXTRA_YAW = 6.0f;
constexpr int DRIFT_FRAME = 4;

void drawKartView(Canvas& sheet, const Model& kart, int column, int row, float yaw, float elevation) {
    View view;
    view.yaw = yaw;
    view.elevation = elevation;
    view.scale = KART_SCALE;
    view.anchor = KART_ANCHOR;
    renderModel(kart, view, sheet, sf::IntRect(column * FRAME, row * FRAME, FRAME, FRAME));
}

// Checks that no view touches the frame's left, right or top edge, where it would be cut.
void warnIfClipped(const Canvas& sheet, const std::string& name) {
    for (int f = 0; f < VIEWS + TOP_ROW_FRAMES; f++) {
        const int row = f < VIEWS ? 1 : 0, column = f < VIEWS ? f : f - VIEWS;
        const int x0 = column * FRAME, y0 = row * FRAME;
        for (int i = 0; i < FRAME; i++) {
            if (sheet.get(x0, y0 + i).a || sheet.get(x0 + FRAME - 1, y0 + i).a || sheet.get(x0 + i, y0).a) {
                std::cerr << "warning: " << name << " frame " << column << " of row " << row << " touches its edge"
                          << std::endl;
                break;
            }
        }
    }
}

Canvas kartSheet(const Character& character) {
    Canvas sheet(FRAME * VIEWS, FRAME * 2);
    const Model kart = kartModel(character);
    for (int f = 0; f < VIEWS; f++) {
        const float yaw = VIEW_YAWS[f] + (f == DRIFT_FRAME ? DRIFT_EXTRA_YAW : 0.0f);
        drawKartView(sheet, kart, f, 1, yaw, 22.0f);
    }
    // Top row: three portraits and two showroom views of the kart.
    drawPortrait(sheet, sf::IntRect(0, 0, FRAME, FRAME), character, Expression::NORMAL);
    drawPortrait(sheet, sf::IntRect(FRAME, 0, FRAME, FRAME), character, Expression::HAPPY);
    drawPortrait(sheet, sf::IntRect(2 * FRAME, 0, FRAME, FRAME), character, Expression::SAD);
    drawKartView(sheet, kart, 3, 0, 135.0f, 40.0f);
    drawKartView(sheet, kart, 4, 0, 225.0f, 40.0f);
    return sheet;
}

}  // namespace

bool generateDriverSheets(const std::string& outDir) {
    bool ok = true;
    for (const Character& character : characters()) {
        const Canvas sheet = kartSheet(character);
        warnIfClipped(sheet, character.sheetFile);
        ok = savePicture(sheet, outDir, character.sheetFile) && ok;
    }
    // The camera pseudo-driver uses a sheet of the same layout with nothing on it.
    ok = savePicture(Canvas(FRAME * VIEWS, FRAME * 2), outDir, "assets/drivers/invisible.png") && ok;
    return ok;
}

}  // namespace assetgen
