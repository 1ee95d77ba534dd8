#pragma once
// A writer killed at many moments: each round forks a child that writes for
// ever, kills it with SIGKILL after a delay that grows from round to round (so
// the kill lands at different points of a write), and then lets the test look
// at what the disk holds.
#include <csignal>
#include <functional>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorn::testing {

// `write` runs in the child and must never return unless a write failed; `check`
// runs in the test after each kill.
inline void killWriterAtManyMoments(int rounds, const std::function<void()>& write,
                                    const std::function<void(int round)>& check) {
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                write();
            } catch (...) {
            }
            ::_exit(3);  // only reached when a write failed
        }
        ::usleep(static_cast<useconds_t>(3000 + round * 2500));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own";
        check(round);
    }
}

}  // namespace vorn::testing
