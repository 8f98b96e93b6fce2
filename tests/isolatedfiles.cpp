// Every test process keeps the preferences, records, last race and ghosts it reads and writes in a
// folder of its own: a player's files in build/ never change what a test sees (a full-screen preference would
// turn every test window into a full screen), and tests running side by side never share one.
// Its sounds go into a recording of its own, chosen before any test can open the audio device.
// Those files start with the pause on focus loss switched off: the windows of tests running side
// by side on one virtual display take each other's focus, and a race that paused itself would
// stall its test. The tests of that pause switch it on themselves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "audiotestsupport.h"
#include "saved/preferences.h"
#include "replay/ghostfiles.h"
#include "replay/racerecording.h"
#include "replay/replaylibrary.h"
#include "saved/records.h"

namespace {

namespace fs = std::filesystem;

class IsolatedFiles : public ::testing::Environment {
   public:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("rallora-files-" + std::to_string(static_cast<long>(::getpid())));
        fs::create_directories(dir);
        Preferences::setFilePath((dir / Preferences::FILE_NAME).string());
        std::ofstream(dir / Preferences::FILE_NAME)
            << Preferences::HEADER << "\n"
            << Preferences::PAUSE_ON_FOCUS_LOSS << "=" << Preferences::OFF << "\n";
        Preferences::setPauseOnFocusLoss(false);
        Records::setFilePath((dir / Records::FILE_NAME).string());
        RaceRecording::setLastRacePath((dir / RaceRecording::LAST_RACE_FILE).string());
        GhostFiles::setFolder((dir / GhostFiles::FOLDER).string());
        ReplayLibrary::setFolder(dir / ReplayLibrary::FOLDER);
        audiotest::recordingPath();
    }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(dir, error);
        audiotest::forgetRecordingNobodyListenedTo();
    }

   private:
    fs::path dir;
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new IsolatedFiles);

}  // namespace
