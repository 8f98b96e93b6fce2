// rallora-checksettings FILE: reads a settings file as the game does at start-up. Exit status 0
// when it loads without a complaint; 1 (and what the loader said) when the game would have set
// it aside or refused some of it. The game's reading of a copy is checked, in a folder of its
// own, so the file itself is never moved or changed.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "saved/settings.h"
#include "shared/messagetext.h"

namespace {

namespace fs = std::filesystem;

std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A folder of this process's own, removed when it ends.
class ScratchFolder {
   public:
    ScratchFolder()
        : path(fs::temp_directory_path() /
               ("rallora-checksettings-" + std::to_string(static_cast<long>(::getpid())))) {
        fs::create_directories(path);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const fs::path path;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: rallora-checksettings FILE" << std::endl;
        return 2;
    }
    const std::string path = argv[1];
    if (!fs::is_regular_file(path)) {
        std::cerr << "rallora-checksettings: no file " << MessageText::quoted(path, MessageText::LONGEST_PATH)
                  << std::endl;
        return 1;
    }
    const ScratchFolder scratch;
    const fs::path copy = scratch.path / Settings::FILE_NAME;
    const std::string before = contentOf(path);
    std::ofstream(copy, std::ios::binary) << before;
    Settings::setFilePath(copy.string());
    std::ostringstream complaints;
    std::streambuf* const previous = std::cerr.rdbuf(complaints.rdbuf());
    Settings::tryLoadSettings();
    std::cerr.rdbuf(previous);
    if (!complaints.str().empty() || contentOf(copy) != before) {
        std::cerr << "rallora-checksettings: " << MessageText::quoted(path, MessageText::LONGEST_PATH)
                  << " does not load cleanly: "
                  << complaints.str() << std::endl;
        return 1;
    }
    return 0;
}
