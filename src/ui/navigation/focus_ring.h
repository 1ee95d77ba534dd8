#pragma once
// The visible focus ring of the navigator, drawn above every route.
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include "ui/game_ui_theme.h"

namespace vorn {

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
    void follow(QWidget* target) {
        const bool sameTarget = _target == target;
        if (!sameTarget) {
            if (_target) _target->removeEventFilter(this);
            if (target) target->installEventFilter(this);
        }
        _target = target;
        // Enter does nothing on a greyed control: no ring says it would.
        if (!target || !target->isEnabled()) {
            hide();
            return;
        }
        // A control scrolled partly out of its list wears the ring on the part that shows.
        QRect r(target->mapTo(parentWidget(), QPoint(0, 0)), target->size());
        for (QWidget* p = target->parentWidget(); p && p != parentWidget(); p = p->parentWidget()) {
            r &= QRect(p->mapTo(parentWidget(), QPoint(0, 0)), p->size());
        }
        if (r.isEmpty()) {
            hide();
            return;
        }
        const QRect ring = r.adjusted(-kPad, -kPad, kPad, kPad);
        // Followed on every move of everything around its control: only a change repaints.
        if (sameTarget && isVisible() && geometry() == ring) return;
        setGeometry(ring);
        show();
        raise();
        update();
    }
    QWidget* target() const { return _target; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Greyed or live again while it keeps the focus.
        if (watched == _target && event->type() == QEvent::EnabledChange) follow(_target);
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        if (!_target) return;
        const auto& skin = GameUiTheme::of(_target);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        QPainterPath path;
        path.addRoundedRect(box, 6, 6);
        p.setPen(QPen(QColor(0, 0, 0, 200), 3));
        p.drawPath(path);
        QPainterPath inner;
        inner.addRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
        p.setPen(QPen(argb(skin.accent), 2));
        p.drawPath(inner);
    }

private:
    QPointer<QWidget> _target;
};

}  // namespace vorn
