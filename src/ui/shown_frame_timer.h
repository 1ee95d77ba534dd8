#pragma once
// A frame clock for an animated widget that runs only while the widget can be
// seen: it stops when the widget or a page around it is hidden (a page covered
// by another full page is hidden by the navigator) and while its window is
// minimised, and starts again when it shows.
#include <functional>

#include <QObject>
#include <QPointer>

class QTimer;
class QWidget;

namespace vorn {

class ShownFrameTimer : public QObject {
public:
    ShownFrameTimer(QWidget* widget, int intervalMs, std::function<void()> onFrame);
    bool running() const;
    int intervalMs() const;
    // Off for good (a struck meter, a finished run) until wanted again.
    void setWanted(bool wanted);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();
    void sync();

    QWidget* _widget;
    QTimer* _timer;
    QPointer<QWidget> _window;
    bool _wanted = true;
};

}  // namespace vorn
