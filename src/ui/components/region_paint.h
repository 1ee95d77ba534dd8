#pragma once
// Repainting only where something moved: the small rectangles a frame touched,
// gathered into a region of few rectangles, and kept pictures drawn back into
// such a region a piece at a time.
#include <optional>
#include <span>
#include <vector>

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRegion>

class QPainter;

namespace vorn {

// The rectangles (inside `size`) merged into cells of `cell` pixels, with rows
// of cells whose runs are the same made one band: about one rectangle per
// moving thing, hardly more area than they cover, and never past their bounds.
QRegion cellRegion(const std::vector<QRect>& rects, QSize size, int cell = 4);

// The cells of `cell` device pixels where two pictures of the same size and
// format differ, gathered as cellRegion gathers them; all of `after` when they
// cannot be compared.
QRegion changedCells(const QImage& before, const QImage& after, int cell = 8);

// Copies the rectangles (device pixels) from one 32-bit picture into another
// of the same size: a kept picture put back where a frame drew over it.
void copyPieces(QImage& to, const QImage& from, std::span<const QRect> pieces);
inline void copyPieces(QImage& to, const QImage& from, const QRegion& pieces) {
    copyPieces(to, from, std::span<const QRect>(pieces.begin(), pieces.end()));
}

// A region of device pixels in logical pixels at `dpr`, rounded outwards.
QRegion logicalRegion(const QRegion& device, double dpr);

// The picture under a painter when it is a plain 32-bit image reached by a
// whole-pixel shift, with nothing on the painter that would change a copy: a
// widget painting into its window's backing store, or rendered into a picture.
struct RawTarget {
    uchar* bits = nullptr;
    qsizetype stride = 0;
    QRect bounds;   // of the image, in device pixels
    QPoint offset;  // from the painter's coordinates to device pixels
};
std::optional<RawTarget> rawTarget(QPainter& p);

// Draws `picture` (its logical size is its size over its device pixel ratio),
// with its top left at `at`, wherever `region` asks for it.
void drawPictureIn(QPainter& p, const QRegion& region, const QImage& picture, QPointF at, double opacity = 1);

}  // namespace vorn
