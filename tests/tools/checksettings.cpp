// rallora-checksettings FILE: reads a settings file as the game does at start-up. Exit status 0
// when it loads without a complaint and is left as it was; 1 (and what the loader said) when
// the game would have refused it and rewritten it.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "settings.h"

namespace {

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: rallora-checksettings FILE" << std::endl;
        return 2;
    }
    const std::string path = argv[1];
    if (!std::filesystem::is_regular_file(path)) {
        std::cerr << "rallora-checksettings: no file '" << path << "'" << std::endl;
        return 1;
    }
    const std::string before = contentOf(path);
    Settings::setFilePath(path);
    std::ostringstream complaints;
    std::streambuf* const previous = std::cerr.rdbuf(complaints.rdbuf());
    Settings::tryLoadSettings();
    std::cerr.rdbuf(previous);
    if (!complaints.str().empty() || contentOf(path) != before) {
        std::cerr << "rallora-checksettings: '" << path << "' does not load cleanly: "
                  << complaints.str() << std::endl;
        return 1;
    }
    return 0;
}
