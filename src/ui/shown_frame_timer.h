#pragma once
// A frame clock for an animated widget that runs only while the widget can be
// seen: it stops when the widget or a page around it is hidden (a page covered
// by another full page is hidden by the navigator) and while its window is
// minimised, starts again when it shows, and skips its frames while opaque
// widgets above leave nothing of it to see. Every clock of the same interval
// ticks from one shared timer, so the layers of a screen change in the same
// turn of the event loop and are painted in one pass.
#include <functional>

#include <QObject>
#include <QPointer>

class QWidget;

namespace vorn {

class ShownFrameTimer : public QObject {
public:
    ShownFrameTimer(QWidget* widget, int intervalMs, std::function<void()> onFrame);
    // Only the watch, for a widget that keeps its own time: told each time the
    // widget starts or stops being seen, it runs no timer.
    ShownFrameTimer(QWidget* widget, std::function<void(bool shown)> onShownChanged);
    ~ShownFrameTimer() override;
    bool running() const { return _running; }
    int intervalMs() const { return _intervalMs; }
    // Off for good (a struck meter, a finished run) until wanted again.
    void setWanted(bool wanted);
    // One frame, as the shared timer runs it.
    void tick() { _onFrame(); }
    // Shown, but with no part of it left uncovered: its frames are skipped.
    bool covered() const;

    // The interval of the fastest clock running now, 0 when none runs.
    static int fastestRunningMs();
    // A clock that keeps its own time (the sprites') and, while a clock runs at
    // least as fast as its grid, takes that clock's frames instead of a timer of its
    // own: its changes then reach the screen in the same paint pass as the frame's,
    // not in a pass between two. `onFrame` runs after each frame of the fastest
    // clock, `onClocksChanged` whenever a clock starts or stops. One follower.
    static void setFollower(std::function<void()> onFrame, std::function<void()> onClocksChanged);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();
    void sync();

    QWidget* _widget;
    int _intervalMs;
    std::function<void()> _onFrame;
    std::function<void(bool)> _onShownChanged;
    QPointer<QWidget> _window;
    bool _wanted = true;
    bool _running = false;
};

}  // namespace vorn
