#pragma once
// The tower drawn on a 16 x 16 grid of whole-pixel cells: the hero picture's
// stand-in when that picture cannot be loaded.
#include <QWidget>

namespace vorn {

void paintPixelVezazMark(class QPainter& p, QSizeF size);
// The side of one cell for a square of `side`.
int pixelVezazCell(double side);

class PixelVezazMark : public QWidget {
    Q_OBJECT
public:
    explicit PixelVezazMark(double size, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double _size;
};

}  // namespace vorn
