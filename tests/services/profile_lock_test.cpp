// One game per data folder, and a crashed game never keeps the next one out.
#include "platform_qt/profile_lock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include "bounded_run.h"
#include "temp_folder.h"

using namespace vorn;
using vorn::testing::runBounded;
using vorn::testing::TempFolder;
namespace fs = std::filesystem;

namespace {

const char* stateName(ProfileLock::State s) {
    switch (s) {
        case ProfileLock::State::held: return "held";
        case ProfileLock::State::heldElsewhere: return "heldElsewhere";
        case ProfileLock::State::unavailable: return "unavailable";
        case ProfileLock::State::blocked: return "blocked";
    }
    return "?";
}

// The lock's state on `folder`, from a child that must answer within the bound:
// a lock that cannot be read must never hang the start.
std::optional<std::string> lockStateInChild(const fs::path& folder) {
    return runBounded([&] { return std::string(stateName(ProfileLock(folder).state())); });
}

}  // namespace

TEST(ProfileLock, ASecondStartOnTheSameFolderIsRefusedUntilTheFirstEnds) {
    TempFolder dir;
    const auto folder = dir.path() / "vorn_vovaz";  // made by the lock on a first start
    auto first = std::make_unique<ProfileLock>(folder);
    EXPECT_EQ(first->state(), ProfileLock::State::held);
    EXPECT_TRUE(std::filesystem::exists(folder / ProfileLock::fileName));
    EXPECT_EQ(ProfileLock(folder).state(), ProfileLock::State::heldElsewhere);
    // Another profile is another game.
    EXPECT_EQ(ProfileLock(dir.path() / "other").state(), ProfileLock::State::held);

    first->release();
    EXPECT_EQ(ProfileLock(folder).state(), ProfileLock::State::held);
}

TEST(ProfileLock, AGameKilledWhileHoldingTheLockDoesNotKeepTheNextOut) {
    TempFolder dir;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ProfileLock lock(dir.path());
        const char held = lock.state() == ProfileLock::State::held ? 'y' : 'n';
        (void)!::write(ready[1], &held, 1);
        for (;;) ::pause();
    }
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    EXPECT_EQ(held, 'y');
    EXPECT_EQ(ProfileLock(dir.path()).state(), ProfileLock::State::heldElsewhere);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);

    EXPECT_TRUE(std::filesystem::exists(dir.path() / ProfileLock::fileName));  // left behind by the crash
    EXPECT_EQ(ProfileLock(dir.path()).state(), ProfileLock::State::held);
}

// A game killed under a parent that has not collected it yet lingers as a
// zombie under its pid. In a read-only folder its lock cannot be cleared, and a
// zombie taken for a running game kept every later start out.
TEST(ProfileLock, AKilledGameHasEndedBeforeItsParentCollectsIt) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (;;) ::pause();
    }
    EXPECT_FALSE(processHasEnded(child)) << "running";
    ::kill(child, SIGKILL);
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);  // ended, not collected
    EXPECT_TRUE(processHasEnded(child)) << "a zombie";
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(processHasEnded(child)) << "collected";
}

TEST(ProfileLock, AFolderThatCannotHoldALockLetsTheGameRun) {
    TempFolder dir;
    std::ofstream(dir.path() / "blocker") << "a file, not a folder";
    EXPECT_EQ(ProfileLock(dir.path() / "blocker" / "vorn_vovaz").state(), ProfileLock::State::unavailable);
}

// A crashed game's lock in a folder that became read-only cannot be cleared,
// yet nobody holds it.
TEST(ProfileLock, AStaleLockInAReadOnlyFolderKeepsNobodyOut) {
    TempFolder dir;
    if (::geteuid() == 0) GTEST_SKIP() << "as root every folder is writable";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ProfileLock lock(dir.path());
        ::_exit(lock.state() == ProfileLock::State::held ? 0 : 1);  // gone without giving it back
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_EQ(ProfileLock(dir.path()).state(), ProfileLock::State::unavailable);
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
}

// What a power cut, a crash mid-write or a stray hand leaves where the lock
// belongs. Nobody holds any of them, so the start takes the lock over; none of
// them ever reads as another game running, and none makes the start wait.
TEST(ProfileLock, ALockWhoseOwnerCannotBeReadIsTakenOver) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"empty", [](const fs::path& f) { std::ofstream(f).flush(); }},
        {"random bytes", [](const fs::path& f) {
             std::ofstream out(f, std::ios::binary);
             for (int i = 0; i < 300; ++i) out.put(static_cast<char>((i * 131 + 7) % 256));
         }},
        {"an empty folder", [](const fs::path& f) { fs::create_directory(f); }},
        {"mode 000", [](const fs::path& f) {
             std::ofstream(f).flush();
             fs::permissions(f, fs::perms::none);
         }},
        {"a pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
        {"a link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const auto lockFile = dir.path() / ProfileLock::fileName;
        c.make(lockFile);
        EXPECT_EQ(lockStateInChild(dir.path()), "held");
        // Taken over, then given back when that start ended: nothing is left there.
        EXPECT_FALSE(fs::exists(fs::symlink_status(lockFile)));
        // And it is a real lock again: the next start is refused while this one holds it.
        ProfileLock first(dir.path());
        ASSERT_EQ(first.state(), ProfileLock::State::held);
        EXPECT_EQ(ProfileLock(dir.path()).state(), ProfileLock::State::heldElsewhere);
    }
}

// A game that has made its lock and not yet written its owner into it: the
// system's lock on the file says it is held, whatever the file holds.
TEST(ProfileLock, AnEmptyLockAGameHoldsStillKeepsTheSecondStartOut) {
    TempFolder dir;
    const auto lockFile = dir.path() / ProfileLock::fileName;
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(lockStateInChild(dir.path()), "heldElsewhere");
    EXPECT_TRUE(fs::exists(lockFile));
    ::close(fd);
    EXPECT_EQ(lockStateInChild(dir.path()), "held");
}

// Where the unreadable lock cannot be cleared away, the game plays on and says
// which file to remove, rather than claim another game runs.
TEST(ProfileLock, ALockThatCannotBeClearedIsNamedNotTakenForAGame) {
    {
        TempFolder dir;
        const auto lockFile = dir.path() / ProfileLock::fileName;
        fs::create_directory(lockFile);
        std::ofstream(lockFile / "player's note.txt") << "keep me";
        ProfileLock lock(dir.path());
        EXPECT_EQ(lock.state(), ProfileLock::State::blocked);
        EXPECT_EQ(lock.file(), lockFile);
        EXPECT_TRUE(fs::exists(lockFile / "player's note.txt")) << "nothing of the player's is removed";
    }
    if (::geteuid() == 0) return;  // as root every folder is writable
    TempFolder dir;
    std::ofstream(dir.path() / ProfileLock::fileName).flush();
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(ProfileLock(dir.path()).state(), ProfileLock::State::blocked);
    fs::permissions(dir.path(), fs::perms::owner_all);
}
