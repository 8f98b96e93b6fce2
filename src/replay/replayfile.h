#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "replay/replay.h"
#include "shared/atomicfile.h"

// A replay's file: compact bytes, written whole or not at all, read with every value checked.
//
// The layout (little-endian): the magic word "RLRREPLY", the format version (two bytes), the
// game version that recorded it; the opening (circuit, class, series, laps, the generator's
// state, then each kart's character, strength, handling, player and start, then the grid);
// the runs of commands (a count, then each run's length, flags and the commands of each player,
// with the turn keys only where they are not player 1's command); one checkpoint per
// STEPS_PER_CHECKPOINT steps and the final one; from the second format on, the summary a list
// shows (when it was recorded, player 1's race time). Nothing may follow. Files of the earlier
// formats (kept by an older build) are still read: the first without a summary, and before the
// third no command holds the rescue key.
//
// A file that cannot be taken (not a replay, another format version, cut short, a value out of
// range, too large, not a regular file) is refused with one line saying why; nothing is
// guessed. A file whose values are all in range but whose race differs (a damaged command, a
// damaged checkpoint) is only found out by playing it: its checkpoints then differ.
class ReplayFile {
   public:
    static constexpr char MAGIC[] = "RLRREPLY";
    static constexpr std::size_t MAGIC_SIZE = sizeof(MAGIC) - 1;
    static constexpr std::uint16_t FORMAT_VERSION = Replay::LATEST_FORMAT;
    // Dates beyond the year 9999 and race times beyond the longest race are damage.
    static constexpr std::int64_t LATEST_DATE = 253402300799;
    static constexpr std::int64_t LONGEST_FINISH = 20000000000;
    // Far beyond any race the game runs (an hour of racing is about 600 KB at the most).
    static constexpr std::size_t LARGEST_FILE = 4 * 1024 * 1024;
    // A race of 100 laps of two minutes is 720 000 steps.
    static constexpr std::uint64_t MOST_STEPS = 1000000;
    static constexpr int MOST_LAPS = 100;
    static constexpr std::size_t LONGEST_NAME = 64;

    static std::string encode(const Replay& replay);

    // What reading gave: the replay, or why the bytes are no replay this game can play (a text
    // written to follow the file's name: "is cut short").
    struct Decoded {
        bool ok = false;
        Replay replay;
        std::string problem;
    };
    static Decoded decode(const std::string& bytes);

    // Reads the file at path through the game's safe reader (a regular file, of at most
    // LARGEST_FILE bytes).
    static Decoded load(const std::string& path);
    // Writes the file atomically; false (the old file kept, the reason given) when it cannot.
    static SaveResult save(const std::string& path, const Replay& replay);
};
