#include "ui/shown_frame_timer.h"

#include <algorithm>
#include <map>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace vorn {

namespace {

struct Follower {
    std::function<void()> onFrame, onClocksChanged;
};
Follower& follower() {
    static Follower f;
    return f;
}

// One timer per interval, running while any of its clocks runs.
class SharedClock : public QObject {
public:
    static int fastestRunningMs() {
        for (const auto& [ms, clock] : all())
            if (clock->_timer.isActive()) return ms;
        return 0;
    }
    static SharedClock& of(int ms) {
        auto& clocks = all();
        auto it = clocks.find(ms);
        if (it == clocks.end()) it = clocks.emplace(ms, new SharedClock(ms)).first;
        return *it->second;
    }
    void join(ShownFrameTimer* t) {
        if (std::find(_members.begin(), _members.end(), t) == _members.end()) _members.push_back(t);
        if (_timer.isActive()) return;
        _timer.start();
        if (follower().onClocksChanged) follower().onClocksChanged();
    }
    void leave(ShownFrameTimer* t) {
        _members.erase(std::remove(_members.begin(), _members.end(), t), _members.end());
        if (!_members.empty() || !_timer.isActive()) return;
        _timer.stop();
        if (follower().onClocksChanged) follower().onClocksChanged();
    }

private:
    explicit SharedClock(int ms) : QObject(QCoreApplication::instance()), _ms(ms) {
        _timer.setInterval(ms);
        _timer.setTimerType(Qt::PreciseTimer);
        connect(&_timer, &QTimer::timeout, this, [this] {
            // A frame may stop or start other clocks: each still running gets its tick.
            const std::vector<ShownFrameTimer*> members = _members;
            for (ShownFrameTimer* t : members) {
                if (std::find(_members.begin(), _members.end(), t) == _members.end()) continue;
                // Shown but wholly under an opaque page: nothing of it would reach the screen.
                if (!t->covered()) t->tick();
            }
            if (follower().onFrame && fastestRunningMs() == _ms) follower().onFrame();
        });
    }
    ~SharedClock() override { all().erase(_ms); }
    static std::map<int, SharedClock*>& all() {
        static std::map<int, SharedClock*> clocks;
        return clocks;
    }

    int _ms;
    QTimer _timer;
    std::vector<ShownFrameTimer*> _members;
};

bool paintsAllOfItself(const QWidget* w) { return w->testAttribute(Qt::WA_OpaquePaintEvent) || w->autoFillBackground(); }

// Whether a shown widget in `w`'s tree that paints all of itself reaches `area`
// (in `w`'s parent's coordinates): what alone hides what lies under it.
bool hidesAny(const QWidget* w, const QRect& area) {
    if (w->isWindow() || !w->isVisible() || !w->geometry().intersects(area)) return false;
    if (paintsAllOfItself(w)) return true;
    const QRect inside = area.translated(-w->pos());
    for (const QObject* o : w->children()) {
        const auto* c = qobject_cast<const QWidget*>(o);
        if (c && hidesAny(c, inside)) return true;
    }
    return false;
}

// Whether no widget that paints all of itself lies over `w` up to its window, nor
// is a child of it: then part of it shows, found without the region arithmetic of
// a visible region, which sixty times a second over a deep screen is dear.
bool plainlyInView(const QWidget* w) {
    for (const QObject* o : w->children()) {
        const auto* c = qobject_cast<const QWidget*>(o);
        if (c && hidesAny(c, w->rect())) return false;
    }
    QRect shown = w->rect();  // in the coordinates of `c`
    for (const QWidget* c = w; !c->isWindow(); c = c->parentWidget()) {
        const QWidget* parent = c->parentWidget();
        if (!parent) return false;
        shown = shown.translated(c->pos()) & parent->rect();
        if (shown.isEmpty()) return false;
        bool above = false;
        for (const QObject* o : parent->children()) {
            if (o == c) {
                above = true;
                continue;
            }
            const auto* s = above ? qobject_cast<const QWidget*>(o) : nullptr;
            if (s && hidesAny(s, shown)) return false;
        }
    }
    return true;
}

}  // namespace

ShownFrameTimer::ShownFrameTimer(QWidget* widget, int intervalMs, std::function<void()> onFrame)
    : QObject(widget), _widget(widget), _intervalMs(intervalMs), _onFrame(std::move(onFrame)) {
    _widget->installEventFilter(this);
    watchWindow();
    sync();
}

ShownFrameTimer::ShownFrameTimer(QWidget* widget, std::function<void(bool)> onShownChanged)
    : QObject(widget), _widget(widget), _intervalMs(0), _onShownChanged(std::move(onShownChanged)) {
    _widget->installEventFilter(this);
    watchWindow();
    sync();
}

int ShownFrameTimer::fastestRunningMs() { return SharedClock::fastestRunningMs(); }

void ShownFrameTimer::setFollower(std::function<void()> onFrame, std::function<void()> onClocksChanged) {
    follower() = {std::move(onFrame), std::move(onClocksChanged)};
}

bool ShownFrameTimer::covered() const { return !plainlyInView(_widget) && _widget->visibleRegion().isEmpty(); }

ShownFrameTimer::~ShownFrameTimer() {
    if (_running && !_onShownChanged) SharedClock::of(_intervalMs).leave(this);
}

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
    if (shown == _running) return;
    _running = shown;
    if (_onShownChanged) _onShownChanged(shown);
    else if (shown) SharedClock::of(_intervalMs).join(this);
    else SharedClock::of(_intervalMs).leave(this);
}

}  // namespace vorn
