/*
 * Reads the text of a tune line by line into a Tune. The first word decides: a keyword sets a
 * value or opens a pattern, and anything else must be an instrument defined earlier, whose steps
 * go into the open pattern. A pattern stays open until the next keyword or the end of the text,
 * and only then are its channels brought to one length. The song holds pattern names that are
 * looked up at the very end, so it may stand before its patterns. Helpers report bad input by
 * throwing, and parseTune turns that into an error text.
 */
#include "tune.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <set>
#include <sstream>

namespace assetgen {

namespace {

const std::string DRUM_LETTERS = "kshoctyp";
// Words with a meaning of their own at the start of a line. An instrument may not bear one, as its
// channel lines would be taken for that keyword.
const std::set<std::string> KEYWORDS = {"tempo",      "steps",   "loop",    "tail",
                                        "final-lap",  "instrument", "pattern", "song"};

// Carries the reason only; parseTune adds the line number, which the helpers do not know.
struct ParseError {
    std::string message;
};

// A comment starts with a '#' at the start of a word (inside a word it is a sharp: F#4).
std::string withoutComment(const std::string& line) {
    for (std::size_t i = 0; i < line.size(); i++) {
        if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) {
            return line.substr(0, i);
        }
    }
    return line;
}

std::vector<std::string> splitWords(const std::string& line) {
    std::istringstream stream(line);
    std::vector<std::string> words;
    std::string word;
    while (stream >> word) words.push_back(word);
    return words;
}

// An empty part in the middle is kept, so "1//2" gives three parts and toNumber refuses the empty
// one. A single separator at the end adds no part.
std::vector<std::string> splitOn(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator)) parts.push_back(part);
    return parts;
}

double toNumber(const std::string& text) {
    try {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        // stod stops at the first character it cannot use, so "12x" would pass as 12 without this
        // check. When stod throws, for text without a number or one out of range, the empty catch
        // leads to the same error below.
        if (used == text.size()) return value;
    } catch (const std::exception&) {
    }
    throw ParseError{"'" + text + "' is not a number"};
}

// The value must fit an int before it is turned into one.
int wholeNumber(double value, const std::string& text) {
    // The range test is negated so that NaN, which stod accepts and which fails every comparison,
    // is refused too. The cast below is undefined for a value outside the range.
    if (!(value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) ||
        value != std::trunc(value)) {
        throw ParseError{"'" + text + "' is not a whole number"};
    }
    return static_cast<int>(value);
}

// A double holds every int exactly, so nothing is lost on the way. "4.0" and "+4" give 4, while
// "4.5" is refused.
int toInteger(const std::string& text) { return wholeNumber(toNumber(text), text); }

// Every step of a song becomes sound in memory: a repetition must not take it past the limit.
void checkSongLength(std::size_t steps) {
    if (steps > MAX_SONG_STEPS) {
        throw ParseError{"longer than " + std::to_string(MAX_SONG_STEPS) + " steps"};
    }
}

std::vector<double> toNumbers(const std::string& text, std::size_t count, std::size_t most) {
    const std::vector<std::string> parts = splitOn(text, '/');
    // count is the least number of values and most the highest, which leaves room for optional
    // ones at the end. Callers may index up to count without checking.
    if (parts.size() < count || parts.size() > most) {
        throw ParseError{"'" + text + "' needs " + std::to_string(count) + " values split by /"};
    }
    std::vector<double> values;
    for (const std::string& part : parts) values.push_back(toNumber(part));
    return values;
}

synth::Wave toWave(const std::string& name) {
    if (name == "pulse") return synth::Wave::PULSE;
    if (name == "triangle") return synth::Wave::TRIANGLE;
    if (name == "saw") return synth::Wave::SAW;
    if (name == "sine") return synth::Wave::SINE;
    if (name == "noise") return synth::Wave::NOISE;
    throw ParseError{"unknown waveform '" + name + "'"};
}

void setInstrumentOption(Instrument& instrument, const std::string& key, const std::string& value) {
    if (key == "duty") {
        instrument.duty = static_cast<float>(toNumber(value));
    } else if (key == "vol") {
        instrument.volume = static_cast<float>(toNumber(value));
    } else if (key == "pan") {
        // Values outside the range are moved to the nearest limit without an error, here and for
        // gate.
        instrument.pan = std::clamp(static_cast<float>(toNumber(value)), -1.0f, 1.0f);
    } else if (key == "env") {
        // attack/decay/sustain/release and an optional decay shape
        const std::vector<double> v = toNumbers(value, 4, 5);
        // The order follows the fields of Envelope. A missing fifth value means 1, a straight
        // decay.
        instrument.envelope = {static_cast<float>(v[0]), static_cast<float>(v[1]),
                               static_cast<float>(v[2]), static_cast<float>(v[3]),
                               v.size() > 4 ? static_cast<float>(v[4]) : 1.0f};
    } else if (key == "gate") {
        instrument.gate = std::clamp(static_cast<float>(toNumber(value)), 0.05f, 1.0f);
    } else if (key == "octave") {
        instrument.octave = toInteger(value);
    } else if (key == "vib") {
        const std::vector<double> v = toNumbers(value, 3, 3);
        instrument.vibratoHz = static_cast<float>(v[0]);
        instrument.vibratoSemitones = static_cast<float>(v[1]);
        instrument.vibratoDelay = static_cast<float>(v[2]);
    } else if (key == "arp") {
        instrument.arpeggioHz = static_cast<float>(toNumber(value));
    } else if (key == "lowpass") {
        instrument.lowpassHz = static_cast<float>(toNumber(value));
    } else if (key == "detune") {
        instrument.detuneCents = static_cast<float>(toNumber(value));
    } else if (key == "echo") {
        const std::vector<double> v = toNumbers(value, 3, 3);
        instrument.echoSteps = static_cast<float>(v[0]);
        instrument.echoFeedback = static_cast<float>(v[1]);
        // Steps and feedback may be fractions, but the number of taps must be whole.
        instrument.echoTaps = wholeNumber(v[2], value);
    } else {
        throw ParseError{"unknown instrument setting '" + key + "'"};
    }
}

Instrument parseInstrument(const std::vector<std::string>& words) {
    if (words.size() < 3) throw ParseError{"instrument needs a name and a waveform"};
    Instrument instrument;
    instrument.name = words[1];
    if (KEYWORDS.count(instrument.name)) {
        throw ParseError{"'" + instrument.name + "' cannot name an instrument"};
    }
    // "drums" stands in the place of a waveform. The flag later makes parseStep read this
    // instrument's tokens as drum letters instead of notes.
    if (words[2] == "drums") {
        instrument.drums = true;
    } else {
        instrument.wave = toWave(words[2]);
    }
    for (std::size_t i = 3; i < words.size(); i++) {
        // Settings apply from left to right, so a key given twice keeps its last value.
        const std::size_t equals = words[i].find('=');
        if (equals == std::string::npos) throw ParseError{"expected key=value, got '" + words[i] + "'"};
        setInstrumentOption(instrument, words[i].substr(0, equals), words[i].substr(equals + 1));
    }
    return instrument;
}

int semitoneOfLetter(char letter) {
    // Counted from C, where the octave number changes, which is why A and B come out highest. The
    // letter must be A to G; parseNote checks that before it calls.
    static const int SEMITONES[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    return SEMITONES[letter - 'A'];
}

int arpeggioOffset(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    // The letters carry on after 9, so c is 12, a full octave.
    if (digit >= 'a' && digit <= 'c') return 10 + digit - 'a';
    throw ParseError{std::string("arpeggio offset '") + digit + "' is not 0-9 or a-c"};
}

// "C4", "F#3", "Bb5:047": a letter, an optional sharp or flat, an octave and an optional
// arpeggio of semitone offsets.
Step parseNote(const std::string& token) {
    Step step;
    step.kind = Step::NOTE;
    const std::size_t colon = token.find(':');
    // Without a colon find gives npos, and substr then takes the whole token.
    const std::string pitch = token.substr(0, colon);
    // At least two characters are needed, which also makes it valid to look at pitch[1] below.
    if (pitch.size() < 2 || pitch[0] < 'A' || pitch[0] > 'G') throw ParseError{"bad note '" + token + "'"};
    int semitone = semitoneOfLetter(pitch[0]);
    std::size_t at = 1;
    if (pitch[at] == '#') {
        semitone++;
        at++;
    } else if (pitch[at] == 'b') {
        // A lower-case b is a flat, a capital B the note. The result may leave the octave: Cb4 has
        // semitone -1 and becomes 59, the same as B3.
        semitone--;
        at++;
    }
    const std::string octaveText = pitch.substr(at);
    // Exactly one digit, so octaves run from 0 to 9 and anything left over after the pitch is an
    // error.
    if (octaveText.size() != 1 || !std::isdigit(static_cast<unsigned char>(octaveText[0]))) {
        throw ParseError{"bad octave in note '" + token + "'"};
    }
    // C4 gives 12 * 5 + 0 = 60 and A4 gives 69, the numbering noteFrequency expects. F#3 is 12 * 4
    // + 6 = 54.
    step.midiNote = 12 * (octaveText[0] - '0' + 1) + semitone;
    if (colon != std::string::npos) {
        for (std::size_t i = colon + 1; i < token.size(); i++) {
            step.arpeggio.push_back(arpeggioOffset(token[i]));
        }
        if (step.arpeggio.empty()) throw ParseError{"empty arpeggio in '" + token + "'"};
    }
    return step;
}

Step parseStep(const std::string& token, bool drums) {
    Step step;
    // A dot leaves the step just as it was constructed.
    if (token == ".") return step;
    if (token == "-") {
        step.kind = Step::HOLD;
        return step;
    }
    if (!drums) return parseNote(token);
    // One token may hold several letters, all meant for the same step. Each is checked, and the
    // token is then stored whole.
    for (const char letter : token) {
        if (DRUM_LETTERS.find(letter) == std::string::npos) {
            throw ParseError{"unknown drum '" + std::string(1, letter) + "' (known: " + DRUM_LETTERS + ")"};
        }
    }
    step.kind = Step::NOTE;
    step.drums = token;
    return step;
}

// Expands "[ a b ]3" groups (which may nest) into plain tokens.
std::vector<std::string> expandGroups(const std::vector<std::string>& words, std::size_t& at,
                                      bool nested) {
    std::vector<std::string> out;
    while (at < words.size()) {
        // All levels of nesting share this position, so an inner call continues where the outer
        // one stopped. "[ C4 - ]2 E4" becomes C4 - C4 - E4.
        const std::string& word = words[at++];
        if (word == "[") {
            const std::vector<std::string> inner = expandGroups(words, at, true);
            // The inner call returns right after consuming its closing word, so that word is the
            // one just before the position. "]3" repeats three times, a bare "]" once.
            const std::string& closing = words[at - 1];
            const int times = closing.size() > 1 ? toInteger(closing.substr(1)) : 1;
            if (times < 1) throw ParseError{"a group must repeat at least once"};
            // Counted before copying, so a huge repeat number is refused without filling memory
            // first. Two tokens followed by a group of 4 played 3 times count as 2 + 12 = 14.
            checkSongLength(out.size() + inner.size() * static_cast<std::size_t>(times));
            for (int i = 0; i < times; i++) out.insert(out.end(), inner.begin(), inner.end());
        } else if (word[0] == ']') {
            if (!nested) throw ParseError{"']' without '['"};
            return out;
        } else {
            out.push_back(word);
        }
    }
    // The words ran out while a group was still open.
    if (nested) throw ParseError{"'[' without ']'"};
    return out;
}

void addSongEntries(Tune& tune, const std::vector<std::string>& words) {
    for (std::size_t i = 1; i < words.size(); i++) {
        std::string word = words[i];
        int times = 1;
        // The count is cut off first, then the transposition: "A+3*2" becomes pattern A, three
        // semitones up, twice. A name containing *, + or - cannot be used in a song, since the
        // first such character ends it.
        const std::size_t star = word.find('*');
        if (star != std::string::npos) {
            times = toInteger(word.substr(star + 1));
            word = word.substr(0, star);
        }
        SongEntry entry;
        const std::size_t sign = word.find_first_of("+-");
        entry.pattern = word.substr(0, sign);
        // The sign stays in the text, so "-3" is read as a negative number.
        if (sign != std::string::npos) entry.transpose = toInteger(word.substr(sign));
        // Each entry plays at least one step.
        if (times > 0) checkSongLength(tune.song.size() + static_cast<std::size_t>(times));
        for (int k = 0; k < times; k++) tune.song.push_back(entry);
    }
}

const Instrument* findInstrument(const Tune& tune, const std::string& name) {
    for (const Instrument& instrument : tune.instruments) {
        // The pointer leads into the tune's own list and must not be kept while more instruments
        // are added.
        if (instrument.name == name) return &instrument;
    }
    return nullptr;
}

void setFinalLap(Tune& tune, const std::vector<std::string>& words) {
    tune.hasFinalLap = true;
    for (std::size_t i = 1; i < words.size(); i++) {
        const std::size_t equals = words[i].find('=');
        const std::string key = words[i].substr(0, equals);
        // A key without '=' gets an empty value, which toNumber and toInteger refuse. A setting
        // that is left out keeps the Tune's default.
        const std::string value = equals == std::string::npos ? "" : words[i].substr(equals + 1);
        if (key == "tempo") {
            tune.finalLapTempo = toNumber(value);
        } else if (key == "transpose") {
            tune.finalLapTranspose = toInteger(value);
        } else {
            throw ParseError{"unknown final-lap setting '" + words[i] + "'"};
        }
    }
    if (tune.finalLapTempo <= 0.0) throw ParseError{"final-lap tempo must be positive"};
}

void addChannelLine(const Tune& tune, Pattern& pattern, const std::vector<std::string>& words) {
    const Instrument* instrument = findInstrument(tune, words[0]);
    if (!instrument) throw ParseError{"unknown instrument or keyword '" + words[0] + "'"};
    // Starts behind the instrument's name, which is word 0.
    std::size_t at = 1;
    for (const std::string& token : expandGroups(words, at, false)) {
        // Steps are appended, so several lines of one instrument within a pattern join into one
        // longer channel.
        pattern.channels[instrument->name].push_back(parseStep(token, instrument->drums));
    }
}

// A channel line shorter than its pattern repeats, as long as it fits a whole number of times.
void finishPattern(Pattern& pattern) {
    // The longest channel sets the length, which must be known before the shorter ones can be
    // filled up to it.
    for (const auto& [name, steps] : pattern.channels) {
        pattern.length = std::max(pattern.length, steps.size());
    }
    for (auto& [name, steps] : pattern.channels) {
        // In a pattern of 16 steps a line of 4 is played four times, while one of 6 is refused.
        // Testing for empty first keeps the remainder from dividing by zero.
        if (steps.empty() || pattern.length % steps.size() != 0) {
            throw ParseError{"in pattern '" + pattern.name + "' the " + std::to_string(steps.size()) +
                             " steps of '" + name + "' do not fill its " +
                             std::to_string(pattern.length) + " steps"};
        }
        // A copy is needed because a vector must not insert a range of itself: growing it would
        // invalidate the iterators being read.
        const std::vector<Step> once = steps;
        while (steps.size() < pattern.length) steps.insert(steps.end(), once.begin(), once.end());
    }
}

void checkComplete(const Tune& tune) {
    if (tune.song.empty()) throw ParseError{"no song line"};
    std::size_t songSteps = 0;
    for (const SongEntry& entry : tune.song) {
        // Looks only at patterns the song plays, so an unused one may be empty.
        const auto found = tune.patterns.find(entry.pattern);
        if (found == tune.patterns.end()) throw ParseError{"song names unknown pattern '" + entry.pattern + "'"};
        if (found->second.length == 0) throw ParseError{"pattern '" + entry.pattern + "' is empty"};
        // A pattern counts each time it is played: 64 steps played ten times are 640.
        songSteps += found->second.length;
    }
    checkSongLength(songSteps);
    if (tune.tempo <= 0.0 || tune.stepsPerBeat <= 0) throw ParseError{"tempo and steps must be positive"};
}

}  // namespace

bool parseTune(const std::string& text, Tune& tune, std::string& error) {
    // Nothing of an earlier tune survives. After a failure the tune holds whatever was read up to
    // that point, so it is of use only when the result is true.
    tune = Tune();
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    Pattern* current = nullptr;
    // Filling has to wait until all lines of the pattern are in, since a later one may be the
    // longest. Does nothing when no pattern is open.
    auto closePattern = [&]() {
        if (current) finishPattern(*current);
        current = nullptr;
    };
    try {
        while (std::getline(lines, line)) {
            lineNumber++;
            const std::vector<std::string> words = splitWords(withoutComment(line));
            if (words.empty()) continue;
            const std::string& key = words[0];
            if (key == "pattern") {
                closePattern();
                if (words.size() != 2) throw ParseError{"pattern needs exactly one name"};
                if (tune.patterns.count(words[1])) throw ParseError{"pattern '" + words[1] + "' defined twice"};
                current = &tune.patterns[words[1]];
                current->name = words[1];
            } else if (KEYWORDS.count(key)) {
                // Any keyword ends the pattern, so its channel lines must follow it without
                // another setting in between.
                closePattern();
                // song, instrument and final-lap take a varying number of words, so they come
                // before the branch that demands exactly one value of all the others.
                if (key == "song") {
                    addSongEntries(tune, words);
                } else if (key == "instrument") {
                    Instrument instrument = parseInstrument(words);
                    // Names must be unique, as channel lines find their instrument by name and the
                    // search stops at the first match.
                    if (findInstrument(tune, instrument.name)) throw ParseError{"instrument defined twice"};
                    tune.instruments.push_back(instrument);
                } else if (key == "final-lap") {
                    setFinalLap(tune, words);
                } else if (words.size() != 2) {
                    throw ParseError{"'" + key + "' needs one value"};
                } else if (key == "tempo") {
                    tune.tempo = toNumber(words[1]);
                } else if (key == "steps") {
                    tune.stepsPerBeat = toInteger(words[1]);
                } else if (key == "tail") {
                    tune.tailSeconds = static_cast<float>(toNumber(words[1]));
                } else if (key == "loop") {
                    if (words[1] != "yes" && words[1] != "no") throw ParseError{"loop is yes or no"};
                    tune.loop = words[1] == "yes";
                }
            } else if (current) {
                addChannelLine(tune, *current, words);
            } else {
                throw ParseError{"unknown keyword '" + key + "'"};
            }
        }
        // No keyword follows the last pattern, so it is closed here. This must come before
        // checkComplete, which relies on the lengths set by finishPattern.
        closePattern();
        checkComplete(tune);
    } catch (const ParseError& failure) {
        // The number is that of the last line read: trouble found on closing a pattern points to
        // the line that closed it, and trouble found by checkComplete to the end of the text.
        error = "line " + std::to_string(lineNumber) + ": " + failure.message;
        return false;
    }
    return true;
}

}  // namespace assetgen
