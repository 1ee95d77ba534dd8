#pragma once
// A progress from 0 to 1 over a fixed duration, read from the screens' frame
// clock once per displayed frame. The title curtain, the prologue and the
// credits roll follow it, so a test can step the clock instead of waiting.
// The duration goes through the animation scale: at scale 0 the run ends on
// its first frame.
#include <functional>

#include <QObject>

class QTimer;

namespace vorn {

class TimedProgress : public QObject {
public:
    TimedProgress(QObject* parent, int durationMs, std::function<void(double)> onTick,
                  std::function<void()> onDone = {});
    void setDurationMs(int ms) { _durationMs = ms; }
    void start();
    // Freezes the value where it is; the run never completes afterwards.
    void stop();
    double value() const { return _value; }
    bool running() const;

    static constexpr int frameMs = 16;

private:
    void tick();
    QTimer* _timer;
    int _durationMs;
    qint64 _startedAt = 0;
    double _value = 0;
    bool _done = false;
    std::function<void(double)> _onTick;
    std::function<void()> _onDone;
};

}  // namespace vorn
