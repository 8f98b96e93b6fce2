#pragma once

#include <vector>

#include "shared/assetloadlist.h"

// The pictures of the floor objects (zippers, question panels, oil slicks, coins and ramps):
// plain images, no textures, since the objects paint them into the course picture and take
// their size on the land grid from them. A race without a window needs them as much as the game.
namespace FloorObjectPictures {

// The picture files, from the game's folder.
extern const char* const FILES[2];

// The load calls, as the game's loading list runs them.
std::vector<AssetLoadList::Entry> loadEntries();
// Reads them all (a missing picture is reported once and its objects stay empty).
void load();
// The same, the first time it is called in the process (from any thread; later calls wait for
// the first to end): what a program that builds races of its own but never draws them calls.
void loadOnce();

}  // namespace FloorObjectPictures
