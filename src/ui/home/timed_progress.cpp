/*
 * Works out the value from the time since the start, not from a count of ticks, so late ticks do
 * not stretch the run.
 */
#include "ui/home/timed_progress.h"

#include <algorithm>

#include <QTimer>

#include "ui/ui_timing.h"

namespace vorn {

TimedProgress::TimedProgress(QObject* parent, int durationMs, std::function<void(double)> onTick,
                             std::function<void()> onDone)
    : QObject(parent), _timer(new QTimer(this)), _durationMs(durationMs), _onTick(std::move(onTick)),
      _onDone(std::move(onDone)) {
    _timer->setInterval(frameMs);
    connect(_timer, &QTimer::timeout, this, [this] { tick(); });
}

// A start while running is ignored, and so is one after stop or completion: one object makes one
// run.
void TimedProgress::start() {
    if (_done || _timer->isActive()) return;
    _startedAt = ui::nowMs();
    _timer->start();
}

void TimedProgress::stop() {
    _timer->stop();
    _done = true;
}

bool TimedProgress::running() const { return _timer->isActive(); }

void TimedProgress::tick() {
    const int total = ui::scaledMs(_durationMs);
    const qint64 elapsed = ui::nowMs() - _startedAt;
    _value = total <= 0 ? 1.0 : std::clamp(static_cast<double>(elapsed) / total, 0.0, 1.0);
    if (_onTick) _onTick(_value);
    // A stop made inside _onTick sets _done, so the end callback is skipped even at value 1.
    if (_value < 1.0 || _done) return;
    _timer->stop();
    _done = true;
    // The callback may delete this object's owner; nothing is touched after it.
    if (auto done = std::move(_onDone)) done();
}

}  // namespace vorn
