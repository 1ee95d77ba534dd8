#pragma once
// Art that is costly to paint and seldom changes, painted once into a picture
// and drawn from it on every later paint. The key names everything else the
// painting depends on besides the picture's size and pixel ratio; when any of
// the three changes, the picture is painted again.
#include <functional>

#include <QPixmap>
#include <QRegion>
#include <QString>

class QPainter;

namespace vorn {

class KeyedPicture {
public:
    // Draws the picture with its top left at `at`; `paint` fills a fresh,
    // transparent one of `size` (logical pixels) when it is out of date. What
    // lies in `hidden` (the painter's coordinates) is left out of the copy: the
    // caller knows it is painted over opaquely.
    void draw(QPainter& p, QPointF at, QSize size, qreal dpr, const QString& key,
              const std::function<void(QPainter&)>& paint, const QRegion& hidden = QRegion());
    // Out of date whatever the key: painted again at the next draw.
    void clear() { _pixmap = QPixmap(); }

private:
    QPixmap _pixmap;
    QSize _size;
    QString _key;
};

}  // namespace vorn
