#include "ui/components/keyed_picture.h"

#include <QPainter>

namespace vorn {

void KeyedPicture::draw(QPainter& p, QPointF at, QSize size, qreal dpr, const QString& key,
                        const std::function<void(QPainter&)>& paint) {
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
    p.drawPixmap(at, _pixmap);
}

}  // namespace vorn
