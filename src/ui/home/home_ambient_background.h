#pragma once
// The title screen's living backdrop, drawn by code: a dark gradient with
// drifting fog, three particle layers that swirl away from the pointer and
// glow near it, film grain and a vignette; and, in front of the title content,
// the pointer's own aura, orbit, trail and rings. Both layers follow one
// pointer channel fed by the title screen, each with its own copy of the
// smoothing, and each runs its own 16 s loop on the frame clock. They only
// tick while the title can be seen, and only repaint where something moved.
#include <array>
#include <optional>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRegion>
#include <QWidget>

#include "services/observable.h"

namespace vorn {

class ShownFrameTimer;

struct HomePointerSample {
    QPointF position;  // in the coordinates of the whole screen
    bool down = false;  // taken at a press
};

// The latest pointer sample, or none; every store notifies.
class HomePointerChannel : public Observable {
public:
    void set(std::optional<HomePointerSample> sample) {
        _sample = sample;
        notifyListeners();
    }
    const std::optional<HomePointerSample>& sample() const { return _sample; }

private:
    std::optional<HomePointerSample> _sample;
};

// The smoothing both layers run: a lagging position, its velocity, and how
// present and lively the pointer is, so effects fade in and out instead of
// jumping with the raw input.
struct HomePointerMotion {
    std::optional<QPointF> target;
    std::optional<QPointF> smoothed;
    QPointF velocity;  // pixels per frame, times 18
    double presence = 0;
    double energy = 0;

    void onSample(const std::optional<HomePointerSample>& sample);
    void tick();  // once per displayed frame
};

// What one frame of either layer is drawn from.
struct HomeBackdropFrame {
    double phase = 0;  // 0..1 over the 16 s loop
    std::optional<QPointF> pointer;
    double presence = 0;
    QPointF velocity;
    double energy = 0;

    static HomeBackdropFrame of(double phase, const HomePointerMotion& m);
    bool operator==(const HomeBackdropFrame&) const = default;
};

// A mote of a frame, in device pixels, with the box it can touch.
struct HomeDisc {
    QPointF centre;
    double radius;
    QColor color;
    QRect rect;
};

// Renders the backdrop into an image of any size (logical size = image size
// over its device pixel ratio). Keeps the parts that depend on the size only,
// and a picture of everything but the particles.
class HomeAmbientRenderer {
public:
    // The whole frame, drawn afresh.
    void render(QImage& target, const HomeBackdropFrame& frame);
    // Turns the frame this renderer drew last into `frame`, touching only what
    // moved; answers the device pixels that changed. Any other picture handed
    // in is drawn afresh and answered whole.
    QRegion advance(QImage& target, const HomeBackdropFrame& frame);
    // For a layer that paints the backdrop with what lies over it, into its
    // window's own pixels, with no picture of the backdrop alone: `step` brings
    // the fog, grain and motes to `frame` and answers the device pixels that
    // changed (all of them the first time); `paint` then draws the backdrop of
    // that frame into `bits` wherever `rects` ask, `shift` from its own device
    // pixels to the target's.
    QRegion step(QSize devSize, double dpr, const HomeBackdropFrame& frame);
    void paint(uchar* bits, qsizetype stride, QPoint shift, const std::vector<QRect>& rects);
    bool ready() const { return !_fresh && !_static.isNull(); }
    QSize size() const { return _size; }
    // What the size-bound tables and the kept picture hold.
    // What changed is answered in cells of this many device pixels.
    void setRepaintCells(int cells) { _cells = cells; }
    qint64 keptBytes() const {
        return _static.sizeInBytes() + qint64(_keep.size()) + qint64(_base.size() * sizeof(double));
    }

private:
    void prepare(QSize devSize, double dpr);
    void fillRow(int y);
    // Brings the kept picture, the grain and the motes to `frame`; adds to
    // `dirty` what changed in device pixels. True: everything changed.
    bool stepState(QSize devSize, double dpr, const HomeBackdropFrame& frame, std::vector<QRect>& dirty);
    QSize _size;
    double _dpr = 0;
    std::vector<double> _base;     // the gradient's colour per device row, as r, g, b
    std::vector<quint8> _keep;     // what the vignette leaves of each device pixel (255: all), rows of width
    std::vector<int> _clearFrom, _clearTo;  // per row, the span the vignette leaves alone
    QImage _static;                 // gradient, fog, grain and vignette
    std::vector<QRgb> _rowColor;    // the gradient and fog colour of each row of _static
    std::vector<QPoint> _grain;     // device pixels of grain, by row
    int _grainSide = 1;
    int _grainSeed = -1;
    std::vector<HomeDisc> _discs;   // the motes of the last frame
    qint64 _targetKey = 0;
    bool _fresh = true;
    int _cells = 8;
};

void paintHomePointerFx(class QPainter& p, QSizeF size, const HomeBackdropFrame& frame);

// A frame's orbit, trail and rings (not the aura) in a picture of the square
// they can reach, with what they touched, in logical pixels of the window.
struct HomePointerFxPicture {
    QImage image;  // premultiplied, at the device pixel ratio asked for; none without a pointer
    QPoint origin;
    std::vector<QRect> touched;
};
// The last frame's picture handed in as `previous` is drawn over instead of a
// new one when it has the right size, and only what it touched is cleared
// when it also sits in the same place.
HomePointerFxPicture renderHomePointerFx(QSizeF size, const HomeBackdropFrame& frame, double dpr,
                                         HomePointerFxPicture previous = {});

// Where the pointer effects of a frame can draw (nothing without a pointer);
// without the aura, only where the orbit, trail and rings reach.
QRectF homePointerFxBounds(QSizeF size, const HomeBackdropFrame& frame, bool withAura = true);

// The two layers, on one clock so they change in the same pass. Each ticks its
// smoothing as often as 60 Hz frames would (it is counted in them) and
// repaints what its frame changed, while it can be seen. The pointer's orbit
// sweeps a few pixels a frame and draws on every tick, 30 frames a second; the
// backdrop's motes and fog drift a pixel or so a frame at 10, which the eye
// cannot tell from more. Each backdrop frame repaints hundreds of scattered
// squares through every layer above them, the dearest paint of the title.
class HomeBackdropLayer : public QWidget {
    Q_OBJECT
public:
    HomeBackdropLayer(HomePointerChannel* channel, QWidget* parent, int ticksPerFrame);
    ~HomeBackdropLayer() override;
    void setChannel(HomePointerChannel* channel);
    const HomePointerMotion& motion() const { return _motion; }
    HomeBackdropFrame frame() const;
    bool ticking() const;
    static constexpr int loopMs = 16000;
    static constexpr int tickMs = 33;
    // One frame as the clock would run it.
    virtual void onFrame() = 0;

protected:
    void tickMotion();
    HomePointerChannel* _channel = nullptr;
    Observable::ListenerId _listener = 0;
    HomePointerMotion _motion;
    ShownFrameTimer* _timer;
    int _ticksPerFrame, _smoothingTicks, _ticks = 0;
    qint64 _startedAt;
};

class HomeAmbientBackground : public HomeBackdropLayer {
    Q_OBJECT
public:
    explicit HomeAmbientBackground(HomePointerChannel* channel, QWidget* parent = nullptr);
    void onFrame() override;
    // Its picture and the renderer's: none while it is hidden.
    qint64 keptBytes() const { return _image.sizeInBytes() + _renderer.keptBytes(); }
    // For a layer above that paints the backdrop itself, with what lies over
    // it, on its own clock: this layer's clock stops and its picture goes.
    // Each `stepDriven` is one of its frames, answering the logical area that
    // changed; `paintDriven` draws the frame of now into the layer's target,
    // wherever `rects` (device pixels of this widget) ask.
    void setDriven(bool driven);
    QRegion stepDriven();
    void paintDriven(uchar* bits, qsizetype stride, QPoint shift, const std::vector<QRect>& rects);
    // Makes the kept parts for the frame of now when there are none of this
    // size (shown again, resized); true when it did.
    bool prepareDriven();

protected:
    void paintEvent(QPaintEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    // Brings the picture to the frame of now; answers the logical area that changed.
    QRegion advance();
    // The picture of the frame of now, drawn whole when the size has changed.
    const QImage& picture();
    QSize deviceSize() const;
    HomeAmbientRenderer _renderer;
    QImage _image;
    bool _driven = false;
};

class HomePointerFxOverlay : public HomeBackdropLayer {
    Q_OBJECT
public:
    explicit HomePointerFxOverlay(HomePointerChannel* channel, QWidget* parent = nullptr);
    void onFrame() override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    // One frame: answers what changed.
    QRegion step();
    // The aura and the effects over what `p` has drawn, where `region` asks.
    void paintEffects(QPainter& p, const QRegion& region);
    // Each apart: the aura, which stays put while the pointer rests, and the
    // orbit, trail and rings, which move on every frame.
    void paintAura(QPainter& p, const QRegion& region);
    void paintMoving(QPainter& p, const QRegion& region);
    // Brings what is painted to the frame of now, if no frame has yet.
    void ensureAdvanced() {
        if (!_advanced) advance(frame());
    }
    // What the aura covers, and a count of its changes.
    QRect auraRect() const { return _auraRect; }
    int auraChanges() const { return _auraChanges; }
    // Where the orbit, trail and rings of the last frame can draw.
    QRect movingReach() const { return _fx.image.isNull() ? QRect() : QRect(_fx.origin, _fx.image.deviceIndependentSize().toSize()); }
    // A frame repaints cells of this many pixels around what it touched; 0: one rectangle.
    void setRepaintCells(int cells) { _cells = cells; }

private:
    // Brings what is painted to `frame`; answers what changed.
    QRegion advance(const HomeBackdropFrame& frame);
    bool _advanced = false;
    int _cells = 0;
    HomePointerFxPicture _fx;  // the moving effects of the last frame
    // Cells around what they touched: the rest of their picture is clear, and
    // blending a clear pixel changes nothing.
    QRegion _fxShown;
    QRect _auraRect;  // what the aura covers
    std::array<int, 4> _auraShown{};  // the aura painted, as auraLook answers it
    QPointF _auraAt;
    double _auraOpacity = 0;
    int _auraChanges = 0;
};

}  // namespace vorn
