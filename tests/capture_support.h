#pragma once

// What a test keeps of a run: the error stream's lines, and screenshots worth a look.

#include <unistd.h>

#include <SFML/Graphics/Image.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

namespace capture {

// Everything written to the error stream while it lives.
class CapturedErrors {
   public:
    CapturedErrors() : previous(std::cerr.rdbuf(captured.rdbuf())) {}
    ~CapturedErrors() { std::cerr.rdbuf(previous); }
    CapturedErrors(const CapturedErrors&) = delete;
    CapturedErrors& operator=(const CapturedErrors&) = delete;

    std::string text() const { return captured.str(); }
    int linesContaining(const std::string& part) const {
        std::istringstream in(captured.str());
        int count = 0;
        for (std::string line; std::getline(in, line);) count += line.find(part) != std::string::npos;
        return count;
    }

   private:
    std::ostringstream captured;
    std::streambuf* previous;
};

// A temporary folder for screenshots, kept when RALLORA_KEEP_SCREENSHOTS is set.
class ShotFolder {
   public:
    explicit ShotFolder(const std::string& name)
        : dir(std::filesystem::temp_directory_path() /
              (name + "_" + std::to_string(static_cast<long>(::getpid())))) {
        std::filesystem::create_directories(dir);
    }
    ~ShotFolder() {
        if (std::getenv("RALLORA_KEEP_SCREENSHOTS")) {
            std::cout << "screenshots kept in " << dir.string() << std::endl;
        } else {
            std::filesystem::remove_all(dir);
        }
    }
    ShotFolder(const ShotFolder&) = delete;
    ShotFolder& operator=(const ShotFolder&) = delete;

    std::string file(const std::string& name) const { return (dir / (name + ".png")).string(); }

   private:
    std::filesystem::path dir;
};

// Keeps a picture as /tmp/rallora_NAME.png when RALLORA_KEEP_SCREENSHOTS is set.
inline void keepShot(const sf::Image& shot, const std::string& name) {
    if (!std::getenv("RALLORA_KEEP_SCREENSHOTS")) return;
    const std::string path =
        (std::filesystem::temp_directory_path() / ("rallora_" + name + ".png")).string();
    shot.saveToFile(path);
    std::cout << "screenshot kept in " << path << std::endl;
}

}  // namespace capture
