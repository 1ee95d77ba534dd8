/*
 * Turns a table of inclusive cell ranges into flat squares, painted in table order. The cell size
 * comes from the width alone, the grid is centred in the given size, and the widget only passes
 * its current size to the same free function.
 */
#include "ui/home/pixel_vezaz_mark.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "ui/layout/landscape_layout.h"

namespace vorn {

namespace {
struct Fill {
    int row0, row1, col0, col1;
    QRgb color;
    double opacity;
    int colAlso = -1;  // a second single column (the tower's side windows)
};
// Later fills cover earlier ones; translucent fills blend over what is there.
constexpr Fill kFills[] = {
    {10, 10, 2, 13, 0xFF6A6458, 0.35}, {11, 11, 1, 14, 0xFF6A6458, 0.22}, {7, 7, 3, 12, 0xFF6A6458, 0.28},
    {8, 8, 2, 13, 0xFF6A6458, 0.18},   {12, 14, 6, 9, 0xFF3A3630, 1},     {11, 11, 5, 10, 0xFF4A4640, 1},
    {5, 11, 7, 8, 0xFF3A3630, 1},      {6, 6, 6, 9, 0xFF4A4640, 1},       {9, 9, 6, 9, 0xFF4A4640, 1},
    {3, 4, 7, 8, 0xFF4A4640, 1},       {2, 2, 7, 8, 0xFF4A4640, 1},       {1, 1, 7, 7, 0xFF8A7A50, 0.7},
    {7, 7, 6, 6, 0xFF8A7A50, 0.55, 9}, {10, 10, 7, 8, 0xFF8A7A50, 0.45},
};
}  // namespace

// Rounds down so that 16 cells fit: a side of 200 gives 12, a grid of 192. The limits win over the
// fit, so a side under 64 still gets cells of 4 and a grid wider than the side.
int pixelVezazCell(double side) { return std::clamp(static_cast<int>(std::floor(side / 16)), 4, 32); }

void paintPixelVezazMark(QPainter& p, QSizeF size) {
    const int u = pixelVezazCell(size.width());
    // At width 200 this leaves 4 on each side; a size smaller than the grid gives a negative
    // origin, so the mark spills over evenly.
    const QPointF origin((size.width() - 16.0 * u) / 2, (size.height() - 16.0 * u) / 2);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const Fill& f : kFills) {
        QColor c = QColor::fromRgb(f.color);
        c.setAlphaF(f.opacity);
        for (int row = f.row0; row <= f.row1; ++row) {
            auto cell = [&](int col) { p.fillRect(QRectF(origin + QPointF(col * u, row * u), QSizeF(u, u)), c); };
            for (int col = f.col0; col <= f.col1; ++col) cell(col);
            if (f.colAlso >= 0) cell(f.colAlso);
        }
    }
    p.restore();
}

PixelVezazMark::PixelVezazMark(double size, QWidget* parent) : QWidget(parent), _size(size) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize PixelVezazMark::sizeHint() const { return {px(_size), px(_size)}; }

void PixelVezazMark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintPixelVezazMark(p, size());
}

}  // namespace vorn
