// What a save that a kill or a power cut stopped leaves behind is cleaned up when the files are
// next read: a temporary file of a process that no longer runs is removed, and a pending copy
// (the whole new content of a file with several links, waiting to be written into it) finishes
// its rewrite. Nothing of a process that still runs, of another file, or that is no regular
// file is touched.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "playerfilekinds.h"
#include "replay/replaylibrary.h"
#include "shared/atomicfile.h"

namespace {

namespace fs = std::filesystem;
using namespace playerfiles;

// The number of a process that has ended.
pid_t endedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

std::string withProcess(const fs::path& path, const std::string& mark, pid_t pid) {
    return path.string() + mark + std::to_string(static_cast<long>(pid));
}

class InterruptedSaves : public PlayerFiles {};

TEST_F(InterruptedSaves, TemporaryFilesOfEndedProcessesGoWhenTheFileIsRead) {
    const pid_t ended = endedProcess();
    for (const PlayerFileKind& kind : playerFiles()) {
        SCOPED_TRACE(kind.name);
        const fs::path place = dir / kind.name;
        fs::create_directories(place);
        const fs::path path = place / "file.cfg";
        writeText(path, kind.goodText);
        const std::string fromEnded = withProcess(path, ".tmp", ended);
        const std::string fromThisOne = withProcess(path, ".tmp", ::getpid());
        const std::string fromARunningOne = withProcess(path, ".tmp", ::getppid());
        const std::string ofAnotherFile = withProcess(place / "other.cfg", ".tmp", ended);
        const std::string notAFile = withProcess(path, ".tmp", ended + 1);
        for (const std::string& leftover : {fromEnded, fromThisOne, fromARunningOne, ofAnotherFile}) {
            writeText(leftover, "half a save");
        }
        fs::create_directory(notAFile);

        kind.setPath(path.string());
        testing::internal::CaptureStderr();
        kind.load();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE(kind.atDefaults()) << "the file itself was read";
        EXPECT_FALSE(fs::exists(fromEnded));
        EXPECT_FALSE(fs::exists(fromThisOne));
        EXPECT_TRUE(fs::exists(fromARunningOne)) << "it may be saving now";
        EXPECT_TRUE(fs::exists(ofAnotherFile));
        EXPECT_TRUE(fs::is_directory(notAFile));
        EXPECT_EQ(contentOf(path), kind.goodText);
    }
}

// A file with several names is rewritten in place, its whole new content waiting in a pending
// copy: a kill during the rewrite leaves the file torn and the copy whole, and the next read
// finishes the rewrite first, for every name of the file.
TEST_F(InterruptedSaves, APendingCopyFinishesTheRewriteItWasMadeFor) {
    const PlayerFileKind& settings = playerFiles()[0];
    const fs::path path = dir / "file.cfg";
    const fs::path otherName = dir / "other-name.cfg";
    const std::string whole = std::string(Settings::HEADER) + "\nmusic_volume=15\n";
    writeText(path, "RALLORA SET");  // torn halfway through the rewrite
    fs::create_hard_link(path, otherName);
    const std::string pending = withProcess(path, ".pending", endedProcess());
    writeText(pending, whole);

    settings.setPath(path.string());
    settings.resetValues();
    testing::internal::CaptureStderr();
    settings.load();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FLOAT_EQ(Audio::getMusicVolume(), 0.15f);
    EXPECT_EQ(contentOf(path), whole);
    EXPECT_EQ(contentOf(otherName), whole) << "one file under both names";
    EXPECT_EQ(fs::hard_link_count(path), 2u);
    EXPECT_FALSE(fs::exists(pending));
}

// The replays folder, when the list is made: only replays' leftovers.
TEST_F(InterruptedSaves, TheReplaysListCleansUpAfterReplaysAlone) {
    const fs::path previous = ReplayLibrary::folder();
    const fs::path replays = dir / "replays";
    fs::create_directories(replays);
    ReplayLibrary::setFolder(replays);
    const pid_t ended = endedProcess();
    const std::string replay = withProcess(replays / "replay_20261216_040423.rlr", ".tmp", ended);
    const std::string notes = withProcess(replays / "notes.txt", ".tmp", ended);
    writeText(replay, "half a replay");
    writeText(notes, "the player's");
    EXPECT_TRUE(ReplayLibrary::list(dir / "no last race").empty());
    EXPECT_FALSE(fs::exists(replay));
    EXPECT_TRUE(fs::exists(notes));
    ReplayLibrary::setFolder(previous);
}

}  // namespace
