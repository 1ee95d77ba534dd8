/*
 * Paints a fade and a chevron, both mirrored by one flag, and passes a left press to the callback
 * given at construction. It scrolls nothing itself.
 */
#include "widgets/strip_edge_arrow.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vorn {

StripEdgeArrow::StripEdgeArrow(bool towardEnd, std::function<void()> onPressed, QWidget* parent)
    : QWidget(parent), _towardEnd(towardEnd), _onPressed(std::move(onPressed)) {
    setObjectName(towardEnd ? QStringLiteral("strip-more-after") : QStringLiteral("strip-more-before"));
    setCursor(Qt::PointingHandCursor);
}

void StripEdgeArrow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    // The fade darkens toward the cut edge, whatever the skin's panel below it.
    QLinearGradient fade(r.topLeft(), r.topRight());
    const QColor deep(0, 0, 0, 170), clear(0, 0, 0, 0);
    fade.setColorAt(_towardEnd ? 0 : 1, clear);
    fade.setColorAt(_towardEnd ? 1 : 0, deep);
    p.fillRect(r, fade);
    // At a width of 18 the right-hand chevron is centred on 11 with its tip at 13; the left-hand
    // one is centred on 7 with its tip at 5.
    const double cx = _towardEnd ? r.right() - 7 : r.left() + 7, cy = r.center().y(), arm = 4;
    QPainterPath chevron;
    const double dir = _towardEnd ? 1 : -1;
    chevron.moveTo(cx - dir * arm / 2, cy - arm);
    chevron.lineTo(cx + dir * arm / 2, cy);
    chevron.lineTo(cx - dir * arm / 2, cy + arm);
    p.setPen(QPen(QColor(255, 240, 210, 235), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(chevron);
}

void StripEdgeArrow::mousePressEvent(QMouseEvent* e) {
    // Other buttons are accepted too, so no press here reaches the widget underneath, though only
    // the left one runs the callback.
    e->accept();
    if (e->button() == Qt::LeftButton && _onPressed) _onPressed();
}

}  // namespace vorn
