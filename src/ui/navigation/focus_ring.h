#pragma once
// The visible focus ring of the navigator, drawn above every route.
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include "ui/components/keyed_picture.h"
#include "ui/game_ui_theme.h"

namespace vorn {

// A layer that draws the controls beneath it from kept pictures draws their
// ring as well: a ring widget above it would be painted again for everything
// that moves beneath the ring.
class RingStandIn {
public:
    virtual ~RingStandIn() = default;
    // The ring around `target`, `ring` in the stand-in's coordinates; no target: none.
    virtual void showRing(QWidget* target, QRect ring, QColor accent) = 0;
};

// The visible focus ring: drawn above every route around the focused control,
// in the control's own skin, a light accent line over a dark one so it shows on
// light and on dark art alike.
class FocusRing : public QWidget {
public:
    // The ring stands this far outside its control.
    static constexpr int kPad = 4;
    explicit FocusRing(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }
    // The property a scope holds its stand-in under (a QObject that is a RingStandIn).
    static constexpr const char* kStandIn = "vornRingStandIn";

    void follow(QWidget* target) {
        const bool sameTarget = _target == target;
        if (!sameTarget) {
            if (_target) _target->removeEventFilter(this);
            if (target) target->installEventFilter(this);
        }
        _target = target;
        // Enter does nothing on a greyed control: no ring says it would.
        if (!target || !target->isEnabled()) {
            hideRing();
            return;
        }
        // A control scrolled partly out of its list wears the ring on the part that shows.
        QRect r(target->mapTo(parentWidget(), QPoint(0, 0)), target->size());
        for (QWidget* p = target->parentWidget(); p && p != parentWidget(); p = p->parentWidget()) {
            r &= QRect(p->mapTo(parentWidget(), QPoint(0, 0)), p->size());
        }
        if (r.isEmpty()) {
            hideRing();
            return;
        }
        const QRect ring = r.adjusted(-kPad, -kPad, kPad, kPad);
        if (QWidget* layer = standInFor(target)) {
            hide();
            if (_standIn && _standIn != layer) dynamic_cast<RingStandIn*>(_standIn.data())->showRing(nullptr, {}, {});
            _standIn = layer;
            _shownAt = ring;
            dynamic_cast<RingStandIn*>(layer)->showRing(
                target, QRect(layer->mapFrom(parentWidget(), ring.topLeft()), ring.size()), argb(GameUiTheme::of(target).accent));
            return;
        }
        leaveStandIn();
        _shownAt = ring;
        // Followed on every move of everything around its control: only a change repaints.
        if (sameTarget && isVisible() && geometry() == ring) return;
        setGeometry(ring);
        show();
        raise();
        update();
    }
    QWidget* target() const { return _target; }
    // Whether a ring shows, drawn by this widget or by a stand-in.
    bool shown() const { return isVisible() || _standIn; }
    // Where it shows, in the parent's coordinates.
    QRect shownAt() const { return shown() ? _shownAt : QRect(); }

    // The ring as drawn around a control, into a picture of `size` (the control and kPad around it).
    static void paintRing(QPainter& p, QSize size, QColor accent) {
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(1.5, 1.5, -1.5, -1.5);
        QPainterPath path;
        path.addRoundedRect(box, 6, 6);
        p.setPen(QPen(QColor(0, 0, 0, 200), 3));
        p.drawPath(path);
        QPainterPath inner;
        inner.addRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
        p.setPen(QPen(accent, 2));
        p.drawPath(inner);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Greyed or live again while it keeps the focus.
        if (watched == _target && event->type() == QEvent::EnabledChange) follow(_target);
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        if (!_target) return;
        const QColor accent = argb(GameUiTheme::of(_target).accent);
        // Painted again whenever anything beneath it moves: two antialiased
        // rounded strokes cost far more than a copy.
        QPainter p(this);
        _picture.draw(p, QPointF(0, 0), size(), devicePixelRatioF(), accent.name(QColor::HexArgb),
                      [this, accent](QPainter& pp) { paintRing(pp, size(), accent); });
    }

private:
    void hideRing() {
        hide();
        leaveStandIn();
    }
    void leaveStandIn() {
        if (_standIn) dynamic_cast<RingStandIn*>(_standIn.data())->showRing(nullptr, {}, {});
        _standIn = nullptr;
    }
    static QWidget* standInFor(const QWidget* target) {
        for (const QWidget* w = target; w; w = w->parentWidget()) {
            auto* layer = qobject_cast<QWidget*>(w->property(kStandIn).value<QObject*>());
            if (layer && layer->isVisible() && dynamic_cast<RingStandIn*>(layer)) return layer;
        }
        return nullptr;
    }
    QPointer<QWidget> _target;
    QPointer<QWidget> _standIn;
    QRect _shownAt;
    KeyedPicture _picture;
};

}  // namespace vorn
