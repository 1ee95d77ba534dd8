#pragma once
// One cache of pictures for every widget. A picture is read from the bundle
// once; scaled nine-slices and fitted copies are kept by (path, size), so no
// widget reads a file or rescales art inside its paint.
//
// Paths come from data (item icons, portraits, sprite sheets): only plain
// relative paths below the bundle root are read; an absolute path, a ".."
// segment or a URL scheme is treated as a missing picture.
#include <QCache>
#include <QHash>
#include <QImage>
#include <QMargins>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;
class QRectF;

namespace vorn {

class PictureCache {
public:
    static PictureCache& instance();

    // The folder that holds assets/. Clears the cache.
    void setRoot(const QString& root);
    const QString& root() const { return _root; }

    static bool isSafeBundlePath(const QString& path);

    // Null when the picture is missing, unsafe or does not decode.
    const QPixmap& picture(const QString& path);
    bool has(const QString& path) { return !picture(path).isNull(); }

    // The picture drawn as a nine-slice into `size` device pixels, cached. The
    // centre slice is `centre` in the picture's own pixels. A picture too small
    // for its slice (or a target smaller than the corners) is stretched plainly.
    QPixmap nineSlice(const QString& path, QSize size, QRect centre);
    // The picture scaled to `size` (nearest neighbour when `pixelArt`).
    QPixmap scaled(const QString& path, QSize size, bool pixelArt, Qt::AspectRatioMode mode = Qt::IgnoreAspectRatio);

    // Whether every pixel of `part` of the picture is opaque; false when it is missing.
    bool opaqueIn(const QString& path, QRect part);

    void clear();
    int entryCount() const { return static_cast<int>(_pictures.size() + _derived.size()); }
    // Scaled copies are kept by the bytes they hold, the least recently used
    // going first. A window dragged through many sizes leaves a full-window
    // backdrop per size; counting entries let a few hundred of those stay.
    static constexpr qint64 derivedBudgetBytes = 128 * 1024 * 1024;
    // The screens' art at one window size is about eight full windows of pixels
    // (backdrops, and the panels at both map layouts); a fixed budget that holds
    // them at 1080p makes a 4K window paint its art afresh at every map toggle.
    static constexpr int windowsKept = 16;
    void fitBudgetToWindow(QSize devicePixels);
    qint64 derivedBudget() const { return _derived.maxCost(); }
    qint64 derivedBytes() const { return _derived.totalCost(); }

private:
    PictureCache();
    QString _root;
    QHash<QString, QPixmap> _pictures;
    QCache<QString, QPixmap> _derived{derivedBudgetBytes};
    QHash<QString, bool> _opaque;
    QPixmap keepDerived(const QString& key, const QPixmap& picture);
};

// Draws `source` into `target` as a nine-slice without smoothing. When the
// target is not larger than the corners or the slice does not fit inside the
// source, the whole picture is stretched instead.
void drawNineSlice(QPainter& painter, const QRectF& target, const QPixmap& source, QRect centre);
bool nineSliceFits(QSize source, QRect centre, QSizeF target);

}  // namespace vorn
