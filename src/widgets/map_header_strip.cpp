#include "widgets/map_header_strip.h"

#include <algorithm>
#include <cmath>

#include <QChildEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include "widgets/strip_edge_arrow.h"

namespace vorn {
namespace {

constexpr double kDragSlop = 6;

}  // namespace

MapHeaderStrip::MapHeaderStrip(QWidget* parent)
    : QWidget(parent), _content(new QWidget(this)),
      _before(new StripEdgeArrow(false, [this] { scrollTo(_offset - width() * 3 / 4); }, this)),
      _after(new StripEdgeArrow(true, [this] { scrollTo(_offset + width() * 3 / 4); }, this)) {
    setObjectName(QStringLiteral("map-header"));
    // A drag that starts on a tab scrolls the row too: the strip watches the
    // content's children for presses and moves without taking their clicks.
    _content->installEventFilter(this);
}

int MapHeaderStrip::maxOffset() const { return std::max(0, _contentWidth - width()); }

void MapHeaderStrip::setContentWidth(int w) {
    _contentWidth = std::max(0, w);
    place();
}

void MapHeaderStrip::scrollTo(int offset) {
    const int to = std::clamp(offset, 0, maxOffset());
    if (to == _offset) return;
    _offset = to;
    place();
}

void MapHeaderStrip::ensureVisible(const QWidget* item) {
    if (!item) return;
    // Clear of the marks too, where they show, so the whole item is in view.
    const int left = item->x(), right = item->x() + item->width();
    const int after = right < _contentWidth ? StripEdgeArrow::breadth : 0, before = left > 0 ? StripEdgeArrow::breadth : 0;
    if (right + after > _offset + width()) scrollTo(right + after - width());
    if (left - before < _offset) scrollTo(left - before);
}

void MapHeaderStrip::place() {
    _offset = std::clamp(_offset, 0, maxOffset());
    _content->setGeometry(-_offset, 0, std::max(_contentWidth, width()), height());
    const int w = std::min(StripEdgeArrow::breadth, width() / 3);
    _before->setGeometry(0, 0, w, height());
    _after->setGeometry(width() - w, 0, w, height());
    _before->setVisible(_offset > 0);
    _after->setVisible(_offset < maxOffset());
    _before->raise();
    _after->raise();
}

void MapHeaderStrip::resizeEvent(QResizeEvent*) { place(); }

void MapHeaderStrip::wheelEvent(QWheelEvent* e) {
    if (maxOffset() <= 0) {
        e->ignore();
        return;
    }
    // A mouse wheel only turns vertically; either axis moves the row.
    const QPoint pixels = e->pixelDelta();
    const QPoint angle = e->angleDelta();
    const double dx = !pixels.isNull() ? pixels.x() : angle.x() / 120.0 * 48;
    const double dy = !pixels.isNull() ? pixels.y() : angle.y() / 120.0 * 48;
    const double d = std::abs(dx) > std::abs(dy) ? dx : dy;
    scrollTo(_offset - static_cast<int>(std::lround(d)));
    e->accept();
}

bool MapHeaderStrip::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ChildAdded) {
        if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) w->installEventFilter(this);
        return false;
    }
    if (watched == _content || maxOffset() <= 0) return false;
    if (event->type() == QEvent::FocusIn) {
        // A control reached by Tab is scrolled into the row's view, never left out of sight.
        if (auto* w = qobject_cast<QWidget*>(watched)) ensureVisible(w);
        return false;
    }
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(event);
            _pressed = true;
            _dragging = false;
            _pressAt = m->globalPosition();
            _pressOffset = _offset;
            return false;
        }
        case QEvent::MouseMove: {
            if (!_pressed) return false;
            auto* m = static_cast<QMouseEvent*>(event);
            const QPointF d = m->globalPosition() - _pressAt;
            if (!_dragging && std::abs(d.x()) > kDragSlop) _dragging = true;
            if (_dragging) scrollTo(_pressOffset - static_cast<int>(std::lround(d.x())));
            return _dragging;
        }
        case QEvent::MouseButtonRelease: {
            const bool dragged = _dragging;
            _pressed = _dragging = false;
            if (!dragged) return false;
            // The tab under a drag does not fire: its press is released outside it.
            auto* m = static_cast<QMouseEvent*>(event);
            if (auto* w = qobject_cast<QWidget*>(watched)) {
                QMouseEvent away(QEvent::MouseButtonRelease, QPointF(-1e4, -1e4), w->mapToGlobal(QPointF(-1e4, -1e4)),
                                 m->button(), m->buttons(), m->modifiers());
                QCoreApplication::sendEvent(w, &away);
            }
            return true;
        }
        default: return false;
    }
}

}  // namespace vorn
