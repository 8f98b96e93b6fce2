// rallora-assetgen OUTDIR [--data DATADIR] [--only circuits|pictures|sounds|sheets]
//                  [--contact-sheet FILE] [--course-sheet FILE]
// Writes every picture, sound and course of the game into OUTDIR/assets. Deterministic: the same
// sources always give the same files. "--only sheets" generates nothing and only draws the
// sheets asked for from the assets already there.
#include <iostream>
#include <string>

#include "assetgen.h"

namespace {

// An empty string means the argument was not given; the default dataDir is relative to the working
// directory.
struct Options {
    std::string outDir;
    std::string dataDir = "tools/assetgen/data";
    std::string only;
    std::string contactSheet;
    std::string courseSheet;
};

// Accepts OUTDIR before, between or after the options, since its presence is checked only once the
// loop is done. On false, options may be partly filled.
bool parseArguments(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        // An option that stands last without its value matches none of the option branches and
        // ends in the rejecting else.
        const bool hasValue = i + 1 < argc;
        if (arg == "--data" && hasValue) {
            options.dataDir = argv[++i];
        } else if (arg == "--only" && hasValue) {
            options.only = argv[++i];
        } else if (arg == "--contact-sheet" && hasValue) {
            options.contactSheet = argv[++i];
        } else if (arg == "--course-sheet" && hasValue) {
            options.courseSheet = argv[++i];
        } else if (options.outDir.empty() && arg.rfind("--", 0) != 0) {
            options.outDir = arg;
        } else {
            return false;
        }
    }
    const bool knownPart = options.only.empty() || options.only == "circuits" ||
                           options.only == "pictures" || options.only == "sounds" ||
                           options.only == "sheets";
    return !options.outDir.empty() && knownPart;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseArguments(argc, argv, options)) {
        std::cerr << "usage: rallora-assetgen OUTDIR [--data DATADIR] "
                     "[--only circuits|pictures|sounds|sheets] [--contact-sheet FILE] "
                     "[--course-sheet FILE]"
                  << std::endl;
        // 2 marks a bad command line, 1 a step that failed.
        return 2;
    }
    bool ok = true;
    if (options.only.empty() || options.only == "circuits") {
        // The call stands left of && so that it runs even when an earlier step has failed; ok
        // stays false from the first failure on.
        ok = assetgen::generateCircuits(options.outDir, options.dataDir) && ok;
    }
    if (options.only.empty() || options.only == "pictures") {
        ok = assetgen::generatePictures(options.outDir, options.dataDir) && ok;
    }
    if (options.only.empty() || options.only == "sounds") {
        ok = assetgen::generateSounds(options.outDir, options.dataDir) && ok;
    }
    // Sheets come after the generators so that they show files written in this run. With "--only
    // sheets" none of the three generator conditions holds, and control arrives here directly.
    if (!options.contactSheet.empty()) {
        ok = assetgen::writeContactSheet(options.outDir, options.contactSheet) && ok;
    }
    if (!options.courseSheet.empty()) {
        ok = assetgen::writeCourseSheet(options.outDir, options.courseSheet) && ok;
    }
    return ok ? 0 : 1;
}
