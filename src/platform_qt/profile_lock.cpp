#include "platform_qt/profile_lock.h"

#include <QDir>
#include <QLockFile>
#include <QSysInfo>

#if defined(__unix__) || defined(__APPLE__)
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#if defined(__linux__)
#include <fstream>
#include <string>
#endif

#include "platform_qt/qt_platform.h"
#include "support/diagnostics.h"

namespace vorn {

bool processHasEnded(qint64 pid) {
#if defined(__unix__) || defined(__APPLE__)
    if (::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH) return true;
#endif
#if defined(__linux__)
    // "pid (name) state ...": the name may hold spaces and brackets of its own.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
#else
    (void)pid;
    return false;
#endif
}

namespace {

// A lock left by a game that crashed on a folder that has since become
// read-only cannot be cleared away, but nobody holds it either.
bool ownerIsGone(const QLockFile& lock) {
#if defined(__unix__) || defined(__APPLE__)
    qint64 pid = 0;
    QString host, app;
    if (!lock.getLockInfo(&pid, &host, &app) || pid <= 0) return false;
    if (!host.isEmpty() && host != QSysInfo::machineHostName()) return false;
    return processHasEnded(pid);
#else
    (void)lock;
    return false;
#endif
}

#if defined(__unix__) || defined(__APPLE__)

// What a look at the lock's path found before the lock is tried.
struct Inspection {
    enum Verdict {
        leaveToLock,  // nothing there, or a lock naming its owner: the lock file's own rules decide
        heldByOther,  // a running game holds it, whatever it says
        cannotClear,  // a lock nobody holds that stays where it is (`error` says why)
    } verdict = leaveToLock;
    int error = 0;
};

// The first line of a lock is its owner's pid, in decimal.
bool namesAnOwner(const std::string& text) {
    std::size_t digits = 0;
    while (digits < text.size() && digits < 19 && text[digits] >= '0' && text[digits] <= '9') ++digits;
    return digits > 0 && digits < text.size() && text[digits] == '\n' && text.find_first_not_of('0') < digits;
}

enum class Owner { named, unreadable, heldByOther };

// A running game keeps a lock of the system's on its file for the whole run,
// so whatever the file says, that lock answers whether someone holds it.
Owner ownerOf(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return Owner::unreadable;  // the player may not read it: nobody can be shown to hold it
    Owner owner = Owner::unreadable;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        owner = Owner::heldByOther;
    } else {
        char head[512];
        const ssize_t n = ::read(fd, head, sizeof head);
        if (n > 0 && namesAnOwner(std::string(head, static_cast<std::size_t>(n)))) owner = Owner::named;
    }
    ::close(fd);  // gives back the look taken under its lock
    return owner;
}

Inspection inspect(const std::filesystem::path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) return {};  // nothing there (or a folder we may not look into)
    auto removed = [&](int result) -> Inspection {
        if (result == 0) return {};
        return {Inspection::cannotClear, errno};
    };
    if (S_ISDIR(st.st_mode)) return removed(::rmdir(file.c_str()));
    // A link, a pipe, a device: no game made it, and reading one may never end.
    if (!S_ISREG(st.st_mode)) return removed(::unlink(file.c_str()));
    Owner owner = ownerOf(file);
    if (owner == Owner::unreadable) {
        // A game that has just made its lock writes its owner a moment later:
        // look again before calling it stale.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        owner = ownerOf(file);
    }
    if (owner == Owner::heldByOther) return {Inspection::heldByOther, 0};
    if (owner == Owner::named) return {};
    return removed(::unlink(file.c_str()));
}

#endif

}  // namespace

ProfileLock::ProfileLock(const std::filesystem::path& folder) : _file(folder / fileName) {
    const QString dir = toQString(folder);
    if (!QDir().mkpath(dir)) return;  // unavailable: the saving notice tells the player the rest
#if defined(__unix__) || defined(__APPLE__)
    const Inspection look = inspect(_file);
    if (look.verdict == Inspection::heldByOther) {
        _state = State::heldElsewhere;
        return;
    }
    if (look.verdict == Inspection::cannotClear) {
        diagnostics::warn(diagnostics::Area::app, _file.string() + " holds no owner and cannot be removed (" +
                                                      std::generic_category().message(look.error) +
                                                      "); a second game would not be stopped");
        _state = State::blocked;
        return;
    }
#endif
    _lock = std::make_unique<QLockFile>(toQString(_file));
    // A game runs for hours: the lock is stale only when its process is gone,
    // never because it is old.
    _lock->setStaleLockTime(0);
    if (_lock->tryLock(0)) {
        _state = State::held;
        return;
    }
    if (_lock->error() == QLockFile::LockFailedError && !ownerIsGone(*_lock)) {
        _state = State::heldElsewhere;
        return;
    }
    diagnostics::warn(diagnostics::Area::app,
                      "cannot make the lock file in " + folder.string() + "; a second game would not be stopped");
}

ProfileLock::~ProfileLock() { release(); }

void ProfileLock::release() {
    if (_lock && _state == State::held) _lock->unlock();
    _state = State::unavailable;
}

}  // namespace vorn
