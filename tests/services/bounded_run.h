#pragma once
// Runs a call that might hang (reading a pipe, a device) in a child process and
// waits for it a bounded time, so a fault fails its test instead of stalling the
// whole run. The child hands back a line of text; none means it hung or died.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorn::testing {

inline std::optional<std::string> runBounded(const std::function<std::string()>& body,
                                             std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    int out[2];
    if (::pipe(out) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        ::close(out[0]);
        const std::string told = body();
        std::size_t at = 0;
        while (at < told.size()) {
            const ssize_t n = ::write(out[1], told.data() + at, told.size() - at);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(out[1]);
    std::string told;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ended) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[4096];
        const ssize_t n = ::read(out[0], chunk, sizeof chunk);
        if (n > 0) told.append(chunk, static_cast<std::size_t>(n));
        else ended = true;
    }
    ::close(out[0]);
    if (!ended) ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return told;
}

}  // namespace vorn::testing
