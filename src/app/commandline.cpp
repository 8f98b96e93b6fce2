/*
 * Turns the program's arguments into an Options value, then acts on it. parse reads from left to
 * right and stops at the first mistake with a REFUSE action, touching no settings itself. apply
 * passes the chosen scale and screen mode on to Settings and Preferences, while finish prints
 * help, version or refusal and gives the exit status, or nothing when the game should run. The
 * helpers in the unnamed namespace word the messages and list the file locations for the help.
 */
#include "app/commandline.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>

#include "installlayout.h"
#include "replay/ghostfiles.h"
#include "replay/racerecording.h"
#include "replay/replaylibrary.h"
#include "saved/preferences.h"
#include "saved/settings.h"
#include "shared/messagetext.h"

namespace fs = std::filesystem;

namespace {

// These names are compared with a std::string on the left, which compares the text and not the
// pointers.
const char* const SCALE = "--scale";
const char* const FULLSCREEN = "--fullscreen";
const char* const WINDOWED = "--windowed";
const char* const JOIN = "--join";
const char* const HELP = "--help";
const char* const SHORT_HELP = "-h";
const char* const VERSION = "--version";
const char* const SEE_HELP = " (rallora --help lists the options)";

// Longest part of an argument a message repeats.
constexpr std::size_t MAX_SHOWN_CHARACTERS = 40;

// The scales are written out by hand here, whereas allowedScales and resolutionIndexOf read
// Settings::ALLOWED_MULTIPLIERS; a change to that list has to be repeated in this text.
const char* const OPTIONS_TEXT =
    "Options:\n"
    "  --scale N      play in a window of N times 256 x 224 pixels, N being 1, 2, 3, 4, 5, 6 or 8;\n"
    "                 kept in the settings file, as the settings menu keeps it\n"
    "  --fullscreen   play in full screen; kept in the preferences file, as F11 keeps it\n"
    "  --windowed     play in a window; kept in the preferences file\n"
    "  --join SERVER  go straight into the lobby of an online race on SERVER: a name or an\n"
    "                 IPv4 address (host.example, 192.168.1.20) and an optional :PORT (37412\n"
    "                 unless given)\n"
    "  -h, --help     show this help and where the game keeps its files, then end\n"
    "  --version      show the game's version, then end\n";

std::string allowedScales() {
    std::string list;
    const std::size_t count = Settings::ALLOWED_MULTIPLIERS.size();
    for (std::size_t i = 0; i < count; i++) {
        // The last separator differs, so the list 1, 2, 3 reads "1, 2 or 3".
        if (i > 0) list += i + 1 == count ? " or " : ", ";
        list += std::to_string(Settings::ALLOWED_MULTIPLIERS[i]);
    }
    return list;
}

// The resolution index of a scale written as the settings file writes it ("3", not "03" or
// "+3"); nothing for anything else.
std::optional<int> resolutionIndexOf(const std::string& text) {
    // Comparing text avoids parsing a number, so signs, spaces and oversized values simply fail to
    // match. The result is the position in the list, not the multiplier itself.
    for (std::size_t index = 0; index < Settings::ALLOWED_MULTIPLIERS.size(); index++) {
        if (text == std::to_string(Settings::ALLOWED_MULTIPLIERS[index])) return static_cast<int>(index);
    }
    return std::nullopt;
}

CommandLine::Options refuse(const std::string& problem) {
    // Starts from fresh Options, so choices read before the mistake are dropped with it.
    CommandLine::Options refused;
    refused.action = CommandLine::Action::REFUSE;
    refused.problem = std::string(CommandLine::PROGRAM) + ": " + problem;
    return refused;
}

// Splits "--name=value" into its name and value.
void splitValue(const std::string& argument, std::string& name, std::optional<std::string>& value) {
    const std::size_t equals = argument.find('=');
    // Only arguments that begin with two dashes are split: "-h=1" stays whole and ends up as an
    // unknown option.
    const bool isLongOption = argument.rfind("--", 0) == 0;
    if (!isLongOption || equals == std::string::npos) {
        name = argument;
        value.reset();
        return;
    }
    name = argument.substr(0, equals);
    // Only the first equals sign splits, so the value may contain others. "--scale=" yields an
    // empty value, which differs from no value: parse refuses it instead of taking the next
    // argument.
    value = argument.substr(equals + 1);
}

// An argument may hold anything: it can neither flood nor drive the terminal.
// Help and the version on the standard output; a write that fails (a full disk, a closed
// pipe) ends the program with one line and a failure, as other tools do.
int printed(const std::string& text, const char* what) {
    // Cleared so that an older error is not blamed for this write; the flush below forces the text
    // out, so that a failure shows up here and not at program end.
    errno = 0;
    std::cout << text << std::flush;
    if (std::cout) return EXIT_SUCCESS;
    // Copied at once, since the calls that follow may change errno.
    const int error = errno;
    std::cout.clear();
    std::cerr << CommandLine::PROGRAM << ": cannot write " << what
              << (error != 0 ? std::string(" (") + std::strerror(error) + ")" : std::string())
              << std::endl;
    return EXIT_FAILURE;
}

std::string inQuotes(const std::string& text) {
    return MessageText::quoted(text, MAX_SHOWN_CHARACTERS);
}

void listFile(std::ostream& out, const char* what, const fs::path& where) {
    constexpr int NAME_WIDTH = 14;
    // Pads to a fixed column: "settings" gets six spaces. A label must not be longer than
    // NAME_WIDTH, because the subtraction is unsigned and would wrap to a huge count.
    out << "  " << what << std::string(NAME_WIDTH - std::string(what).size(), ' ') << where.string()
        << "\n";
}

// The races kept beside the records.
void listRaces(std::ostream& out, const fs::path& dataFolder) {
    listFile(out, "last race", dataFolder / RaceRecording::LAST_RACE_FILE);
    listFile(out, "replays", dataFolder / ReplayLibrary::FOLDER);
    listFile(out, "ghosts", dataFolder / GhostFiles::FOLDER);
}

void describeInstalledFiles(std::ostream& out, const fs::path& dataFolder,
                            const std::optional<PlayerFolders::Folders>& folders) {
    out << "Files (installed game: the player's files in the player's folders):\n";
    // The assets come from the install's data folder, the remaining paths from the player's
    // folders, so this line can be given even without a home folder.
    listFile(out, "assets", dataFolder / GameFolder::ASSETS_FOLDER);
    if (!folders) {
        out << "  No home folder was found for the player's files: set HOME.\n";
        return;
    }
    listFile(out, "settings", folders->settingsFile());
    listFile(out, "preferences", folders->preferencesFile());
    listFile(out, "records", folders->recordsFile());
    listRaces(out, folders->data);
    listFile(out, "caches", folders->guidanceCaches());
}

void describePortableFiles(std::ostream& out, const fs::path& gameFolder) {
    // All three folders are the game's own, so the file names come from the same functions as for
    // an installed game.
    const PlayerFolders::Folders beside{gameFolder, gameFolder, gameFolder};
    out << "Files (run from its own folder: everything beside the program):\n";
    listFile(out, "assets", gameFolder / GameFolder::ASSETS_FOLDER);
    listFile(out, "settings", beside.settingsFile());
    listFile(out, "preferences", beside.preferencesFile());
    listFile(out, "records", beside.recordsFile());
    listRaces(out, gameFolder);
    // Padded by hand to the column listFile uses, as the caches have no single path to pass to it.
    out << "  caches        beside each circuit's data, in "
        << (gameFolder / GameFolder::ASSETS_FOLDER / "circuit").string() << "\n";
}

}  // namespace

CommandLine::Options CommandLine::parse(const std::vector<std::string>& arguments) {
    Options options;
    for (std::size_t i = 0; i < arguments.size(); i++) {
        std::string name;
        std::optional<std::string> value;
        splitValue(arguments[i], name, value);
        if (name == SCALE) {
            // Takes the next argument whatever it looks like, and advances i so that the loop does
            // not read it again. "--scale --fullscreen" is therefore refused with "--fullscreen"
            // as the bad scale.
            if (!value && i + 1 < arguments.size()) value = arguments[++i];
            if (!value) return refuse(std::string(SCALE) + " needs a number: " + allowedScales());
            // A repeated option overwrites the earlier one, so the last scale counts.
            options.resolutionIndex = resolutionIndexOf(*value);
            if (!options.resolutionIndex) {
                return refuse(std::string(SCALE) + " takes " + allowedScales() + ", not " +
                              inQuotes(*value));
            }
            continue;
        }
        if (name == JOIN) {
            if (!value && i + 1 < arguments.size()) value = arguments[++i];
            if (!value) return refuse(std::string(JOIN) + " needs a server: HOST or HOST:PORT");
            // Parsed into a local first; options.join is set only when the whole address was
            // accepted.
            Net::ServerAddress server;
            std::string problem;
            if (!Net::ServerAddress::parse(*value, server, problem)) {
                return refuse(std::string(JOIN) + " takes a server (HOST or HOST:PORT), not " +
                              inQuotes(*value) + ": " + problem);
            }
            options.join = server;
            continue;
        }
        const bool known = name == FULLSCREEN || name == WINDOWED || name == HELP ||
                           name == SHORT_HELP || name == VERSION;
        if (!known) {
            const bool isOption = !name.empty() && name[0] == '-';
            // Quotes the whole argument, including any "=value" part that splitValue cut off.
            return refuse((isOption ? "unknown option " : "unexpected argument ") +
                          inQuotes(arguments[i]) + SEE_HELP);
        }
        // Reached only by the options that stand alone, so "--help=1" is refused.
        if (value) return refuse(name + " takes no value");
        if (name == FULLSCREEN || name == WINDOWED) options.fullscreen = name == FULLSCREEN;
        // Help wins over the version in either order. Reading goes on afterwards, so a mistake
        // later in the line still turns the result into a refusal.
        if (name == HELP || name == SHORT_HELP) options.action = Action::HELP;
        if (name == VERSION && options.action != Action::HELP) options.action = Action::VERSION;
    }
    return options;
}

CommandLine::Options CommandLine::parse(int argc, const char* const argv[]) {
    std::vector<std::string> arguments;
    // Skips the program's name; with no further arguments the list is empty and the action stays
    // RUN.
    for (int i = 1; i < argc; i++) arguments.emplace_back(argv[i]);
    return parse(arguments);
}

void CommandLine::apply(const Options& options) {
    // Each test asks whether a choice was made, not what it was: --windowed stores false, which
    // must still be passed on, while an absent option leaves the saved choice alone.
    if (options.resolutionIndex) Settings::setResolutionIndex(*options.resolutionIndex);
    if (options.fullscreen) Preferences::setFullscreen(*options.fullscreen);
}

std::string CommandLine::helpText(const std::optional<GameFolder::Place>& place,
                                  const std::optional<PlayerFolders::Folders>& installedFolders) {
    std::ostringstream out;
    out << "Usage: " << PROGRAM << " [OPTION]...\n"
        << "Rallora, a kart racing game for one or two players against computer drivers on twenty\n"
        << "circuits in four cups: grand prix, versus and time trial against a ghost; replays of\n"
        << "every race.\n\n"
        << OPTIONS_TEXT << "\n";
    // Without a place the help still lists the options and says that the assets folder is missing.
    // installedFolders is read only for an installed game.
    if (!place) {
        out << "The game's " << GameFolder::ASSETS_FOLDER
            << " folder was found neither beside the program nor in this folder.\n";
    } else if (place->kind == GameFolder::Kind::INSTALLED) {
        describeInstalledFiles(out, place->folder, installedFolders);
    } else {
        describePortableFiles(out, place->folder);
    }
    return out.str();
}

std::string CommandLine::versionText() {
    return std::string("Rallora ") + InstallLayout::VERSION + "\n";
}

std::optional<int> CommandLine::finish(const Options& options, const char* programName) {
    // Callers must test whether a status is present, not its value, because EXIT_SUCCESS is 0 and
    // would look like nothing to do.
    switch (options.action) {
        case Action::RUN:
            return std::nullopt;
        case Action::REFUSE:
            std::cerr << options.problem << std::endl;
            return EXIT_USAGE;
        case Action::VERSION:
            return printed(versionText(), "the version");
        case Action::HELP:
            // The game and player folders are looked up only when help is asked for.
            return printed(helpText(GameFolder::find(programName), PlayerFolders::forInstalledGame()),
                           "the help");
    }
    return std::nullopt;
}
