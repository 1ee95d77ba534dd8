#pragma once
// The hero picture of the title with a slow breathing motion and a warm glow;
// the pixel tower takes its place, with the same motion, when the picture
// cannot be loaded.
#include <map>
#include <utility>

#include <QImage>
#include <QRegion>
#include <QString>
#include <QTransform>
#include <QWidget>


class QPainter;

namespace vorn {

class ShownFrameTimer;

// Answers the device pixels it may have touched.
QRegion paintHeroGlow(class QPainter& p, QSizeF box, double size, double phase);

class HomeHeroArt : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* picturePath = "assets/images/home/vorn_vezaz_hero.png";
    static constexpr int swingMs = 4000;  // one way; the motion runs forth and back
    // A slow breath: it moves well under half a pixel a frame at 10 frames a
    // second, which are as smooth to the eye as 60. Every third tick of the
    // backdrop's clock, so both are painted in one pass.
    static constexpr int frameMs = 33;
    static constexpr int ticksPerFrame = 3;

    explicit HomeHeroArt(double size, QWidget* parent = nullptr);
    void setArtSize(double size);
    bool imageFailed() const { return _imageFailed; }
    // 0..1..0 over two swings.
    double phase() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool ticking() const;
    // For a layer above that paints this picture on its own clock: this
    // widget's clock stops, and each `step` is one of its frames, answering
    // the logical area that changed.
    void setDriven(bool driven);
    QRegion step() { return drawFrame(phase()); }
    // The frame shown now, drawn first when there is none of this size.
    const QImage& picture();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // Draws the frame of `phase` into the kept picture; answers the logical
    // area whose pixels differ from the frame it replaces (all of it when the
    // size changed).
    QRegion drawFrame(double phase);
    QSizeF box() const;
    QSize keptArtSize() const;
    // From the figure's box to the widget as it breathes at `phase`.
    QTransform breath(double phase) const;
    // Where the figure stands at `phase`, in device pixels.
    QRect figurePlace(double phase) const;
    void paintFigure(QPainter& p, QRect place);
    double _size;
    bool _imageFailed = false;
    qint64 _startedAt;
    ShownFrameTimer* _timer;
    QImage _art;  // the figure (or the tower) at rest, once per size
    QString _artKey;
    // _art stretched to each size its place has taken, in device pixels. A breath at
    // 1080p takes about twenty sizes, its width and its height each stepping a pixel
    // at their own moments: the whole of it is kept up to this many bytes, beyond
    // which a window that large starts afresh.
    static constexpr qsizetype kStretchedBytes = 16 << 20;
    std::map<std::pair<int, int>, QImage> _stretched;
    qsizetype _stretchedBytes = 0;
    QString _stretchedKey;
    QImage _figure;  // the figure alone at _figurePlace
    QRect _figurePlace;
    QImage _frame;  // the whole widget at _framePhase
    QImage _previous;  // the frame before it, kept to be drawn over next
    QRegion _glowReach;  // what the glow of _frame covers, in device pixels
    double _framePhase = -1;
    int _ticks = 0;
};

}  // namespace vorn
