#include "ui/components/region_paint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include <emmintrin.h>

#include <QPaintEngine>
#include <QPainter>

namespace vorn {

QRegion cellRegion(const std::vector<QRect>& rects, QSize size, int cell) {
    // Every rectangle costs a copy to the screen of its own: past a thousand,
    // bigger cells are cheaper.
    constexpr std::size_t kMostRects = 1024;
    const QRect bounds(QPoint(0, 0), size);
    QRect reach;
    for (const QRect& r : rects) reach = reach.united(r.intersected(bounds));
    if (reach.isEmpty()) return {};
    // Cells over the reach only, in a buffer kept from call to call: this runs
    // for every layer on every frame.
    const int c0 = reach.left() / cell, r0 = reach.top() / cell;
    const int cols = reach.right() / cell - c0 + 1, rows = reach.bottom() / cell - r0 + 1;
    static std::vector<quint8> dirty;
    dirty.assign(static_cast<std::size_t>(cols) * rows, 0);
    for (const QRect& r : rects) {
        const QRect c = r.intersected(bounds);
        if (c.isEmpty()) continue;
        const int from = c.left() / cell - c0, n = c.right() / cell - c.left() / cell + 1;
        for (int y = c.top() / cell - r0; y <= c.bottom() / cell - r0; ++y)
            std::memset(dirty.data() + static_cast<std::size_t>(y) * cols + from, 1, static_cast<std::size_t>(n));
    }
    std::vector<QRect> out;
    std::vector<std::pair<int, int>> band, runs;  // dirty cells of a row, as [from, to)
    int bandTop = 0;
    auto closeBand = [&](int bottom) {
        for (const auto& [from, to] : band) {
            out.push_back(QRect((c0 + from) * cell, (r0 + bandTop) * cell, (to - from) * cell, (bottom - bandTop) * cell)
                              .intersected(reach));
        }
    };
    for (int y = 0; y < rows; ++y) {
        runs.clear();
        const quint8* line = dirty.data() + static_cast<std::size_t>(y) * cols;
        for (int x = 0; x < cols;) {
            const void* next = std::memchr(line + x, 1, static_cast<std::size_t>(cols - x));
            if (!next) break;
            const int from = static_cast<int>(static_cast<const quint8*>(next) - line);
            const void* end = std::memchr(line + from, 0, static_cast<std::size_t>(cols - from));
            x = end ? static_cast<int>(static_cast<const quint8*>(end) - line) : cols;
            runs.emplace_back(from, x);
        }
        if (runs == band) continue;
        closeBand(y);
        band.swap(runs);
        bandTop = y;
    }
    closeBand(rows);
    if (out.size() > kMostRects && cell < 64) return cellRegion(rects, size, cell * 2);
    // Bands in order, each band's runs apart and left to right: a region's own
    // form. Cut to the reach, a band's rectangles are cut alike.
    QRegion region;
    region.setRects(out.data(), static_cast<int>(out.size()));
    return region;
}

QRegion changedCells(const QImage& before, const QImage& after, int cell) {
    const QRect whole(QPoint(0, 0), after.size());
    if (before.size() != after.size() || before.format() != after.format() || before.depth() != 32)
        return QRegion(whole);
    const int W = after.width(), H = after.height();
    std::vector<QRect> cells;
    const int cols = (W + cell - 1) / cell;
    std::vector<quint32> differs(static_cast<std::size_t>(cols));
    for (int top = 0; top < H; top += cell) {
        const int bottom = std::min(H, top + cell);
        // A whole band of rows first: most bands of a slow picture have not changed.
        int y = top;
        for (; y < bottom; ++y) {
            if (std::memcmp(before.constScanLine(y), after.constScanLine(y), static_cast<std::size_t>(W) * 4)) break;
        }
        if (y == bottom) continue;
        // Then each cell, by plain word compares the compiler can widen: a call
        // per cell and row would cost more than the compare.
        std::fill(differs.begin(), differs.end(), 0u);
        for (; y < bottom; ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(before.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(after.constScanLine(y));
            for (int c = 0; c < cols; ++c) {
                const int from = c * cell, to = std::min(W, from + cell);
                quint32 d = 0;
                for (int x = from; x < to; ++x) d |= a[x] ^ b[x];
                differs[static_cast<std::size_t>(c)] |= d;
            }
        }
        for (int c = 0; c < cols; ++c) {
            if (differs[static_cast<std::size_t>(c)]) cells.emplace_back(c * cell, top, std::min(W, c * cell + cell) - c * cell, bottom - top);
        }
    }
    return cellRegion(cells, after.size(), cell);
}

void copyPieces(QImage& to, const QImage& from, std::span<const QRect> pieces) {
    if (to.size() != from.size() || to.depth() != 32 || from.depth() != 32) return;
    // One detach for the whole picture: every scanLine() would run the
    // picture's cache hooks again.
    uchar* bits = to.bits();
    const uchar* kept = from.constBits();
    const qsizetype stride = to.bytesPerLine(), keptStride = from.bytesPerLine();
    const QRect inside = to.rect();
    for (const QRect& piece : pieces) {
        const QRect r = piece.intersected(inside);
        for (int y = r.top(); y <= r.bottom(); ++y) {
            std::memcpy(bits + y * stride + static_cast<qsizetype>(r.left()) * 4,
                        kept + y * keptStride + static_cast<qsizetype>(r.left()) * 4, static_cast<std::size_t>(r.width()) * 4);
        }
    }
}

QRegion logicalRegion(const QRegion& device, double dpr) {
    if (dpr == 1) return device;
    QRegion logical;
    for (const QRect& r : device)
        logical += QRectF(r.x() / dpr, r.y() / dpr, r.width() / dpr, r.height() / dpr).toAlignedRect();
    return logical;
}

namespace {

// x's four channels times a/255, rounded as the painter rounds them.
inline quint32 byteMul(quint32 x, quint32 a) {
    quint32 t = (x & 0xff00ffu) * a;
    t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return x | t;
}

// Four pixels' channels times their own a/255 (a in both halves of each pixel), as byteMul.
inline __m128i byteMul4(__m128i x, __m128i a) {
    const __m128i low = _mm_set1_epi32(0x00ff00ff), half = _mm_set1_epi16(0x80);
    __m128i rb = _mm_mullo_epi16(_mm_and_si128(x, low), a);
    __m128i ag = _mm_mullo_epi16(_mm_srli_epi16(x, 8), a);
    rb = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(rb, _mm_srli_epi16(rb, 8)), half), 8);
    ag = _mm_andnot_si128(low, _mm_add_epi16(_mm_add_epi16(ag, _mm_srli_epi16(ag, 8)), half));
    return _mm_or_si128(rb, ag);
}

// A premultiplied row over another, at `alpha` of 255: the painter's own
// source-over, pixel for pixel, without its set-up for every piece of a region.
// Four pixels at a time: a wide soft glow blends hundreds of thousands a second.
void blendRow(QRgb* dst, const QRgb* src, int n, int alpha) {
    if (alpha <= 0) return;
    const __m128i constant = _mm_set1_epi16(static_cast<short>(std::min(alpha, 255)));
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, _mm_setzero_si128())) == 0xffff) continue;
        if (alpha < 255) s = byteMul4(s, constant);
        // What each source pixel leaves of what lies under it, in both halves of the pixel.
        __m128i keep = _mm_srli_epi32(_mm_xor_si128(s, _mm_set1_epi32(-1)), 24);
        keep = _mm_or_si128(keep, _mm_slli_epi32(keep, 16));
        auto* d = reinterpret_cast<__m128i*>(dst + x);
        _mm_storeu_si128(d, _mm_add_epi32(s, byteMul4(_mm_loadu_si128(d), keep)));
    }
    for (; x < n; ++x) {
        const quint32 s = alpha < 255 ? byteMul(src[x], static_cast<quint32>(alpha)) : src[x];
        dst[x] = s + byteMul(dst[x], qAlpha(~s));
    }
}

}  // namespace

std::optional<RawTarget> rawTarget(QPainter& p) {
    QPaintEngine* engine = p.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || p.hasClipping() || p.opacity() != 1 ||
        p.compositionMode() != QPainter::CompositionMode_SourceOver)
        return std::nullopt;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image) return std::nullopt;
    const auto* image = static_cast<const QImage*>(device);
    const QImage::Format f = image->format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32_Premultiplied) return std::nullopt;
    const QTransform& t = p.deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
        return std::nullopt;
    RawTarget raw;
    // The painter already holds this image's pixels for itself: reading them
    // through the const accessor keeps the image from copying them away.
    raw.bits = const_cast<uchar*>(image->constBits());
    raw.stride = image->bytesPerLine();
    raw.bounds = image->rect();
    raw.offset = QPoint(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
    return raw;
}

void drawPictureIn(QPainter& p, const QRegion& region, const QImage& picture, QPointF at, double opacity) {
    if (picture.isNull() || opacity <= 0) return;
    const double dpr = picture.devicePixelRatio();
    const QRectF placed(at, QSizeF(picture.size()) / dpr);
    // An opaque picture under a clip of many squares: the painter would set up
    // its general span path for every one of them, at several times the cost of
    // the copy. The rows are copied here instead, inside the region asked for,
    // which is all the painter may touch.
    std::optional<RawTarget> raw;
    const bool opaque = picture.format() == QImage::Format_RGB32 && opacity >= 1;
    if ((opaque || picture.format() == QImage::Format_ARGB32_Premultiplied) && at == QPointF(at.toPoint()))
        raw = picture.devicePixelRatio() == 1 ? rawTarget(p) : std::nullopt;
    if (raw) {
        const QPoint origin = at.toPoint();
        // The painter's own opacity steps: 256ths, then 255ths.
        const int alpha = (std::clamp(static_cast<int>(opacity * 256), 0, 256) * 255) >> 8;
        for (const QRect& r : region) {
            const QRect to = r.intersected(picture.rect().translated(origin)).translated(raw->offset).intersected(raw->bounds);
            const QPoint from = to.topLeft() - raw->offset - origin;
            for (int y = 0; y < to.height(); ++y) {
                auto* dst = reinterpret_cast<QRgb*>(raw->bits + (to.top() + y) * raw->stride) + to.left();
                const auto* src = reinterpret_cast<const QRgb*>(picture.constScanLine(from.y() + y)) + from.x();
                if (opaque) std::memcpy(dst, src, static_cast<std::size_t>(to.width()) * 4);
                else blendRow(dst, src, to.width(), alpha);
            }
        }
        return;
    }
    // Under a clip of many rectangles a draw of more than about a hundred rows
    // is shared out to a pool of threads, whose wake-ups cost more than the rows
    // themselves: a few dozen device rows at a time stay on this thread.
    const double device = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const int step = std::max(1, static_cast<int>(64 / std::max(1.0, device)));
    const double before = p.opacity();
    p.setOpacity(before * opacity);
    for (const QRect& r : region) {
        const QRectF piece = QRectF(r).intersected(placed);
        if (piece.isEmpty()) continue;
        for (double y = piece.top(); y < piece.bottom(); y += step) {
            const QRectF target(piece.left(), y, piece.width(), std::min<double>(step, piece.bottom() - y));
            const QRectF source((target.topLeft() - at) * dpr, target.size() * dpr);
            p.drawImage(target, picture, source);
        }
    }
    p.setOpacity(before);
}

}  // namespace vorn
