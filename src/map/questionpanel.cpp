/*
 * Draws items for karts crossing a panel. interactWith() hands the kart's situation to takeFor(),
 * which switches the panel off and picks a table entry by race place; the value goes back to the
 * kart as its power-up. The panel's state also selects the picture shown and the land karts feel,
 * so one state change alters all three.
 */
#include "map/questionpanel.h"

#include "map/imageutils.h"
#if __has_include("entities/driver.h")
#include "entities/driver.h"
#include "race/raceworld.h"
// Without the driver header interactWith() does nothing, while takeFor() still works, as it needs
// no kart type.
#define RALLORA_HAS_DRIVER 1
#endif

// Values: 1 mushroom, 2 coin, 3 star, 4 banana, 5 green shell, 6 red shell, 7 thunder.
const QuestionPanel::ItemTable QuestionPanel::ITEMS_1 = {4, 4, 4, 4, 4, 4, 2, 2,
                                                         2, 2, 2, 2, 5, 5, 6, 1};
// An entry's chance is its number of appearances out of 16: a red shell comes up 4 times here, so
// 4/16, against 1/16 for the leader.
const QuestionPanel::ItemTable QuestionPanel::ITEMS_23 = {4, 6, 6, 6, 5, 6, 4, 4,
                                                          4, 1, 1, 5, 2, 2, 2, 5};
const QuestionPanel::ItemTable QuestionPanel::ITEMS_45 = {6, 6, 6, 3, 5, 2, 4, 4,
                                                          4, 1, 1, 1, 2, 5, 5, 2};
const QuestionPanel::ItemTable QuestionPanel::ITEMS_67 = {1, 1, 1, 1, 2, 4, 6, 6,
                                                          6, 3, 5, 3, 7, 5, 4, 2};
const QuestionPanel::ItemTable QuestionPanel::ITEMS_8 = {1, 1, 1, 1, 1, 6, 6, 6,
                                                         6, 3, 3, 3, 7, 7, 5, 2};

QuestionPanel::Frames QuestionPanel::assetsActive;
QuestionPanel::Frames QuestionPanel::assetsInactive;

void QuestionPanel::loadAssets(const std::string& file, const sf::IntRect& firstActiveFrame,
                               const sf::IntRect& firstInactiveFrame) {
    sf::Image sheet;
    ImageUtils::loadQuietly(sheet, file);
    assignFrames(assetsActive, ImageUtils::cutFrames(sheet, firstActiveFrame, NUM_ORIENTATIONS), 0);
    assignFrames(assetsInactive, ImageUtils::cutFrames(sheet, firstInactiveFrame, NUM_ORIENTATIONS),
                 0);
}

// The size is read from the active picture at construction, so loadAssets() has to run before
// panels are built.
QuestionPanel::QuestionPanel(const sf::Vector2f& position, FloorObjectOrientation orientation)
    : FloorObject(position, sizeOf(frameOf(assetsActive, orientation)), Map::COURSE_SIZE,
                  Map::COURSE_SIZE, orientation) {}

void QuestionPanel::interactWith(const std::shared_ptr<Driver>& driver) {
#ifdef RALLORA_HAS_DRIVER
    if (!driver || !driver->world) return;
    const int item =
        takeFor(driver->powerUp != PowerUps::NONE, driver->rank, driver->world->getRandom());
    if (item != 0) {
        // The table numbers are cast straight to PowerUps, so they must stay equal to that enum's
        // values.
        driver->pickUpPowerUp(static_cast<PowerUps>(item));
    }
#else
    // No kart type exists in this build, so no kart can reach a panel.
    (void)driver;
#endif
}

// The generator advances only when an item is really given, so a refused crossing leaves the
// race's random sequence untouched. A draw of 37 gives entry 37 % 16 = 5, which for the leader is
// 4, a banana.
int QuestionPanel::takeFor(bool kartHoldsItem, int rank, GameRandom::Generator& random) {
    if (state != FloorObjectState::ACTIVE || kartHoldsItem) {
        return 0;
    }
    setState(FloorObjectState::INACTIVE);
    return itemsForRank(rank)[static_cast<std::size_t>(random.next() % NUM_TABLE_ENTRIES)];
}

const QuestionPanel::ItemTable& QuestionPanel::itemsForRank(int rank) {
    switch (rank) {
        case 0:
            return ITEMS_1;
        case 1:
        case 2:
            return ITEMS_23;
        case 3:
        case 4:
            return ITEMS_45;
        case 5:
        case 6:
            return ITEMS_67;
        default:
            return ITEMS_8;
    }
}

const sf::Image& QuestionPanel::getCurrentImage() const {
    return frameOf(state == FloorObjectState::ACTIVE ? assetsActive : assetsInactive, orientation);
}

// A used panel counts as plain track until it is active again.
MapLand QuestionPanel::getCurrentLand() const {
    return state == FloorObjectState::ACTIVE ? MapLand::SPECIAL : MapLand::TRACK;
}
