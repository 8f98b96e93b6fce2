/*
 * Pairs each kind of floor object with its picture file and the rectangle or rectangles to cut
 * from it, as entries whose callbacks pass them to that kind's loadAssets. load() builds the list
 * afresh and runs it, and loadOnce() puts that run behind one flag for the whole process.
 */
#include "map/floorobjectpictures.h"

#include <mutex>

#include "map/coin.h"
#include "map/oilslick.h"
#include "map/questionpanel.h"
#include "map/ramphorizontal.h"
#include "map/rampvertical.h"
#include "map/zipper.h"

namespace {
const char* const FLOOR_MISC = "assets/objects/floor/misc.png";
const char* const QUESTION_PANEL = "assets/objects/floor/question_panel.png";
using Group = AssetLoadList::Group;
}  // namespace

namespace FloorObjectPictures {

const char* const FILES[2] = {FLOOR_MISC, QUESTION_PANEL};

// The callbacks capture nothing, as the paths are constants with static lifetime, so the entries
// stay usable after the return.
std::vector<AssetLoadList::Entry> loadEntries() {
    return {
        {Group::FLOOR_OBJECTS, {FLOOR_MISC},
         [] { Zipper::loadAssets(FLOOR_MISC, {0, 0, 16, 16}); }},
        {Group::FLOOR_OBJECTS, {QUESTION_PANEL},
         [] { QuestionPanel::loadAssets(QUESTION_PANEL, {0, 0, 16, 16}, {0, 16, 16, 16}); }},
        {Group::FLOOR_OBJECTS, {FLOOR_MISC},
         [] { OilSlick::loadAssets(FLOOR_MISC, {0, 16, 16, 16}); }},
        {Group::FLOOR_OBJECTS, {FLOOR_MISC}, [] { Coin::loadAssets(FLOOR_MISC, {0, 32, 8, 8}); }},
        {Group::FLOOR_OBJECTS, {FLOOR_MISC},
         [] { RampHorizontal::loadAssets(FLOOR_MISC, {0, 40, 8, 8}); }},
        {Group::FLOOR_OBJECTS, {FLOOR_MISC},
         [] { RampVertical::loadAssets(FLOOR_MISC, {32, 40, 8, 8}); }},
    };
}

void load() { AssetLoadList(loadEntries()).run(); }

void loadOnce() {
    static std::once_flag loaded;
    // If load throws, the flag stays unset and the next call tries again.
    std::call_once(loaded, load);
}

}  // namespace FloorObjectPictures
