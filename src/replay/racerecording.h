#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "replay/replayrecorder.h"

// The recording of the race under way, shared by its three screens: the start sequence opens
// it at the green light with the race's opening, the race screen hands it the input of every
// step it runs, and when the race ends it is kept as the last race, written whole beside the
// player's other files. A race given up before the green light leaves nothing.
class RaceRecording {
   public:
    static constexpr const char* LAST_RACE_FILE = "rlr_last_race.rlr";

    // Where the last race is kept: the player's data folder, unless a test points it elsewhere
    // (an empty path: the data folder again).
    static void setLastRacePath(const std::string& path);
    static std::string getLastRacePath();

    void open(RaceOpening opening);
    bool isOpen() const { return recorder.has_value(); }
    // After each step of the race; nothing before the green light.
    void recordStep(const RaceStep::Input& input, bool zeroTime,
                    const RaceStep::DriverArray& drivers);
    const ReplayRecorder* getRecorder() const { return recorder ? &*recorder : nullptr; }

    // The race ended: when, and player 1's race time (zero without a finish), for the lists.
    void noteEnd(std::int64_t recordedAt, std::int64_t finishMicroseconds);

    // Writes the race so far to the last race's file, atomically. False (with one line on the
    // error stream, the old file kept) when it cannot; false too when nothing was recorded.
    bool keepAsLastRace() const;
    // A time trial the player finished: kept as the player's ghost of its circuit and class
    // when it is faster than the one kept (see GhostFiles). True when it was kept.
    bool keepAsGhostIfFaster();
    // Whether it was (false before the race ended).
    bool wasKeptAsGhost() const { return keptAsGhost; }

   private:
    std::optional<ReplayRecorder> recorder;
    bool keptAsGhost = false;
};
