/*
 * Runs the generators of the picture groups one after another and combines their results; each
 * call stands before `&& ok`, so a failed group still lets the later ones write their files.
 */
#include "assetgen.h"
#include "pictures/generators.h"

namespace assetgen {

bool generatePictures(const std::string& outDir, const std::string&) {
    bool ok = true;
    ok = generateDriverSheets(outDir) && ok;
    ok = generateFloorObjects(outDir) && ok;
    ok = generateWallObjects(outDir) && ok;
    ok = generateEffectPictures(outDir) && ok;
    ok = generateHudPictures(outDir) && ok;
    ok = generateFontPictures(outDir) && ok;
    ok = generateOfficialPictures(outDir) && ok;
    ok = generateRankingPictures(outDir) && ok;
    ok = generateMenuPictures(outDir) && ok;
    ok = generateCeremonyPictures(outDir) && ok;
    ok = generateIcons(outDir) && ok;
    return ok;
}

}  // namespace assetgen
