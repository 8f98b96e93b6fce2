/*
 * Reads a circuit folder into a CircuitData in three stages, stopping at the first that fails: the
 * presence of all six files, then the two texts, then the four pictures. A failure leaves a short
 * text naming the file in `problem`, while the fuller line goes to the error stream. The data may
 * be partly filled when read() returns false, so a caller uses it only after true.
 */
#include "map/circuitfolder.h"

#include <sys/stat.h>

#include <iostream>
#include <sstream>

#include "gui/picturefile.h"
#include "shared/regularfile.h"
#include "shared/messagetext.h"

namespace {

const char* const NOT_LOADED = "; the circuit is not loaded";

// The file's name as the screen shows it: "base.txt".
std::string shortName(const char* file) { return std::string(file + 1); }

// Asks only whether the path exists. A folder or an unreadable file of that name passes too, so
// the readers below still check their own outcome.
bool present(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

// A text file of the folder, or false with one line and `problem` set.
bool readText(const std::string& folder, const char* file, std::string& text,
              std::string& problem) {
    // The file names begin with '/', so they join onto the folder as they are; shortName() drops
    // that first character again.
    const std::string path = folder + file;
    RegularFile::Contents contents = RegularFile::read(path, CircuitFolder::LARGEST_TEXT_FILE);
    if (contents.outcome == RegularFile::Contents::Outcome::READ) {
        text = std::move(contents.bytes);
        return true;
    }
    // This can still happen after allFilesPresent(), when the file goes away between the two
    // looks.
    const bool missing = contents.outcome == RegularFile::Contents::Outcome::MISSING;
    std::cerr << "ERROR: '" << MessageText::path(path) << "' " << (missing ? "is missing" : contents.problem)
              << NOT_LOADED << std::endl;
    problem = shortName(file) + (missing ? " is missing" : " cannot be read");
    return false;
}

bool readPicture(const std::string& folder, const char* file, const sf::Vector2u& largest,
                 sf::Image& image, std::string& problem) {
    const std::string path = folder + file;
    std::string why;
    if (PictureFile::readQuietly(image, path, largest, why)) return true;
    // `why` may be empty, and then the brackets are left out as well.
    std::cerr << "ERROR: Can't load image '" << MessageText::path(path) << "'"
              << (why.empty() ? "" : " (it " + why + ")") << NOT_LOADED << std::endl;
    problem = shortName(file) + " is broken";
    return false;
}

}  // namespace

bool CircuitFolder::read(const std::string& folder, CircuitData& data, std::string& problem) {
    // The cheap checks first: a missing file is named before any picture is decoded.
    return allFilesPresent(folder, problem) && readTexts(folder, data, problem) &&
           readPictures(folder, data, problem);
}

bool CircuitFolder::allFilesPresent(const std::string& folder, std::string& problem) {
    for (const char* file :
         {BASE_FILE, SKY_BACK_FILE, SKY_FRONT_FILE, EDGE_FILE, OBJECTS_FILE, LANDS_FILE}) {
        if (!present(folder + file)) {
            std::cerr << "ERROR: Can't find files for '" << MessageText::path(folder) << "': " << shortName(file)
                      << " is missing" << std::endl;
            problem = shortName(file) + " is missing";
            return false;
        }
    }
    return true;
}

// Both texts are fetched before either is parsed, so an unreadable objects.txt is reported ahead
// of a broken base.txt.
bool CircuitFolder::readTexts(const std::string& folder, CircuitData& data, std::string& problem) {
    std::string lands, objects;
    if (!readText(folder, LANDS_FILE, lands, problem) ||
        !readText(folder, OBJECTS_FILE, objects, problem)) {
        return false;
    }
    std::istringstream landsInput(lands);
    if (!CourseFile::readLandGrid(landsInput, folder + LANDS_FILE, data.lands)) {
        problem = shortName(LANDS_FILE) + " is broken";
        return false;
    }
    std::istringstream objectsInput(objects);
    // readObjects() has no failure result: it returns what it could read, and `complete` tells
    // whether that is enough for a circuit.
    data.objects = CourseFile::readObjects(objectsInput, folder + OBJECTS_FILE);
    if (!data.objects.complete) {
        problem = shortName(OBJECTS_FILE) + " is broken";
        return false;
    }
    return true;
}

bool CircuitFolder::readPictures(const std::string& folder, CircuitData& data,
                                 std::string& problem) {
    // The course picture is the course: positions are fractions of its 1024 pixels.
    const sf::Vector2u courseSize(Map::COURSE_SIZE, Map::COURSE_SIZE);
    // The sizes are upper limits. The chain stops at the first picture that fails, so `problem`
    // names that one and the rest are not decoded.
    return readPicture(folder, BASE_FILE, courseSize, data.base, problem) &&
           readPicture(folder, SKY_BACK_FILE, PictureFile::LARGEST_SIZE, data.skyBack, problem) &&
           readPicture(folder, SKY_FRONT_FILE, PictureFile::LARGEST_SIZE, data.skyFront, problem) &&
           readPicture(folder, EDGE_FILE, PictureFile::LARGEST_SIZE, data.edges, problem);
}
