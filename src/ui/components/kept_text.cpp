#include "ui/components/kept_text.h"

#include <algorithm>
#include <cmath>

#include <QPaintDevice>
#include <QPainter>

namespace vorn {

void KeptText::draw(QPainter& p, const QRectF& box, const QString& text, const TextStyle& style) {
    if (text.isEmpty() || box.width() <= 0) return;
    const QTransform t = p.combinedTransform();
    // Scaled or turned, a copy would not land on the pixels the glyphs would.
    if (t.type() > QTransform::TxTranslate) {
        clear();
        drawText(p, box, text, style);
        return;
    }
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QPointF device = t.map(box.topLeft()) * dpr;
    const QPointF phase = device - QPointF(std::floor(device.x()), std::floor(device.y()));
    if (_pixmap.isNull() || phase != _phase || dpr != _dpr || box.size() != _boxSize || text != _text ||
        !(style == _style)) {
        _text = text;
        _style = style;
        _boxSize = box.size();
        _phase = phase;
        _dpr = dpr;
        // Where the ink may go: the laid-out block placed as drawText places it,
        // a word wider than the box overflowing it, and room for glyphs taller
        // than their line, the outline and a shadow.
        const TextLayoutResult m = measureText(text, style, box.width());
        const double w = box.width(), h = box.height(), used = m.size.width(), blockH = m.size.height();
        double top = 0;
        if (style.align & Qt::AlignVCenter) top = (h - blockH) / 2;
        else if (style.align & Qt::AlignBottom) top = h - blockH;
        const double over = std::max(0.0, used - w);
        const double margin = std::ceil(style.size * 0.6 + style.strokeWidth + 2 * style.shadowBlur +
                                        std::abs(style.shadowOffset.x()) + std::abs(style.shadowOffset.y()) + 2);
        const QPointF from = phase + QPointF(-over - margin, std::min(0.0, top) - margin) * dpr;
        const QPointF to = phase + QPointF(w + over + margin, std::max(h, top + blockH) + margin) * dpr;
        _origin = QPointF(std::floor(from.x()), std::floor(from.y()));
        const QSize pixels(static_cast<int>(std::ceil(to.x() - _origin.x())),
                           static_cast<int>(std::ceil(to.y() - _origin.y())));
        _pixmap = QPixmap(pixels);
        _pixmap.setDevicePixelRatio(dpr);
        _pixmap.fill(Qt::transparent);
        QPainter pp(&_pixmap);
        drawText(pp, QRectF((phase - _origin) / dpr, box.size()), text, style);
    }
    p.drawPixmap(box.topLeft() + (_origin - phase) / dpr, _pixmap);
}

}  // namespace vorn
