#include "ui/components/keyed_picture.h"

#include <QPainter>
#include <QRegion>

namespace vorn {

const QPixmap& KeyedPicture::picture(QSize size, qreal dpr, const QString& key,
                                     const std::function<void(QPainter&)>& paint) {
    if (size.isEmpty()) return _pixmap;
    if (_pixmap.isNull() || size != _size || _pixmap.devicePixelRatio() != dpr || key != _key) {
        _size = size;
        _key = key;
        _pixmap = QPixmap(size * dpr);
        _pixmap.setDevicePixelRatio(dpr);
        _pixmap.fill(Qt::transparent);
        QPainter pp(&_pixmap);
        paint(pp);
    }
    return _pixmap;
}

void KeyedPicture::draw(QPainter& p, QPointF at, QSize size, qreal dpr, const QString& key,
                        const std::function<void(QPainter&)>& paint, QRect opaque) {
    if (size.isEmpty()) return;
    picture(size, dpr, key, paint);
    opaque &= QRect(QPoint(0, 0), size);
    // A copy is a blend only where nothing is translucent: not under a fade or
    // another way of mixing.
    if (opaque.isEmpty() || p.opacity() < 1.0 || p.compositionMode() != QPainter::CompositionMode_SourceOver ||
        dpr != 1.0) {
        p.drawPixmap(at, _pixmap);
        return;
    }
    const QRegion rest = QRegion(QRect(QPoint(0, 0), size)) - opaque;
    for (const QRect& r : rest) p.drawPixmap(at + r.topLeft(), _pixmap, r);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawPixmap(at + opaque.topLeft(), _pixmap, opaque);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

}  // namespace vorn
