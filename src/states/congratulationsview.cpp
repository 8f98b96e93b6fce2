/*
 * Turns the ceremony's clock, its update counter and the player's place into a picture and into a
 * list of occupied areas. Small static functions map a moment to an opacity, a shift or a frame;
 * the placement methods combine these with the target's size into rectangles and sprites. Both
 * draw and layout use those placement methods, so what layout reports follows what is drawn.
 * Whether the player is on the podium decides between emblem and trophy or the word of comfort,
 * and panelsShown switches from sliding halves to the whole trophy. The scene must exist before
 * draw, which reads its walls and items.
 */
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <iostream>

#include "entities/podium.h"
#include "gui/screenlayout.h"
#include "gui/textutils.h"
#include "map/map.h"
#include "shared/definitions.h"
#include "states/congratulations.h"
#include "states/racepicture.h"

// The ceremony on the screen: how far the fade, the panels, the trophy and the camera have got
// at a moment, the texts, where each thing stands, and the drawing.

namespace {

// A target 1024 pixels wide gives a sprite scale of 2, whatever its height.
constexpr float SPRITE_SCALE_WIDTH = 512.0f;  // sprites on the course scale by width / 512
constexpr float OPAQUE = 255.0f;
constexpr float HALF = 0.5f;

// The scene shows between the two black bands; its sky starts at the top band's lower edge
// and the course view 20 canvas pixels below it, as in the race picture. Under a trophy the
// bottom band reaches higher: the trophy stands above the three lines, over the road in front
// of the podium, and nothing shares its place.
constexpr float SCENE_TOP = 50.0f / 224.0f;
constexpr float VIEW_BELOW_SKY = 20.0f / 224.0f;
constexpr float BOTTOM_BAND_TOP = 162.0f / 224.0f;
constexpr float TROPHY_BAND_TOP = 146.0f / 224.0f;
// "better luck next time!" sits this far down, as a share of the width.
constexpr float COMFORT_TOP = 20.0f / 256.0f;

// Picture scales, in units of the sprite scale (width / 512); the trophy two canvas pixels to
// each of its own.
constexpr float PLACE_SCALE = 3.0f;
constexpr float TROPHY_SCALE = 4.0f;
constexpr float TEXT_SCALE = 2.0f;

// The camera glides from 1.02 to 0.02 camera displacements away from the podium.
constexpr float CAMERA_START_DISTANCE = 1.02f;
// Start minus end has to stay exactly 1: cameraDistance subtracts the elapsed share, which runs
// from 0 to 1, and then holds this value. Any other difference would make the camera jump at
// TIME_ANIMATION.
constexpr float CAMERA_END_DISTANCE = 0.02f;
constexpr int UPDATES_PER_BANNER_FRAME = 3;

// Indexed by place minus one. If NUM_DRIVERS grows, add entries here: the missing ones would be
// null pointers, from which placeOrdinal must not build a string.
const std::array<const char*, NUM_DRIVERS> ORDINALS = {"1st", "2nd", "3rd", "4th",
                                                        "5th", "6th", "7th", "8th"};

// Each axis scales on its own, so places follow the window's shape while picture scales follow its
// width alone.
sf::Vector2f at(const sf::Vector2f& fraction, const sf::Vector2f& size) {
    return sf::Vector2f(fraction.x * size.x, fraction.y * size.y);
}

// The alpha is cast without clamping, so callers pass 0 to 255; left out, the rectangle is opaque.
void drawBlack(sf::RenderTarget& target, const sf::Vector2f& place, const sf::Vector2f& size,
               int alpha = static_cast<int>(OPAQUE)) {
    sf::RectangleShape black(size);
    black.setPosition(place);
    black.setFillColor(sf::Color(0, 0, 0, static_cast<sf::Uint8>(alpha)));
    target.draw(black);
}

// Clamps before the cast, because converting a float outside the range of Uint8 is undefined.
// Fractions are cut off: 127.5 becomes 127.
sf::Uint8 toAlpha(float value) {
    return static_cast<sf::Uint8>(std::min(std::max(value, 0.0f), OPAQUE));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// What the screen shows at a moment

int StateCongratulations::fadeAlpha(const sf::Time& time) {
    // From here on the share below would pass 1 and the opacity would turn negative.
    if (time >= TIME_FADE) return 0;
    return toAlpha(OPAQUE * (1.0f - time.asSeconds() / TIME_FADE.asSeconds()));
}

float StateCongratulations::panelShift(const sf::Time& time) {
    // Negative until TIME_TROPHY_INITIAL, hence the floor at 0, which keeps the panels closed.
    // There is no upper limit: the result is 0.5 when the movement ends and would grow on, so
    // callers use it only while panelsShown holds.
    const float opened = std::max(
        (time - TIME_TROPHY_INITIAL).asSeconds() / TIME_TROPHY_MOVEMENT.asSeconds(), 0.0f);
    return HALF * opened;
}

int StateCongratulations::trophyAlpha(const sf::Time& time) {
    // The fade-in starts at the moment panelsShown turns false, so the whole trophy begins at
    // opacity 0. Halfway through TIME_TROPHY_FADE it is 127, and toAlpha holds it at 255
    // afterwards.
    const sf::Time shown = TIME_TROPHY_INITIAL + TIME_TROPHY_MOVEMENT;
    return toAlpha(std::max((time - shown).asSeconds() / TIME_TROPHY_FADE.asSeconds(), 0.0f) *
                   OPAQUE);
}

float StateCongratulations::cameraDistance(const sf::Time& time) {
    if (time >= TIME_ANIMATION) return CAMERA_END_DISTANCE;
    // Linear glide: 1.02 at the start, 0.52 halfway, 0.02 at the end.
    return CAMERA_START_DISTANCE - time.asSeconds() / TIME_ANIMATION.asSeconds();
}

int StateCongratulations::animationFrame(int fixedUpdates) {
    // Updates 0 to 2 show frame 0, 3 to 5 frame 1, and update 24 wraps round to frame 0. The count
    // must not be negative, as the result indexes the frame arrays.
    return (fixedUpdates / UPDATES_PER_BANNER_FRAME) % NUM_BANNER_FRAMES;
}

const sf::Texture& StateCongratulations::trophyTexture(RaceMode raceMode, CCOption ccOption,
                                                       int place) {
    // Clamping keeps the index valid for any place: 0 gives the first cell and 8 the third. It
    // does not mean such a place earns a trophy; the callers check onPodium for that.
    const int cell = std::min(std::max(place - 1, 0), NUM_TROPHIES - 1);
    // Outside a grand prix the engine class makes no difference to the trophy.
    if (raceMode != GRAND_PRIX) return assetSmallTrophies[cell];
    return ccOption == CC_150 ? assetFennickTrophies[cell] : assetBigTrophies[cell];
}

std::string StateCongratulations::seriesLine(CCOption ccOption, RaceMode raceMode, RaceCup cup) {
    std::string line;
    // An invalid option is logged and left out; the line is still built from the mode alone, then
    // starting with a space.
    if (ccOption >= CC_50 && ccOption < __NUM_CC_OPTIONS) {
        line = CC_OPTION_TEXTS[ccOption];
    } else {
        std::cerr << "Error: invalid CC option" << std::endl;
    }
    if (raceMode == GRAND_PRIX) {
        // The cup matters only in this branch and is not range-checked, so a grand prix needs a
        // valid one.
        line += " " + CUP_DISPLAY_NAMES[static_cast<std::size_t>(cup)];
    } else if (raceMode > GRAND_PRIX && raceMode < __NUM_RACE_MODES) {
        line += " " + RACE_MODE_TEXTS[raceMode];
    } else {
        std::cerr << "Error: invalid race mode" << std::endl;
    }
    return line;
}

std::string StateCongratulations::placeOrdinal(int place) {
    // Places count from 1: place 4 reads ORDINALS[3], "4th". Anything outside 1 to NUM_DRIVERS
    // gives an empty string.
    return place >= 1 && place <= NUM_DRIVERS ? ORDINALS[place - 1] : "";
}

std::string StateCongratulations::resultLine(int playerIndex, int place) {
    // An unknown character leaves the name empty instead of reading past the table; the rest of
    // the sentence is still written.
    const std::string name =
        playerIndex >= 0 && playerIndex < NUM_DRIVERS ? DRIVER_DISPLAY_NAMES[playerIndex] : "";
    return name + " finished " + placeOrdinal(place);
}

Music StateCongratulations::tuneFor(int place) {
    // The same range as onPodium, but tested on the argument, so it works without a ceremony.
    // Place 0 or below counts as a loss too.
    return place >= 1 && place <= PODIUM_PLACES ? Music::TOURNAMENT_WIN : Music::TOURNAMENT_LOSE;
}

// ---------------------------------------------------------------------------------------------
// Where things are

sf::Vector2f StateCongratulations::firstLinePlace() const {
    return onPodium() ? ABS_TEXT0_UNDER_TROPHY : ABS_TEXT0;
}

sf::FloatRect StateCongratulations::lineArea(int line, const sf::Vector2f& size) const {
    const sf::Vector2f place = firstLinePlace() + static_cast<float>(line) * REL_TEXTDY;
    // The text scale here must match the one drawTexts writes with, or the text would no longer be
    // centred in its area.
    return TextUtils::bounds(textLines[line].size(), at(place, size),
                             TEXT_SCALE * size.x / SPRITE_SCALE_WIDTH,
                             TextUtils::TextAlign::CENTER, TextUtils::TextVerticalAlign::TOP);
}

sf::FloatRect StateCongratulations::comfortArea(const sf::Vector2f& size) {
    // Both coordinates derive from the width, so the distance from the top ignores the window's
    // height: 80 pixels at a width of 1024. drawPlace must write at the same scale as used here.
    return TextUtils::bounds(std::string(TEXT_BETTER_LUCK).size(),
                             sf::Vector2f(size.x * HALF, size.x * COMFORT_TOP),
                             size.x / NATIVE_WIDTH, TextUtils::TextAlign::CENTER,
                             TextUtils::TextVerticalAlign::TOP);
}

std::array<sf::Sprite, 3> StateCongratulations::placeSprites(const sf::Vector2f& size) const {
    const int frame = animationFrame(frameCounter);
    const float scale = PLACE_SCALE * size.x / SPRITE_SCALE_WIDTH;
    const bool first = playerPlace == 1;
    // Any place other than 1 or 2 falls through to the digit three, so callers check onPodium
    // first.
    const auto& digits = first ? assetOne : playerPlace == 2 ? assetTwo : assetThree;
    // The order is the drawing order: banner over ribbon, digit on top. The sprites only point to
    // their textures, which are static and so outlive the returned array.
    std::array<sf::Sprite, 3> sprites = {sf::Sprite(assetRibbon),
                                         sf::Sprite(assetCongratulations[frame]),
                                         sf::Sprite(digits[frame])};
    const std::array<sf::Vector2f, 3> places = {ABS_RIBBON, ABS_GRATS,
                                                first ? ABS_NUMBER1 : ABS_NUMBER23};
    for (std::size_t k = 0; k < sprites.size(); k++) {
        sprites[k].setPosition(at(places[k], size));
        sprites[k].setScale(scale, scale);
    }
    return sprites;
}

sf::FloatRect StateCongratulations::placeArea(const sf::Vector2f& size) const {
    if (!onPodium()) return comfortArea(size);
    // Ribbon, banner and digit are one emblem: the digit is the ribbon's medal, the banner
    // runs over the ribbon's tails.
    sf::FloatRect area;
    for (const sf::Sprite& sprite : placeSprites(size)) {
        area = ScreenLayout::together(area, sprite.getGlobalBounds());
    }
    return area;
}

std::array<sf::Sprite, 2> StateCongratulations::trophyHalves(const sf::Vector2f& size) const {
    // Closed, the panels carry the trophy whole; opening, each carries its half off the screen.
    const sf::Texture& trophy = trophyTexture(raceMode, ccOption, playerPlace);
    const sf::Vector2i whole(trophy.getSize());
    // The right half takes the remainder, so an odd width loses no column: 33 splits into 16 and
    // 17.
    const int halfWidth = whole.x / 2;
    const float scale = TROPHY_SCALE * size.x / SPRITE_SCALE_WIDTH;
    const float shift = panelShift(time) * size.x;
    const sf::Vector2f place = at(ABS_TROPHY, size);
    std::array<sf::Sprite, 2> halves = {
        sf::Sprite(trophy, sf::IntRect(0, 0, halfWidth, whole.y)),
        sf::Sprite(trophy, sf::IntRect(halfWidth, 0, whole.x - halfWidth, whole.y))};
    halves[0].setPosition(place.x - shift, place.y);
    // The offset is the left half's width on the screen, so with no shift the halves meet without
    // a seam.
    halves[1].setPosition(place.x + static_cast<float>(halfWidth) * scale + shift, place.y);
    for (sf::Sprite& half : halves) half.setScale(scale, scale);
    return halves;
}

sf::Sprite StateCongratulations::trophySprite(const sf::Vector2f& size) const {
    sf::Sprite trophy(trophyTexture(raceMode, ccOption, playerPlace));
    // Scale and place must equal those in trophyHalves, so that the trophy appears where the
    // closed panels carried it.
    const float scale = TROPHY_SCALE * size.x / SPRITE_SCALE_WIDTH;
    trophy.setPosition(at(ABS_TROPHY, size));
    trophy.setScale(scale, scale);
    // White leaves the picture's colours unchanged; only the alpha takes effect.
    trophy.setColor(sf::Color(255, 255, 255, toAlpha(static_cast<float>(trophyAlpha(time)))));
    return trophy;
}

bool StateCongratulations::panelsShown() const {
    // The comparison is strict: at the very end of the movement the panels, by then just off the
    // screen, give way to the whole trophy.
    return onPodium() && time < TIME_TROPHY_INITIAL + TIME_TROPHY_MOVEMENT;
}

ScreenLayout StateCongratulations::layout(const sf::Vector2f& size) const {
    ScreenLayout shown;
    shown.add("place", placeArea(size));
    // While the panels are closed or opening, the lines show only in the gap between them.
    const float gap = panelsShown() ? panelShift(time) * size.x : size.x;
    // The panels part from the middle, each by the gap. With a shift of 0.25 and a width of 1000
    // the uncovered strip runs from 250 to 750. Without panels the gap is the full width, so the
    // strip spans more than the window and cuts nothing off.
    const sf::FloatRect uncovered(size.x * HALF - gap, 0.0f, 2.0f * gap, size.y);
    for (int k = 0; k < NUM_TEXT_LINES; k++) {
        sf::FloatRect visible;
        // The returned flag can be ignored: without an overlap the visible area is an empty
        // rectangle, as for lines behind closed panels.
        lineArea(k, size).intersects(uncovered, visible);
        shown.add("line " + std::to_string(k + 1), visible);
    }
    if (panelsShown()) {
        // The halves ride off the screen on the opening panels.
        const sf::FloatRect window({0.0f, 0.0f}, size);
        const std::array<sf::Sprite, 2> halves = trophyHalves(size);
        const std::array<const char*, 2> names = {"trophy, left half", "trophy, right half"};
        for (std::size_t k = 0; k < halves.size(); k++) {
            sf::FloatRect onScreen;
            // Clipped to the window, since a half partly outside it would otherwise report an area
            // nobody sees.
            halves[k].getGlobalBounds().intersects(window, onScreen);
            shown.add(names[k], onScreen);
        }
    } else if (onPodium() && trophyAlpha(time) > 0) {
        shown.add("trophy", trophySprite(size).getGlobalBounds());
    }
    return shown;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void StateCongratulations::draw(sf::RenderTarget& target) {
    const sf::Vector2f size(target.getSize());
    const float scale = size.x / SPRITE_SCALE_WIDTH;
    const float sceneTop = size.y * SCENE_TOP;
    target.clear(sf::Color::Black);
    // The order matters: the bands cover whatever the scene paints beyond its strip, the emblem,
    // trophy and texts go on top of the bands, the panels hide the texts, and the fade darkens
    // everything.
    drawScene(target, size, scale, sceneTop);
    drawLetterbox(target, size, sceneTop);
    drawPlace(target, size);
    if (onPodium() && !panelsShown()) target.draw(trophySprite(size));
    drawTexts(target, size, scale);
    if (panelsShown()) drawPanels(target, size);
    if (time < TIME_FADE) drawFade(target, size);
}

void StateCongratulations::drawScene(sf::RenderTarget& target, const sf::Vector2f& size,
                                     float scale, float sceneTop) {
    // The race picture's sky, view and sprites, lowered into the scene band.
    sf::RenderStates lowered;
    lowered.transform.translate(0.0f, sceneTop);
    // The textures are refilled for the camera's present position before any sprite uses them.
    Map::skyTextures(cameraDriver, skyBackTexture, skyFrontTexture);
    Map::circuitTexture(cameraDriver, viewTexture, sf::Vector2u(0, 0));
    RacePicture::drawSkyLayer(target, skyBackSprite, skyBackTexture, lowered);
    RacePicture::drawSkyLayer(target, skyFrontSprite, skyFrontTexture, lowered);
    // Passing true resets the sprite's rectangle to the texture's full size, which follows a
    // change of window size.
    viewSprite.setTexture(viewTexture, true);
    // The position already includes sceneTop, so this sprite is drawn without the lowered
    // transform; using both would shift it twice.
    viewSprite.setPosition(0.0f, sceneTop + size.y * VIEW_BELOW_SKY);
    target.draw(viewSprite);

    // Last frame's pointers are dropped while the vector's capacity stays.
    drawables.clear();
    Map::getWallDrawables(target, cameraDriver, scale, scene->getWallObjects(), drawables);
    Map::getItemDrawables(target, cameraDriver, scale, scene->getItems(), drawables);
    Map::getDriverDrawables(target, cameraDriver, drivers, scale, drawables);
    // Larger keys are drawn first, so sprites with smaller keys paint over them. Walls, items and
    // drivers have to share one list for this to work between them.
    std::sort(drawables.begin(), drawables.end(),
              [](const std::pair<float, sf::Sprite*>& a, const std::pair<float, sf::Sprite*>& b) {
                  return a.first > b.first;
              });
    for (const auto& drawable : drawables) target.draw(*drawable.second, lowered);
}

void StateCongratulations::drawLetterbox(sf::RenderTarget& target, const sf::Vector2f& size,
                                         float sceneTop) const {
    // On a target 448 pixels high the band begins at 292 with a trophy and at 324 without.
    const float bottomTop = size.y * (onPodium() ? TROPHY_BAND_TOP : BOTTOM_BAND_TOP);
    drawBlack(target, sf::Vector2f(0.0f, bottomTop), sf::Vector2f(size.x, size.y - bottomTop));
    drawBlack(target, sf::Vector2f(0.0f, 0.0f), sf::Vector2f(size.x, sceneTop));
}

void StateCongratulations::drawPlace(sf::RenderTarget& target, const sf::Vector2f& size) const {
    if (!onPodium()) {
        const sf::FloatRect area = comfortArea(size);
        // The area is already centred, so its upper left corner is passed on as the writing
        // position.
        TextUtils::write(target, TEXT_BETTER_LUCK, sf::Vector2f(area.left, area.top),
                         size.x / NATIVE_WIDTH, Color::MenuPrimaryOnFocus);
        return;
    }
    for (const sf::Sprite& sprite : placeSprites(size)) target.draw(sprite);
}

void StateCongratulations::drawTexts(sf::RenderTarget& target, const sf::Vector2f& size,
                                     float scale) const {
    for (int k = 0; k < NUM_TEXT_LINES; k++) {
        const sf::FloatRect area = lineArea(k, size);
        TextUtils::write(target, textLines[k], sf::Vector2f(area.left, area.top),
                         TEXT_SCALE * scale, Color::MenuPrimaryOnFocus);
    }
}

void StateCongratulations::drawPanels(sf::RenderTarget& target, const sf::Vector2f& size) const {
    const float shift = panelShift(time) * size.x;
    // The same edge as the bottom band has on the podium, so closed black panels blend into it and
    // hide the lines.
    const float top = size.y * TROPHY_BAND_TOP;
    const sf::Vector2f panel(size.x * HALF, size.y - top);
    drawBlack(target, sf::Vector2f(-shift, top), panel);
    // The left panel starts at minus the shift and this one at the middle plus the shift; at a
    // shift of half the width both lie just outside the window.
    drawBlack(target, sf::Vector2f(size.x * HALF + shift, top), panel);
    if (trophyTexture(raceMode, ccOption, playerPlace).getSize().x == 0) return;  // no picture
    for (const sf::Sprite& half : trophyHalves(size)) target.draw(half);
}

void StateCongratulations::drawFade(sf::RenderTarget& target, const sf::Vector2f& size) const {
    // Covers the whole target, bands and texts included, and so has to be drawn last.
    drawBlack(target, sf::Vector2f(0.0f, 0.0f), size, fadeAlpha(time));
}
