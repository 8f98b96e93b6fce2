#include "states/congratulations.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <iostream>

#include "definitions.h"
#include "entities/floatingfish.h"
#include "entities/podium.h"
#include "entities/vehicleproperties.h"
#include "game.h"
#include "gui/picturefile.h"
#include "gui/screenlayout.h"
#include "gui/textutils.h"
#include "map/map.h"
#include "states/race.h"
#include "states/racepicture.h"

const sf::Vector2f StateCongratulations::ABS_GRATS(22.25f / 256.0f, 25.0f / 224.0f);
const sf::Vector2f StateCongratulations::ABS_RIBBON(79.25f / 256.0f, 5.0f / 224.0f);
const sf::Vector2f StateCongratulations::ABS_NUMBER1(118.5f / 256.0f, 4.0f / 224.0f);
const sf::Vector2f StateCongratulations::ABS_NUMBER23(117.0f / 256.0f, 4.0f / 224.0f);
const sf::Vector2f StateCongratulations::ABS_TROPHY(112.0f / 256.0f, 149.0f / 224.0f);
const sf::Vector2f StateCongratulations::ABS_TEXT0(0.5f, 176.0f / 224.0f);
const sf::Vector2f StateCongratulations::ABS_TEXT0_UNDER_TROPHY(0.5f, 187.0f / 224.0f);
const sf::Vector2f StateCongratulations::REL_TEXTDY(0.0f, 12.0f / 224.0f);
const sf::Vector2f StateCongratulations::CAMERA_DISPLACEMENT(0.0f, 0.35f);
const std::array<std::array<float, 3>, StateCongratulations::PODIUM_PLACES>
    StateCongratulations::PODIUM_DISPLACEMENTS = {{
        {-0.0005f, 0.00001f, 9.0f},
        {-0.0062f, 0.00001f, 6.0f},
        {0.005f, 0.00001f, 3.0f},
    }};

const sf::Time StateCongratulations::TIME_FADE = sf::seconds(2.0f);
const sf::Time StateCongratulations::TIME_ANIMATION = sf::seconds(2.5f);
const sf::Time StateCongratulations::TIME_WAIT = sf::seconds(15.0f);
const sf::Time StateCongratulations::TIME_TROPHY_INITIAL = sf::seconds(4.0f);
const sf::Time StateCongratulations::TIME_TROPHY_MOVEMENT = sf::seconds(3.0f);
const sf::Time StateCongratulations::TIME_TROPHY_FADE = sf::seconds(3.0f);

std::array<sf::Texture, StateCongratulations::NUM_BANNER_FRAMES>
    StateCongratulations::assetCongratulations;
std::array<sf::Texture, StateCongratulations::NUM_BANNER_FRAMES> StateCongratulations::assetOne;
std::array<sf::Texture, StateCongratulations::NUM_BANNER_FRAMES> StateCongratulations::assetTwo;
std::array<sf::Texture, StateCongratulations::NUM_BANNER_FRAMES> StateCongratulations::assetThree;
std::array<sf::Texture, StateCongratulations::NUM_TROPHIES>
    StateCongratulations::assetSmallTrohpies;
std::array<sf::Texture, StateCongratulations::NUM_TROPHIES> StateCongratulations::assetBigTrophies;
std::array<sf::Texture, StateCongratulations::NUM_TROPHIES>
    StateCongratulations::assetFennickTrophies;
sf::Texture StateCongratulations::assetRibbon;

namespace {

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
constexpr float CAMERA_END_DISTANCE = 0.02f;
constexpr int UPDATES_PER_BANNER_FRAME = 3;

constexpr float FACING_UP_THE_COURSE = -1.5707964f;
constexpr float FACING_THE_CAMERA = 1.5707964f;
const char* const CAMERA_SHEET = "assets/drivers/invisible.png";
constexpr float CAMERA_VISUAL_RADIUS = 1.0f;
constexpr float CAMERA_HITBOX_RADIUS = 1.5f;
constexpr int CAMERA_CHARACTER = 0;

// The three fishes: start position relative to the podium (course pixels), drift speed
// (normalised course units per second) and whether the fish faces right.
struct FishStart {
    sf::Vector2f offset;
    sf::Vector2f speed;
    bool mirrored;
};
const std::array<FishStart, 3> FISHES = {{
    {{20.48f, 153.6f}, {-0.04f, -0.03f}, false},
    {{40.96f, -61.44f}, {-0.0015f, 0.0f}, false},
    {{-40.96f, -61.44f}, {0.002f, 0.0005f}, true},
}};

const std::array<const char*, NUM_DRIVERS> ORDINALS = {"1st", "2nd", "3rd", "4th",
                                                        "5th", "6th", "7th", "8th"};

sf::IntRect shifted(const sf::IntRect& rect, int dx, int dy) {
    return sf::IntRect(rect.left + dx, rect.top + dy, rect.width, rect.height);
}

// Frame k of a series is the first rectangle moved k steps along `step`.
template <std::size_t N>
void cutSeries(std::array<sf::Texture, N>& textures, const sf::Image& sheet,
               const sf::IntRect& first, const sf::Vector2i& step) {
    for (std::size_t k = 0; k < N; k++) {
        const int n = static_cast<int>(k);
        PictureFile::cutTexture(textures[k], sheet, shifted(first, n * step.x, n * step.y));
    }
}

sf::Vector2f at(const sf::Vector2f& fraction, const sf::Vector2f& size) {
    return sf::Vector2f(fraction.x * size.x, fraction.y * size.y);
}

void drawBlack(sf::RenderTarget& target, const sf::Vector2f& place, const sf::Vector2f& size,
               int alpha = static_cast<int>(OPAQUE)) {
    sf::RectangleShape black(size);
    black.setPosition(place);
    black.setFillColor(sf::Color(0, 0, 0, static_cast<sf::Uint8>(alpha)));
    target.draw(black);
}

sf::Uint8 toAlpha(float value) {
    return static_cast<sf::Uint8>(std::min(std::max(value, 0.0f), OPAQUE));
}

}  // namespace

void StateCongratulations::loadAssets(const std::string& file, const sf::IntRect& banner,
                                      unsigned int bannerStep, const sf::IntRect& one,
                                      const sf::IntRect& two, const sf::IntRect& three,
                                      unsigned int digitStep, const sf::IntRect& smallTrophy,
                                      const sf::IntRect& bigTrophy,
                                      const sf::IntRect& heroTrophy, unsigned int trophyStep,
                                      const sf::IntRect& ribbon) {
    sf::Image sheet;
    PictureFile::loadImage(sheet, file);
    const sf::Vector2i down(0, static_cast<int>(bannerStep));
    const sf::Vector2i digitDown(0, static_cast<int>(digitStep));
    const sf::Vector2i right(static_cast<int>(trophyStep), 0);
    cutSeries(assetCongratulations, sheet, banner, down);
    cutSeries(assetOne, sheet, one, digitDown);
    cutSeries(assetTwo, sheet, two, digitDown);
    cutSeries(assetThree, sheet, three, digitDown);
    cutSeries(assetSmallTrohpies, sheet, smallTrophy, right);
    cutSeries(assetBigTrophies, sheet, bigTrophy, right);
    cutSeries(assetFennickTrophies, sheet, heroTrophy, right);
    PictureFile::cutTexture(assetRibbon, sheet, ribbon);
}

StateCongratulations::StateCongratulations(Game& game, int circuit, RaceMode raceMode,
                                           CCOption ccOption, int playerIndex)
    : State(game),
      circuit(circuit),
      raceMode(raceMode),
      ccOption(ccOption),
      playerIndex(playerIndex) {}

// ---------------------------------------------------------------------------------------------
// Set-up

void StateCongratulations::init(const Standings& standings) {
    time = sf::Time::Zero;
    frameCounter = 0;
    buildScene();
    createCamera();
    standOnPodium(standings);
    placeCamera();
    textLines = {seriesLine(ccOption, raceMode), resultLine(playerIndex, playerPlace),
                 TEXT_THANKS};
    playTune();
}

void StateCongratulations::buildScene() {
    if (circuit < 0 || circuit >= NUM_CIRCUITS) {
        std::cerr << "Error: invalid circuit" << std::endl;
        circuit = MAPLE_MEADOWS_1;
    }
    Map::loadCourse(CIRCUIT_ASSET_NAMES[circuit]);
    // The scene stands between the first two grid slots.
    const sf::Vector2f centre =
        (Map::getPlayerInitialPosition(2) + Map::getPlayerInitialPosition(1)) / 2.0f;
    Map::addItem(std::make_shared<Podium>(centre));
    for (const FishStart& fish : FISHES) {
        Map::addItem(std::make_shared<FloatingFish>(centre + fish.offset, fish.speed,
                                                    fish.mirrored));
    }
    podiumCentre = centre * Map::PIXELS_TO_NORMALISED;
}

void StateCongratulations::createCamera() {
    cameraDriver = std::make_shared<Driver>(
        CAMERA_SHEET, sf::Vector2f(0.0f, 0.0f), CAMERA_VISUAL_RADIUS, CAMERA_HITBOX_RADIUS, 0.0f,
        Map::COURSE_SIZE, Map::COURSE_SIZE, CAMERA_CHARACTER, FACING_UP_THE_COURSE,
        DriverControlType::DISABLED, VehicleProperties::GODMODE, &cameraRanking, false, 0, 1.0f,
        0);
}

void StateCongratulations::standOnPodium(const Standings& standings) {
    playerPlace = NUM_DRIVERS;  // a player missing from the standings is shown last
    for (int i = 0; i < NUM_DRIVERS; i++) {
        const Driver* driver = standings[i].first;
        if (driver && driver->id == playerIndex) playerPlace = i + 1;
    }
    drivers.fill(cameraDriver);  // the camera is never drawn: spare entries hold it
    for (int i = 0; i < PODIUM_PLACES; i++) {
        Driver* driver = standings[i].first;
        if (!driver) continue;
        const std::array<float, 3>& step = PODIUM_DISPLACEMENTS[i];
        // Nobody spins, shines or hides on the podium, whatever happened after the finish.
        driver->reset();
        driver->position = podiumCentre + sf::Vector2f(step[0], step[1]);
        driver->posAngle = FACING_THE_CAMERA;
        driver->controlType = DriverControlType::DISABLED;
        driver->height = step[2];
        // The race manager owns the drivers.
        drivers[i] = std::shared_ptr<Driver>(driver, [](Driver*) {});
    }
}

void StateCongratulations::placeCamera() {
    cameraDriver->position = podiumCentre + cameraDistance(time) * CAMERA_DISPLACEMENT;
}

void StateCongratulations::playTune() const {
    // The last race's tune may still be playing; it stays unless it does not fit the series'
    // result (or nothing plays at all).
    const Music tune = tuneFor(playerPlace);
    if (!Audio::isMusicPlaying(tune)) Audio::play(tune, true);
}

// ---------------------------------------------------------------------------------------------
// The fixed step

bool StateCongratulations::fixedUpdate(const sf::Time& deltaTime) {
    time += deltaTime;
    frameCounter++;
    placeCamera();
    if (time > TIME_WAIT && !popped) {
        popped = true;
        game.popState();
    }
    // The podium and the fishes move; the drivers stand still.
    Map::updateObjects(deltaTime);
    return true;
}

// ---------------------------------------------------------------------------------------------
// What the screen shows at a moment

int StateCongratulations::fadeAlpha(const sf::Time& time) {
    if (time >= TIME_FADE) return 0;
    return toAlpha(OPAQUE * (1.0f - time.asSeconds() / TIME_FADE.asSeconds()));
}

float StateCongratulations::panelShift(const sf::Time& time) {
    const float opened = std::max(
        (time - TIME_TROPHY_INITIAL).asSeconds() / TIME_TROPHY_MOVEMENT.asSeconds(), 0.0f);
    return HALF * opened;
}

int StateCongratulations::trophyAlpha(const sf::Time& time) {
    const sf::Time shown = TIME_TROPHY_INITIAL + TIME_TROPHY_MOVEMENT;
    return toAlpha(std::max((time - shown).asSeconds() / TIME_TROPHY_FADE.asSeconds(), 0.0f) *
                   OPAQUE);
}

float StateCongratulations::cameraDistance(const sf::Time& time) {
    if (time >= TIME_ANIMATION) return CAMERA_END_DISTANCE;
    return CAMERA_START_DISTANCE - time.asSeconds() / TIME_ANIMATION.asSeconds();
}

int StateCongratulations::animationFrame(int fixedUpdates) {
    return (fixedUpdates / UPDATES_PER_BANNER_FRAME) % NUM_BANNER_FRAMES;
}

const sf::Texture& StateCongratulations::trophyTexture(RaceMode raceMode, CCOption ccOption,
                                                       int place) {
    const int cell = std::min(std::max(place - 1, 0), NUM_TROPHIES - 1);
    if (raceMode != GRAND_PRIX) return assetSmallTrohpies[cell];
    return ccOption == CC_150 ? assetFennickTrophies[cell] : assetBigTrophies[cell];
}

std::string StateCongratulations::seriesLine(CCOption ccOption, RaceMode raceMode) {
    std::string line;
    if (ccOption >= CC_50 && ccOption < __NUM_CC_OPTIONS) {
        line = CC_OPTION_TEXTS[ccOption];
    } else {
        std::cerr << "Error: invalid CC option" << std::endl;
    }
    if (raceMode >= GRAND_PRIX && raceMode < __NUM_RACE_MODES) {
        line += " " + RACE_MODE_TEXTS[raceMode];
    } else {
        std::cerr << "Error: invalid race mode" << std::endl;
    }
    return line;
}

std::string StateCongratulations::placeOrdinal(int place) {
    return place >= 1 && place <= NUM_DRIVERS ? ORDINALS[place - 1] : "";
}

std::string StateCongratulations::resultLine(int playerIndex, int place) {
    const std::string name =
        playerIndex >= 0 && playerIndex < NUM_DRIVERS ? DRIVER_DISPLAY_NAMES[playerIndex] : "";
    return name + " finished " + placeOrdinal(place);
}

Music StateCongratulations::tuneFor(int place) {
    return place >= 1 && place <= PODIUM_PLACES ? Music::TOURNAMENT_WIN : Music::TOURNAMENT_LOSE;
}

// ---------------------------------------------------------------------------------------------
// Where things are

sf::Vector2f StateCongratulations::firstLinePlace() const {
    return onPodium() ? ABS_TEXT0_UNDER_TROPHY : ABS_TEXT0;
}

sf::FloatRect StateCongratulations::lineArea(int line, const sf::Vector2f& size) const {
    const sf::Vector2f place = firstLinePlace() + static_cast<float>(line) * REL_TEXTDY;
    return TextUtils::bounds(textLines[line].size(), at(place, size),
                             TEXT_SCALE * size.x / SPRITE_SCALE_WIDTH,
                             TextUtils::TextAlign::CENTER, TextUtils::TextVerticalAlign::TOP);
}

sf::FloatRect StateCongratulations::comfortArea(const sf::Vector2f& size) {
    return TextUtils::bounds(std::string(TEXT_BETTER_LUCK).size(),
                             sf::Vector2f(size.x * HALF, size.x * COMFORT_TOP),
                             size.x / NATIVE_WIDTH, TextUtils::TextAlign::CENTER,
                             TextUtils::TextVerticalAlign::TOP);
}

std::array<sf::Sprite, 3> StateCongratulations::placeSprites(const sf::Vector2f& size) const {
    const int frame = animationFrame(frameCounter);
    const float scale = PLACE_SCALE * size.x / SPRITE_SCALE_WIDTH;
    const bool first = playerPlace == 1;
    const auto& digits = first ? assetOne : playerPlace == 2 ? assetTwo : assetThree;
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
    const int halfWidth = whole.x / 2;
    const float scale = TROPHY_SCALE * size.x / SPRITE_SCALE_WIDTH;
    const float shift = panelShift(time) * size.x;
    const sf::Vector2f place = at(ABS_TROPHY, size);
    std::array<sf::Sprite, 2> halves = {
        sf::Sprite(trophy, sf::IntRect(0, 0, halfWidth, whole.y)),
        sf::Sprite(trophy, sf::IntRect(halfWidth, 0, whole.x - halfWidth, whole.y))};
    halves[0].setPosition(place.x - shift, place.y);
    halves[1].setPosition(place.x + static_cast<float>(halfWidth) * scale + shift, place.y);
    for (sf::Sprite& half : halves) half.setScale(scale, scale);
    return halves;
}

sf::Sprite StateCongratulations::trophySprite(const sf::Vector2f& size) const {
    sf::Sprite trophy(trophyTexture(raceMode, ccOption, playerPlace));
    const float scale = TROPHY_SCALE * size.x / SPRITE_SCALE_WIDTH;
    trophy.setPosition(at(ABS_TROPHY, size));
    trophy.setScale(scale, scale);
    trophy.setColor(sf::Color(255, 255, 255, toAlpha(static_cast<float>(trophyAlpha(time)))));
    return trophy;
}

bool StateCongratulations::panelsShown() const {
    return onPodium() && time < TIME_TROPHY_INITIAL + TIME_TROPHY_MOVEMENT;
}

ScreenLayout StateCongratulations::layout(const sf::Vector2f& size) const {
    ScreenLayout shown;
    shown.add("place", placeArea(size));
    // While the panels are closed or opening, the lines show only in the gap between them.
    const float gap = panelsShown() ? panelShift(time) * size.x : size.x;
    const sf::FloatRect uncovered(size.x * HALF - gap, 0.0f, 2.0f * gap, size.y);
    for (int k = 0; k < NUM_TEXT_LINES; k++) {
        sf::FloatRect visible;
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
    Map::skyTextures(cameraDriver, skyBackTexture, skyFrontTexture);
    Map::circuitTexture(cameraDriver, viewTexture, sf::Vector2u(0, 0));
    RacePicture::drawSkyLayer(target, skyBackSprite, skyBackTexture, lowered);
    RacePicture::drawSkyLayer(target, skyFrontSprite, skyFrontTexture, lowered);
    viewSprite.setTexture(viewTexture, true);
    viewSprite.setPosition(0.0f, sceneTop + size.y * VIEW_BELOW_SKY);
    target.draw(viewSprite);

    drawables.clear();
    Map::getWallDrawables(target, cameraDriver, scale, drawables);
    Map::getItemDrawables(target, cameraDriver, scale, drawables);
    Map::getDriverDrawables(target, cameraDriver, drivers, scale, drawables);
    std::sort(drawables.begin(), drawables.end(),
              [](const std::pair<float, sf::Sprite*>& a, const std::pair<float, sf::Sprite*>& b) {
                  return a.first > b.first;
              });
    for (const auto& drawable : drawables) target.draw(*drawable.second, lowered);
}

void StateCongratulations::drawLetterbox(sf::RenderTarget& target, const sf::Vector2f& size,
                                         float sceneTop) const {
    const float bottomTop = size.y * (onPodium() ? TROPHY_BAND_TOP : BOTTOM_BAND_TOP);
    drawBlack(target, sf::Vector2f(0.0f, bottomTop), sf::Vector2f(size.x, size.y - bottomTop));
    drawBlack(target, sf::Vector2f(0.0f, 0.0f), sf::Vector2f(size.x, sceneTop));
}

void StateCongratulations::drawPlace(sf::RenderTarget& target, const sf::Vector2f& size) const {
    if (!onPodium()) {
        const sf::FloatRect area = comfortArea(size);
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
    const float top = size.y * TROPHY_BAND_TOP;
    const sf::Vector2f panel(size.x * HALF, size.y - top);
    drawBlack(target, sf::Vector2f(-shift, top), panel);
    drawBlack(target, sf::Vector2f(size.x * HALF + shift, top), panel);
    if (trophyTexture(raceMode, ccOption, playerPlace).getSize().x == 0) return;  // no picture
    for (const sf::Sprite& half : trophyHalves(size)) target.draw(half);
}

void StateCongratulations::drawFade(sf::RenderTarget& target, const sf::Vector2f& size) const {
    drawBlack(target, sf::Vector2f(0.0f, 0.0f), size, fadeAlpha(time));
}
