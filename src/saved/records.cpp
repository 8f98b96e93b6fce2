/*
 * Holds this run's best times and trophies in one in-memory table and moves them to and from a
 * text file. Loading parses the text into a separate table and takes it over only when every line
 * reads; otherwise the file is set aside and the table stays empty. Finished races and grands prix
 * are compared with the table, and an improvement is saved at once. A save first merges a newer
 * file from disk, then writes the whole table. Zero marks an empty entry throughout, so each
 * comparison has to tell "none" from a very good result.
 */
#include "saved/records.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <optional>
#include <sstream>

#include "shared/circuitnames.h"

Records Records::instance;
const sf::Time Records::LONGEST_TIME = sf::seconds(24.0f * 60.0f * 60.0f);

namespace {

// Asks for each name in turn until one equals the text. The same naming functions write the file,
// so a class or cup written by serialise() reads back to its own number; two equal names would
// both read as the first.
std::optional<int> indexOf(const std::string& text, int count, std::string (*nameOf)(int)) {
    for (int i = 0; i < count; i++) {
        if (nameOf(i) == text) return i;
    }
    return std::nullopt;
}

std::string ccKey(int cc) { return CC_OPTION_TEXTS[cc]; }

// "race=83466640": the field's name, then a whole positive number of microseconds no longer
// than a day.
std::optional<sf::Time> parseTime(const std::string& token, const std::string& field) {
    // A day is 86400000000 microseconds, 11 digits, so 12 digits admit every valid time while
    // keeping std::stoll far from overflow. Larger values that still fit are refused by the range
    // check below.
    constexpr std::size_t MAX_DIGITS = 12;
    if (token.compare(0, field.size(), field) != 0) return std::nullopt;
    const std::string digits = token.substr(field.size());
    if (digits.empty() || digits.size() > MAX_DIGITS ||
        !std::all_of(digits.begin(), digits.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; })) {
        return std::nullopt;
    }
    const sf::Time time = sf::microseconds(std::stoll(digits));
    if (time <= sf::Time::Zero || time > Records::LONGEST_TIME) return std::nullopt;
    return time;
}

bool isBetter(sf::Time candidate, sf::Time best) {
    // Strictly less: equalling the best is not a new record. The candidate must not be zero, which
    // would beat every time; callers check that first.
    return best == sf::Time::Zero || candidate < best;
}

// A trophy's place, 1 to 3, beats none (0) and any place behind it.
bool isBetterTrophy(int candidate, int held) {
    // With 2 held, 1 is better, while 2, 3 and 0 are not.
    return candidate >= 1 && candidate <= Records::TROPHY_PLACES && (held == 0 || candidate < held);
}

std::string cupKey(int cup) { return CUP_FILE_NAMES[static_cast<std::size_t>(cup)]; }

// The next line of the text from `start` on, without its line end (LF or CRLF); false at the end.
bool nextLine(const std::string& text, std::size_t& start, std::string& line) {
    if (start >= text.size()) return false;
    std::size_t end = text.find('\n', start);
    // A last line without a line end still counts. A text that ends in one gives no empty line
    // after it, because start has then reached the size.
    if (end == std::string::npos) end = text.size();
    line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    return true;
}

}  // namespace

void Records::load() {
    clear();
    // No file: no race recorded yet. One that cannot be taken is set aside by the reader.
    const std::optional<std::string> text = instance.file.read();
    if (!text) return;
    // Parsed into a table of its own, so that a bad line halfway leaves none of the earlier lines
    // in force.
    Table table{};
    int badLine = 0;
    std::string problem;
    if (parse(*text, table, badLine, problem)) {
        instance.table = table;
        return;
    }
    instance.file.setAside(damage(badLine, problem));
    // Set aside once: a fresh file now, so that the next start does not find the same damage.
    if (!instance.file.isSavingRefused()) save();
}

// Records only ever improve, so another copy's file and this run's table make one: the better
// time of each wherever both hold one.
bool Records::save() {
    // The merge has to come before serialise(), or the write would drop what the other copy
    // recorded.
    if (const std::optional<std::string> newer = instance.file.newerOnDisk()) {
        Table table{};
        int badLine = 0;
        std::string problem;
        if (parse(*newer, table, badLine, problem)) {
            keepBetter(table);
        } else {
            instance.file.setAside(damage(badLine, problem));
        }
    }
    return instance.file.save(serialise());
}

std::string Records::damage(int badLine, const std::string& problem) {
    return "is damaged (line " + std::to_string(badLine) + ": " + problem + ")";
}

void Records::keepBetter(const Table& other) {
    for (int circuit = 0; circuit < NUM_CIRCUITS; circuit++) {
        for (int cc = 0; cc < __NUM_CC_OPTIONS; cc++) {
            Best& best = instance.table.bests[circuit][cc];
            const Best& theirs = other.bests[circuit][cc];
            // The zero check keeps an empty entry from passing as the fastest time. Race and lap
            // are taken separately, so the merged pair may come from two different races.
            if (theirs.race != sf::Time::Zero && isBetter(theirs.race, best.race)) {
                best.race = theirs.race;
            }
            if (theirs.lap != sf::Time::Zero && isBetter(theirs.lap, best.lap)) best.lap = theirs.lap;
        }
    }
    for (int cup = 0; cup < NUM_CUPS; cup++) {
        for (int cc = 0; cc < __NUM_CC_OPTIONS; cc++) {
            int& held = instance.table.trophies[cup][cc];
            if (isBetterTrophy(other.trophies[cup][cc], held)) held = other.trophies[cup][cc];
        }
    }
}

void Records::clear() { instance.table = Table{}; }

Records::Best Records::best(RaceCircuit circuit, CCOption cc) {
    return isValid(circuit, cc) ? instance.table.bests[circuit][cc] : Best{};
}

Records::Outcome Records::recordRace(RaceCircuit circuit, CCOption cc, sf::Time total,
                                     const std::vector<sf::Time>& laps) {
    Outcome outcome;
    if (!isValid(circuit, cc)) return outcome;
    Best& best = instance.table.bests[circuit][cc];
    // Copied before anything changes, so the caller can show the old bests beside the new ones. It
    // is filled in even when the times are refused below.
    outcome.previous = best;
    // A lap lies within its race; the file's check that a best lap is never longer than the
    // best race rests on it.
    const bool lapsValid = std::all_of(laps.begin(), laps.end(), [total](sf::Time lap) {
        return lap > sf::Time::Zero && lap <= total;
    });
    // An empty lap list passes the check above; the total can then still set a race record, and
    // the best lap stays as it was.
    if (total <= sf::Time::Zero || total > LONGEST_TIME || !lapsValid) return outcome;
    if (isBetter(total, best.race)) {
        best.race = total;
        outcome.newRace = true;
    }
    if (!laps.empty()) {
        const sf::Time fastest = *std::min_element(laps.begin(), laps.end());
        // Judged apart from the total: with 90 s and a 28 s lap held, a race of 95 s with a 27 s
        // lap sets only the lap record.
        if (isBetter(fastest, best.lap)) {
            best.lap = fastest;
            outcome.newLap = true;
        }
    }
    if (outcome.newRace || outcome.newLap) save();
    return outcome;
}

int Records::trophy(RaceCup cup, CCOption cc) {
    if (cup < 0 || cup >= NUM_CUPS || cc < 0 || cc >= __NUM_CC_OPTIONS) return 0;
    return instance.table.trophies[cup][cc];
}

bool Records::recordTrophy(RaceCup cup, CCOption cc, int place) {
    if (cup < 0 || cup >= NUM_CUPS || cc < 0 || cc >= __NUM_CC_OPTIONS) return false;
    int& held = instance.table.trophies[cup][cc];
    // Also turns away places outside 1 to 3, so a fourth place never reaches the table or causes a
    // write.
    if (!isBetterTrophy(place, held)) return false;
    held = place;
    // The answer tells whether the trophy improved, not whether the file could be written.
    save();
    return true;
}

std::string Records::serialise() {
    std::ostringstream out;
    out << HEADER << "\n";
    for (int circuit = 0; circuit < NUM_CIRCUITS; circuit++) {
        for (int cc = 0; cc < __NUM_CC_OPTIONS; cc++) {
            const Best& best = instance.table.bests[circuit][cc];
            // No lap is lost by skipping here: the first valid race on an empty entry always sets
            // the race time, so a lap is never held without one.
            if (best.race == sf::Time::Zero) continue;
            out << CircuitNames::folderName(circuit) << " " << ccKey(cc) << " " << RACE_FIELD
                << best.race.asMicroseconds();
            if (best.lap != sf::Time::Zero) out << " " << LAP_FIELD << best.lap.asMicroseconds();
            out << "\n";
        }
    }
    for (int cup = 0; cup < NUM_CUPS; cup++) {
        for (int cc = 0; cc < __NUM_CC_OPTIONS; cc++) {
            const int place = instance.table.trophies[cup][cc];
            if (place == 0) continue;
            out << cupKey(cup) << " " << ccKey(cc) << " " << TROPHY_FIELD << place << "\n";
        }
    }
    return out.str();
}

bool Records::parse(const std::string& text, Table& table, int& badLine, std::string& problem) {
    std::string line;
    std::size_t next = 0;
    badLine = 1;
    if (!nextLine(text, next, line) || line != HEADER) {
        problem = "no records header";
        return false;
    }
    while (nextLine(text, next, line)) {
        badLine++;
        // The first bad line ends the reading. An empty line is bad too, as it has no fields.
        if (!parseEntry(line, table, problem)) return false;
    }
    return true;
}

bool Records::parseEntry(const std::string& line, Table& table, std::string& problem) {
    // The first word decides the kind of line. It must start the line: after a leading space a
    // trophy line is read as a circuit's and refused for lacking the race field.
    if (indexOf(line.substr(0, line.find(' ')), NUM_CUPS, cupKey)) {
        return parseTrophy(line, table, problem);
    }
    std::istringstream fields(line);
    std::string circuitText, ccText, raceText, lapText, extra;
    fields >> circuitText >> ccText >> raceText;
    // The lap is optional, so its absence is remembered here; a lap that is present but malformed
    // must still be refused.
    const bool hasLap = static_cast<bool>(fields >> lapText);
    if (fields >> extra || raceText.empty()) {
        problem = "not a record line";
        return false;
    }
    const std::optional<int> circuit = CircuitNames::find(circuitText);
    const std::optional<int> cc = indexOf(ccText, __NUM_CC_OPTIONS, ccKey);
    if (!circuit || !cc) {
        problem = "unknown circuit or engine class";
        return false;
    }
    const std::optional<sf::Time> race = parseTime(raceText, RACE_FIELD);
    // A missing lap becomes zero, the mark for none, while a written "lap=0" fails in parseTime.
    const std::optional<sf::Time> lap =
        hasLap ? parseTime(lapText, LAP_FIELD) : std::optional<sf::Time>(sf::Time::Zero);
    // The best lap lies within some race, so it is never longer than the best race.
    if (!race || !lap || *lap > *race) {
        problem = "a time that cannot be a record";
        return false;
    }
    Best& best = table.bests[*circuit][*cc];
    // The table starts empty and a parsed race is never zero, so a time already here can only come
    // from an earlier line of the same text.
    if (best.race != sf::Time::Zero) {
        problem = "a second record for the same circuit and class";
        return false;
    }
    best = Best{*race, *lap};
    return true;
}

// "sprout_cup 100cc trophy=2": the cup, the class and the place of the trophy, 1 to 3.
bool Records::parseTrophy(const std::string& line, Table& table, std::string& problem) {
    std::istringstream fields(line);
    std::string cupText, ccText, trophyText, extra;
    fields >> cupText >> ccText >> trophyText;
    const std::optional<int> cup = indexOf(cupText, NUM_CUPS, cupKey);
    const std::optional<int> cc = indexOf(ccText, __NUM_CC_OPTIONS, ccKey);
    const std::string field = TROPHY_FIELD;
    // A wrong or missing field name leaves the place empty, which the length check below refuses.
    const std::string place = trophyText.compare(0, field.size(), field) == 0
                                  ? trophyText.substr(field.size())
                                  : std::string();
    // Exactly one digit is accepted, so "trophy=0", "trophy=4" and "trophy=12" all fail. The
    // length is tested before the first character is looked at.
    if ((fields >> extra) || !cup || !cc || place.size() != 1 || place[0] < '1' ||
        place[0] > static_cast<char>('0' + TROPHY_PLACES)) {
        problem = "not a trophy line";
        return false;
    }
    int& held = table.trophies[*cup][*cc];
    if (held != 0) {
        problem = "a second trophy for the same cup and class";
        return false;
    }
    held = place[0] - '0';
    return true;
}

bool Records::isValid(RaceCircuit circuit, CCOption cc) {
    // Both values index the table directly, so they must be checked before any access.
    return circuit >= 0 && circuit < NUM_CIRCUITS && cc >= 0 && cc < __NUM_CC_OPTIONS;
}
