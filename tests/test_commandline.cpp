// The command line: the scale and full-screen options set what the settings menu and F11 set,
// help and version end the program at once, and anything else is refused in one line with exit
// status 2 before the game opens a window or writes a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/commandline.h"
#include "gamecopy.h"
#include "installlayout.h"
#include "saved/preferences.h"
#include "saved/settings.h"

namespace {

namespace fs = std::filesystem;
using Action = CommandLine::Action;

TEST(CommandLineTest, OptionsReadAsTheSettingsMenuAndF11WouldSetThem) {
    // An empty optional means that the option was not given, which is different from false. Of two
    // conflicting options the last counts, but help wins even after --version.
    const struct {
        std::vector<std::string> arguments;
        Action action;
        std::optional<int> scale;  // the multiplier, not the index
        std::optional<bool> fullscreen;
    } table[] = {
        {{}, Action::RUN, std::nullopt, std::nullopt},
        {{"--scale", "1"}, Action::RUN, 1, std::nullopt},
        {{"--scale=8"}, Action::RUN, 8, std::nullopt},
        {{"--scale", "6", "--fullscreen"}, Action::RUN, 6, true},
        {{"--windowed"}, Action::RUN, std::nullopt, false},
        {{"--fullscreen", "--windowed"}, Action::RUN, std::nullopt, false},  // the last counts
        {{"--windowed", "--fullscreen"}, Action::RUN, std::nullopt, true},
        {{"--scale", "2", "--scale", "4"}, Action::RUN, 4, std::nullopt},
        {{"--help"}, Action::HELP, std::nullopt, std::nullopt},
        {{"--version", "-h"}, Action::HELP, std::nullopt, std::nullopt},
        {{"--version"}, Action::VERSION, std::nullopt, std::nullopt},
    };
    for (const auto& row : table) {
        const std::string line = ::testing::PrintToString(row.arguments);
        const CommandLine::Options options = CommandLine::parse(row.arguments);
        EXPECT_EQ(options.action, row.action) << line;
        EXPECT_EQ(options.problem, "") << line;
        // Has to end the test on a mismatch, because the index is dereferenced next. It is turned
        // back into a multiplier for the comparison, since the two are not the same number: index
        // 6 stands for 8.
        ASSERT_EQ(options.resolutionIndex.has_value(), row.scale.has_value()) << line;
        if (row.scale) {
            EXPECT_EQ(Settings::ALLOWED_MULTIPLIERS[*options.resolutionIndex], *row.scale) << line;
        }
        EXPECT_EQ(options.fullscreen, row.fullscreen) << line;
    }
}

TEST(CommandLineTest, EveryMistakeIsRefusedWithOneLineSayingWhat) {
    // The value must be written just as it is listed: '03', ' 3' and '+3' would pass an ordinary
    // number conversion and are refused all the same. Twenty digits do not fit an int and get the
    // same answer instead of an exception. '--scale=' is told that '' is no scale, while '--scale'
    // with nothing after it is told that a number is needed.
    const struct {
        std::vector<std::string> arguments;
        std::string problem;
    } table[] = {
        {{"--scale", "7"}, "rallora: --scale takes 1, 2, 3, 4, 5, 6 or 8, not '7'"},
        {{"--scale=0"}, "rallora: --scale takes 1, 2, 3, 4, 5, 6 or 8, not '0'"},
        {{"--scale", "03"}, "rallora: --scale takes 1, 2, 3, 4, 5, 6 or 8, not '03'"},
        {{"--scale", " 3"}, "rallora: --scale takes 1, 2, 3, 4, 5, 6 or 8, not ' 3'"},
        {{"--scale", "+3"}, "rallora: --scale takes 1, 2, 3, 4, 5, 6 or 8, not '+3'"},
        {{"--scale", "99999999999999999999"},
         "rallora: --scale takes 1, 2, 3, 4, 5, 6 or 8, not '99999999999999999999'"},
        {{"--scale="}, "rallora: --scale takes 1, 2, 3, 4, 5, 6 or 8, not ''"},
        {{"--scale"}, "rallora: --scale needs a number: 1, 2, 3, 4, 5, 6 or 8"},
        {{"--fullscreen", "--scale"}, "rallora: --scale needs a number: 1, 2, 3, 4, 5, 6 or 8"},
        {{"--full"}, "rallora: unknown option '--full' (rallora --help lists the options)"},
        {{"-x"}, "rallora: unknown option '-x' (rallora --help lists the options)"},
        {{"--help=me"}, "rallora: --help takes no value"},
        {{"--windowed=no"}, "rallora: --windowed takes no value"},
        {{"maple_meadows_1"}, "rallora: unexpected argument 'maple_meadows_1' (rallora --help lists the options)"},
        // A mistake anywhere wins over help: the player learns what was wrong.
        {{"--help", "--bogus=1"}, "rallora: unknown option '--bogus=1' (rallora --help lists the options)"},
    };
    for (const auto& row : table) {
        const CommandLine::Options options = CommandLine::parse(row.arguments);
        EXPECT_EQ(options.action, Action::REFUSE) << row.problem;
        EXPECT_EQ(options.problem, row.problem);
        // The text has no line end of its own. The output of the real program has exactly one,
        // which the tests further down count.
        EXPECT_EQ(options.problem.find('\n'), std::string::npos);
    }
}

TEST(CommandLineTest, JoinTakesAServerAsTheAddressEntryDoesAndRefusesOneThatIsNone) {
    // Without a port the default one is filled in. Square brackets part an IPv6 address from its
    // port, since the address has colons itself, and they are not kept in the host.
    const struct {
        std::vector<std::string> arguments;
        const char* host;
        std::uint16_t port;
    } taken[] = {
        {{"--join", "192.168.1.20"}, "192.168.1.20", Net::DEFAULT_PORT},
        {{"--join=host.example:4000"}, "host.example", 4000},
        {{"--scale", "2", "--join", "[::1]:37412"}, "::1", 37412},
    };
    for (const auto& row : taken) {
        const CommandLine::Options options = CommandLine::parse(row.arguments);
        ASSERT_EQ(options.action, Action::RUN) << options.problem;
        // The optional is dereferenced below, so an empty one has to end the test here.
        ASSERT_TRUE(options.join);
        EXPECT_EQ(options.join->host, row.host);
        EXPECT_EQ(options.join->port, row.port);
    }
    EXPECT_FALSE(CommandLine::parse({"--windowed"}).join);
    // Port 70000 is over 65535, the most that 16 bits hold, and must be refused rather than
    // wrapped round to 4464. The escape character in a host comes back as four printable
    // characters, so that the message cannot steer the terminal.
    const struct {
        std::vector<std::string> arguments;
        std::string problem;
    } refused[] = {
        {{"--join"}, "rallora: --join needs a server: HOST or HOST:PORT"},
        {{"--join", "host.example:70000"},
         "rallora: --join takes a server (HOST or HOST:PORT), not 'host.example:70000': port "
         "70000 out of range"},
        {{"--join=bad\x1b[2Jhost"},
         "rallora: --join takes a server (HOST or HOST:PORT), not 'bad\\x1b[2Jhost': no such sign "
         "in addresses"},
    };
    for (const auto& row : refused) {
        const CommandLine::Options options = CommandLine::parse(row.arguments);
        EXPECT_EQ(options.action, Action::REFUSE);
        EXPECT_EQ(options.problem, row.problem);
    }
    // Help has to come out even when neither the game's folder nor the player's folders are known.
    EXPECT_NE(CommandLine::helpText(std::nullopt, std::nullopt).find("--join SERVER"),
              std::string::npos);
}

// A stray argument is repeated in the refusal with its control characters escaped (the
// eight-bit control introducer 0x9b too), its letters as they are, and cut short.
TEST(CommandLineTest, ARefusedArgumentIsShownEscapedAndCutShort) {
    // The literal for 0x9b is split in two because a hexadecimal escape takes in every hex digit
    // that follows it and would swallow the 31. The long argument keeps its first 40 bytes, which
    // leaves 5000 - 40 = 4960 to be counted.
    const struct {
        std::string argument;
        std::string shown;
    } table[] = {
        {"--\x1b]0;owned\x07", "'--\\x1b]0;owned\\x07'"},
        {"\x9b" "31m", "'\\x9b31m'"},
        {"--vitesse=très", "'--vitesse=très'"},
        {std::string(5000, 'x'), "'" + std::string(40, 'x') + "... (4960 more bytes)'"},
    };
    for (const auto& row : table) {
        const std::string problem = CommandLine::parse({row.argument}).problem;
        // Looked for inside the message because the words around it differ: an argument with a
        // dash is an unknown option, one without is unexpected.
        EXPECT_NE(problem.find(row.shown), std::string::npos) << problem;
    }
}

TEST(CommandLineTest, ApplyingSetsTheScaleAndFullScreenAndLeavesWhatWasNotAskedFor) {
    // Both values are global to the test program, so they are kept here and put back at the end.
    // The checks in between are of the kind that does not return early; one that did would leave
    // the changed settings to later tests.
    const int index = Settings::instance.resolutionIndex;
    const bool fullscreen = Preferences::isFullscreen();
    Settings::setResolutionIndex(Settings::DEFAULT_RESOLUTION_INDEX);
    Preferences::setFullscreen(false);

    CommandLine::apply(CommandLine::parse({"--scale", "5"}));
    EXPECT_EQ(Settings::instance.resolutionMultiplier, 5);
    EXPECT_FALSE(Preferences::isFullscreen());
    CommandLine::apply(CommandLine::parse({"--fullscreen"}));
    EXPECT_EQ(Settings::instance.resolutionMultiplier, 5);
    EXPECT_TRUE(Preferences::isFullscreen());
    CommandLine::apply(CommandLine::parse({"--windowed", "--scale=8"}));
    EXPECT_EQ(Settings::instance.resolutionMultiplier, 8);
    // The multipliers run 1, 2, 3, 4, 5, 6 and 8, without a 7, so 8 is at index 6.
    EXPECT_EQ(Settings::instance.resolutionIndex, 6);
    EXPECT_FALSE(Preferences::isFullscreen());

    Settings::setResolutionIndex(index);
    Preferences::setFullscreen(fullscreen);
}

// Where the files are: every file and folder the game keeps, the races it keeps included.
TEST(CommandLineTest, TheHelpNamesEveryFileAndFolderTheGameKeeps) {
    const PlayerFolders::Folders installed{"/home/p/.config/rallora", "/home/p/.local/share/rallora",
                                           "/home/p/.cache/rallora"};
    const struct {
        GameFolder::Place place;
        std::string data;
    } places[] = {
        {{"/usr/share/rallora", GameFolder::Kind::INSTALLED}, "/home/p/.local/share/rallora"},
        {{"/opt/rallora", GameFolder::Kind::PORTABLE}, "/opt/rallora"},
    };
    // Both cases are given the same player's folders. The installed game names the data folder
    // among them, while the portable one passes them over and names its own folder.
    for (const auto& where : places) {
        const std::string help = CommandLine::helpText(where.place, installed);
        // The indent and the line end belong to the expected text, so a longer path or anything
        // after it would fail.
        for (const std::string& line :
             {"  records       " + where.data + "/rlr_records.cfg\n",
              "  last race     " + where.data + "/rlr_last_race.rlr\n",
              "  replays       " + where.data + "/replays\n",
              "  ghosts        " + where.data + "/ghosts\n"}) {
            EXPECT_NE(help.find(line), std::string::npos) << line << help;
        }
    }
}

// The real program, with a command line it refuses, started from an empty folder.
class RealCommandLineTest : public ::testing::Test {
   protected:
    // A skip in SetUp keeps the test body from running. The path is relative, so the tests have to
    // be started in the folder that holds the program.
    void SetUp() override {
        if (!fs::exists("rallora")) GTEST_SKIP() << "the game binary is not in the working folder";
    }
    // What needs no window answers the same on a desktop and where there is no display (a
    // terminal over the network, a build machine).
    static constexpr const char* DISPLAYS[] = {"", "env -u DISPLAY "};
};

TEST_F(RealCommandLineTest, ARefusedCommandLineEndsWithStatus2AndOneLineBeforeAnythingIsWritten) {
    const gamecopy::GameCopy copy("refused", true);
    const std::vector<std::string> refused = {"--scale 7", "--scale", "--bogus", "race", "--fullscreen=1"};
    // The prefix is put straight before the program in the script, which is why it ends in a
    // space. env -u takes DISPLAY away for that one run and leaves the environment of the tests
    // alone.
    for (const char* display : DISPLAYS) {
        for (const std::string& arguments : refused) {
            // In the script $1 is the program, $2 the folder it is started in and $3 the folder
            // for its output. The arguments go in unquoted so that the shell splits '--scale 7' in
            // two.
            const int status = copy.run("cd \"$2\"\n" + std::string(display) + "\"$1\" " +
                                        arguments + " > \"$3/out.txt\" 2> \"$3/errors.txt\"\n");
            EXPECT_EQ(status, CommandLine::EXIT_USAGE) << display << arguments;
            const std::string errors = copy.read("errors.txt");
            EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1)
                << display << arguments << ": " << errors;
            // Searching backwards from position 0 can match at the very start and nowhere else,
            // which makes this a check of the prefix.
            EXPECT_EQ(errors.rfind("rallora: ", 0), 0u) << errors;
            EXPECT_EQ(copy.read("out.txt"), "") << arguments;
        }
    }
    // Not even the settings file, which a started game writes at once.
    EXPECT_FALSE(fs::exists(copy.gameFolder / Settings::FILE_NAME));
    EXPECT_FALSE(fs::exists(copy.gameFolder / Preferences::FILE_NAME));
    // The captured output went to $3, so anything found in this folder would have been written by
    // the program.
    EXPECT_TRUE(fs::is_empty(copy.elsewhere));
}

TEST_F(RealCommandLineTest, HelpAndVersionEndAtOnceWithStatus0) {
    const gamecopy::GameCopy copy("helpful", true);
    // Run from its own folder, the files are beside the program.
    const std::string gameFolder = fs::canonical(copy.gameFolder).string();
    for (const char* display : DISPLAYS) {
        SCOPED_TRACE(display);
        const std::string program = "cd \"$2\"\n" + std::string(display) + "\"$1\"";
        // Both streams go into one file, so a warning beside the version would break the exact
        // comparison.
        ASSERT_EQ(copy.run(program + " --version > \"$3/version.txt\" 2>&1\n"), 0);
        EXPECT_EQ(copy.read("version.txt"),
                  std::string("Rallora ") + InstallLayout::VERSION + "\n");
        ASSERT_EQ(copy.run(program + " --help > \"$3/help.txt\" 2> \"$3/errors.txt\"\n"), 0);
        const std::string help = copy.read("help.txt");
        for (const char* option :
             {"--scale N", "--fullscreen", "--windowed", "--help", "--version"}) {
            EXPECT_NE(help.find(option), std::string::npos) << option;
        }
        // The path is compared as text, which is why the folder was first resolved with canonical.
        EXPECT_NE(help.find(gameFolder + "/" + Settings::FILE_NAME), std::string::npos) << help;
        EXPECT_EQ(copy.read("errors.txt"), "");
        // What cannot be written is a failure, as other tools have it.
        if (fs::exists("/dev/full")) {
            // /dev/full can be opened, but writing to it fails for want of space. The program has
            // to notice this and end with EXIT_FAILURE, which is neither the 0 of a success nor
            // the 2 of a refused command line.
            for (const char* option : {" --help", " --version"}) {
                EXPECT_EQ(copy.run(program + option + " > /dev/full 2> \"$3/errors.txt\"\n"),
                          EXIT_FAILURE)
                    << option;
                EXPECT_EQ(copy.read("errors.txt"),
                          std::string("rallora: cannot write the ") +
                              (option == std::string(" --help") ? "help" : "version") +
                              " (No space left on device)\n");
            }
        }
        // Help and version must end before the step that writes the settings of a started game.
        EXPECT_FALSE(fs::exists(copy.gameFolder / Settings::FILE_NAME));
    }
}

}  // namespace
