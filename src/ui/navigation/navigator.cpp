#include "ui/navigation/navigator.h"

#include <algorithm>

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QResizeEvent>
#include <QVariantAnimation>

#include "ui/ui_timing.h"

namespace vorn {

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

}  // namespace

Navigator::Navigator(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

Navigator::~Navigator() {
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
}

void Navigator::resizeEvent(QResizeEvent*) {
    for (const auto& r : _routes) layoutRoute(r);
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
    page->setParent(this);
    _routes.push_back({page, false, transition, std::move(onPopped), transition.enterOffset});
    Route& r = _routes.back();
    layoutRoute(r);
    page->show();
    page->raise();
    Route* below = pageBelow(_routes.size() - 1);
    QPointer<QWidget> belowW = below ? below->widget : nullptr;
    runTransition(r, below, false, [this, belowW, page = QPointer<QWidget>(page)] {
        if (page) setFade(page, 1.0);
        // A page fully covered by another page needs no painting.
        if (belowW && find(belowW) && page && find(page) && !isOverlay(page)) belowW->hide();
    });
    Q_EMIT stackChanged();
}

void Navigator::pushOverlay(QWidget* overlay, int fadeMs, RouteResult onPopped) {
    overlay->setParent(this);
    PageTransition t{0, 0, fadeMs, true};
    _routes.push_back({overlay, true, t, std::move(onPopped), 0});
    Route& r = _routes.back();
    layoutRoute(r);
    overlay->show();
    overlay->raise();
    runTransition(r, nullptr, false, [overlay = QPointer<QWidget>(overlay)] { setFade(overlay, 1.0); });
    Q_EMIT stackChanged();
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
        gone->hide();
        gone->deleteLater();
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
        [this, gone] {
            --_running;
            if (gone) {
                gone->hide();
                gone->deleteLater();
            }
        });
}

void Navigator::popRoute(const QWidget* route, std::optional<QVariant> value) {
    auto it = std::find_if(_routes.begin(), _routes.end(), [&](const Route& r) { return r.widget == route; });
    if (it == _routes.end()) return;
    const std::size_t index = static_cast<std::size_t>(it - _routes.begin());
    if (index == 0 && _routes.size() == 1) return;  // the last route stays
    // Routes above it go first, without a value.
    while (_routes.size() > index + 1) {
        Route top = std::move(_routes.back());
        _routes.pop_back();
        finishRemoval(top.widget, std::nullopt, std::move(top.onPopped), false, top.transition, top.overlay);
    }
    Route leaving = std::move(_routes.back());
    _routes.pop_back();
    // The page that becomes visible again slides back from its exit offset.
    if (!leaving.overlay) {
        if (Route* below = pageBelow(_routes.size())) {
            below->widget->show();
            QPointer<QWidget> belowW = below->widget;
            const double exit = below->transition.exitOffset;
            const int ms = ui::scaledMs(leaving.transition.durationMs);
            if (ms > 0 && exit != 0) {
                ++_running;
                new Mover(
                    this,
                    [this, belowW, exit](double v) {
                        if (auto* r = find(belowW)) {
                            r->offset = easeInOutCubic(v) * exit;
                            layoutRoute(*r);
                        }
                    },
                    ms, true, [this] { --_running; });
            } else {
                below->offset = 0;
                layoutRoute(*below);
            }
        }
    }
    finishRemoval(leaving.widget, std::move(value), std::move(leaving.onPopped), true, leaving.transition,
                  leaving.overlay);
    Q_EMIT stackChanged();
}

void Navigator::replaceAll(QWidget* page, PageTransition transition) {
    std::vector<Route> old = std::move(_routes);
    _routes.clear();
    page->setParent(this);
    _routes.push_back({page, false, transition, {}, transition.enterOffset});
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
    };
    runTransition(_routes.back(), nullptr, false,
                  [page = QPointer<QWidget>(page), teardown = std::move(teardown)]() mutable {
                      if (page) setFade(page, 1.0);
                      teardown();
                  });
    Q_EMIT stackChanged();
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

}  // namespace vorn
