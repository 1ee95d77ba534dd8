#pragma once
// Text drawn once into a picture and copied from it on every later paint.
// Outlined text stamps every line nine times: a panel beside the fight's
// animation is painted again on every frame that crosses it, and would redraw
// all of its text each time. The picture is made again when the text, its
// style, the box's size, the pixel ratio or the box's place within a device
// pixel changes, so what shows is what drawing the text directly shows.
#include <QPixmap>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include "ui/components/game_text.h"

class QPainter;

namespace vorn {

class KeptText {
public:
    // As drawText(p, box, text, style) without scaling down.
    void draw(QPainter& p, const QRectF& box, const QString& text, const TextStyle& style);
    // Lets the picture go; the next draw makes it again.
    void clear() { _pixmap = QPixmap(); }
    bool kept() const { return !_pixmap.isNull(); }

private:
    QPixmap _pixmap;
    QString _text;
    TextStyle _style;
    QSizeF _boxSize;
    QPointF _phase;  // the box's top left within its device pixel
    qreal _dpr = 0;
    QPointF _origin;  // the picture's top left from the box's, in device pixels
};

}  // namespace vorn
