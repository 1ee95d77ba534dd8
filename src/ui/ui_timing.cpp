/*
 * Waits are stretched by one process-wide scale before they reach Qt's timers, while the frame
 * clock ignores that scale.
 */
#include "ui/ui_timing.h"

#include <algorithm>
#include <cmath>

#include <QElapsedTimer>
#include <QTimer>

namespace vorn::ui {

namespace {
double g_scale = 1.0;
std::function<qint64()> g_clock;
}

qint64 nowMs() {
    if (g_clock) return g_clock();
    // Started by the first call that finds no test clock, so readings count from then.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

void setClockForTests(std::function<qint64()> clock) { g_clock = std::move(clock); }

double animationScale() { return g_scale; }
void setAnimationScale(double scale) { g_scale = std::max(0.0, scale); }

// 250 ms at scale 0.5 becomes 125.
int scaledMs(int ms) { return std::max(0, static_cast<int>(std::lround(ms * g_scale))); }

void after(const QObject* context, int ms, std::function<void()> fn) {
    QTimer::singleShot(scaledMs(ms), context, std::move(fn));
}

}  // namespace vorn::ui
