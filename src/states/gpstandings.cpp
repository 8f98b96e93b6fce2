/*
 * Steps through timed and key-driven phases to show a race's points being added to the shared
 * standings. init() works out racePoints, update() drives the timed phases, and handleEvent()
 * leaves the two that wait for a key. Rows are hidden and shown through visibleRows alone, and
 * addPoints() runs when that count is 0, so the re-sort is not seen. Until then racePoints matches
 * the standings index by index; afterwards it does not, and the drawing leaves it out. init() has
 * to run before the first update, because it fills racePoints.
 */
#include "states/gpstandings.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Sprite.hpp>

#include <algorithm>
#include <iostream>

#include "app/game.h"
#include "audio/audio.h"
#include "gui/picturefile.h"
#include "gui/textutils.h"
#include "input/input.h"

// Indexed by place counted from 0: the winner at index 0 gets 10, index 7 gets 0.
const StateGPStandings::RacePoints StateGPStandings::POINTS_PER_POSITION = {10, 8, 6, 4,
                                                                            3,  2, 1, 0};
const sf::Time StateGPStandings::TIME_FADE = sf::seconds(1.0f);
const sf::Time StateGPStandings::TIME_PER_PLAYER = sf::seconds(0.1f);

// Written as pixels of a 256 by 224 screen, so the layout follows the window: 24/256 of a
// 1024-pixel width is 96.
const sf::Vector2f StateGPStandings::ABS_ROUND_ID(24.0f / 256.0f, 55.0f / 224.0f);
const sf::Vector2f StateGPStandings::REL_CIRCUIT_NAME(88.0f / 256.0f, 0.0f);
const sf::Vector2f StateGPStandings::ABS_CUP_NAME(0.5f, 36.0f / 224.0f);
const sf::Vector2f StateGPStandings::ABS_SCOREBOARD_0(48.0f / 256.0f, 84.0f / 224.0f);
const sf::Vector2f StateGPStandings::REL_SCOREBOARD_DX_DRIVER(16.0f / 256.0f, 0.0f);
const sf::Vector2f StateGPStandings::REL_SCOREBOARD_DX_POINTS(120.0f / 256.0f, 0.0f);
const sf::Vector2f StateGPStandings::REL_SCOREBOARD_DY(0.0f, 12.0f / 224.0f);

sf::Texture StateGPStandings::assetBackground;
sf::Texture StateGPStandings::assetStandings;

namespace {
constexpr float OPAQUE = 255.0f;
constexpr int POINTS_DIGITS = 2;

sf::Vector2f scaled(const sf::Vector2f& fraction, const sf::Vector2f& size) {
    return {fraction.x * size.x, fraction.y * size.y};
}
}  // namespace

void StateGPStandings::loadAssets(const std::string& file, const sf::IntRect& backgroundRect,
                                  const sf::IntRect& standingsRect) {
    sf::Image image;
    PictureFile::loadImage(image, file);
    PictureFile::cutTexture(assetBackground, image, backgroundRect);
    // backgroundOffset runs outside the texture; without repetition the edge pixels would be
    // smeared there.
    assetBackground.setRepeated(true);
    PictureFile::cutTexture(assetStandings, image, standingsRect);
}

// Only the addresses are kept, so the ranking must live until init() has read it and the standings
// as long as this state.
StateGPStandings::StateGPStandings(Game& game, const RaceRankingArray& positions,
                                   Standings& gpPoints, int circuitIndex, int playerIndex)
    : State(game),
      positions(&positions),
      gpPoints(&gpPoints),
      circuitIndex(circuitIndex),
      playerIndex(playerIndex) {}

// secondPlayerIndex is left alone here, so setSecondPlayer() may be called before or after.
void StateGPStandings::init() {
    visibleRows = NUM_DRIVERS;
    frameCount = 0;
    phaseTime = sf::Time::Zero;
    backgroundOffset = 0.0f;
    phase = FADE_IN;
    // Worked out once: a missing driver is reported once, not on every drawn frame.
    racePoints = racePointsOf(*positions, *gpPoints);
    // Must follow racePointsOf(): both arrays are reordered together to keep their indexes
    // matched.
    orderFirstTable(*gpPoints, racePoints);
}

// Before the first race's points every total is nought, and the order they stand in means
// nothing: the table opens in this race's order (ties as they stood), which the points then
// keep.
void StateGPStandings::orderFirstTable(Standings& standings, RacePoints& points) {
    const bool nothingYet = std::all_of(standings.begin(), standings.end(),
                                        [](const auto& entry) { return entry.second == 0; });
    if (!nothingYet) return;
    // Indexes are sorted instead of entries, so one order can be applied to both arrays: points 4,
    // 10, 6 give the order 1, 2, 0.
    std::array<std::size_t, NUM_DRIVERS> order{};
    for (std::size_t k = 0; k < order.size(); k++) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return points[a] > points[b]; });
    // Read from copies, since writing in place would overwrite entries still to be moved.
    const Standings before = standings;
    const RacePoints pointsBefore = points;
    for (std::size_t k = 0; k < order.size(); k++) {
        standings[k] = before[order[k]];
        points[k] = pointsBefore[order[k]];
    }
}

// ---------------------------------------------------------------------------------------------
// Points

StateGPStandings::RacePoints StateGPStandings::racePointsOf(const RaceRankingArray& positions,
                                                            const Standings& standings) {
    // Starts at zero, so a driver skipped below scores 0.
    RacePoints points{};
    for (std::size_t k = 0; k < standings.size(); k++) {
        const auto place = std::find(positions.begin(), positions.end(), standings[k].first);
        // A null driver is refused even if the ranking holds a null as well, which the search
        // would match.
        if (standings[k].first == nullptr || place == positions.end()) {
            std::cerr << "Error: Unable to find player in race ranking array" << std::endl;
            continue;
        }
        points[k] = POINTS_PER_POSITION[static_cast<std::size_t>(place - positions.begin())];
    }
    return points;
}

// Call it once per race, with points still in the standings' order. Totals 10, 8, 6 with points 1,
// 10, 6 become 11, 18, 12 and are sorted to 18, 12, 11; points itself is not reordered.
void StateGPStandings::addPoints(Standings& standings, const RacePoints& points) {
    for (std::size_t k = 0; k < standings.size(); k++) standings[k].second += points[k];
    // An insertion sort moves an entry only past entries with fewer points: ties keep their
    // order from before the race.
    for (std::size_t i = 1; i < standings.size(); i++) {
        // Held aside while larger-scoring places open up: in 11, 18, 12 the 18 passes 11, then the
        // 12 passes 11 and stops behind 18.
        const auto moving = standings[i];
        std::size_t j = i;
        while (j > 0 && standings[j - 1].second < moving.second) {
            standings[j] = standings[j - 1];
            j--;
        }
        standings[j] = moving;
    }
}

// ---------------------------------------------------------------------------------------------
// Phases

bool StateGPStandings::update(const sf::Time& deltaTime) {
    // Advanced before the switch, so a phase entered during this update still has zero time when
    // it ends; handleEvent() relies on that.
    phaseTime += deltaTime;
    backgroundOffset -= BACKGROUND_SPEED * deltaTime.asSeconds();
    // Counts updates, not time, so the blink's pace follows the update rate.
    frameCount++;
    switch (phase) {
        case FADE_IN:
            if (phaseTime > TIME_FADE) enterPhase(OLD_TOTALS);
            break;
        case HIDING_ROWS:
        case SHOWING_ROWS:
            // At most one row changes per update, however long the update was; the time left over
            // is dropped.
            if (phaseTime > TIME_PER_PLAYER) stepRows();
            break;
        case FADE_OUT:
            if (phaseTime > TIME_FADE) game.popState();
            break;
        // These two have no time limit: only a key in handleEvent() ends them.
        case OLD_TOTALS:
        case WAITING:
            break;
    }
    return true;
}

// Phase and clock change together, because the fades and the key check measure time from the
// phase's start.
void StateGPStandings::enterPhase(Phase next) {
    phase = next;
    phaseTime = sf::Time::Zero;
}

// One row goes (from the top) or comes back (from the bottom); the points are added while the
// table is empty.
void StateGPStandings::stepRows() {
    phaseTime = sf::Time::Zero;
    if (phase == HIDING_ROWS) {
        // With 8 rows, eight steps hide them, the ninth finds none left and silently adds the
        // points, and the tenth shows the first row again.
        if (visibleRows > 0) {
            visibleRows--;
            Audio::play(SFX::MENU_MOVE);
        } else {
            phase = SHOWING_ROWS;
            // The phase has already moved on, so later steps cannot add the points twice.
            addPoints(*gpPoints, racePoints);
        }
        return;
    }
    visibleRows++;
    Audio::play(SFX::MENU_MOVE);
    // The clock was reset at the top of this step, so setting the phase directly equals
    // enterPhase().
    if (visibleRows >= NUM_DRIVERS) phase = WAITING;
}

bool StateGPStandings::isAdvanceKey(const sf::Event& event) {
    for (const Key key : {Key::ACCEPT, Key::CANCEL, Key::MENU_UP, Key::MENU_DOWN, Key::MENU_LEFT,
                          Key::MENU_RIGHT}) {
        if (Input::pressed(event, key)) return true;
    }
    return false;
}

void StateGPStandings::handleEvent(const sf::Event& event) {
    // A key in the very step that changed the phase belongs to the screen before.
    if (phaseTime == sf::Time::Zero) return;
    // Keys during fades and row steps are ignored, so the animation cannot be cut short and the
    // points are always added before leaving.
    if ((phase != OLD_TOTALS && phase != WAITING) || !isAdvanceKey(event)) return;
    enterPhase(phase == OLD_TOTALS ? HIDING_ROWS : FADE_OUT);
    Audio::play(SFX::MENU_SELECTION);
}

// ---------------------------------------------------------------------------------------------
// Drawing

std::string StateGPStandings::nameColumn(int character) {
    // The range check also covers the -1 that drawRow() passes for an entry without a driver.
    std::string name = character >= 0 && character < NUM_DRIVERS
                           ? DRIVER_DISPLAY_NAMES[static_cast<std::size_t>(character)]
                           : std::string("?");
    name += ' ';
    // A name of 5 letters gets its space and 9 dots. Longer names stay whole, and the check keeps
    // the unsigned subtraction from wrapping round.
    if (name.size() < NAME_COLUMN_LENGTH) name.append(NAME_COLUMN_LENGTH - name.size(), '.');
    return name;
}

std::string StateGPStandings::pointsColumn(int total, int toCome, bool showToCome) {
    std::string text = std::to_string(total);
    // 7 becomes "07" while 12 stays as it is; with 10 to come the first reads "07 (10)".
    if (text.size() < POINTS_DIGITS) text.insert(0, POINTS_DIGITS - text.size(), '0');
    if (showToCome) text += " (" + std::to_string(toCome) + ")";
    return text;
}

// Half a second into either fade gives 255 * 0.5, cut to 127. Outside the fades the factor stays
// 0, and an update that overshoots TIME_FADE is held within 0 to 255.
int StateGPStandings::fadeAlpha(Phase phase, const sf::Time& phaseTime) {
    float factor = 0.0f;
    if (phase == FADE_IN) factor = 1.0f - phaseTime / TIME_FADE;
    if (phase == FADE_OUT) factor = phaseTime / TIME_FADE;
    if (factor <= 0.0f) return 0;
    return static_cast<int>(std::min(OPAQUE * factor, OPAQUE));
}

void StateGPStandings::draw(sf::RenderTarget& target) {
    const sf::Vector2f size(target.getSize());
    // At least 1, so an empty texture does not cause a division by zero.
    const float backgroundHeight =
        static_cast<float>(std::max(1u, assetBackground.getSize().y));
    // The band's height fills the window and the text shares its scale: 256 pixels in a window 896
    // high give 3.5.
    const float scale = size.y / backgroundHeight;
    target.clear(sf::Color::Black);
    drawBackground(target, scale);
    drawPanel(target);
    drawTitle(target, size, scale);
    for (int row = 0; row < NUM_DRIVERS; row++) {
        // Visible rows are the bottom ones: with 5 of 8 left, rows 3 to 7 are drawn.
        if (isRowVisible(row)) drawRow(target, size, scale, row);
    }
    // Drawn last so that it darkens everything beneath it.
    drawFade(target, size);
}

void StateGPStandings::drawBackground(sf::RenderTarget& target, float scale) const {
    const sf::Vector2u textureSize = assetBackground.getSize();
    // Only the left edge of the rectangle moves; its size stays that of the texture, and
    // repetition fills what lies outside.
    sf::Sprite band(assetBackground,
                    sf::IntRect(static_cast<int>(scale * backgroundOffset), 0,
                                static_cast<int>(textureSize.x), static_cast<int>(textureSize.y)));
    band.setScale(scale, scale);
    target.draw(band);
}

void StateGPStandings::drawPanel(sf::RenderTarget& target) const {
    // A whole number of screen pixels per panel pixel.
    const unsigned int panelScale =
        target.getSize().x / std::max(1u, assetStandings.getSize().x);
    // The integer division above drops the remainder: a 256-pixel panel in a window 1000 wide is
    // drawn at 3 times its size.
    sf::Sprite panel(assetStandings);
    panel.setScale(static_cast<float>(panelScale), static_cast<float>(panelScale));
    target.draw(panel);
}

void StateGPStandings::drawTitle(sf::RenderTarget& target, const sf::Vector2f& size,
                                 float scale) const {
    // The index is used for the name tables below, so one out of range leaves the title out while
    // the table is still drawn.
    if (circuitIndex < 0 || circuitIndex >= NUM_CIRCUITS) return;
    const RaceCircuit circuit = static_cast<RaceCircuit>(circuitIndex);
    // Over the scrolling band rather than the panel: white, to stand out from its blues.
    TextUtils::write(target, CUP_DISPLAY_NAMES[static_cast<std::size_t>(cupOf(circuit))],
                     scaled(ABS_CUP_NAME, size), scale, sf::Color::White, true,
                     TextUtils::TextAlign::CENTER, TextUtils::TextVerticalAlign::TOP);
    // The circuit's name is placed relative to this point, so moving the round moves both.
    const sf::Vector2f roundPosition = scaled(ABS_ROUND_ID, size);
    TextUtils::write(target, "round " + std::to_string(roundOf(circuit)), roundPosition, scale,
                     Color::Default, true, TextUtils::TextAlign::LEFT,
                     TextUtils::TextVerticalAlign::TOP);
    TextUtils::write(target, CIRCUIT_DISPLAY_NAMES[static_cast<std::size_t>(circuitIndex)],
                     roundPosition + scaled(REL_CIRCUIT_NAME, size), scale, Color::Default, true,
                     TextUtils::TextAlign::LEFT, TextUtils::TextVerticalAlign::TOP);
}

int StateGPStandings::roundOf(RaceCircuit circuit) { return raceInCup(circuit) + 1; }

void StateGPStandings::drawRow(sf::RenderTarget& target, const sf::Vector2f& size, float scale,
                               int row) const {
    const auto& entry = (*gpPoints)[static_cast<std::size_t>(row)];
    const int character = entry.first ? entry.first->id : -1;
    // Counts 0 to 29 are yellow, 30 to 59 plain, and so on; both players share the one counter.
    const sf::Color colour = isPlayerRow(character) && isPlayerHighlighted()
                                 ? sf::Color::Yellow
                                 : Color::Default;
    const sf::Vector2f base =
        scaled(ABS_SCOREBOARD_0, size) + static_cast<float>(row) * scaled(REL_SCOREBOARD_DY, size);
    const sf::Vector2f driverPosition = base + scaled(REL_SCOREBOARD_DX_DRIVER, size);
    // Measured from the driver column, not from the row's start: 48 + 16 + 120 puts it at 184/256
    // of the width.
    const sf::Vector2f pointsPosition = driverPosition + scaled(REL_SCOREBOARD_DX_POINTS, size);
    const auto write = [&](const std::string& text, const sf::Vector2f& position) {
        TextUtils::write(target, text, position, scale, colour, true, TextUtils::TextAlign::LEFT,
                         TextUtils::TextVerticalAlign::TOP);
    };
    // The number is the row's index plus one, so drivers with equal points still show different
    // places.
    write(std::to_string(row + 1), base);
    write(nameColumn(character), driverPosition);
    // Relies on the numeric order of Phase: the brackets show only before SHOWING_ROWS, while
    // racePoints still matches the rows.
    write(pointsColumn(entry.second, racePoints[static_cast<std::size_t>(row)],
                       phase < SHOWING_ROWS),
          pointsPosition);
}

void StateGPStandings::drawFade(sf::RenderTarget& target, const sf::Vector2f& size) const {
    const int alpha = fadeAlpha(phase, phaseTime);
    if (alpha <= 0) return;
    sf::RectangleShape black(size);
    // fadeAlpha() gives at most 255, so the cast to a byte loses nothing.
    black.setFillColor(sf::Color(0, 0, 0, static_cast<sf::Uint8>(alpha)));
    target.draw(black);
}
