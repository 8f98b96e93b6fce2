// rallora-assetgen OUTDIR [--data DATADIR] [--only circuits|pictures|sounds] [--contact-sheet FILE]
// Writes every picture, sound and course of the game into OUTDIR/assets. Deterministic: the same
// sources always give the same files.
#include <iostream>
#include <string>

#include "assetgen.h"

namespace {

// An empty only runs each generator, and an empty contactSheet skips the sheet; outDir has no
// default and must be given.
struct Options {
    std::string outDir;
    std::string dataDir = "tools/assetgen/data";
    std::string only;
    std::string contactSheet;
};

// Reads the arguments in one pass. A flag consumes the argument after it as its value; an unknown
// flag, a flag at the end without a value or a second plain argument ends in failure.
bool parseArguments(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--data" && hasValue) {
            options.dataDir = argv[++i];
        } else if (arg == "--only" && hasValue) {
            options.only = argv[++i];
        } else if (arg == "--contact-sheet" && hasValue) {
            options.contactSheet = argv[++i];
        } else if (options.outDir.empty() && arg.rfind("--", 0) != 0) {
            options.outDir = arg;
        } else {
            return false;
        }
    }
    return !options.outDir.empty();
}

}  // namespace

// Exit codes: 0 when each requested step succeeded, 1 when one failed, 2 for bad arguments.
int main(int argc, char** argv) {
    Options options;
    if (!parseArguments(argc, argv, options)) {
        std::cerr << "usage: rallora-assetgen OUTDIR [--data DATADIR] "
                     "[--only circuits|pictures|sounds] [--contact-sheet FILE]"
                  << std::endl;
        return 2;
    }
    bool ok = true;
    if (options.only.empty() || options.only == "circuits") {
        // The call stands before "&& ok" so that an earlier failure cannot short-circuit a later
        // step.
        ok = assetgen::generateCircuits(options.outDir, options.dataDir) && ok;
    }
    if (options.only.empty() || options.only == "pictures") {
        ok = assetgen::generatePictures(options.outDir, options.dataDir) && ok;
    }
    if (options.only.empty() || options.only == "sounds") {
        ok = assetgen::generateSounds(options.outDir, options.dataDir) && ok;
    }
    // Comes after the generators, and runs whatever --only selects.
    if (!options.contactSheet.empty()) {
        ok = assetgen::writeContactSheet(options.outDir, options.contactSheet) && ok;
    }
    return ok ? 0 : 1;
}
