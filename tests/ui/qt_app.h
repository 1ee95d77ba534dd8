#pragma once
// Widget tests run under one offscreen QApplication with animations at zero
// length, over the build's own pictures, and never near the player's files.
#include <functional>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include "ui/ui_timing.h"

namespace vorn::testing {

// A sanitized build runs the same work many times slower; the time limits that
// only guard against a hang stretch with it, so a slow build is not taken for a
// stuck one.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr int kSlowBuildFactor = 10;
#else
inline constexpr int kSlowBuildFactor = 1;
#endif

inline constexpr int hangLimitMs(int ms) { return ms * kSlowBuildFactor; }
// A settle wait before a test looks for what its input did not do (a key that
// closed nothing, a walk that did not run): a slow build takes as much longer to
// get through what the input set going, and a look too soon would miss the fault.
inline constexpr int settleMs(int ms) { return ms * kSlowBuildFactor; }

// Runs the event loop until `done` holds or `ms` pass; true when it held.
inline bool waitUntil(const std::function<bool()>& done, int ms = 2000) {
    QElapsedTimer t;
    t.start();
    const int limit = hangLimitMs(ms);
    while (!done()) {
        if (t.elapsed() > limit) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

inline void spin(int rounds = 5) {
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A clock the test steps by hand, with animations at their real length: a timed
// page (a fade-in, the credits' roll) waits for the test to move it.
class ManualClock {
public:
    ManualClock() {
        ui::setClockForTests([this] { return now; });
        ui::setAnimationScale(1);
    }
    ~ManualClock() {
        ui::setAnimationScale(0);
        ui::setClockForTests(nullptr);
    }
    qint64 now = 10'000;
};

template <class T>
T* findNamed(const QWidget* root, const char* name) {
    return root->findChild<T*>(QString::fromLatin1(name));
}

}  // namespace vorn::testing
