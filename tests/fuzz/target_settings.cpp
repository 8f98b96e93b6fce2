// The settings file, read through the game's own start-up path: whatever the file holds, the
// values in force afterwards are valid, and the file left on disk (the old one, or the one
// rewritten after an error) loads again without a complaint to exactly the same values.
#include <iostream>
#include <sstream>

#include "audio/audio.h"
#include "fuzztargets.h"
#include "input/input.h"
#include "settings.h"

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
    for (const int code : state.bindings) {
        if (!Input::isValidKeyCode(code)) return "key code " + std::to_string(code) + " bound";
    }
    return "";
}

}  // namespace

std::string settingsFile(const std::uint8_t* data, std::size_t size) {
    const std::string path = scratchFolder() + "/rlr_settings.cfg";
    writeFile(path, data, size);
    Settings::setFilePath(path);

    startFresh();
    loadCapturingErrors();
    const SettingsState loaded = SettingsState::current();
    const std::string outOfRange = checkRanges(loaded);
    if (!outOfRange.empty()) return "after loading: " + outOfRange;

    startFresh();
    const std::string complaints = loadCapturingErrors();
    if (!complaints.empty()) return "the file left on disk does not load cleanly: " + complaints;
    if (!(SettingsState::current() == loaded)) {
        return "the file left on disk loads to other values than the first load gave";
    }
    return "";
}

}  // namespace fuzz
