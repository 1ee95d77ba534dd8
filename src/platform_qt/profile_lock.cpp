#include "platform_qt/profile_lock.h"

#include <QDir>
#include <QLockFile>
#include <QSysInfo>

#if defined(__unix__) || defined(__APPLE__)
#include <cerrno>
#include <signal.h>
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

}  // namespace

ProfileLock::ProfileLock(const std::filesystem::path& folder) {
    const QString dir = toQString(folder);
    if (!QDir().mkpath(dir)) return;  // unavailable: the saving notice tells the player the rest
    _lock = std::make_unique<QLockFile>(QDir(dir).filePath(QString::fromLatin1(fileName)));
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
