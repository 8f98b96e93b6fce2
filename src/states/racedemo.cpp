/*
 * Runs a race that nobody plays and shows it as a film: karts are dropped along the course, the
 * computer drives them, and a camera glides after one of them. init must come before the first
 * fixed step, since it builds the karts, then the race world over them, then the picture. Each
 * step advances the race clock, moves the karts, the objects and the camera, then ranks and
 * collides. The viewer's keys change the camera or hand out items, while other input starts a fade
 * out, after which two states are popped. Drawing only reads what the steps left.
 */
#include "states/racedemo.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include "ai/gradientdescent.h"
#include "ai/itemstrategy.h"
#include "app/game.h"
#include "entities/vehicleproperties.h"
#include "gui/fadelayer.h"
#include "gui/textutils.h"
#include "input/input.h"
#include "input/playercontrols.h"
#include "map/map.h"
#include "race/racegrid.h"
#include "shared/gamerandom.h"
#include "shared/racemath.h"
#include "states/racefeedback.h"

const sf::Time StateRaceDemo::FADE_TIME = sf::seconds(0.5f);
const sf::Time StateRaceDemo::TIME_BETWEEN_CAMERA_SWITCHES = sf::seconds(8.0f);
const sf::Time StateRaceDemo::TIME_BETWEEN_QP_REFRESHES = sf::seconds(2.0f);
// Whole microseconds: 1000000 / 15 gives 66666, so a little over fifteen checks a second at most.
const sf::Time StateRaceDemo::TIME_BETWEEN_ITEM_CHECKS = sf::microseconds(1000000 / 15);
const sf::Time StateRaceDemo::SHOW_MESSAGE_TIME = sf::seconds(2.0f);
// Counted from the end of SHOW_MESSAGE_TIME, so a message is seen for four seconds in all: two
// opaque, two fading.
const sf::Time StateRaceDemo::SHOW_MESSAGE_FADE_TIME = sf::seconds(2.0f);
// Places are fractions of the target's size, so the text keeps its layout at other window sizes.
// The name lines fall at 156, 168 and 180 of 224.
const sf::Vector2f StateRaceDemo::ABS_CREDITS(58.0f / 256.0f, 12.0f / 224.0f);
const sf::Vector2f StateRaceDemo::ABS_NAME0(52.0f / 256.0f, 156.0f / 224.0f);
const sf::Vector2f StateRaceDemo::REL_NAMEDY(0.0f, 12.0f / 224.0f);
const sf::Vector2f StateRaceDemo::ABS_COPY(48.0f / 256.0f, 204.0f / 224.0f);
const std::array<const char*, 3> StateRaceDemo::NAME_LINES = {
    "design and code by our team", "built with sfml in c plus plus",
    "art and sound by our own tools"};

namespace {
constexpr float DEGREES_TO_RADIANS = PI / 180.0f;
constexpr int DEGREES_PER_TURN = 360;
// rand() & 7 picks one of the eight karts.
constexpr int KART_MASK = 7;
// The demo's karts go at the pace of the middle engine class, none with the player's edge.
constexpr float DEMO_SPEED_SCALE = 2.0f;
constexpr float DEMO_PLAYER_MULTIPLIER = 1.0f;
// The course view sits below the sky band; everything under it is covered.
constexpr float COURSE_VIEW_BOTTOM = 112.0f / 224.0f;
// The target width at which text is written at scale 1; a target 1024 wide gives scale 2.
constexpr float SPRITE_SCALE_WIDTH = 512.0f;
constexpr float MESSAGE_ROW = 0.25f;
constexpr float OPAQUE = 255.0f;

RacePicture::Style demoStyle() {
    RacePicture::Style style;
    style.cameraIsPlayer = false;
    style.particles = false;
    style.endRanks = false;
    return style;
}

void fillRect(sf::RenderTarget& target, const sf::Vector2f& position, const sf::Vector2f& size) {
    sf::RectangleShape rectangle(size);
    rectangle.setPosition(position);
    rectangle.setFillColor(sf::Color::Black);
    target.draw(rectangle);
}

std::string onOff(bool on) { return on ? "on" : "off"; }
}  // namespace

StateRaceDemo::StateRaceDemo(Game& game) : State(game) {}

StateRaceDemo::~StateRaceDemo() = default;

// ---------------------------------------------------------------------------------------------
// Setting up

void StateRaceDemo::init() {
    nextItemCheck = messageEnd = fadeTime = sf::Time::Zero;
    // Zero deadlines have passed as soon as the race clock is above zero, so the first such step
    // already picks a target and refills the panels.
    nextCameraSwitch = nextPanelRefresh = sf::Time::Zero;
    autoUseItems = true;
    fixCamera = firstPerson = exiting = popped = false;
    message.clear();
    target = 0;
    world.reset();
    VehicleProperties::setScaleFactor(DEMO_SPEED_SCALE, DEMO_PLAYER_MULTIPLIER);
    // The map gives the place in pixels, while the karts and the camera live in normalised units.
    const sf::Vector2f start = Map::getPlayerInitialPosition(1) * Map::PIXELS_TO_NORMALISED;
    // The camera opens on the start line, facing up the course, and swoops to the first kart.
    cameraDriver = RaceGrid::makeCamera({0.0f, 0.0f}, VehicleProperties::GODMODE, &cameraRanking);
    cameraDriver->setPositionAndReset(start, RaceGrid::START_ANGLE);
    // The demo's draws go on from the game's generator: the scatter's, then the race's.
    GameRandom::Generator draws(GameRandom::getState());
    // Fills drivers and positions, which the world and the picture below are built from. The world
    // takes the generator's state only after these draws; taken earlier, the race would repeat the
    // scatter's numbers.
    scatterDrivers(draws);
    // Nobody plays: no computer driver regulates its pace against anybody. The demo never
    // finishes: every kart stays in the ranking's sort, however many laps.
    world = std::make_unique<RaceWorld>(Map::sharedCircuit(), drivers, positions,
                                        std::vector<std::shared_ptr<Driver>>{}, CCOption::CC_50,
                                        std::numeric_limits<int>::max(), draws.getState());
    picture = std::make_unique<RacePicture>(demoStyle(), *world, nullptr, drivers);
}

// Walks from the start along the guidance field, drawing one number per turn of the loop: a
// multiple of SCATTER_ODDS places the next kart, another number moves one step on. Placing does
// not move the point, so two hits in a row put two karts on the same spot.
void StateRaceDemo::scatterDrivers(GameRandom::Generator& draws) {
    const AIGradientDescent& field = Map::getCircuit().getGuidance();
    sf::Vector2f p = Map::getPlayerInitialPosition(1) * Map::PIXELS_TO_NORMALISED;
    int character = 0;
    while (character < RaceGrid::NUM_KARTS) {
        const sf::Vector2f direction = field.getNextDirection(p);
        if (draws.next() % SCATTER_ODDS != 0) {
            p += direction;
        } else {
            // The kart faces the way the field leads from its place, so it sets off along the
            // course.
            placeDriver(character++, p, RaceMath::atan2(direction.y, direction.x));
        }
    }
}

void StateRaceDemo::placeDriver(int character, const sf::Vector2f& position, float angle) {
    std::shared_ptr<Driver> driver = RaceGrid::makeKart(
        character, DEMO_FAR_VISION, DEMO_ITEM_PROB_MODIFIER, DEMO_IMPEDIMENT, &positions);
    driver->controlType = DriverControlType::AI_GRADIENT;
    driver->setPositionAndReset(position, angle);
    drivers[character] = driver;
    // The ranking holds plain pointers into karts that drivers owns, so an entry must be replaced
    // in both together. The order here is by character until the first step ranks them.
    positions[character] = driver.get();
}

// ---------------------------------------------------------------------------------------------
// The fixed step

bool StateRaceDemo::fixedUpdate(const sf::Time& deltaTime) {
    if (popped) return true;  // gone at the end of this frame: nothing moves any more
    // The clock goes first because the item, panel and camera deadlines below are compared with
    // the new time.
    RaceStep::advanceClock(*world, deltaTime);
    fadeTime += deltaTime;
    // The race goes on behind the fade out; requestExit has set fadeTime so that it reaches
    // FADE_TIME when the screen is black.
    if (exiting && fadeTime >= FADE_TIME) {
        leave();
        return true;
    }
    // Nobody plays, but the karts' turns still damp by the turn keys of whoever watches.
    RaceStep::Input input;
    input.turnKeys = PlayerControls::held();
    RaceStep::updateDrivers(*world, deltaTime, input);  // no engine sounds in the demo
    decideFollowedDriversItem();
    RaceStep::updateObjects(*world, deltaTime);
    refreshQuestionPanels();
    // A fixed camera lets the deadline run out, so releasing it switches target at the next step.
    // Tab switches even while it is fixed.
    if (!fixCamera && now() > nextCameraSwitch) selectRandomTarget();
    // Comes after the karts have moved, so the camera aims at this step's place, not the last
    // one's.
    moveCamera();
    RaceStep::rankDrivers(*world);
    RaceStep::rebuildDynamicCells(*world);
    RaceStep::resolveCollisions(*world);
    RaceStep::applyFloorChanges(*world);
    if (Map::showFloorOf(*world)) Map::updateMinimap();
    // Only everybody's events concern a viewer (a thunder's crack and flash).
    RaceFeedback(nullptr, world->getContext().laps).show(world->takeEvents());
    return true;
}

void StateRaceDemo::leave() {
    // Set before the pops: a further step or draw in this frame then leaves the race alone and
    // shows only black.
    popped = true;
    // The demo and the title beneath it: the bottom state then shows a fresh title.
    game.popState();
    game.popState();
}

void StateRaceDemo::decideFollowedDriversItem() {
    if (now() <= nextItemCheck) return;
    // Counted from now rather than from the old deadline, so a late step does not cause several
    // checks in a row.
    nextItemCheck = now() + TIME_BETWEEN_ITEM_CHECKS;
    // Only the followed kart uses its items: the viewer sees every one of them.
    ItemStrategy::decideAndUse(drivers[target], positions, DEMO_ITEM_PROB_MODIFIER);
}

void StateRaceDemo::refreshQuestionPanels() {
    if (now() <= nextPanelRefresh) return;
    nextPanelRefresh = now() + TIME_BETWEEN_QP_REFRESHES;
    // Emptied item panels refill quickly, so that the followed kart keeps finding items.
    world->reactivateQuestionPanels();
}

void StateRaceDemo::selectRandomTarget() {
    // The viewing angle comes from the old deadline, so it must be read before the deadline is
    // renewed. A deadline of 8016 ms gives 8016 % 360 = 96 degrees; the first one, zero, gives 0.
    cameraAngleOffset = static_cast<float>(nextCameraSwitch.asMilliseconds() % DEGREES_PER_TURN) *
                        DEGREES_TO_RADIANS;
    // Draws again until the kart differs: with target 3, a draw of 11 gives 3 and is refused, then
    // 14 gives 6. The numbers come from the race's own generator, so each switch also shifts the
    // race's later draws.
    int next = world->nextRandom() & KART_MASK;
    while (next == target) next = world->nextRandom() & KART_MASK;
    target = next;
    nextCameraSwitch = now() + TIME_BETWEEN_CAMERA_SWITCHES;
}

// Shifts the goal by whole turns until it lies within half a turn of the angle, so the camera
// turns the short way. From 3.0 to -3.0 the goal becomes about 3.28, and a share of 0.1 gives
// about 3.03. The result is not brought back into a fixed range.
float StateRaceDemo::turnTowards(float angle, float goal, float share) {
    while (goal - angle > PI) goal -= TWO_PI;
    while (angle - goal > PI) goal += TWO_PI;
    return angle + share * (goal - angle);
}

void StateRaceDemo::moveCamera() {
    const Driver& followed = *drivers[target];
    Driver& camera = *cameraDriver;
    // The outside camera is kept on the kart meanwhile, so leaving first person glides outwards
    // from there instead of jumping from an old place.
    if (firstPerson) {
        camera.position = followed.position;
        camera.posAngle = followed.posAngle;
        return;
    }
    followKart(camera, followed, cameraAngleOffset);
}

// The offset angle is measured on the map, not from the kart's heading, so the camera does not
// swing round when the kart turns.
void StateRaceDemo::followKart(Driver& camera, const Driver& kart, float offsetAngle) {
    const sf::Vector2f place =
        kart.position + CAMERA_DISTANCE * sf::Vector2f(std::cos(offsetAngle), std::sin(offsetAngle));
    // Covers a fixed share of what is left at each step, fast at first and then slower. The share
    // is per step, not per second, so another step length would change the camera's pace.
    camera.position += CAMERA_FOLLOW_SHARE * (place - camera.position);
    const sf::Vector2f towards = kart.position - camera.position;
    camera.posAngle =
        turnTowards(camera.posAngle, std::atan2(towards.y, towards.x), CAMERA_TURN_SHARE);
}

// ---------------------------------------------------------------------------------------------
// Keys

bool StateRaceDemo::isViewerKey(sf::Keyboard::Key code) {
    // Relies on SFML numbering the digit keys in a row. A key added here needs its branch in
    // handleViewerKey too, or pressing it would neither act nor leave the demo.
    return (code >= sf::Keyboard::Num1 && code <= sf::Keyboard::Num7) ||
           code == sf::Keyboard::Tab || code == sf::Keyboard::LAlt ||
           code == sf::Keyboard::LControl || code == sf::Keyboard::Space;
}

void StateRaceDemo::handleEvent(const sf::Event& event) {
    if (event.type == sf::Event::KeyPressed && isViewerKey(event.key.code)) {
        handleViewerKey(event.key.code);
    } else if (Input::anyPressed(event)) {
        requestExit();
    }
}

void StateRaceDemo::handleViewerKey(sf::Keyboard::Key code) {
    if (code >= sf::Keyboard::Num1 && code <= sf::Keyboard::Num7) {
        // Key 1 gives the enumerator of value 1 and key 7 that of value 7, so reordering PowerUps
        // changes what the keys hand out.
        giveEveryoneItem(static_cast<PowerUps>(code - sf::Keyboard::Num1 + 1));
    } else if (code == sf::Keyboard::Tab) {
        selectRandomTarget();
    } else if (code == sf::Keyboard::LAlt) {
        toggle(autoUseItems, "auto use items");
    } else if (code == sf::Keyboard::LControl) {
        toggle(fixCamera, "fix camera");
    } else if (code == sf::Keyboard::Space) {
        toggle(firstPerson, "first person camera");
    }
}

void StateRaceDemo::giveEveryoneItem(PowerUps item) {
    for (const auto& driver : drivers) {
        driver->pickUpPowerUp(item);
        // The flag governs only items handed out by key; the followed kart goes on using its own
        // through decideFollowedDriversItem.
        if (autoUseItems) Item::useItem(driver, positions, true, true);
    }
}

void StateRaceDemo::toggle(bool& flag, const std::string& what) {
    flag = !flag;
    // Built after the flip, so it tells the new state, as in "fix camera > on". A newer message
    // replaces the one showing and restarts its time.
    message = what + " > " + onOff(flag);
    messageEnd = now() + SHOW_MESSAGE_TIME;
}

void StateRaceDemo::requestExit() {
    if (exiting) return;  // a second key does not start the fade again
    // Pressed 0.2 s into the fade in, the screen is 0.6 dark; fadeTime becomes 0.3 s, which is
    // again 0.6 of the fade out, and the demo leaves 0.2 s later.
    exiting = true;
    // A key during the fade in fades out from the darkness reached, without a flash.
    fadeTime = fadeTime < FADE_TIME ? FADE_TIME - fadeTime : sf::Time::Zero;
}

// ---------------------------------------------------------------------------------------------
// Drawing

int StateRaceDemo::fadeAlpha(const sf::Time& fadeTime, bool exiting, bool popped) {
    if (popped) return FadeLayer::alpha(1.0f);
    // fadeTime keeps growing after the fade in, so the cap is what holds the screen fully clear
    // from then on.
    const float done = std::min(fadeTime / FADE_TIME, 1.0f);
    return FadeLayer::alpha(exiting ? done : 1.0f - done);
}

int StateRaceDemo::messageAlpha(const sf::Time& now, const sf::Time& messageEnd) {
    if (now <= messageEnd) return static_cast<int>(OPAQUE);
    // One second past the end, half of the fade is left and the alpha is 127; from two seconds on
    // it is 0.
    const float left = 1.0f - (now - messageEnd) / SHOW_MESSAGE_FADE_TIME;
    return left > 0.0f ? static_cast<int>(std::min(OPAQUE, left * OPAQUE)) : 0;
}

void StateRaceDemo::draw(sf::RenderTarget& target) {
    target.clear(sf::Color::Black);
    const sf::Vector2f size(target.getSize());
    const float band = size.y * LETTERBOX_BAND_SIZE;
    const float scale = size.x / SPRITE_SCALE_WIDTH;
    if (!popped && picture) {
        // Riding in the followed kart, the view is that kart's own, its kart drawn as a
        // player's; otherwise the invisible camera looks at the karts from outside.
        const std::shared_ptr<Driver>& followed = drivers[this->target];
        // Moves the whole view down by the height of the upper band, which drawLetterbox then
        // paints over.
        sf::RenderStates lowered;
        lowered.transform.translate(0.0f, band);
        picture->drawView(target, firstPerson ? followed : cameraDriver,
                          firstPerson ? followed : nullptr, lowered);
        // The bands must follow the view, whose edges they cover, and the credits must follow the
        // bands, as they would otherwise be painted black.
        drawLetterbox(target, band);
        drawCredits(target, scale);
        drawMessage(target, scale);
    }
    FadeLayer::draw(target, fadeAlpha(fadeTime, exiting, popped));
}

void StateRaceDemo::drawLetterbox(sf::RenderTarget& target, float band) const {
    const sf::Vector2f size(target.getSize());
    // As tall as the whole target, so it runs past the lower edge, where the surplus is simply not
    // drawn.
    fillRect(target, {0.0f, band + size.y * COURSE_VIEW_BOTTOM}, size);
    fillRect(target, {0.0f, 0.0f}, {size.x, band});
}

void StateRaceDemo::drawCredits(sf::RenderTarget& target, float scale) const {
    const sf::Vector2f size(target.getSize());
    // On a 512 by 448 target the title's place comes out at (116, 24).
    const auto at = [&size](const sf::Vector2f& fraction) {
        return sf::Vector2f(fraction.x * size.x, fraction.y * size.y);
    };
    TextUtils::write(target, TITLE_TEXT, at(ABS_CREDITS), scale, Color::Default);
    for (std::size_t k = 0; k < NAME_LINES.size(); k++) {
        TextUtils::write(target, NAME_LINES[k],
                         at(ABS_NAME0 + static_cast<float>(k) * REL_NAMEDY), scale,
                         Color::Default);
    }
    TextUtils::write(target, COPY_TEXT, at(ABS_COPY), scale, Color::Default);
}

void StateRaceDemo::drawMessage(sf::RenderTarget& target, float scale) const {
    const int alpha = messageAlpha(now(), messageEnd);
    // The text stays stored after it has faded, so the alpha decides whether it still shows; it is
    // empty until the first toggle.
    if (message.empty() || alpha <= 0) return;
    const sf::Vector2f size(target.getSize());
    sf::Color colour = Color::MenuPrimary;
    colour.a = static_cast<sf::Uint8>(alpha);
    TextUtils::write(target, message, {size.x / 2.0f, size.y * MESSAGE_ROW}, scale, colour, true,
                     TextUtils::TextAlign::CENTER, TextUtils::TextVerticalAlign::CENTER);
}
