// Who may change the place of a player's file decides whether the game uses it. Run by the
// all-powerful user in a folder another user owns, the game once wrote its settings through that
// user's link into a file of the system's. A link another user made is set aside unfollowed, a
// folder another user can change is left alone, and the player's own links are still followed
// (see the player files' tests). The cases that need a file of another user's need the
// all-powerful user to make one; as anyone else they are skipped, saying so.
#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "playerfilekinds.h"
#include "shared/atomicfile.h"
#include "shared/safepath.h"

namespace {

namespace fs = std::filesystem;
using namespace playerfiles;

bool allPowerful() { return ::geteuid() == 0; }

// A user other than the one running the test, for files of someone else's.
std::optional<uid_t> otherUser() {
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr || nobody->pw_uid == ::geteuid()) return std::nullopt;
    return nobody->pw_uid;
}

// A group the running user does not have to themselves.
std::optional<gid_t> sharedGroup() {
    for (const char* name : {"users", "nogroup", "staff"}) {
        const group* found = ::getgrnam(name);
        if (found != nullptr) return found->gr_gid;
    }
    return std::nullopt;
}

std::size_t linesOf(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class PlayerFileOwners : public PlayerFiles {
   protected:
    // A file of the system's that a followed link would write into.
    void SetUp() override {
        PlayerFiles::SetUp();
        secret = dir / "secret";
        writeText(secret, "the system's own\n");
        ::chmod(secret.c_str(), 0600);
    }

    // Loads `kind` from `path`; what it said on the error stream.
    std::string loadReporting(const PlayerFileKind& kind, const fs::path& path) {
        kind.setPath(path.string());
        kind.resetValues();
        testing::internal::CaptureStderr();
        kind.load();
        return testing::internal::GetCapturedStderr();
    }

    fs::path secret;
};

// A folder another user can change: nothing in it is read, set aside or written this run, with
// one line saying so, and a save there gives that as its reason.
TEST_F(PlayerFileOwners, AFolderAnotherUserCanChangeIsLeftAlone) {
    struct Folder {
        const char* what;
        std::function<bool(const fs::path&)> make;  // false: it cannot be made by this user
        std::string says;
    };
    const std::vector<Folder> folders = {
        {"writable by every user", [](const fs::path& f) { return ::chmod(f.c_str(), 0777) == 0; },
         "which every user can write"},
        {"writable by every user, links protected",
         [](const fs::path& f) { return ::chmod(f.c_str(), 01777) == 0; },
         "which every user can write"},
        {"writable by a group of several users",
         [](const fs::path& f) {
             const std::optional<gid_t> group = sharedGroup();
             return allPowerful() && group && ::chown(f.c_str(), 0, *group) == 0 &&
                    ::chmod(f.c_str(), 0770) == 0;
         },
         "which the group "},
        {"owned by another user",
         [](const fs::path& f) {
             const std::optional<uid_t> other = otherUser();
             return allPowerful() && other && ::chown(f.c_str(), *other, 0) == 0 &&
                    ::chmod(f.c_str(), 0755) == 0;
         },
         "which is owned by another user (nobody)"},
    };
    for (const PlayerFileKind& kind : playerFiles()) {
        for (const Folder& folder : folders) {
            SCOPED_TRACE(std::string(kind.name) + ", a folder " + folder.what);
            const fs::path place = dir / (std::string(kind.name) + "-" + std::to_string(&folder - folders.data()));
            fs::create_directories(place);
            const fs::path path = place / "file.cfg";
            writeText(path, kind.goodText);
            if (!folder.make(place)) {
                std::cout << "[ SKIPPED  ] a folder " << folder.what
                          << ": making one needs the all-powerful user" << std::endl;
                continue;
            }
            const std::string reported = loadReporting(kind, path);
            EXPECT_EQ(linesOf(reported), 1u) << reported;
            EXPECT_NE(reported.find(path.string() + " is in the folder " + place.string() + ", " +
                                    folder.says),
                      std::string::npos)
                << reported;
            EXPECT_NE(reported.find("; it is left alone, so " + std::string(kind.name) +
                                    " of this run will not be saved"),
                      std::string::npos)
                << reported;
            EXPECT_TRUE(kind.atDefaults()) << "nothing read";

            kind.resetValues();
            kind.save();
            EXPECT_EQ(contentOf(path), kind.goodText) << "nothing written";
            EXPECT_EQ(std::distance(fs::directory_iterator(place), fs::directory_iterator()), 1)
                << "nothing set aside or left beside it";

            const SaveResult saved = writeFileAtomically(path.string(), "written");
            EXPECT_FALSE(saved);
            EXPECT_EQ(saved.reason.rfind("it is in the folder " + place.string() + ", " + folder.says, 0), 0u)
                << saved.reason;
            ::chmod(place.c_str(), 0700);
        }
    }
}

// Debian gives every user a group of their own and a umask that lets it write: a folder only
// that group can write is the user's alone.
TEST_F(PlayerFileOwners, AFolderOnlyTheUsersOwnGroupCanWriteIsTheUsers) {
    const group* own = ::getgrgid(::getegid());
    const passwd* me = ::getpwuid(::geteuid());
    ASSERT_NE(me, nullptr);
    if (own == nullptr || std::string(own->gr_name) != me->pw_name || own->gr_mem[0] != nullptr) {
        GTEST_SKIP() << "the user running the test has no group of their own";
    }
    ASSERT_EQ(::chmod(dir.c_str(), 0770), 0);
    const fs::path path = dir / "file.cfg";
    EXPECT_TRUE(SafePath::resolve(path.string()).safe());
    EXPECT_TRUE(writeFileAtomically(path.string(), "written"));
    EXPECT_EQ(contentOf(path), "written");
}

// A link another user made is set aside as a link, never followed: the file it leads to keeps
// what it held, and the game's end writes a plain file of the player's in its place.
TEST_F(PlayerFileOwners, ALinkAnotherUserMadeIsSetAsideUnfollowed) {
    const std::optional<uid_t> other = otherUser();
    if (!allPowerful() || !other) {
        GTEST_SKIP() << "a link owned by another user can only be made by the all-powerful user";
    }
    for (const PlayerFileKind& kind : playerFiles()) {
        for (const bool behindOwnLink : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (behindOwnLink ? ", behind the player's link" : ""));
            const fs::path place = dir / (std::string(kind.name) + (behindOwnLink ? "-chain" : ""));
            fs::create_directories(place);
            const fs::path planted = place / "planted.cfg";
            fs::create_symlink(secret, planted);
            ASSERT_EQ(::lchown(planted.c_str(), *other, *other), 0);
            const fs::path path = place / "file.cfg";
            if (behindOwnLink) {
                fs::create_symlink("planted.cfg", path);
            } else {
                fs::rename(planted, path);
            }
            const std::string reported = loadReporting(kind, path);
            EXPECT_EQ(linesOf(reported), 1u) << reported;
            const std::string link = behindOwnLink ? "leads to " + planted.string() + ", a link"
                                                   : std::string("is a link");
            EXPECT_NE(reported.find(path.string() + " " + link +
                                    " owned by another user (nobody); kept as " + path.string() +
                                    ".damaged"),
                      std::string::npos)
                << reported;
            EXPECT_TRUE(kind.atDefaults());
            EXPECT_TRUE(fs::is_symlink(path.string() + ".damaged")) << "set aside as it was";

            kind.resetValues();
            kind.save();
            EXPECT_EQ(contentOf(secret), "the system's own\n");
            EXPECT_EQ(fs::symlink_status(path).type(), fs::file_type::regular);
            EXPECT_EQ(std::distance(fs::directory_iterator(place), fs::directory_iterator()),
                      behindOwnLink ? 3 : 2);
        }
    }
    // Whatever else writes through the same rule (the last race, replays, ghosts, caches).
    const fs::path planted = dir / "last_race.rlr";
    fs::create_symlink(secret, planted);
    ASSERT_EQ(::lchown(planted.c_str(), *other, *other), 0);
    const SaveResult saved = writeFileAtomically(planted.string(), "written");
    EXPECT_FALSE(saved);
    EXPECT_EQ(saved.reason, "it is a link owned by another user (nobody)");
    EXPECT_EQ(contentOf(secret), "the system's own\n");
}

}  // namespace
