#pragma once

#include <SFML/Graphics/Image.hpp>

#include <cstddef>
#include <string>

#include "map/coursefile.h"
#include "map/map.h"

// Everything a circuit folder holds, read and checked in full before any of it replaces the
// circuit the game has loaded: a race must never start on one circuit's grid with another's
// pictures, nor on the circuit before it.
struct CircuitData {
    sf::Image base, skyBack, skyFront, edges;
    Map::LandGrid lands{};
    CourseObjects objects;
};

class CircuitFolder {
   public:
    // The six files of a circuit folder, each named after a '/'.
    static constexpr const char* BASE_FILE = "/base.png";
    static constexpr const char* SKY_BACK_FILE = "/sky_back.png";
    static constexpr const char* SKY_FRONT_FILE = "/sky_front.png";
    static constexpr const char* EDGE_FILE = "/edge.png";
    static constexpr const char* OBJECTS_FILE = "/objects.txt";
    static constexpr const char* LANDS_FILE = "/base.txt";
    // A circuit's text files take a few kilobytes; far beyond that is no circuit file.
    static constexpr std::size_t LARGEST_TEXT_FILE = 4 * 1024 * 1024;

    // Reads the folder's six files into `data`. When one is missing, cannot be read, is no
    // picture (or a larger one than the game uses) or ends early, writes one line on the
    // error stream naming it, sets `problem` to a short text for the screen ("base.txt is
    // missing") and returns false.
    static bool read(const std::string& folder, CircuitData& data, std::string& problem);

   private:
    static bool allFilesPresent(const std::string& folder, std::string& problem);
    static bool readTexts(const std::string& folder, CircuitData& data, std::string& problem);
    static bool readPictures(const std::string& folder, CircuitData& data, std::string& problem);
};
