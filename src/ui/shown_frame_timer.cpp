#include "ui/shown_frame_timer.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace vorn {

ShownFrameTimer::ShownFrameTimer(QWidget* widget, int intervalMs, std::function<void()> onFrame)
    : QObject(widget), _widget(widget), _timer(new QTimer(this)) {
    _timer->setInterval(intervalMs);
    _timer->setTimerType(Qt::PreciseTimer);
    connect(_timer, &QTimer::timeout, this, std::move(onFrame));
    _widget->installEventFilter(this);
    watchWindow();
    sync();
}

bool ShownFrameTimer::running() const { return _timer->isActive(); }
int ShownFrameTimer::intervalMs() const { return _timer->interval(); }

void ShownFrameTimer::setWanted(bool wanted) {
    _wanted = wanted;
    sync();
}

void ShownFrameTimer::watchWindow() {
    QWidget* w = _widget->window();
    if (w == _window) return;
    if (_window) _window->removeEventFilter(this);
    _window = w;
    if (_window && _window != _widget) _window->installEventFilter(this);
}

bool ShownFrameTimer::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ParentChange:
            if (watched == _widget) watchWindow();
            sync();
            break;
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
            sync();
            break;
        default: break;
    }
    return QObject::eventFilter(watched, event);
}

void ShownFrameTimer::sync() {
    const bool shown = _wanted && _widget->isVisible() && !(_window && _window->isMinimized());
    if (shown && !_timer->isActive()) _timer->start();
    else if (!shown && _timer->isActive()) _timer->stop();
}

}  // namespace vorn
