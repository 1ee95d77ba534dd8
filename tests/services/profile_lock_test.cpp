// One game per data folder, and a crashed game never keeps the next one out.
#include "platform_qt/profile_lock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

#include "temp_folder.h"

using namespace vorn;
using vorn::testing::TempFolder;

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
