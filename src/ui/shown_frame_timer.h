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
