#include "ui/navigation/navigator.h"

#include <algorithm>
#include <optional>

#include <QAbstractButton>
#include <QApplication>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QWindow>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "ui/components/game_text.h"
#include "ui/navigation/focus_ring.h"
#include "ui/game_ui_theme.h"
#include "ui/ui_timing.h"

namespace vorn {

namespace {

// A page that goes (a fight with its sprites and pictures, or a whole finished
// journey) leaves a lot of freed memory that the allocator would otherwise keep
// for good; hand it back to the system once the pages are deleted.
struct MemoryReturner : QObject {
    ~MemoryReturner() override {
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    }
};

// Deletes a page that has left the stack, then gives back what it held. Queued
// behind the page's own deletion, so the trim sees its memory freed.
void deletePage(QWidget* page, bool overlay) {
    page->hide();
    page->deleteLater();
    if (!overlay) (new MemoryReturner)->deleteLater();
}

}  // namespace

namespace {

// Fades and slides one widget by a 0..1 progress value.
class Mover : public QObject {
public:
    Mover(QWidget* nav, std::function<void(double)> apply, int ms, bool reverse, std::function<void()> done)
        : QObject(nav), _apply(std::move(apply)), _done(std::move(done)) {
        auto* anim = new QVariantAnimation(this);
        anim->setDuration(std::max(1, ms));
        anim->setStartValue(reverse ? 1.0 : 0.0);
        anim->setEndValue(reverse ? 0.0 : 1.0);
        anim->setEasingCurve(QEasingCurve::Linear);
        connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { _apply(v.toDouble()); });
        connect(anim, &QVariantAnimation::finished, this, [this] {
            auto done = std::move(_done);
            deleteLater();
            if (done) done();
        });
        _apply(reverse ? 1.0 : 0.0);
        anim->start();
    }

private:
    std::function<void(double)> _apply;
    std::function<void()> _done;
};

double easeInOutCubic(double t) {
    static const QEasingCurve curve(QEasingCurve::InOutCubic);
    return curve.valueForProgress(t);
}

void setFade(QWidget* w, double opacity) {
    if (!w) return;
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
    if (opacity >= 1.0) {
        if (effect) w->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(w);
        w->setGraphicsEffect(effect);
    }
    effect->setOpacity(std::max(0.0, opacity));
}

constexpr const char* kTakesArrows = "vornTakesArrowKeys";
constexpr const char* kInitialFocus = "vornInitialFocus";
constexpr const char* kSkipInitialFocus = "vornSkipInitialFocus";
constexpr const char* kModalLayer = "vornModalLayer";
constexpr const char* kKeepsPageKeys = "vornKeepsPageKeys";
constexpr const char* kWearsRing = "vornWearsRing";
constexpr const char* kStartsFocus = "vornStartsFocus";
constexpr const char* kHomeFocus = "vornHomeFocus";
constexpr const char* kRingHeld = "vornRingHeld";
bool isArrow(int key) {
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}

}  // namespace

Navigator::Navigator(QWidget* parent) : QWidget(parent), _keyHold(new PageKeyHold(this)) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    _ring = new FocusRing(this);
    if (qApp) qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this] { updateRing(); });
}

Navigator::~Navigator() {
    if (qApp) qApp->removeEventFilter(this);
    delete _ring;
    _ring = nullptr;
    // Tear down from the top, so what the bottom page owns goes last. Routes already
    // popped but still playing their exit were above every route left: they go first,
    // never after the page whose objects they still point at.
    std::vector<QPointer<QWidget>> leaving;
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!find(w)) leaving.emplace_back(w);
    }
    for (const auto& w : leaving) delete w.data();
    for (auto it = _routes.rbegin(); it != _routes.rend(); ++it) {
        if (it->widget) delete it->widget.data();
    }
    _routes.clear();
}

Navigator* Navigator::of(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (auto* nav = qobject_cast<Navigator*>(const_cast<QWidget*>(p))) return nav;
    }
    return nullptr;
}

Navigator::Route* Navigator::find(const QWidget* w) {
    for (auto& r : _routes)
        if (r.widget == w) return &r;
    return nullptr;
}

Navigator::Route* Navigator::pageBelow(std::size_t index) {
    for (std::size_t i = index; i-- > 0;) {
        if (!_routes[i].overlay) return &_routes[i];
    }
    return nullptr;
}

void Navigator::layoutRoute(const Route& r) {
    if (!r.widget) return;
    QRect g = rect();
    g.translate(static_cast<int>(r.offset * width()), 0);
    r.widget->setGeometry(g);
    updateRing();
}

void Navigator::resizeEvent(QResizeEvent*) {
    for (const auto& r : _routes) layoutRoute(r);
    updateRing();
}

void Navigator::deliver(RouteResult cb, std::optional<QVariant> value) {
    if (!cb) return;
    ui::later(this, [cb = std::move(cb), value = std::move(value)] { cb(value); });
}

bool Navigator::animating() const { return _running > 0; }

void Navigator::runTransition(Route& entering, Route* covered, bool reverse, std::function<void()> done) {
    const PageTransition t = entering.transition;
    QPointer<QWidget> in = entering.widget;
    QPointer<QWidget> below = covered ? covered->widget : nullptr;
    const double belowExit = covered ? covered->transition.exitOffset : 0;
    const int ms = ui::scaledMs(t.durationMs);
    auto apply = [this, in, below, t, belowExit](double v) {
        const double c = easeInOutCubic(v);
        if (in) {
            if (auto* r = find(in)) {
                r->offset = (1.0 - c) * t.enterOffset;
                layoutRoute(*r);
            } else {
                in->move(static_cast<int>((1.0 - c) * t.enterOffset * width()), 0);
            }
            if (t.fade) setFade(in, c);
        }
        if (below) {
            if (auto* r = find(below)) {
                r->offset = c * belowExit;
                layoutRoute(*r);
            }
        }
    };
    if (ms <= 0) {
        apply(reverse ? 0.0 : 1.0);
        if (done) done();
        return;
    }
    ++_running;
    new Mover(this, apply, ms, reverse, [this, done = std::move(done)] {
        --_running;
        if (done) done();
    });
}

void Navigator::push(QWidget* page, PageTransition transition, RouteResult onPopped) {
    rememberFocus();
    page->setParent(this);
    _routes.push_back({page, false, transition, std::move(onPopped), transition.enterOffset, {}});
    Route& r = _routes.back();
    layoutRoute(r);
    page->show();
    page->raise();
    Route* below = pageBelow(_routes.size() - 1);
    runTransition(r, below, false, [this, page = QPointer<QWidget>(page)] {
        if (page) setFade(page, 1.0);
        // A page shows alone once it has come in: the page it covers and the
        // panels open over that page, whichever flow opened them, need no
        // painting and must not show through its art.
        Route* in = page ? find(page) : nullptr;
        if (!in) return;
        for (Route& under : _routes) {
            if (&under == in) break;
            if (under.widget) under.widget->hide();
        }
    });
    if (_keyHold->holding()) _keyHold->shown(page);
    focusTop();
    Q_EMIT stackChanged();
    noteKeyHolder();
}

void Navigator::pushOverlay(QWidget* overlay, int fadeMs, RouteResult onPopped) {
    // A question or a panel opened while a page was on its way: the player turned to
    // it, and what was typed for the page before is for it no longer.
    if (_keyHold->holding()) _keyHold->covered();
    rememberFocus();
    overlay->setParent(this);
    PageTransition t{0, 0, fadeMs, true};
    _routes.push_back({overlay, true, t, std::move(onPopped), 0, {}});
    Route& r = _routes.back();
    layoutRoute(r);
    overlay->show();
    overlay->raise();
    runTransition(r, nullptr, false, [overlay = QPointer<QWidget>(overlay)] { setFade(overlay, 1.0); });
    focusTop();
    Q_EMIT stackChanged();
    noteKeyHolder();
}

void Navigator::pop(std::optional<QVariant> value) {
    if (_routes.size() <= 1) return;
    popRoute(_routes.back().widget, std::move(value));
}

void Navigator::finishRemoval(QWidget* w, std::optional<QVariant> value, RouteResult cb, bool animateOut,
                              PageTransition t, bool overlay) {
    QPointer<QWidget> gone = w;
    deliver(std::move(cb), std::move(value));
    if (!gone) return;
    gone->setAttribute(Qt::WA_TransparentForMouseEvents);
    gone->clearFocus();
    if (!animateOut || ui::scaledMs(t.durationMs) <= 0) {
        deletePage(gone, overlay);
        return;
    }
    // Animate the leaving widget by itself: it is no longer a route.
    const double enter = t.enterOffset;
    const bool fade = t.fade || overlay;
    ++_running;
    new Mover(
        this,
        [this, gone, enter, fade](double v) {
            if (!gone) return;
            const double c = easeInOutCubic(v);
            gone->move(static_cast<int>((1.0 - c) * enter * width()), 0);
            if (fade) setFade(gone, c);
        },
        ui::scaledMs(t.durationMs), true,
        [this, gone, overlay] {
            --_running;
            if (gone) deletePage(gone, overlay);
        });
}

void Navigator::popRoute(const QWidget* route, std::optional<QVariant> value) {
    auto it = std::find_if(_routes.begin(), _routes.end(), [&](const Route& r) { return r.widget == route; });
    if (it == _routes.end()) return;
    removeAt(static_cast<std::size_t>(it - _routes.begin()), std::move(value), true);
}

void Navigator::removeRoute(const QWidget* route, std::optional<QVariant> value) {
    auto it = std::find_if(_routes.begin(), _routes.end(), [&](const Route& r) { return r.widget == route; });
    if (it == _routes.end()) return;
    removeAt(static_cast<std::size_t>(it - _routes.begin()), std::move(value), false);
}

void Navigator::removeAt(std::size_t index, std::optional<QVariant> value, bool withRoutesAbove) {
    if (index == 0 && _routes.size() == 1) return;  // the last route stays
    QWidget* topBefore = topRoute();
    QWidget* topPageBefore = topPage();
    int slideMs = 0;
    bool leftWithRow = false;
    // Routes above it go first, without a value.
    if (withRoutesAbove) {
        while (_routes.size() > index + 1) {
            Route top = std::move(_routes.back());
            _routes.pop_back();
            leftWithRow = leftWithRow || TypingRow::has(top.widget);
            if (!top.overlay) slideMs = top.transition.durationMs;
            finishRemoval(top.widget, std::nullopt, std::move(top.onPopped), false, top.transition, top.overlay);
        }
    }
    Route leaving = std::move(_routes[index]);
    leftWithRow = leftWithRow || TypingRow::has(leaving.widget);
    _routes.erase(_routes.begin() + static_cast<std::ptrdiff_t>(index));
    if (!leaving.overlay) slideMs = leaving.transition.durationMs;
    // The page on top once the stack has settled slides back from wherever it
    // stands, however many routes went and whichever of them was an overlay.
    Route* nowTop = pageBelow(_routes.size());
    if (nowTop && nowTop->widget && nowTop->widget != topPageBefore) {
        nowTop->widget->show();
        // The panels that were open over it come back with it.
        for (auto it = _routes.rbegin(); it != _routes.rend() && &*it != nowTop; ++it) {
            if (it->widget) it->widget->show();
        }
        QPointer<QWidget> belowW = nowTop->widget;
        const double from = nowTop->offset;
        const int ms = ui::scaledMs(slideMs);
        if (ms > 0 && from != 0) {
            ++_running;
            new Mover(
                this,
                [this, belowW, from](double v) {
                    if (auto* r = find(belowW)) {
                        r->offset = easeInOutCubic(v) * from;
                        layoutRoute(*r);
                    }
                },
                ms, true, [this] { --_running; });
        } else {
            nowTop->offset = 0;
            layoutRoute(*nowTop);
        }
    }
    finishRemoval(leaving.widget, std::move(value), std::move(leaving.onPopped), true, leaving.transition,
                  leaving.overlay);
    // The page the keys were held for went before it took them: the way has ended.
    // Anything else opened over the title on the way (a question, the prologue)
    // gives the keys typed after it back to the page still coming.
    if (_keyHold->holding() && topRoute() != topBefore) {
        if (leftWithRow) _keyHold->end();
        else _keyHold->uncovered();
    }
    if (topRoute() != topBefore) focusTop();
    Q_EMIT stackChanged();
    noteKeyHolder();
}

void Navigator::replaceAll(QWidget* page, PageTransition transition) {
    // Whatever was typed for the journey's page is not for the page that replaces it.
    _keyHold->end();
    std::vector<Route> old = std::move(_routes);
    _routes.clear();
    page->setParent(this);
    _routes.push_back({page, false, transition, {}, transition.enterOffset, {}});
    layoutRoute(_routes.back());
    page->show();
    page->raise();
    for (auto& r : old) {
        if (r.widget) r.widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The old routes stay drawn under the new page until it has come in, then go
    // from the top down. Their callers are told nothing: their screens are gone.
    auto teardown = [old = std::move(old)]() mutable {
        for (auto it = old.rbegin(); it != old.rend(); ++it) {
            if (it->widget) {
                it->widget->hide();
                it->widget->deleteLater();
            }
        }
        // The journey's words laid out for its log, buttons and pages would stay
        // kept under the title until the next journey pushed them out, and each
        // return to the title would leave the memory a little higher.
        dropTextLayouts();
        // Queued behind the pages, so it goes once they are gone.
        (new MemoryReturner)->deleteLater();
    };
    runTransition(_routes.back(), nullptr, false,
                  [page = QPointer<QWidget>(page), teardown = std::move(teardown)]() mutable {
                      if (page) setFade(page, 1.0);
                      teardown();
                  });
    focusTop();
    Q_EMIT stackChanged();
    noteKeyHolder();
}

QWidget* Navigator::topRoute() const { return _routes.empty() ? nullptr : _routes.back().widget.data(); }

QWidget* Navigator::topPage() const {
    for (auto it = _routes.rbegin(); it != _routes.rend(); ++it)
        if (!it->overlay) return it->widget;
    return nullptr;
}

bool Navigator::isTopPage(const QWidget* page) const { return page && topPage() == page; }

QWidget* Navigator::routeOf(const QWidget* w) const {
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (p->parentWidget() == this) {
            for (const auto& r : _routes)
                if (r.widget == p) return r.widget;
            return nullptr;
        }
    }
    return nullptr;
}

bool Navigator::isPresent(const QWidget* route) const {
    if (!route) return false;
    return std::any_of(_routes.begin(), _routes.end(), [&](const Route& r) { return r.widget == route; });
}

std::vector<QWidget*> Navigator::routes() const {
    std::vector<QWidget*> out;
    for (const auto& r : _routes) out.push_back(r.widget);
    return out;
}

bool Navigator::isOverlay(const QWidget* route) const {
    for (const auto& r : _routes)
        if (r.widget == route) return r.overlay;
    return false;
}

// ---- Keys and focus --------------------------------------------------------------------------

void Navigator::setTakesArrowKeys(QWidget* route, bool takes) { route->setProperty(kTakesArrows, takes); }

void Navigator::setInitialFocus(QWidget* route, QWidget* widget) {
    route->setProperty(kInitialFocus, QVariant::fromValue(static_cast<QObject*>(widget)));
}

void Navigator::setSkippedByInitialFocus(QWidget* widget) { widget->setProperty(kSkipInitialFocus, true); }

void Navigator::setModalLayer(QWidget* layer) { layer->setProperty(kModalLayer, true); }

void Navigator::setKeepsPageKeys(QWidget* page) { page->setProperty(kKeepsPageKeys, true); }

void Navigator::setWearsRing(QWidget* widget) { widget->setProperty(kWearsRing, true); }

void Navigator::setHomeFocus(QWidget* page, QWidget* home) {
    page->setProperty(kHomeFocus, QVariant::fromValue(static_cast<QObject*>(home)));
}

QWidget* Navigator::homeFocusOf(const QWidget* page) {
    if (!page) return nullptr;
    auto* home = qobject_cast<QWidget*>(page->property(kHomeFocus).value<QObject*>());
    if (!home || !page->isAncestorOf(home) || !home->isVisibleTo(page) || !home->isEnabled()) return nullptr;
    return home;
}

void Navigator::setStartsFocus(QWidget* widget, bool starts) { widget->setProperty(kStartsFocus, starts); }

QWidget* Navigator::modalLayerOf(const QWidget* route) {
    if (!route) return nullptr;
    QWidget* found = nullptr;
    for (QWidget* w : route->findChildren<QWidget*>()) {
        if (w->property(kModalLayer).toBool() && w->isVisibleTo(route) && !w->testAttribute(Qt::WA_TransparentForMouseEvents))
            found = w;
    }
    return found;
}

std::vector<QWidget*> Navigator::focusableIn(const QWidget* route) const {
    std::vector<QWidget*> out;
    if (!route) return out;
    if (QWidget* layer = modalLayerOf(route)) route = layer;
    // The focus chain is the window's: walk it once round and keep the route's own controls.
    const QWidget* start = route;
    int guard = 0;
    for (QWidget* w = start->nextInFocusChain(); w && w != start && guard < 100000; w = w->nextInFocusChain(), ++guard) {
        if (!route->isAncestorOf(w)) continue;
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(route)) continue;
        if (w->testAttribute(Qt::WA_TransparentForMouseEvents)) continue;
        out.push_back(w);
    }
    return out;
}

void Navigator::revealFocused(QWidget* target, const QWidget* route) {
    // A list inside a panel that scrolls itself: the list's own scroll first, then the panel's.
    for (QWidget* p = target->parentWidget(); p && p != route; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(p)) area->ensureWidgetVisible(target, 0, 0);
    }
}

bool Navigator::moveFocus(bool next) {
    QWidget* top = topRoute();
    const auto controls = focusableIn(top);
    if (controls.empty()) return false;
    QWidget* current = window() ? window()->focusWidget() : nullptr;
    auto it = std::find(controls.begin(), controls.end(), current);
    QWidget* target = nullptr;
    if (it == controls.end()) {
        target = next ? controls.front() : controls.back();
    } else {
        const auto i = static_cast<std::size_t>(it - controls.begin());
        const std::size_t n = controls.size();
        target = controls[next ? (i + 1) % n : (i + n - 1) % n];
    }
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    revealFocused(target, top);
    // Not every window is told of its focus (an inactive one is not): the ring
    // follows at once, around the control where the scroll has put it.
    updateRing();
    return true;
}

void Navigator::holdRing(QWidget* widget, bool held) {
    widget->setProperty(kRingHeld, held);
    ringFollowsFocus(widget);
}

bool Navigator::holdsFocus(const QWidget* w) { return w && w->window()->focusWidget() == w; }

void Navigator::setRingStandIn(QWidget* scope, QWidget* standIn) {
    scope->setProperty(FocusRing::kStandIn, QVariant::fromValue<QObject*>(standIn));
    ringFollowsFocus(scope);
}

void Navigator::ringFollowsFocus(const QWidget* w) {
    if (Navigator* nav = of(w)) nav->updateRing();
}

bool Navigator::focusNextPrevChild(bool next) {
    // A focused control going away on a page that keeps its keys gives them back
    // to the page: the next button would take Enter from the command row.
    QWidget* top = topRoute();
    QWidget* current = window() ? window()->focusWidget() : nullptr;
    if (top && current && (!current->isVisible() || !current->isEnabled()) && top->property(kKeepsPageKeys).toBool() &&
        (current == top || top->isAncestorOf(current))) {
        top->setFocus(Qt::OtherFocusReason);
        updateRing();
        return true;
    }
    // Tab and Shift+Tab walk the top route only, round and round; with nothing to
    // walk to (a focused control going away) the focus is let go.
    return moveFocus(next);
}

void Navigator::rememberFocus() {
    if (_routes.empty()) return;
    Route& top = _routes.back();
    QWidget* f = window() ? window()->focusWidget() : nullptr;
    if (f && top.widget && (f == top.widget || top.widget->isAncestorOf(f))) top.focus = f;
}

void Navigator::focusTop() {
    if (_routes.empty()) return;
    Route& top = _routes.back();
    QWidget* route = top.widget;
    if (!route) return;
    QWidget* target = nullptr;
    if (top.focus && top.focus->isVisibleTo(route) && top.focus->isEnabled()) target = top.focus;
    if (!target && top.overlay) {
        for (QWidget* w : focusableIn(route)) {
            if (w->property(kStartsFocus).toBool()) {
                target = w;
                break;
            }
        }
    }
    if (!target && top.overlay) {
        if (auto* chosen = qobject_cast<QWidget*>(route->property(kInitialFocus).value<QObject*>());
            chosen && route->isAncestorOf(chosen) && chosen->isEnabled()) {
            target = chosen;
        }
        if (!target) {
            for (QWidget* w : focusableIn(route)) {
                if (!w->property(kSkipInitialFocus).toBool()) {
                    target = w;
                    break;
                }
            }
        }
    }
    if (!target || target == route) {
        if (QWidget* home = homeFocusOf(route)) target = home;
    }
    if (!target) target = route;
    target->setFocus(Qt::OtherFocusReason);
    // A control of a list that comes back with the focus comes back into view.
    revealFocused(target, route);
    updateRing();
}

QWidget* Navigator::focusRingTarget() const {
    auto* ring = static_cast<FocusRing*>(_ring);
    return ring && ring->shown() ? ring->target() : nullptr;
}

QRect Navigator::focusRingRect() const {
    auto* ring = static_cast<FocusRing*>(_ring);
    if (!ring || !ring->shown()) return {};
    return ring->shownAt().adjusted(FocusRing::kPad, FocusRing::kPad, -FocusRing::kPad, -FocusRing::kPad);
}

void Navigator::updateRing() {
    auto* ring = static_cast<FocusRing*>(_ring);
    if (!ring) return;
    QWidget* top = topRoute();
    QWidget* f = window() ? window()->focusWidget() : nullptr;
    // Only the controls Tab walks wear the ring; a text field shows its own cursor.
    // A control that is no button but takes Enter (the story log, the language
    // list, a combatant the keys aim at) wears it once it says so.
    const bool wears = f && (f->property(kWearsRing).toBool() ||
                             (qobject_cast<QAbstractButton*>(f) && (f->focusPolicy() & Qt::TabFocus)));
    if (!wears || !top || !f->isVisible() || !top->isAncestorOf(f)) {
        ring->follow(nullptr);
        return;
    }
    for (const QWidget* w = f; w && w != top; w = w->parentWidget()) {
        if (w->property(kRingHeld).toBool()) {
            ring->follow(nullptr);
            return;
        }
    }
    QWidget* layer = modalLayerOf(top);
    ring->follow(!layer || layer->isAncestorOf(f) ? f : nullptr);
}

bool Navigator::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Hide || type == QEvent::Show) {
        // A layer laid over a page covers the control the ring was on, or uncovers it.
        const bool layer = (type == QEvent::Hide || type == QEvent::Show) && watched->property(kModalLayer).toBool();
        if (layer || ringFollows(watched)) updateRing();
        if (layer) noteKeyHolder();
        return false;
    }
    if (type == QEvent::MouseButtonPress && watched == static_cast<QObject*>(window()->windowHandle())) {
        // Seen once, where the window gets it: a click is a look at what is on top.
        TypingRow::looked(pagesTopDown());
        return false;
    }
    if (type == QEvent::KeyRelease) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (!ke->isAutoRepeat()) _repeats.released(ke->nativeScanCode(), ke->timestamp());
        return false;
    }
    if (type != QEvent::KeyPress || _dispatching) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !isVisible() || w->window() != window() || _routes.empty()) return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    // A repeat that came late, unmarked, goes on as the repeat it is.
    std::optional<QKeyEvent> repeat;
    if (!ke->isAutoRepeat()) {
        if (_repeats.isRepeat(ke->nativeScanCode(), ke->timestamp(), false)) {
            repeat.emplace(QEvent::KeyPress, ke->key(), ke->modifiers(), ke->nativeScanCode(), ke->nativeVirtualKey(),
                           ke->nativeModifiers(), ke->text(), true, ke->count());
            repeat->setTimestamp(ke->timestamp());
        } else {
            _repeats.pressed(ke->nativeScanCode(), ke->timestamp());
        }
    }
    QKeyEvent* press = repeat ? &*repeat : ke;
    if (_keyHold->take(press, topRoute())) {
        ke->accept();
        return true;
    }
    _dispatching = true;
    dispatchKey(w, press);
    _dispatching = false;
    // Taken here: the press goes no further up the tree it was first sent to.
    ke->accept();
    return true;
}

// The ring moves with its control and with everything that carries it: a list
// scrolled by keys or by the wheel, a panel that grows or moves, a resized window.
bool Navigator::ringFollows(const QObject* watched) const {
    auto* ring = static_cast<FocusRing*>(_ring);
    if (!ring || !watched || !watched->isWidgetType()) return false;
    const QWidget* target = ring->target();
    if (!target) return false;
    for (const QWidget* w = target; w && w != this; w = w->parentWidget()) {
        if (w == watched) return true;
    }
    return false;
}

bool Navigator::dispatchKey(QWidget* receiver, QKeyEvent* e) {
    QPointer<QWidget> top = topRoute();
    if (!top) return false;
    if (!e->isAutoRepeat()) _pressedOn = keyHolder();
    if (TypingRow::take(pagesTopDown(), keyHolder(), e)) return true;
    // A held key's repeats act only on what took its press: a held Return presses
    // nothing in what the press opened (a talk, a question, the spoils, a page).
    if (e->isAutoRepeat() && keyHolder() != _pressedOn) return true;
    QWidget* target = receiver;
    if (target != top && !top->isAncestorOf(target)) {
        // Aimed beneath the top route (or at the window): it goes to the top route's focus.
        QWidget* f = window()->focusWidget();
        if (!f || (f != top && !top->isAncestorOf(f))) {
            focusTop();
            f = window()->focusWidget();
        }
        target = f && (f == top || top->isAncestorOf(f)) ? f : top.data();
    }
    // A layer the page laid over itself takes the keys aimed beneath it.
    if (QWidget* layer = modalLayerOf(top); layer && target != layer && !layer->isAncestorOf(target)) target = layer;
    const int key = e->key();
    const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (auto* button = qobject_cast<QAbstractButton*>(target); button && plain) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            if (!e->isAutoRepeat() && button->isEnabled()) button->click();
            return true;
        }
        if (isArrow(key) && (e->modifiers() & Qt::ShiftModifier) && top->property(kKeepsPageKeys).toBool() &&
            !modalLayerOf(top)) {
            // Shift+arrows pan the page's map whatever button wears the ring.
            target = top;
        } else if (isArrow(key) && !(e->modifiers() & Qt::ShiftModifier)) {
            if (!top->property(kTakesArrows).toBool()) {
                moveFocus(key == Qt::Key_Down || key == Qt::Key_Right);
                return true;
            }
            target = top;
        }
    }
    // Sent as the platform sends it, accepted until a widget ignores it, so it
    // climbs from the target to its route and stops where a widget takes it.
    e->setAccepted(true);
    QCoreApplication::sendEvent(target, e);
    return true;
}

QWidget* Navigator::keyHolder() const {
    QWidget* top = topRoute();
    if (QWidget* layer = modalLayerOf(top)) return layer;
    return top;
}

void Navigator::noteKeyHolder() {
    QWidget* holder = keyHolder();
    if (holder == _keyHolder) return;
    _keyHolder = holder;
    Q_EMIT keyHolderChanged();
}

std::vector<QWidget*> Navigator::pagesTopDown() const {
    std::vector<QWidget*> pages;
    for (auto it = _routes.rbegin(); it != _routes.rend(); ++it) {
        if (!it->overlay && it->widget) pages.push_back(it->widget);
    }
    return pages;
}

void Navigator::releaseHeldKeys() {
    const std::vector<PageKeyHold::Key> keys = _keyHold->release();
    QPointer<Navigator> self(this);
    for (const PageKeyHold::Key& k : keys) {
        if (!self) return;
        QWidget* target = window() ? window()->focusWidget() : nullptr;
        if (!target) target = topRoute();
        if (!target) return;
        QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, k.text);
        _dispatching = true;
        dispatchKey(target, &press);
        if (!self) return;
        _dispatching = false;
    }
}

void Navigator::keyPressEvent(QKeyEvent* e) {
    // What no widget of the top route took ends here.
    e->accept();
    QWidget* top = topRoute();
    if (!top) return;
    const int key = e->key();
    if ((key == Qt::Key_Escape || key == Qt::Key_Back) && isOverlay(top)) {
        if (!e->isAutoRepeat()) removeRoute(top);
        return;
    }
    if (isArrow(key) && !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        moveFocus(key == Qt::Key_Down || key == Qt::Key_Right);
    }
}

}  // namespace vorn
