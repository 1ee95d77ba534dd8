#include "ui/components/picture_cache.h"

#include <algorithm>
#include <optional>

#include <QFile>
#include <QPainter>
#include <QRegularExpression>

#include "support/diagnostics.h"

namespace vorn {

PictureCache::PictureCache() = default;

PictureCache& PictureCache::instance() {
    static PictureCache cache;
    return cache;
}

void PictureCache::setRoot(const QString& root) {
    _root = root;
    clear();
}

void PictureCache::clear() {
    _pictures.clear();
    _derived.clear();
    _opaque.clear();
    _opaqueInsets.clear();
}

void PictureCache::fitBudgetToWindow(QSize devicePixels) {
    const qint64 window = qint64(std::max(0, devicePixels.width())) * std::max(0, devicePixels.height()) * 4;
    _derived.setMaxCost(std::max(derivedBudgetBytes, windowsKept * window));
}

bool PictureCache::isSafeBundlePath(const QString& path) {
    if (path.isEmpty() || path.startsWith('/') || path.startsWith('\\') || path.contains('\\')) return false;
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    if (scheme.match(path).hasMatch()) return false;
    const auto parts = path.split('/');
    for (const QString& part : parts) {
        if (part == QLatin1String("..") || part == QLatin1String(".")) return false;
    }
    return path.startsWith(QLatin1String("assets/"));
}

const QPixmap& PictureCache::picture(const QString& path) {
    auto it = _pictures.find(path);
    if (it != _pictures.end()) return it.value();
    QPixmap pm;
    if (isSafeBundlePath(path)) {
        const QString file = _root.isEmpty() ? path : _root + '/' + path;
        // Asked once per path: a picture that will not load is told once, by the file's name.
        if (QFile::exists(file) && !pm.load(file)) {
            diagnostics::warn(diagnostics::Area::assets, file.toStdString() + ": the picture cannot be read");
        }
    }
    return _pictures.insert(path, pm).value();
}

QPixmap PictureCache::nineSlice(const QString& path, QSize size, QRect centre) {
    if (size.isEmpty()) return {};
    const QPixmap& src = picture(path);
    if (src.isNull()) return {};
    const QString key = QStringLiteral("9|%1|%2x%3|%4,%5,%6,%7")
                            .arg(path)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(centre.x())
                            .arg(centre.y())
                            .arg(centre.width())
                            .arg(centre.height());
    if (const QPixmap* kept = _derived.object(key)) return *kept;
    QPixmap out(size);
    out.fill(Qt::transparent);
    {
        QPainter p(&out);
        drawNineSlice(p, QRectF(QPointF(0, 0), QSizeF(size)), src, centre);
    }
    return keepDerived(key, out);
}

QPixmap PictureCache::keepDerived(const QString& key, const QPixmap& picture) {
    constexpr qint64 bookkeeping = 256;  // the key and the pixmap's own
    const qint64 bytes =
        static_cast<qint64>(picture.width()) * picture.height() * std::max(1, picture.depth() / 8) + bookkeeping;
    // One larger than the whole budget is drawn but not kept.
    _derived.insert(key, new QPixmap(picture), bytes);
    return picture;
}

bool PictureCache::opaqueIn(const QString& path, QRect part) {
    const QString key = QStringLiteral("%1|%2,%3,%4,%5").arg(path).arg(part.x()).arg(part.y()).arg(part.width()).arg(
        part.height());
    auto it = _opaque.find(key);
    if (it != _opaque.end()) return it.value();
    const QPixmap& src = picture(path);
    bool opaque = !src.isNull() && src.rect().contains(part);
    if (opaque && src.hasAlphaChannel()) {
        const QImage img = src.toImage().copy(part).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < img.height() && opaque; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < img.width() && opaque; ++x) opaque = qAlpha(line[x]) == 255;
        }
    }
    return _opaque.insert(key, opaque).value();
}

std::vector<QMargins> PictureCache::opaqueNineSliceInsets(const QString& path, QRect c) {
    const QString key = QStringLiteral("%1|%2,%3,%4,%5").arg(path).arg(c.x()).arg(c.y()).arg(c.width()).arg(c.height());
    if (auto it = _opaqueInsets.find(key); it != _opaqueInsets.end()) return it.value();
    const QSize src = picture(path).size();
    const int right = src.width() - c.x() - c.width(), bottom = src.height() - c.y() - c.height();
    // Corners and edges are drawn row for row and column for column (nearest
    // neighbour, corners unscaled), so a band opaque in the picture is opaque drawn.
    std::optional<QMargins> rows, columns;
    for (int t = 0; t <= std::max(c.y(), bottom) && !rows; ++t) {
        const int top = std::min(t, c.y()), bot = std::min(t, bottom);
        if (opaqueIn(path, QRect(0, top, src.width(), src.height() - top - bot))) rows = QMargins(0, top, 0, bot);
    }
    for (int t = 0; t <= std::max(c.x(), right) && !columns; ++t) {
        const int left = std::min(t, c.x()), rt = std::min(t, right);
        if (opaqueIn(path, QRect(left, 0, src.width() - left - rt, src.height()))) columns = QMargins(left, 0, rt, 0);
    }
    std::vector<QMargins> found;
    if (rows) found.push_back(*rows);
    if (columns) found.push_back(*columns);
    if (found.empty() && opaqueIn(path, c)) found.emplace_back(c.x(), c.y(), right, bottom);
    return _opaqueInsets.insert(key, found).value();
}

QPixmap PictureCache::scaled(const QString& path, QSize size, bool pixelArt, Qt::AspectRatioMode mode) {
    if (size.isEmpty()) return {};
    const QPixmap& src = picture(path);
    if (src.isNull()) return {};
    const QString key = QStringLiteral("s|%1|%2x%3|%4|%5")
                            .arg(path)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(pixelArt)
                            .arg(static_cast<int>(mode));
    if (const QPixmap* kept = _derived.object(key)) return *kept;
    QPixmap out = src.scaled(size, mode, pixelArt ? Qt::FastTransformation : Qt::SmoothTransformation);
    return keepDerived(key, out);
}

bool nineSliceFits(QSize source, QRect centre, QSizeF target) {
    // The centre must leave a corner on every side of the picture...
    if (centre.x() <= 0 || centre.y() <= 0 || centre.width() <= 0 || centre.height() <= 0) return false;
    if (centre.x() + centre.width() >= source.width() || centre.y() + centre.height() >= source.height()) return false;
    // ...and the target must be larger than the corners it keeps unscaled.
    const double cornersW = source.width() - centre.width();
    const double cornersH = source.height() - centre.height();
    return target.width() > cornersW && target.height() > cornersH;
}

void drawNineSlice(QPainter& p, const QRectF& t, const QPixmap& src, QRect c) {
    if (src.isNull() || t.isEmpty()) return;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (!nineSliceFits(src.size(), c, t.size())) {
        p.drawPixmap(t, src, QRectF(src.rect()));
        p.restore();
        return;
    }
    const double sw = src.width(), sh = src.height();
    const double l = c.x(), top = c.y(), r = sw - c.x() - c.width(), b = sh - c.y() - c.height();
    const double xs[4] = {0, l, l + c.width(), sw};
    const double ys[4] = {0, top, top + c.height(), sh};
    const double xt[4] = {t.left(), t.left() + l, t.right() - r, t.right()};
    const double yt[4] = {t.top(), t.top() + top, t.bottom() - b, t.bottom()};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            const QRectF source(xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]);
            const QRectF target(QPointF(xt[i], yt[j]), QPointF(xt[i + 1], yt[j + 1]));
            if (source.isEmpty() || target.isEmpty()) continue;
            p.drawPixmap(target, src, source);
        }
    }
    p.restore();
}

}  // namespace vorn
