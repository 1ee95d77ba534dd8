#include "ui/components/keyed_picture.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

namespace vorn {

namespace {

// The part of a picture at `at` that the paint going on can show, in the picture's
// pixels: a widget's paint is clipped to what needs it, often a few scattered
// squares (a sprite's frame here, a needle there), and one clipped blit of a large
// picture would still walk every row between them.
QRegion shownPart(QPainter& p, QPointF at, QSize size, const QRegion& hidden) {
    const QRect whole(QPoint(0, 0), size);
    const QPaintEngine* engine = p.paintEngine();
    const QTransform& t = p.deviceTransform();
    if (!engine || t.type() > QTransform::TxTranslate) return whole;
    const QPointF origin = t.map(at);
    const QPoint device = origin.toPoint();
    if (origin != QPointF(device)) return whole;
    const QRegion clip = engine->systemClip();  // in device pixels; none when painting into a picture
    QRegion shown = clip.isEmpty() ? QRegion(whole) : clip.translated(-device) & whole;
    if (!hidden.isEmpty()) shown -= t.map(hidden).translated(-device);
    return shown;
}

}  // namespace

void KeyedPicture::draw(QPainter& p, QPointF at, QSize size, qreal dpr, const QString& key,
                        const std::function<void(QPainter&)>& paint, const QRegion& hidden) {
    if (size.isEmpty()) return;
    if (_pixmap.isNull() || size != _size || _pixmap.devicePixelRatio() != dpr || key != _key) {
        _size = size;
        _key = key;
        _pixmap = QPixmap(size * dpr);
        _pixmap.setDevicePixelRatio(dpr);
        _pixmap.fill(Qt::transparent);
        QPainter pp(&_pixmap);
        paint(pp);
    }
    if (dpr != 1.0) {
        p.drawPixmap(at, _pixmap);
        return;
    }
    const QRegion shown = shownPart(p, at, size, hidden);
    if (shown.rectCount() <= 1 && p.paintEngine() && p.paintEngine()->systemClip().rectCount() <= 1) {
        for (const QRect& r : shown) p.drawPixmap(at + r.topLeft(), _pixmap, r);
        return;
    }
    // Under a clip of many rectangles the raster engine takes its span path and
    // hands every tall piece to its worker threads; waking them costs more than the
    // copy. Each piece under its own rectangular clip is one plain blit instead.
    for (const QRect& r : shown) {
        p.save();
        p.setClipRect(QRectF(at + r.topLeft(), r.size()), Qt::IntersectClip);
        p.drawPixmap(at + r.topLeft(), _pixmap, r);
        p.restore();
    }
}

}  // namespace vorn
