/*
 * Reads pictures by bundle path and keeps them in memory, along with scaled and nine-sliced copies
 * and answers about which areas are opaque. A request looks first among the held pictures, which
 * stay while their count is above zero, then in the loose cache, which may evict, and last on
 * disk. Copies live in a cache of their own under keys that carry the path, so the last letGo of a
 * path can find and drop them. PictureHold gathers one owner's holds and returns them together.
 */
#include "ui/components/picture_cache.h"

#include <algorithm>
#include <optional>

#include <cerrno>

#include <QPainter>
#include <QRegularExpression>

#include "support/diagnostics.h"
#include "support/regular_file.h"

namespace vorn {

PictureCache::PictureCache() = default;

PictureCache& PictureCache::instance() {
    static PictureCache cache;
    return cache;
}

// Pictures read under the former root must go, since the keys carry only the bundle path. Held
// paths keep their counts and are read from the new root at their next use.
void PictureCache::setRoot(const QString& root) {
    _root = root;
    clear();
}

namespace {

constexpr qint64 kBookkeeping = 256;  // the key and the pixmap's own

// A 100x50 picture at 32 bits costs 100 * 50 * 4 + 256 = 20256. A null one still costs 256, so
// remembered misses also count towards the budget.
qint64 bytesOf(const QPixmap& picture) {
    return static_cast<qint64>(picture.width()) * picture.height() * std::max(1, picture.depth() / 8) + kBookkeeping;
}

}  // namespace

void PictureCache::clear() {
    // What pages hold stays held; it is read again at its next use.
    for (Held& h : _held) {
        h.picture = QPixmap();
        h.read = false;
    }
    // Goes to zero together with the read flags: picture() adds an entry's bytes again when it
    // rereads it, and letGo subtracts them only if it was read.
    _heldBytes = 0;
    _loose.clear();
    _derived.clear();
    _opaque.clear();
    _opaqueInsets.clear();
}

void PictureCache::fitBudgetToWindow(QSize devicePixels) {
    // Four bytes a pixel: 1920x1080 gives 8294400. A negative side counts as zero, which leaves
    // derivedBudgetBytes as the floor.
    const qint64 window = qint64(std::max(0, devicePixels.width())) * std::max(0, devicePixels.height()) * 4;
    _derived.setMaxCost(std::max(derivedBudgetBytes, windowsKept * window));
}

// Accepts relative paths under assets/ with forward slashes. Dots are judged by whole component:
// "assets/ui/../x.png" is refused, "assets/a..b.png" passes.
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

QPixmap PictureCache::read(const QString& path) const {
    QPixmap pm;
    if (isSafeBundlePath(path)) {
        const QString file = _root.isEmpty() ? path : _root + '/' + path;
        // Asked once per path: a picture that will not load is told once, by the file's name.
        // Read as bytes first: a pipe or a device at the path is refused, never waited on.
        const auto got = readRegularFile(std::filesystem::path(file.toStdString()));
        // Tested before the general failure, so a file that does not exist gives a null picture
        // without a warning.
        if (got.error == ENOENT) return pm;
        if (!got.ok()) {
            diagnostics::warn(diagnostics::Area::assets,
                              file.toStdString() + ": the picture cannot be read (" + regularFileErrorText(got.error) + ")");
        } else if (!pm.loadFromData(reinterpret_cast<const uchar*>(got.bytes.data()), static_cast<uint>(got.bytes.size()))) {
            diagnostics::warn(diagnostics::Area::assets, file.toStdString() + ": the picture cannot be read");
        }
    }
    return pm;
}

QPixmap PictureCache::picture(const QString& path) {
    if (auto it = _held.find(path); it != _held.end()) {
        // An entry is unread here after clear(): the hold outlived its pixels.
        if (!it->read) {
            it->picture = read(path);
            it->read = true;
            _heldBytes += bytesOf(it->picture);
        }
        return it->picture;
    }
    // Returned as a copy, because the cache owns the object and a later insert may delete it.
    if (const QPixmap* kept = _loose.object(path)) return *kept;
    // A missing picture is kept too (as null), so a paint does not look for it again.
    QPixmap pm = read(path);
    _loose.insert(path, new QPixmap(pm), bytesOf(pm));
    return pm;
}

void PictureCache::hold(const QString& path) {
    Held& h = _held[path];
    // Only the first hold loads; later ones just raise the count, even when clear() has emptied
    // the entry meanwhile.
    if (h.count++ > 0) return;
    // A loose picture moves over instead of being read twice, and take() hands over its ownership,
    // hence the delete. A remembered miss moves the same way and stays null.
    if (QPixmap* loose = _loose.take(path)) {
        h.picture = *loose;
        delete loose;
    } else {
        h.picture = read(path);
    }
    h.read = true;
    _heldBytes += bytesOf(h.picture);
}

void PictureCache::letGo(const QString& path) {
    auto it = _held.find(path);
    // A path nobody holds is ignored. With a count of 2 the first call leaves 1 and stops here;
    // the second reaches 0 and removes the entry.
    if (it == _held.end() || --it->count > 0) return;
    if (it->read) _heldBytes -= bytesOf(it->picture);
    _held.erase(it);
    dropCopiesOf(path);
}

int PictureCache::holdCount(const QString& path) const {
    auto it = _held.constFind(path);
    return it == _held.constEnd() ? 0 : it->count;
}

void PictureCache::dropCopiesOf(const QString& path) {
    // The copies' keys are "<kind>|<path>|...".
    const auto keys = _derived.keys();
    // For "assets/a.png", 12 characters long, the key "s|assets/a.png|..." has its bars at 1 and
    // 14. Checking both keeps a longer path with the same beginning from matching. New kinds of
    // copy must keep a one-character kind to be found here.
    for (const QString& key : keys) {
        if (key.size() > path.size() + 2 && key[1] == '|' && key[path.size() + 2] == '|' &&
            QStringView(key).mid(2, path.size()) == path)
            _derived.remove(key);
    }
}

void PictureHold::keep(const QString& path) {
    // A path is held once per owner however often it is asked for, so the single letGo in letGoAll
    // balances it.
    if (path.isEmpty() || std::find(_paths.begin(), _paths.end(), path) != _paths.end()) return;
    _paths.push_back(path);
    PictureCache::instance().hold(path);
}

void PictureHold::letGoAll() {
    // The list is emptied before anything is let go, so a second call finds nothing to return.
    auto paths = std::move(_paths);
    _paths.clear();
    for (const QString& path : paths) PictureCache::instance().letGo(path);
}

QPixmap PictureCache::nineSlice(const QString& path, QSize size, QRect centre) {
    if (size.isEmpty()) return {};
    const QPixmap src = picture(path);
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
        // The painter ends with this block, before the finished pixmap is shared with the cache.
        QPainter p(&out);
        drawNineSlice(p, QRectF(QPointF(0, 0), QSizeF(size)), src, centre);
    }
    return keepDerived(key, out);
}

QPixmap PictureCache::keepDerived(const QString& key, const QPixmap& picture) {
    // One larger than the whole budget is drawn but not kept.
    _derived.insert(key, new QPixmap(picture), bytesOf(picture));
    // Returns the caller's picture, not the inserted object, which the cache may already have
    // deleted.
    return picture;
}

bool PictureCache::opaqueIn(const QString& path, QRect part) {
    const QString key = QStringLiteral("%1|%2,%3,%4,%5").arg(path).arg(part.x()).arg(part.y()).arg(part.width()).arg(
        part.height());
    auto it = _opaque.find(key);
    if (it != _opaque.end()) return it.value();
    const QPixmap src = picture(path);
    // A missing picture, or a part reaching outside it, counts as not opaque. The answer is
    // remembered until clear().
    bool opaque = !src.isNull() && src.rect().contains(part);
    if (opaque && src.hasAlphaChannel()) {
        // ARGB32 gives one QRgb per pixel, as the scan below reads them. It stops at the first
        // pixel whose alpha is below 255.
        const QImage img = src.toImage().copy(part).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < img.height() && opaque; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < img.width() && opaque; ++x) opaque = qAlpha(line[x]) == 255;
        }
    }
    return _opaque.insert(key, opaque).value();
}

// The insets are in picture pixels and hold for drawings where nineSliceFits is true; otherwise
// the whole picture is stretched. An empty result means no opaque area was found.
std::vector<QMargins> PictureCache::opaqueNineSliceInsets(const QString& path, QRect c) {
    const QString key = QStringLiteral("%1|%2,%3,%4,%5").arg(path).arg(c.x()).arg(c.y()).arg(c.width()).arg(c.height());
    if (auto it = _opaqueInsets.find(key); it != _opaqueInsets.end()) return it.value();
    const QSize src = picture(path).size();
    const int right = src.width() - c.x() - c.width(), bottom = src.height() - c.y() - c.height();
    // Corners and edges are drawn row for row and column for column (nearest
    // neighbour, corners unscaled), so a band opaque in the picture is opaque drawn.
    std::optional<QMargins> rows, columns;
    // Trims top and bottom together until the full-width band is opaque, never past the centre. In
    // a 48x48 picture with centre 16,16,16,16 and corners transparent for 3 rows, t = 3 tests rows
    // 3 to 44 and gives margins 0,3,0,3.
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
    // Either band would contain the centre, so the centre alone is tried only when both failed.
    if (found.empty() && opaqueIn(path, c)) found.emplace_back(c.x(), c.y(), right, bottom);
    return _opaqueInsets.insert(key, found).value();
}

QPixmap PictureCache::scaled(const QString& path, QSize size, bool pixelArt, Qt::AspectRatioMode mode) {
    if (size.isEmpty()) return {};
    const QPixmap src = picture(path);
    if (src.isNull()) return {};
    // The key holds the size asked for; with an aspect-keeping mode the picture itself may be
    // smaller.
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
    // Strictly larger, so the middle keeps some width and height: with corners adding up to 32, a
    // 32-wide target fails and a 33-wide one fits.
    return target.width() > cornersW && target.height() > cornersH;
}

void drawNineSlice(QPainter& p, const QRectF& t, const QPixmap& src, QRect c) {
    if (src.isNull() || t.isEmpty()) return;
    p.save();
    // Smoothing would blend neighbouring pixels, and opaqueNineSliceInsets relies on opaque rows
    // and columns staying opaque.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (!nineSliceFits(src.size(), c, t.size())) {
        p.drawPixmap(t, src, QRectF(src.rect()));
        p.restore();
        return;
    }
    const double sw = src.width(), sh = src.height();
    const double l = c.x(), top = c.y(), r = sw - c.x() - c.width(), b = sh - c.y() - c.height();
    // Cut lines in the picture, then in the target. A 48-wide picture with a centre 16 wide at 16
    // has cuts 0, 16, 32, 48; on a target from 0 to 100 they land at 0, 16, 84, 100. The outer
    // columns keep their 16 pixels and the middle stretches to 68.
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
