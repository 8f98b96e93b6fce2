#pragma once

#include <SFML/System/Time.hpp>

#include <array>
#include <string>
#include <vector>

#include "saved/playerfile.h"
#include "shared/definitions.h"

// The player's personal records: the best race time and the best lap on every circuit at every
// engine class, and the best trophy won in every cup's grand prix at every class. Kept in a file
// beside the settings, read once at start and written (through a
// temporary file, then renamed over the old one) whenever a record falls.
//
// The file is strict where the preferences are lenient: a record is worth keeping exactly, so a
// file with any line that does not read back is reported, set aside under a new name (never
// deleted, the player may want it back; see PlayerFile) and the records start afresh. If it
// cannot be set aside, the records of this run are not saved, so the damaged file is never
// overwritten; a file set aside is written afresh at once, so that the damage is reported once.
// Another copy of the game may save the file meanwhile: a save keeps the better of its records
// and this run's. Lines may end in CRLF and the file may start with a byte-order mark, as an
// editor on another system may leave it.
class Records {
   public:
    static constexpr const char* FILE_NAME = "rlr_records.cfg";
    static constexpr const char* HEADER = "RALLORA RECORDS (times in microseconds)";
    static constexpr const char* DAMAGED_SUFFIX = PlayerFile::DAMAGED_SUFFIX;
    static constexpr const char* RACE_FIELD = "race=";
    static constexpr const char* LAP_FIELD = "lap=";
    static constexpr const char* TROPHY_FIELD = "trophy=";
    // Trophies go to the first three places of a grand prix.
    static constexpr int TROPHY_PLACES = 3;
    // No record is longer than a day; a larger number is damage, not a slow race.
    static const sf::Time LONGEST_TIME;

    // A circuit's bests at one engine class; zero where nothing is recorded yet.
    struct Best {
        sf::Time race = sf::Time::Zero;
        sf::Time lap = sf::Time::Zero;
        bool operator==(const Best& other) const { return race == other.race && lap == other.lap; }
    };
    // What a finished race did to the records: which it set (the first race on a circuit and
    // class sets both) and the bests before it.
    struct Outcome {
        bool newRace = false;
        bool newLap = false;
        Best previous;
    };

    static Records instance;

    // Reads the file (a missing file means no records yet).
    static void load();
    // Writes every record; false (with a message on the error stream) when it cannot.
    static bool save();
    // Forgets every record in memory (the file is left alone).
    static void clear();

    static Best best(RaceCircuit circuit, CCOption cc);
    // Enters a finished race: its total time and its lap times. A record that falls is saved at
    // once. A race whose times are not positive, or with a lap longer than the race, is no
    // result and changes nothing.
    static Outcome recordRace(RaceCircuit circuit, CCOption cc, sf::Time total,
                              const std::vector<sf::Time>& laps);

    // The best trophy won in the cup's grand prix at the class: its place, 1 to 3; 0 for none.
    static int trophy(RaceCup cup, CCOption cc);
    // Enters a grand prix's final place; a trophy better than the one held is saved at once and
    // answers true. Places beyond the trophies change nothing.
    static bool recordTrophy(RaceCup cup, CCOption cc, int place);

    // The whole file as save() writes it: the header, then one line per circuit and class with
    // a record, "maple_meadows_1 100cc race=83466640 lap=16033320", then one per cup and class
    // with a trophy, "sprout_cup 100cc trophy=2".
    static std::string serialise();

    static void setFilePath(const std::string& path) { instance.file.setPath(path); }
    static const std::string& getFilePath() { return instance.file.getPath(); }
    // True when this run's records are not saved (a damaged file could not be set aside).
    static bool isSavingRefused() { return instance.file.isSavingRefused(); }

   private:
    // Everything the file holds: the bests by circuit and class, the trophies by cup and class.
    struct Table {
        std::array<std::array<Best, __NUM_CC_OPTIONS>, NUM_CIRCUITS> bests{};
        std::array<std::array<int, __NUM_CC_OPTIONS>, NUM_CUPS> trophies{};
    };

    // Fills `table` from the file's text; false with the number of the first bad line and why.
    static bool parse(const std::string& text, Table& table, int& badLine, std::string& problem);
    static bool parseEntry(const std::string& line, Table& table, std::string& problem);
    static bool parseTrophy(const std::string& line, Table& table, std::string& problem);
    static bool isValid(RaceCircuit circuit, CCOption cc);
    static std::string damage(int badLine, const std::string& problem);
    // Takes every record of `other` that is better than this run's.
    static void keepBetter(const Table& other);

    Table table{};
    PlayerFile file{FILE_NAME, {"records", "records file", "Error: ", "records start afresh"}};
};
