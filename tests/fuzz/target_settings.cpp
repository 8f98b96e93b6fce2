// The settings file, read through the game's own start-up path: whatever the file holds, the
// values in force afterwards are valid and lock no menu; the player's file is never rewritten
// at start-up, and a damaged one is also set aside byte for byte; and the file the game writes
// at exit loads again without a complaint to exactly the same values.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "audio/audio.h"
#include "fuzztargets.h"
#include "input/bindingcheck.h"
#include "input/input.h"
#include "saved/settings.h"

namespace fuzz {

namespace {

struct SettingsState {
    int resolutionIndex, resolutionMultiplier;
    float music, sfx;
    std::vector<int> bindings;

    static SettingsState current() {
        SettingsState state{Settings::instance.resolutionIndex,
                            Settings::instance.resolutionMultiplier, Audio::getMusicVolume(),
                            Audio::getSfxVolume(), {}};
        for (int action = 0; action < Input::NUM_ACTIONS; action++) {
            state.bindings.push_back(static_cast<int>(Input::get(static_cast<Key>(action))));
        }
        return state;
    }

    bool operator==(const SettingsState& other) const {
        return resolutionIndex == other.resolutionIndex &&
               resolutionMultiplier == other.resolutionMultiplier && music == other.music &&
               sfx == other.sfx && bindings == other.bindings;
    }
};

void startFresh() {
    Input::resetDefaults();
    Audio::setVolume(0.5f, 0.5f);
    Settings::setResolutionIndex(Settings::DEFAULT_RESOLUTION_INDEX);
}

// Loads the file and returns what the loader wrote on the error stream.
std::string loadCapturingErrors() {
    std::ostringstream captured;
    std::streambuf* const previous = std::cerr.rdbuf(captured.rdbuf());
    Settings::tryLoadSettings();
    std::cerr.rdbuf(previous);
    return captured.str();
}

std::string checkRanges(const SettingsState& state) {
    const auto& allowed = Settings::ALLOWED_MULTIPLIERS;
    if (state.resolutionIndex < 0 || state.resolutionIndex >= static_cast<int>(allowed.size()) ||
        allowed[state.resolutionIndex] != state.resolutionMultiplier) {
        return "window scale index " + std::to_string(state.resolutionIndex) + " with multiplier " +
               std::to_string(state.resolutionMultiplier);
    }
    for (const float volume : {state.music, state.sfx}) {
        if (!(volume >= 0.0f && volume <= 1.0f)) return "volume " + std::to_string(volume);
    }
    BindingCheck::Bindings bindings{};
    for (std::size_t action = 0; action < bindings.size(); action++) {
        const int code = state.bindings[action];
        if (!Input::isValidKeyCode(code)) return "key code " + std::to_string(code) + " bound";
        bindings[action] = static_cast<sf::Keyboard::Key>(code);
    }
    if (!BindingCheck::clashes(bindings).empty()) return "key bindings that lock the game";
    return "";
}

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The player's file after the load: untouched, and when damaged set aside whole as well (or,
// when it could not be read, moved aside).
std::string checkFileKept(const std::string& path, const std::string& original, bool complained) {
    namespace fs = std::filesystem;
    const std::string aside = path + PlayerFile::DAMAGED_SUFFIX;
    if (fs::exists(aside)) {
        if (fs::exists(path) && contentOf(path) != original) {
            return "the damaged file was written over at start-up";
        }
        if (contentOf(aside) != original) return "the file set aside is not the player's file";
        if (!complained) return "the file was set aside without a word";
        return "";
    }
    if (contentOf(path) != original) return "the player's file was rewritten at start-up";
    return "";
}

}  // namespace

std::string settingsFile(const std::uint8_t* data, std::size_t size) {
    const std::string folder = scratchFolder() + "/settings";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + Settings::FILE_NAME;
    const std::string original(reinterpret_cast<const char*>(data), size);
    writeFile(path, original);
    Settings::setFilePath(path);

    startFresh();
    const std::string firstComplaints = loadCapturingErrors();
    const SettingsState loaded = SettingsState::current();
    const std::string outOfRange = checkRanges(loaded);
    if (!outOfRange.empty()) return "after loading: " + outOfRange;
    const std::string kept = checkFileKept(path, original, !firstComplaints.empty());
    if (!kept.empty()) return kept;

    Settings::saveSettings();  // as the game does when it ends
    startFresh();
    const std::string complaints = loadCapturingErrors();
    if (!complaints.empty()) return "the file saved at exit does not load cleanly: " + complaints;
    if (!(SettingsState::current() == loaded)) {
        return "the file saved at exit loads to other values than the first load gave";
    }
    return "";
}

}  // namespace fuzz
