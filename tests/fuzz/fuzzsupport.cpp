/*
 * Gives the fuzz targets a folder to write their input into and a table pairing each target's
 * function with its name. The first scratchFolder call creates the folder, held by a static object
 * whose destructor removes it at normal exit.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "fuzztargets.h"

namespace fuzz {

namespace {

namespace fs = std::filesystem;

// Memory-backed when the system has such a folder: the targets write a file on every input.
fs::path scratchBase() {
    const fs::path shared = "/dev/shm";
    std::error_code error;
    // An existing folder without write permission falls through to the temporary one.
    if (fs::is_directory(shared, error) && ::access(shared.c_str(), W_OK) == 0) {
        return shared;
    }
    return fs::temp_directory_path();
}

class ScratchFolder {
   public:
    // The process id keeps fuzzers running side by side out of each other's files.
    ScratchFolder()
        : path((scratchBase() / ("rallora-fuzz-" + std::to_string(::getpid()))).string()) {
        fs::create_directories(path);
    }
    ~ScratchFolder() {
        // With an error code, a failed removal cannot throw out of the destructor.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string path;
};

}  // namespace

const std::string& scratchFolder() {
    static const ScratchFolder folder;
    return folder.path;
}

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    // Targets reuse file names, so a 3-byte input after a 10-byte one must leave 3 bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void writeFile(const std::string& path, const std::string& content) {
    writeFile(path, reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
}

const std::vector<NamedTarget>& allTargets() {
    static const std::vector<NamedTarget> targets = {
        {"settings", settingsFile},
        {"course_lands", courseLands},
        {"course_objects", courseObjects},
        {"guidance_cache", guidanceCache},
        {"tune", tune},
        {"circuit", circuitDescription},
        {"replay", replayFile},
        {"packet", networkMessage},
    };
    return targets;
}

}  // namespace fuzz
