// Two copies of the game on one player's files: each saves what it changed over what the other
// saved meanwhile, so neither loses the other's changes. The other copy is played here by
// writing the file as it would have saved it while this one ran.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "playerfilekinds.h"

namespace {

namespace fs = std::filesystem;
using namespace playerfiles;

class TwoCopies : public PlayerFiles {
   protected:
    // This copy reads `text` at its start; then the other copy saves `saved` over it.
    void startThenTheOtherSaves(const PlayerFileKind& kind, const std::string& text,
                                const std::string& saved) {
        path = dir / (std::string(kind.name) + ".cfg");
        writeText(path, text);
        kind.setPath(path.string());
        kind.resetValues();
        testing::internal::CaptureStderr();
        kind.load();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        writeText(path, saved);
    }

    fs::path path;
};

const std::string SETTINGS_HEADER = std::string(Settings::HEADER) + "\n";
// The settings as the game writes them, with the music and effects volumes and player 1's
// accelerate and brake keys given.
std::string settingsFile(int music, int sfx, int accelerate, int brake) {
    return SETTINGS_HEADER + "music_volume=" + std::to_string(music) +
           "\nsfx_volume=" + std::to_string(sfx) + "\nresolution=3\n0=" + std::to_string(accelerate) +
           "\n1=" + std::to_string(brake) + "\n";
}

TEST_F(TwoCopies, EachCopysChangedSettingsAreKept) {
    const PlayerFileKind& settings = playerFiles()[0];
    constexpr int X = sf::Keyboard::X, Z = sf::Keyboard::Z, SPACE = sf::Keyboard::Space,
                  S = sf::Keyboard::S;
    // The other copy changed the effects volume; this one changes the music.
    startThenTheOtherSaves(settings, settingsFile(50, 50, X, Z), settingsFile(50, 65, X, Z));
    Audio::setVolume(0.2f, Audio::getSfxVolume());
    settings.save();
    std::string saved = contentOf(path);
    EXPECT_NE(saved.find("\nmusic_volume=20\nsfx_volume=65\n"), std::string::npos) << saved;
    EXPECT_FLOAT_EQ(Audio::getSfxVolume(), 0.65f) << "in force here too";

    // Keys are exchanged two at a time, so they count together: those of the copy that changed
    // any, whole.
    startThenTheOtherSaves(settings, settingsFile(50, 50, X, Z), settingsFile(50, 50, SPACE, Z));
    settings.save();
    EXPECT_NE(contentOf(path).find("\n0=" + std::to_string(SPACE) + "\n1=" + std::to_string(Z) + "\n"),
              std::string::npos)
        << contentOf(path);
    startThenTheOtherSaves(settings, settingsFile(50, 50, X, Z), settingsFile(50, 50, SPACE, Z));
    Input::set(Key::BRAKE, sf::Keyboard::S);
    settings.save();
    saved = contentOf(path);
    EXPECT_NE(saved.find("\n0=" + std::to_string(X) + "\n1=" + std::to_string(S) + "\n"),
              std::string::npos)
        << saved;
}

// What the other copy saved may be damaged (a hand's edit while the game ran): it is set aside
// with one line like any damaged file, and its good lines still count.
TEST_F(TwoCopies, ADamagedFileTheOtherSavedIsSetAsideFirst) {
    const PlayerFileKind& settings = playerFiles()[0];
    const std::string damaged = SETTINGS_HEADER + "music_volume=35\nnonsense\n";
    startThenTheOtherSaves(settings, settingsFile(50, 50, sf::Keyboard::X, sf::Keyboard::Z),
                           damaged);
    testing::internal::CaptureStderr();
    settings.save();
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_NE(reported.find("line 3 'nonsense': not a setting; kept as " + path.string() + ".damaged"),
              std::string::npos)
        << reported;
    EXPECT_EQ(contentOf(path.string() + ".damaged"), damaged);
    EXPECT_NE(contentOf(path).find("\nmusic_volume=35\n"), std::string::npos) << contentOf(path);
}

TEST_F(TwoCopies, EachCopysChangedPreferencesAreKept) {
    const PlayerFileKind& preferences = playerFiles()[1];
    const std::string header = std::string(Preferences::HEADER) + "\n";
    startThenTheOtherSaves(preferences, header + "fullscreen=off\n", header + "fullscreen=on\n");
    Input::setPad(Key::BRAKE, PadButton::NORTH);
    preferences.save();
    const std::string saved = contentOf(path);
    EXPECT_NE(saved.find("\nfullscreen=on\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\npad_brake=north\n"), std::string::npos) << saved;
}

// Records only improve: the better of both copies' wherever both hold one.
TEST_F(TwoCopies, TheBetterRecordOfEitherCopyIsKept) {
    const PlayerFileKind& records = playerFiles()[2];
    const std::string header = std::string(Records::HEADER) + "\n";
    startThenTheOtherSaves(records, header,
                           header + "maple_meadows_1 50cc race=90000000 lap=18000000\n"
                                    "fennick_circuit_2 100cc race=70000000 lap=14000000\n");
    const auto us = [](sf::Int64 microseconds) { return sf::microseconds(microseconds); };
    Records::recordRace(FENNICK_CIRCUIT_2, CC_100, us(75000000), {us(13000000)});
    Records::recordRace(STARLIGHT_WAY, CC_150, us(80000000), {us(16000000)});
    EXPECT_EQ(contentOf(path), header +
                                   "maple_meadows_1 50cc race=90000000 lap=18000000\n"
                                   "fennick_circuit_2 100cc race=70000000 lap=13000000\n"
                                   "starlight_way 150cc race=80000000 lap=16000000\n");
}

}  // namespace
