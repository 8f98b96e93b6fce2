// The player's three files (settings, preferences, records) against what an attacker or an
// accident may put in their place: endless devices, pipes, folders, huge or unreadable files,
// escape sequences, and links the player made on purpose. Each reader must finish at once with
// one printable line and the defaults, keep whatever was there, and each save must write
// through links and keep the file's permissions.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SFML/System/Sleep.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "input/input.h"
#include "playerfilekinds.h"
#include "saved/preferences.h"
#include "saved/records.h"
#include "saved/settings.h"
#include "shared/atomicfile.h"

namespace {

namespace fs = std::filesystem;
using namespace playerfiles;

// AddressSanitizer reserves terabytes of address space for its shadow memory before main, and
// how much more it maps for each thread's allocator cache grows with the machine's cores: any
// address-space limit low enough to catch a runaway reader makes the sanitizer's own next
// mapping fail. Under it the child is bounded by the time limit alone.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool ADDRESS_SPACE_LIMITED = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool ADDRESS_SPACE_LIMITED = false;
#else
constexpr bool ADDRESS_SPACE_LIMITED = true;
#endif
#else
constexpr bool ADDRESS_SPACE_LIMITED = true;
#endif

// Runs `load` in a child process with its error stream in `errorsFile` and at most a gigabyte of
// memory (but see above), and waits for it a few seconds at most. The child's exit status says
// whether the values in memory were still the defaults afterwards. False when it did not finish
// in time (it is then killed): an endless file would otherwise hang the whole test run.
bool finishesAtOnce(const PlayerFileKind& kind, const fs::path& errorsFile, bool& atDefaults) {
    constexpr int MOST_MILLISECONDS = 10000;
    constexpr int POLL_MILLISECONDS = 20;
    constexpr rlim_t MOST_MEMORY = 1ull << 30;
    const pid_t child = ::fork();
    if (child == 0) {
        if (ADDRESS_SPACE_LIMITED) {
            const rlimit memory{MOST_MEMORY, MOST_MEMORY};
            ::setrlimit(RLIMIT_AS, &memory);
        }
        std::freopen(errorsFile.c_str(), "w", stderr);
        kind.load();
        std::fflush(stderr);
        ::_exit(kind.atDefaults() ? 0 : 1);
    }
    for (int waited = 0; waited < MOST_MILLISECONDS; waited += POLL_MILLISECONDS) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            atDefaults = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            return WIFEXITED(status);
        }
        sf::sleep(sf::milliseconds(POLL_MILLISECONDS));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return false;
}

fs::file_type typeOf(const fs::path& path) { return fs::symlink_status(path).type(); }

// Whatever stands where a player's file belongs and is no file of the game's is refused at once
// with one line, set aside as it is (a link stays a link, a pipe a pipe), and the game goes on
// with its defaults; the save at the end of the game then writes a plain new file.
TEST_F(PlayerFiles, WhatIsNoPlayersFileIsRefusedAtOnceSetAsideAndReplacedOnlyAtTheSave) {
    const bool allPowerful = ::geteuid() == 0;
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::string reason;
    } badKinds[] = {
        {"a link to an endless device",
         [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "is not a regular file"},
        {"a named pipe", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); },
         "is not a regular file"},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "is not a regular file"},
        {"a file of a megabyte",
         [](const fs::path& p) { writeText(p, std::string(1 << 20, 'x')); },
         "is larger than 64 KB"},
        // Mode 000 stops everyone but the all-powerful user, who cannot read the memory of a
        // process through this file either.
        {"a file that cannot be read",
         [allPowerful](const fs::path& p) {
             if (allPowerful) {
                 fs::create_symlink("/proc/self/mem", p);
             } else {
                 writeText(p, "RALLORA\n");
                 fs::permissions(p, fs::perms::none);
             }
         },
         allPowerful ? "cannot be read (Input/output error)" : "cannot be read (Permission denied)"},
    };
    for (const PlayerFileKind& kind : playerFiles()) {
        for (const auto& bad : badKinds) {
            SCOPED_TRACE(std::string(kind.name) + ": " + bad.what);
            const fs::path folder = dir / (std::string(kind.name) + "-" + std::to_string(&bad - badKinds));
            fs::create_directories(folder);
            const fs::path path = folder / "file.cfg";
            const fs::path aside = folder / "file.cfg.damaged";
            bad.make(path);
            const fs::file_type madeType = typeOf(path);
            kind.setPath(path.string());
            kind.resetValues();

            bool atDefaults = false;
            ASSERT_TRUE(finishesAtOnce(kind, folder / "errors.txt", atDefaults)) << "hung";
            EXPECT_TRUE(atDefaults);
            const std::string errors = contentOf(folder / "errors.txt");
            EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
            EXPECT_NE(errors.find(path.string() + " " + bad.reason + "; kept as " + aside.string()),
                      std::string::npos)
                << errors;
            EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << "nothing in its place yet";
            EXPECT_EQ(typeOf(aside), madeType) << "kept as it was";

            // The end of the game: a new plain file, and nothing written into what was there.
            kind.load();
            kind.save();
            EXPECT_EQ(typeOf(path), fs::file_type::regular);
            EXPECT_EQ(typeOf(aside), madeType);
            EXPECT_EQ(fs::status("/dev/zero").type(), fs::file_type::character);
        }
    }
}

// A file that cannot be set aside (here one of the system's own, which cannot be renamed, even
// by the all-powerful user) is never written over during the run.
TEST_F(PlayerFiles, AFileThatCannotBeSetAsideIsNeverWrittenOver) {
    for (const PlayerFileKind& kind : playerFiles()) {
        SCOPED_TRACE(kind.name);
        kind.setPath("/proc/self/status");
        testing::internal::CaptureStderr();
        kind.load();
        const std::string reported = testing::internal::GetCapturedStderr();
        // The last line says so (the preferences list their bad lines before it).
        const std::size_t lastLine = reported.rfind('\n', reported.size() - 2) + 1;
        const std::string last = reported.substr(lastLine);
        EXPECT_EQ(last.rfind("Error", 0), 0u) << reported;
        EXPECT_NE(last.find("/proc/self/status "), std::string::npos) << reported;
        EXPECT_NE(last.find("; it cannot be set aside ("), std::string::npos) << reported;
        EXPECT_NE(last.find(std::string("), so ") + kind.name + " of this run will not be saved"),
                  std::string::npos)
            << reported;
        testing::internal::CaptureStderr();
        kind.save();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no attempt to write it";
    }
}

// Text from a file may hold escape sequences that clear the terminal or retitle it, or run on
// for tens of kilobytes: messages show it with its control characters escaped and cut short.
TEST_F(PlayerFiles, TextFromAFileIsPrintedEscapedAndCutShort) {
    const std::string escapes = "\x1b]0;pwned\x07\x1b[2J\x9b" "1m";
    const std::string longLine = std::string(30000, 'k');
    const struct {
        const char* what;
        std::size_t reader;  // index in playerFiles()
        std::string text;
    } cases[] = {
        {"settings key", 0, std::string(Settings::HEADER) + "\n" + escapes + "=1\n"},
        {"settings value", 0, std::string(Settings::HEADER) + "\nmusic_volume=" + escapes + "\n"},
        {"long settings line", 0, std::string(Settings::HEADER) + "\n" + longLine + "=1\n"},
        {"preferences name", 1, escapes + "=on\n"},
        {"preferences value", 1, "fullscreen=" + escapes + "\n"},
        {"long preferences value", 1, "fullscreen=" + longLine + "\n"},
    };
    constexpr std::size_t LONGEST_MESSAGE = 400;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PlayerFileKind& kind = playerFiles()[c.reader];
        const fs::path path = dir / (std::string("escapes-") + std::to_string(&c - cases));
        writeText(path, c.text);
        kind.setPath(path.string());
        testing::internal::CaptureStderr();
        kind.load();
        const std::string reported = testing::internal::GetCapturedStderr();
        ASSERT_FALSE(reported.empty());
        std::size_t start = 0;
        for (std::size_t end = reported.find('\n'); end != std::string::npos;
             start = end + 1, end = reported.find('\n', start)) {
            const std::string line = reported.substr(start, end - start);
            EXPECT_LT(line.size(), LONGEST_MESSAGE) << line.substr(0, LONGEST_MESSAGE);
            EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](unsigned char c) {
                return c >= 0x20 && c < 0x7f;
            })) << line.substr(0, LONGEST_MESSAGE);
        }
        if (c.text.find('\x1b') != std::string::npos) {
            EXPECT_NE(reported.find("\\x1b]0;pwned\\x07\\x1b[2J\\x9b1m"), std::string::npos)
                << reported;
        }
    }
}

// A player may keep a file elsewhere behind a symbolic link, share one between two copies of the
// game with a hard link, or keep it private with mode 600. A save writes the file the link leads
// to, keeps every name of a hard-linked file on the same file, and keeps the permissions.
TEST_F(PlayerFiles, SavesWriteThroughLinksAndKeepTheFilesPermissions) {
    const struct {
        const char* what;
        // Makes the name the game saves to, around the real file `target`.
        std::function<void(const fs::path& name, const fs::path& target)> arrange;
    } arrangements[] = {
        {"a plain file", [](const fs::path& name, const fs::path&) { fs::rename(name.parent_path() / "real.cfg", name); }},
        {"a relative link", [](const fs::path& name, const fs::path&) { fs::create_symlink("real.cfg", name); }},
        {"a link into another folder",
         [](const fs::path& name, const fs::path& target) {
             fs::create_directories(name.parent_path() / "elsewhere");
             fs::rename(target, name.parent_path() / "elsewhere" / "real.cfg");
             fs::create_symlink(name.parent_path() / "elsewhere" / "real.cfg", name);
         }},
        {"a chain of two links",
         [](const fs::path& name, const fs::path&) {
             fs::create_symlink("real.cfg", name.parent_path() / "middle.cfg");
             fs::create_symlink("middle.cfg", name);
         }},
        {"a hard link", [](const fs::path& name, const fs::path& target) { fs::create_hard_link(target, name); }},
    };
    for (const PlayerFileKind& kind : playerFiles()) {
        for (const auto& arrangement : arrangements) {
            for (const mode_t mode : {mode_t{0600}, mode_t{0640}}) {
                SCOPED_TRACE(std::string(kind.name) + ", " + arrangement.what + ", mode " +
                             std::to_string(mode));
                const fs::path folder = dir / "links";
                fs::remove_all(folder);
                fs::create_directories(folder);
                const fs::path name = folder / "file.cfg";
                writeText(folder / "real.cfg", kind.goodText);
                ::chmod((folder / "real.cfg").c_str(), mode);
                arrangement.arrange(name, folder / "real.cfg");
                const fs::path real = fs::canonical(name);
                const fs::file_type nameType = typeOf(name);
                struct stat before {};
                ::stat(real.c_str(), &before);

                kind.setPath(name.string());
                kind.resetValues();
                testing::internal::CaptureStderr();
                kind.load();
                EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
                ASSERT_FALSE(kind.atDefaults()) << "the file was read";
                kind.resetValues();  // something else to save
                kind.save();

                EXPECT_EQ(typeOf(name), nameType) << "a link stays a link";
                EXPECT_EQ(fs::canonical(name), real) << "and leads where it led";
                EXPECT_NE(contentOf(real), kind.goodText) << "the real file holds the save";
                EXPECT_EQ(contentOf(name), contentOf(real));
                EXPECT_EQ(permissionsOf(real), mode);
                struct stat after {};
                ::stat(real.c_str(), &after);
                EXPECT_EQ(after.st_nlink, before.st_nlink) << "no name cut off";
                if (before.st_nlink > 1) {
                    EXPECT_EQ(after.st_ino, before.st_ino);
                    EXPECT_EQ(contentOf(folder / "real.cfg"), contentOf(name)) << "the other name";
                }
                // Nothing left beside it.
                for (const auto& entry : fs::directory_iterator(real.parent_path())) {
                    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
                        << entry.path();
                }
            }
        }
    }
}

// A damaged file the player keeps behind a link: a copy is set aside, and the link and the file
// it leads to stay as they are until the game's end writes the values in force through the link
// (the records, which are not saved at the end, are written afresh through it at once).
TEST_F(PlayerFiles, ADamagedFileBehindALinkIsCopiedAsideAndTheLinkKept) {
    for (const PlayerFileKind& kind : playerFiles()) {
        SCOPED_TRACE(kind.name);
        const fs::path folder = dir / (std::string("behind-a-link-") + kind.name);
        fs::create_directories(folder / "elsewhere");
        const fs::path real = folder / "elsewhere" / "real.cfg";
        const std::string damaged = kind.goodText + "a line of nothing at all\n";
        writeText(real, damaged);
        ::chmod(real.c_str(), 0600);
        const fs::path name = folder / "file.cfg";
        fs::create_symlink(real, name);
        kind.setPath(name.string());
        kind.resetValues();

        testing::internal::CaptureStderr();
        kind.load();
        const std::string reported = testing::internal::GetCapturedStderr();
        EXPECT_NE(reported.find("; kept as " + name.string() + ".damaged, "), std::string::npos)
            << reported;
        EXPECT_EQ(typeOf(name), fs::file_type::symlink);
        if (kind.name == std::string("records")) {
            EXPECT_EQ(contentOf(real), std::string(Records::HEADER) + "\n");
            EXPECT_EQ(permissionsOf(real), mode_t{0600});
        } else {
            EXPECT_EQ(contentOf(real), damaged) << "nothing written over it at start-up";
        }
        EXPECT_EQ(contentOf(name.string() + ".damaged"), damaged);
        EXPECT_EQ(permissionsOf(name.string() + ".damaged"), mode_t{0600}) << "as private";

        kind.save();
        EXPECT_EQ(typeOf(name), fs::file_type::symlink);
        EXPECT_NE(contentOf(real), damaged);
        EXPECT_EQ(permissionsOf(real), mode_t{0600});
    }
}

// A save never replaces what is not a regular file, wherever a link leads.
TEST_F(PlayerFiles, ASaveNeverReplacesAPipeOrAFolderALinkLeadsTo) {
    const fs::path pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_symlink(pipe, dir / "to-pipe.cfg");
    fs::create_directory(dir / "folder");
    fs::create_symlink(dir / "folder", dir / "to-folder.cfg");
    for (const char* name : {"to-pipe.cfg", "to-folder.cfg", "folder"}) {
        EXPECT_FALSE(writeFileAtomically((dir / name).string(), "content")) << name;
    }
    EXPECT_EQ(typeOf(pipe), fs::file_type::fifo);
    EXPECT_EQ(typeOf(dir / "folder"), fs::file_type::directory);
    EXPECT_EQ(typeOf(dir / "to-pipe.cfg"), fs::file_type::symlink);
    // A link to nowhere is followed: the file is made where it leads.
    fs::create_symlink("made.cfg", dir / "to-nothing.cfg");
    EXPECT_TRUE(writeFileAtomically((dir / "to-nothing.cfg").string(), "content"));
    EXPECT_EQ(contentOf(dir / "made.cfg"), "content");
    EXPECT_EQ(typeOf(dir / "to-nothing.cfg"), fs::file_type::symlink);
}

}  // namespace
