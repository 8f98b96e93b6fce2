#include "states/congratulations.h"

#include <SFML/Graphics/Image.hpp>

#include <iostream>

#include "app/game.h"
#include "entities/floatingfish.h"
#include "entities/podium.h"
#include "entities/vehicleproperties.h"
#include "gui/picturefile.h"
#include "map/map.h"
#include "shared/definitions.h"

// The ceremony after a series: its pictures, the scene (podium, drivers, fishes, camera), and
// its fixed step. What the screen shows at each moment and the drawing are in
// congratulationsview.cpp.

const sf::Vector2f StateCongratulations::ABS_GRATS(22.25f / 256.0f, 25.0f / 224.0f);
// Pixel positions in the 256 by 224 native picture, divided by its size so that they hold for a
// target of another size: 79.25 / 256 is about 0.31 of the width.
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
    StateCongratulations::assetSmallTrophies;
std::array<sf::Texture, StateCongratulations::NUM_TROPHIES> StateCongratulations::assetBigTrophies;
std::array<sf::Texture, StateCongratulations::NUM_TROPHIES>
    StateCongratulations::assetFennickTrophies;
sf::Texture StateCongratulations::assetRibbon;

namespace {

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

sf::IntRect shifted(const sf::IntRect& rect, int dx, int dy) {
    return sf::IntRect(rect.left + dx, rect.top + dy, rect.width, rect.height);
}

// Frame k of a series is the first rectangle moved k steps along `step`.
template <std::size_t N>
void cutSeries(std::array<sf::Texture, N>& textures, const sf::Image& sheet,
               const sf::IntRect& first, const sf::Vector2i& step) {
    // N comes from the array, so the number of frames cut follows its size. Frame 0 is the given
    // rectangle itself; with a step of (0, 16), frame 2 lies 32 pixels lower.
    for (std::size_t k = 0; k < N; k++) {
        const int n = static_cast<int>(k);
        PictureFile::cutTexture(textures[k], sheet, shifted(first, n * step.x, n * step.y));
    }
}

}  // namespace

// The rectangles describe frame 0 of their series and the array sizes set how many frames the
// sheet must hold: eight banner frames reach seven steps below the first.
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
    cutSeries(assetSmallTrophies, sheet, smallTrophy, right);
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
    // With two players the better placed is celebrated; the other is named on the last line.
    int otherPlayer = -1;
    if (secondPlayerIndex >= 0 &&
        placeOf(standings, secondPlayerIndex) < placeOf(standings, playerIndex)) {
        otherPlayer = playerIndex;
        playerIndex = secondPlayerIndex;
    } else if (secondPlayerIndex >= 0) {
        otherPlayer = secondPlayerIndex;
    }
    standOnPodium(standings);
    placeCamera();
    const std::string lastLine =
        otherPlayer >= 0 ? resultLine(otherPlayer, placeOf(standings, otherPlayer)) : TEXT_THANKS;
    // A grand prix's cup is that of the circuit raced last (checked when the scene was built).
    textLines = {seriesLine(ccOption, raceMode, cupOf(static_cast<RaceCircuit>(circuit))),
                 resultLine(playerIndex, playerPlace), lastLine};
    playTune();
}

void StateCongratulations::buildScene() {
    if (circuit < 0 || circuit >= NUM_CIRCUITS) {
        std::cerr << "Error: invalid circuit" << std::endl;
        circuit = MAPLE_MEADOWS_1;
    }
    Map::loadCourse(CIRCUIT_ASSET_NAMES[circuit]);
    scene = std::make_unique<RaceWorld>(Map::sharedCircuit(), RaceWorld::DriverArray{},
                                        sceneRanking, std::vector<std::shared_ptr<Driver>>{},
                                        CCOption::CC_50);
    // The scene stands between the first two grid slots.
    const sf::Vector2f centre =
        (Map::getPlayerInitialPosition(2) + Map::getPlayerInitialPosition(1)) / 2.0f;
    scene->addItem(std::make_shared<Podium>(centre));
    for (const FishStart& fish : FISHES) {
        scene->addItem(std::make_shared<FloatingFish>(centre + fish.offset, fish.speed,
                                                      fish.mirrored));
    }
    podiumCentre = centre * Map::PIXELS_TO_NORMALISED;
}

void StateCongratulations::createCamera() {
    // Created at the origin; placeCamera gives it its real position in init and again at each
    // step. It is handed the address of cameraRanking, a member of this state, so it should not be
    // used beyond the state's life.
    cameraDriver = std::make_shared<Driver>(
        CAMERA_SHEET, sf::Vector2f(0.0f, 0.0f), CAMERA_VISUAL_RADIUS, CAMERA_HITBOX_RADIUS, 0.0f,
        Map::COURSE_SIZE, Map::COURSE_SIZE, CAMERA_CHARACTER, FACING_UP_THE_COURSE,
        DriverControlType::DISABLED, VehicleProperties::GODMODE, &cameraRanking, false, 0, 1.0f,
        0);
}

// A player missing from the standings is shown last.
int StateCongratulations::placeOf(const Standings& standings, int character) {
    // Index 0 is the winner, so a driver found at index 2 is placed third. Null entries are
    // skipped but still count towards the places of those after them.
    for (int i = 0; i < NUM_DRIVERS; i++) {
        const Driver* driver = standings[i].first;
        if (driver && driver->id == character) return i + 1;
    }
    return NUM_DRIVERS;
}

// Poses up to three drivers and records the celebrated player's place. The caller's own drivers
// are changed, not copies. The shared pointers made here have a deleter that does nothing, so
// letting them go frees no driver, and the caller must keep the drivers alive as long as this
// state uses them.
void StateCongratulations::standOnPodium(const Standings& standings) {
    playerPlace = placeOf(standings, playerIndex);
    // Needs createCamera to have run. No entry is left null this way; with three drivers on the
    // podium, entries 3 to 7 hold the camera.
    drivers.fill(cameraDriver);  // the camera is never drawn: spare entries hold it
    for (int i = 0; i < PODIUM_PLACES; i++) {
        Driver* driver = standings[i].first;
        if (!driver) continue;
        const std::array<float, 3>& step = PODIUM_DISPLACEMENTS[i];
        // Nobody spins, shines or hides on the podium, whatever happened after the finish.
        driver->reset();
        // Written after reset(), so that the podium pose has the last word.
        driver->position = podiumCentre + sf::Vector2f(step[0], step[1]);
        driver->posAngle = FACING_THE_CAMERA;
        driver->controlType = DriverControlType::DISABLED;
        driver->height = step[2];
        // The race manager owns the drivers.
        drivers[i] = std::shared_ptr<Driver>(driver, [](Driver*) {});
    }
}

void StateCongratulations::placeCamera() {
    // Distance 1 puts the camera 0.35 course units from the podium along y, distance 0 on the
    // podium's centre; x stays the same throughout.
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
    scene->updateObjects(deltaTime);
    return true;
}
