#pragma once

#include <string>

// One function per group of picture files; each writes its files under outDir and returns
// false (after saying why) when a file could not be written.
namespace assetgen {

bool generateDriverSheets(const std::string& outDir);      // assets/drivers
bool generateFloorObjects(const std::string& outDir);      // assets/objects/floor
bool generateWallObjects(const std::string& outDir);       // assets/objects/wall
bool generateEffectPictures(const std::string& outDir);    // coin, particles, shadow
bool generateHudPictures(const std::string& outDir);       // digits, items, ranks, speed lines
bool generateFontPictures(const std::string& outDir);      // letters and their mask, coin icon
bool generateOfficialPictures(const std::string& outDir);  // the race official
bool generateRankingPictures(const std::string& outDir);   // end-of-race faces and numbers
bool generateMenuPictures(const std::string& outDir);      // splash, title, standings, selection
bool generateCeremonyPictures(const std::string& outDir);  // congratulations sheet
bool generateIcons(const std::string& outDir);             // the game's icon, 16 to 256 pixels

}  // namespace assetgen
