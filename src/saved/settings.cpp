/*
 * Reads and writes the volumes, the window scale and player 1's key bindings as "name=value"
 * lines. Only the scale is held here: volumes go straight to Audio and bindings to Input, and
 * serialise() collects them from there. Loading applies each complete line by itself, then checks
 * the bindings as a whole and remembers the resulting text in lastKnown. A save compares the
 * current state with that text to find this run's own changes, lays them over a newer file from
 * disk if there is one, and writes the result. The binding check therefore has to follow every
 * batch of applied lines.
 */
#include "saved/settings.h"

#include <cerrno>
#include <cctype>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <vector>

#include "audio/audio.h"
#include "input/bindingcheck.h"
#include "input/input.h"
#include "saved/changedlines.h"
#include "shared/atomicfile.h"
#include "shared/messagetext.h"
#include "shared/safepath.h"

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
    // strtol skips leading white space and takes a sign. It sets errno only on failure, so errno
    // is cleared first. The explicit int limits matter where long is wider than int.
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max()) {
        return false;
    }
    while (*end != '\0' && std::isspace(static_cast<unsigned char>(*end))) {
        ++end;
    }
    // Anything but white space after the number refuses it, so "35x" is not read as 35. The result
    // is left untouched on every failure.
    if (*end != '\0') {
        return false;
    }
    result = static_cast<int>(value);
    return true;
}

// The complete lines of a text, each without its line end. A last line without a line end is
// left out: it is what an interrupted write leaves, and half a number would read as another.
std::vector<std::string> completeLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         start = end + 1, end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// The first line that did not read, and how many more did not.
struct BadLines {
    int count = 0;
    int firstNumber = 0;
    std::string firstLine;
    std::string firstProblem;

    void add(int number, const std::string& line, const std::string& problem) {
        // Every bad line is counted, but only the first is kept for the message.
        if (count++ > 0) return;
        firstNumber = number;
        firstLine = line;
        firstProblem = problem;
    }

    std::string describe() const {
        std::string text = "line " + std::to_string(firstNumber) + " " +
                           MessageText::quoted(firstLine) + ": " + firstProblem;
        // With three bad lines this reads "(and 2 more bad lines)". It is only meaningful once
        // add() has been called.
        if (count > 1) text += " (and " + std::to_string(count - 1) + " more bad lines)";
        return text;
    }
};

BindingCheck::Bindings currentBindings() {
    BindingCheck::Bindings bindings{};
    for (int action = 0; action < Input::NUM_ACTIONS; action++) {
        bindings[action] = Input::get(static_cast<Key>(action));
    }
    return bindings;
}

BindingCheck::Bindings defaultBindings() {
    BindingCheck::Bindings bindings{};
    for (int action = 0; action < Input::NUM_ACTIONS; action++) {
        bindings[action] = Input::getDefault(static_cast<Key>(action));
    }
    return bindings;
}

std::string joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
    return text;
}

}  // namespace

void Settings::tryLoadSettings() {
    const std::optional<std::string> text = instance.file.read();
    if (text) {
        applyLines(*text);
    } else if (!instance.file.wasFound()) {
        resetResolution();
        saveSettings();  // a first start leaves a file to edit
    }
    // Judged only after all lines are in, because whether a binding clashes depends on the others.
    refuseLockingBindings();
    // Taken after the repair, so that keys put back on their defaults do not count as changes made
    // by this run.
    instance.lastKnown = serialise();
}

void Settings::applyLines(const std::string& text) {
    const std::vector<std::string> lines = completeLines(text);
    BadLines bad;
    for (std::size_t index = 0; index < lines.size(); index++) {
        // CRLF line ends: the carriage return belongs to no value.
        std::string line = lines[index];
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t separator = line.find('=');
        // Without a "=" the whole line becomes the name and the value is empty, which no setting
        // accepts. An empty line is therefore reported as bad too.
        const std::string key = line.substr(0, separator);
        const std::string value =
            separator == std::string::npos ? std::string() : line.substr(separator + 1);
        // A file that lost its header still holds settings from its first line on; a first
        // line that is neither is damage like any other line's.
        if (index == 0 && line == HEADER) continue;
        std::string problem;
        // A bad line changes nothing and the rest still apply. If a name comes twice, the later
        // valid line wins.
        if (!applySetting(key, value, problem)) bad.add(static_cast<int>(index) + 1, line, problem);
    }
    if (bad.count > 0) instance.file.setAside(bad.describe());
}

void Settings::refuseLockingBindings() {
    const BindingCheck::Bindings read = currentBindings();
    // The repair works on a copy, since the bindings as read are still needed to describe the
    // clashes.
    BindingCheck::Bindings mended = read;
    const BindingCheck::Repair repair = BindingCheck::repair(mended, defaultBindings());
    if (repair.reset.empty()) return;
    std::vector<std::string> clashes, reset;
    for (const BindingCheck::Clash& clash : repair.found) {
        clashes.push_back(BindingCheck::describe(clash, read));
    }
    for (const Key action : repair.reset) {
        // Only the actions the repair names are written back; the player's other keys stay as
        // read.
        Input::set(action, mended[static_cast<std::size_t>(action)]);
        reset.push_back(Input::getActionName(action));
    }
    std::cerr << "Error in " << MessageText::path(instance.file.getPath())
              << ": key bindings refused, they would lock the game (" << joined(clashes, "; ")
              << "); default keys for " << joined(reset, ", ") << std::endl;
}

void Settings::saveSettings() {
    if (const std::optional<std::string> newer = instance.file.newerOnDisk()) takeNewer(*newer);
    const std::string content = serialise();
    // On a failed write lastKnown keeps its old text, so this run's changes still count as its own
    // at the next save.
    if (instance.file.save(content)) instance.lastKnown = content;
}

void Settings::takeNewer(const std::string& text) {
    // Must be worked out before applyLines(), which overwrites the values in Audio and Input. If
    // this run set the music from 50 to 60 and the other copy changed only the effects volume, the
    // result has music at 60 and the other copy's effects volume.
    const std::vector<std::string> own = ChangedLines::changed(instance.lastKnown, serialise(), groupOf);
    applyLines(text);
    for (const std::string& line : own) {
        const std::size_t separator = line.find('=');
        applySetting(line.substr(0, separator), line.substr(separator + 1));
    }
    // Each set of bindings may be playable alone and still clash once combined, so the check runs
    // again.
    refuseLockingBindings();
}

// The volumes and the window scale each on their own; the key bindings together, as the
// controls menu exchanges them.
std::string Settings::groupOf(const std::string& name) {
    if (name == MUSIC_VOLUME || name == SFX_VOLUME || name == RESOLUTION) return name;
    // Exchanging two keys changes two lines; taking just one of them over another copy's file
    // could leave the same key on both actions.
    return "keys";
}

void Settings::writeDefaultSettings() {
    // Only the window scale is reset here. Volumes and keys are written as Audio and Input hold
    // them at the time of the call.
    resetResolution();
    saveSettings();
}

bool Settings::applySetting(const std::string& key, const std::string& value) {
    std::string problem;
    return applySetting(key, value, problem);
}

bool Settings::applySetting(const std::string& key, const std::string& value,
                            std::string& problem) {
    if (key == MUSIC_VOLUME) {
        return applyVolume(true, value, problem);
    }
    if (key == SFX_VOLUME) {
        return applyVolume(false, value, problem);
    }
    if (key == RESOLUTION) {
        return applyResolution(value, problem);
    }
    // Any other name is tried as an action number, so an unknown name is refused there as "not a
    // setting".
    return applyBinding(key, value, problem);
}

int Settings::volumePercent(float volume) {
    // The reverse of applyVolume(): 35 is held as about 0.35, and 0.355 times 100 truncates back
    // to 35.
    return static_cast<int>((volume + PERCENT_ROUNDING) * PERCENT);
}

void Settings::setFilePath(const std::string& path) { instance.file.setPath(path); }

const std::string& Settings::getFilePath() { return instance.file.getPath(); }

std::string Settings::getTemporaryPath() {
    // Built from the resolved target rather than from the path as it was given.
    return temporaryPathFor(SafePath::resolve(instance.file.getPath()).target);
}

bool Settings::setResolutionIndex(int index) {
    if (index < 0 || index >= static_cast<int>(ALLOWED_MULTIPLIERS.size())) {
        return false;
    }
    // Index and multiplier describe the same choice and must change together; an index out of
    // range changes neither.
    instance.resolutionIndex = index;
    instance.resolutionMultiplier = ALLOWED_MULTIPLIERS[index];
    return true;
}

int Settings::largestFittingIndex(const sf::Vector2u& native, const sf::Vector2u& screen) {
    // Walks from the last entry down, so the scales must be in ascending order for the first fit
    // to be the largest. A 250 x 200 picture on a 1000 x 700 screen gets scale 3: scale 4 fits the
    // width but needs 800 lines. Entry 0 is the answer even when it does not fit.
    for (int index = static_cast<int>(ALLOWED_MULTIPLIERS.size()) - 1; index > 0; index--) {
        const auto multiplier = static_cast<unsigned int>(ALLOWED_MULTIPLIERS[index]);
        if (native.x * multiplier <= screen.x && native.y * multiplier <= screen.y) return index;
    }
    return 0;
}

bool Settings::fitToScreen(const sf::Vector2u& native, const sf::Vector2u& screen) {
    const auto wanted = static_cast<unsigned int>(instance.resolutionMultiplier);
    const bool fits = native.x * wanted <= screen.x && native.y * wanted <= screen.y;
    // A screen size with a zero in it leaves the scale alone, as no window could fit it.
    if (fits || screen.x == 0 || screen.y == 0) return false;
    // Nothing is saved here, but the smaller scale is now the one held, so a later save writes it.
    setResolutionIndex(largestFittingIndex(native, screen));
    std::cerr << "The window at scale " << wanted << " (" << native.x * wanted << " x "
              << native.y * wanted << ") is larger than the screen (" << screen.x << " x "
              << screen.y << "); using scale " << instance.resolutionMultiplier << std::endl;
    return true;
}

bool Settings::applyVolume(bool music, const std::string& value, std::string& problem) {
    int percent = 0;
    // The sign needs its own test: -5 is a multiple of 5 and would pass the step check.
    if (!parseInteger(value, percent) || percent % VOLUME_STEP != 0 || percent < 0 ||
        percent > MAX_VOLUME_PERCENT) {
        problem = "a volume is 0 to 100 in steps of 5";
        return false;
    }
    const float volume = static_cast<float>(percent) * TO_FRACTION;
    if (music) {
        // Audio takes both volumes at once, so the other one is handed back unchanged.
        Audio::setVolume(volume, Audio::getSfxVolume());
    } else {
        Audio::setVolume(Audio::getMusicVolume(), volume);
    }
    return true;
}

bool Settings::applyResolution(const std::string& value, std::string& problem) {
    int multiplier = 0;
    if (parseInteger(value, multiplier)) {
        for (std::size_t index = 0; index < ALLOWED_MULTIPLIERS.size(); index++) {
            // The file holds the scale itself, not its place in the list, so the value is looked
            // up; 7 is a number but no entry, and is refused.
            if (ALLOWED_MULTIPLIERS[index] == multiplier) {
                return setResolutionIndex(static_cast<int>(index));
            }
        }
    }
    problem = "the window scale is 1, 2, 3, 4, 5, 6 or 8";
    return false;
}

bool Settings::applyBinding(const std::string& key, const std::string& value,
                            std::string& problem) {
    int action = 0, code = 0;
    if (!parseInteger(key, action) || action < 0 || action >= Input::NUM_ACTIONS) {
        problem = "not a setting";
        return false;
    }
    // Checked before the cast below, so that only a valid code becomes a key. Clashes with other
    // actions are not looked at here; that is left to refuseLockingBindings().
    if (!parseInteger(value, code) || !Input::isValidKeyCode(code)) {
        problem = "not a key code";
        return false;
    }
    Input::set(static_cast<Key>(action), static_cast<sf::Keyboard::Key>(code));
    return true;
}

void Settings::resetResolution() { setResolutionIndex(DEFAULT_RESOLUTION_INDEX); }

std::string Settings::serialise() {
    std::ostringstream out;
    // The header has to come first, since applyLines() passes over it only there. Every line also
    // needs its line end, the last one included, because completeLines() drops a line without one.
    out << HEADER << "\n";
    out << MUSIC_VOLUME << "=" << volumePercent(Audio::getMusicVolume()) << "\n";
    out << SFX_VOLUME << "=" << volumePercent(Audio::getSfxVolume()) << "\n";
    out << RESOLUTION << "=" << instance.resolutionMultiplier << "\n";
    for (int action = 0; action < Input::NUM_ACTIONS; action++) {
        out << action << "=" << static_cast<int>(Input::get(static_cast<Key>(action))) << "\n";
    }
    return out.str();
}
