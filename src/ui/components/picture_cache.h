#pragma once
// One cache of pictures for every widget. A picture is read from the bundle
// once; scaled nine-slices and fitted copies are kept by (path, size), so no
// widget reads a file or rescales art inside its paint.
//
// A page's own art (a fight's sprite sheets, a talk's portraits, an ending's
// picture) is held by the page through a PictureHold: it stays while any page
// holds it and goes, with every scaled copy of it, when the last one lets go.
// What no page holds (the kit's frames, the backdrops) is kept by its bytes,
// the least recently used going first, so an evening of many fights and talks
// does not gather every picture of the world.
//
// Paths come from data (item icons, portraits, sprite sheets): only plain
// relative paths below the bundle root are read; an absolute path, a ".."
// segment or a URL scheme is treated as a missing picture.
#include <vector>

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
    QPixmap picture(const QString& path);
    bool has(const QString& path) { return !picture(path).isNull(); }

    // Counted: a picture held twice stays until it is let go twice. Holding
    // reads the picture now, so the holder's paints find it.
    void hold(const QString& path);
    void letGo(const QString& path);
    int holdCount(const QString& path) const;

    // The picture drawn as a nine-slice into `size` device pixels, cached. The
    // centre slice is `centre` in the picture's own pixels. A picture too small
    // for its slice (or a target smaller than the corners) is stretched plainly.
    QPixmap nineSlice(const QString& path, QSize size, QRect centre);
    // The picture scaled to `size` (nearest neighbour when `pixelArt`).
    QPixmap scaled(const QString& path, QSize size, bool pixelArt, Qt::AspectRatioMode mode = Qt::IgnoreAspectRatio);

    // Whether every pixel of `part` of the picture is opaque; false when it is missing.
    bool opaqueIn(const QString& path, QRect part);
    // How far in from a drawn nine-slice's edges (with `centre` as its centre
    // slice) all is opaque, wherever the nine-slice fits: a band of whole rows and
    // a band of whole columns clear of the corners, else the centre slice; none
    // when that is not opaque either.
    std::vector<QMargins> opaqueNineSliceInsets(const QString& path, QRect centre);

    void clear();
    int entryCount() const { return static_cast<int>(_held.size() + _loose.size() + _derived.size()); }
    // Pictures no page holds: the kit's frames and the four backdrops with room
    // to spare, far from the whole world's sprite sheets and ending pictures.
    static constexpr qint64 looseBudgetBytes = 32 * 1024 * 1024;
    // Scaled copies are kept by the bytes they hold, the least recently used
    // going first. A window dragged through many sizes leaves a full-window
    // backdrop per size; counting entries let a few hundred of those stay.
    static constexpr qint64 derivedBudgetBytes = 24 * 1024 * 1024;
    // The copies one layer's screens ask for come to about two and a half full
    // windows of pixels (its backdrops at both map layouts; the panels keep their
    // frames in their own pictures), so a map toggle finds both layouts kept and a
    // change of layer scales its art once. A fixed budget that holds them at 1080p
    // makes a 4K window paint its art afresh at every map toggle.
    static constexpr int windowsKept = 3;
    void fitBudgetToWindow(QSize devicePixels);
    qint64 derivedBudget() const { return _derived.maxCost(); }
    qint64 derivedBytes() const { return _derived.totalCost(); }
    // What the pictures as read from the bundle hold, held or not.
    qint64 pictureBytes() const { return _heldBytes + _loose.totalCost(); }

private:
    PictureCache();
    QString _root;
    struct Held {
        QPixmap picture;
        int count = 0;
        bool read = false;
    };
    QHash<QString, Held> _held;
    qint64 _heldBytes = 0;
    QCache<QString, QPixmap> _loose{looseBudgetBytes};
    QCache<QString, QPixmap> _derived{derivedBudgetBytes};
    QHash<QString, bool> _opaque;
    QHash<QString, std::vector<QMargins>> _opaqueInsets;
    QPixmap keepDerived(const QString& key, const QPixmap& picture);
    QPixmap read(const QString& path) const;
    void dropCopiesOf(const QString& path);
};

// The pictures one page holds in the cache, let go when it is destroyed (or
// when the page lets them go itself). Keeping a path twice holds it once.
class PictureHold {
public:
    PictureHold() = default;
    ~PictureHold() { letGoAll(); }
    PictureHold(const PictureHold&) = delete;
    PictureHold& operator=(const PictureHold&) = delete;

    void keep(const QString& path);
    void letGoAll();
    const std::vector<QString>& paths() const { return _paths; }

private:
    std::vector<QString> _paths;
};

// Draws `source` into `target` as a nine-slice without smoothing. When the
// target is not larger than the corners or the slice does not fit inside the
// source, the whole picture is stretched instead.
void drawNineSlice(QPainter& painter, const QRectF& target, const QPixmap& source, QRect centre);
bool nineSliceFits(QSize source, QRect centre, QSizeF target);

}  // namespace vorn
