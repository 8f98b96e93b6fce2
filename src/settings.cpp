/*
 * Keeps the volumes, window scale and key bindings in a text file with a header and key=value
 * lines. Loading passes each line to applySetting, which hands it to the volume, resolution or
 * binding handler; these store into Audio, Input or the shared instance. Loading is all or nothing
 * from the first refused line on: it stops there, resets the window scale and writes the file
 * anew. Saving builds the text from the live values and replaces the file through a temporary one.
 */
#include "settings.h"

#include <cerrno>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>

#include "atomicfile.h"
#include "audio/audio.h"
#include "input/input.h"

Settings Settings::instance;

namespace {

constexpr float PERCENT = 100.0f;
constexpr float TO_FRACTION = 0.01f;
// Added before truncating so that a volume held as 0.3499999 is written as 35.
constexpr float PERCENT_ROUNDING = 0.005f;
constexpr int VOLUME_STEP = 5;
constexpr int MAX_VOLUME_PERCENT = 100;

// A whole decimal number, optionally signed, with nothing but white space around it (a line
// written on another system may end in a carriage return).
bool parseInteger(const std::string& text, int& result) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    // Three ways to fail: no digits, too large for long, or too large for int where long is wider.
    if (end == begin || errno == ERANGE || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max()) {
        return false;
    }
    while (*end != '\0' && std::isspace(static_cast<unsigned char>(*end))) {
        ++end;
    }
    // White space was skipped above, so "35" with a carriage return reads as 35, while "35%" is
    // refused.
    if (*end != '\0') {
        return false;
    }
    result = static_cast<int>(value);
    return true;
}

// Returns false so that a handler can report and fail in one statement. It is for text that is not
// a number; a number out of range fails without this line.
bool reportUnreadable(const std::string& key) {
    std::cerr << "Error when reading setting " << key << "." << std::endl;
    return false;
}

}  // namespace

void Settings::tryLoadSettings() {
    std::ifstream file(instance.filePath);
    // No file that can be opened: the default scale and the current volumes and keys are written
    // as a new one.
    if (!file) {
        resetResolution();
        saveSettings();
        return;
    }
    std::string line;
    std::getline(file, line);  // the header says nothing we need
    // A last line without its line end hits the end of the file and is not applied.
    while (std::getline(file, line) && !file.eof()) {
        const std::size_t separator = line.find('=');
        const std::string key = line.substr(0, separator);
        const std::string value =
            separator == std::string::npos ? std::string() : line.substr(separator + 1);
        // A blank line is refused too, since its empty key is not an action number.
        if (!applySetting(key, value)) {
            std::cerr << "Error while loading settings" << std::endl;
            // The reader is closed first because the save replaces this same file.
            file.close();
            // Only the scale goes back to its default. Volumes and keys applied from earlier lines
            // stay in Audio and Input, and the save writes them.
            resetResolution();
            saveSettings();
            return;
        }
    }
}

void Settings::saveSettings() {
    if (!writeFile(instance.filePath)) {
        std::cerr << "Error: cannot create " << instance.filePath << " configuration file"
                  << std::endl;
    }
}

void Settings::writeDefaultSettings() {
    resetResolution();
    saveSettings();
}

// A key that is none of the three names falls through to applyBinding, which expects an action
// number.
bool Settings::applySetting(const std::string& key, const std::string& value) {
    if (key == MUSIC_VOLUME) {
        return applyVolume(true, key, value);
    }
    if (key == SFX_VOLUME) {
        return applyVolume(false, key, value);
    }
    if (key == RESOLUTION) {
        return applyResolution(key, value);
    }
    return applyBinding(key, value);
}

// The cast cuts off the fraction: 0.05 becomes about 5.5 and is written as 5, a value that
// applyVolume accepts again.
int Settings::volumePercent(float volume) {
    return static_cast<int>((volume + PERCENT_ROUNDING) * PERCENT);
}

void Settings::setFilePath(const std::string& path) { instance.filePath = path; }

const std::string& Settings::getFilePath() { return instance.filePath; }

std::string Settings::getTemporaryPath() { return temporaryPathFor(instance.filePath); }

// The one place that sets the scale, keeping index and multiplier in step; a bad index leaves both
// as they were.
bool Settings::setResolutionIndex(int index) {
    if (index < 0 || index >= static_cast<int>(ALLOWED_MULTIPLIERS.size())) {
        return false;
    }
    instance.resolutionIndex = index;
    instance.resolutionMultiplier = ALLOWED_MULTIPLIERS[index];
    return true;
}

bool Settings::applyVolume(bool music, const std::string& key, const std::string& value) {
    int percent = 0;
    if (!parseInteger(value, percent)) {
        return reportUnreadable(key);
    }
    // Accepts 0, 5, 10 and so on up to 100; 33 fails the step test and 105 the upper limit.
    if (percent % VOLUME_STEP != 0 || percent < 0 || percent > MAX_VOLUME_PERCENT) {
        return false;
    }
    const float volume = static_cast<float>(percent) * TO_FRACTION;
    // The other volume is read back and passed along, since Audio sets the two together.
    if (music) {
        Audio::setVolume(volume, Audio::getSfxVolume());
    } else {
        Audio::setVolume(Audio::getMusicVolume(), volume);
    }
    return true;
}

bool Settings::applyResolution(const std::string& key, const std::string& value) {
    int multiplier = 0;
    if (!parseInteger(value, multiplier)) {
        return reportUnreadable(key);
    }
    // The value is a scale, not an index, so the list is searched for it and the matching position
    // stored.
    for (std::size_t index = 0; index < ALLOWED_MULTIPLIERS.size(); index++) {
        if (ALLOWED_MULTIPLIERS[index] == multiplier) {
            return setResolutionIndex(static_cast<int>(index));
        }
    }
    return false;
}

bool Settings::applyBinding(const std::string& key, const std::string& value) {
    int action = 0, code = 0;
    if (!parseInteger(key, action) || !parseInteger(value, code)) {
        return reportUnreadable(key);
    }
    // Both numbers are checked before the casts below turn them into enum values.
    if (action < 0 || action >= Input::NUM_ACTIONS || !Input::isValidKeyCode(code)) {
        return false;
    }
    Input::set(static_cast<Key>(action), static_cast<sf::Keyboard::Key>(code));
    return true;
}

void Settings::resetResolution() { setResolutionIndex(DEFAULT_RESOLUTION_INDEX); }

// The text is complete in memory before the disk is touched. The temporary name comes from
// instance.filePath, so path must be that same file, as it is in saveSettings.
bool Settings::writeFile(const std::string& path) {
    std::ostringstream out;
    out << HEADER << "\n";
    out << MUSIC_VOLUME << "=" << volumePercent(Audio::getMusicVolume()) << "\n";
    out << SFX_VOLUME << "=" << volumePercent(Audio::getSfxVolume()) << "\n";
    out << RESOLUTION << "=" << instance.resolutionMultiplier << "\n";
    for (int action = 0; action < Input::NUM_ACTIONS; action++) {
        out << action << "=" << static_cast<int>(Input::get(static_cast<Key>(action))) << "\n";
    }
    return writeFileAtomically(path, getTemporaryPath(), out.str());
}
