#pragma once

#include <string>

// Each generator writes its part of the assets/ tree under outDir (the folder the game runs in)
// and returns false, after saying why on the error stream, when it could not.
// dataDir holds the readable source descriptions (circuit layouts, tunes, ...).
namespace assetgen {

bool generateCircuits(const std::string& outDir, const std::string& dataDir);
bool generatePictures(const std::string& outDir, const std::string& dataDir);
bool generateSounds(const std::string& outDir, const std::string& dataDir);

// One PNG showing every picture under outDir/assets, for looking at the art in one go.
bool writeContactSheet(const std::string& outDir, const std::string& sheetPath);
// One PNG of the twenty course pictures, a row per cup, each named under it.
bool writeCourseSheet(const std::string& outDir, const std::string& sheetPath);

}  // namespace assetgen
