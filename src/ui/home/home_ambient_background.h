#pragma once
// The title screen's living backdrop, drawn by code on every frame: a dark
// gradient with drifting fog, three particle layers that swirl away from the
// pointer and glow near it, film grain and a vignette; and, in front of the
// title content, the pointer's own aura, orbit, trail and rings. Both layers
// follow one pointer channel fed by the title screen, each with its own copy
// of the smoothing, and each runs its own 16 s loop on the frame clock.
#include <optional>

#include <QImage>
#include <QPointF>
#include <QWidget>

#include "services/observable.h"

class QTimer;

namespace vorn {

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

// Renders the backdrop into an image of any size (logical size = image size
// over its device pixel ratio). Keeps the parts that depend on the size only.
class HomeAmbientRenderer {
public:
    void render(QImage& target, const HomeBackdropFrame& frame);

private:
    void prepare(QSize devSize, double dpr);
    QSize _size;
    double _dpr = 0;
    std::vector<double> _base;     // the gradient's colour per device row, as r, g, b
    std::vector<quint8> _keep;     // what the vignette leaves of each device pixel (255: all), rows of width
    std::vector<int> _clearFrom, _clearTo;  // per row, the span the vignette leaves alone
};

void paintHomePointerFx(class QPainter& p, QSizeF size, const HomeBackdropFrame& frame);

// The two layers. Each ticks its smoothing and repaints once per frame.
class HomeBackdropLayer : public QWidget {
    Q_OBJECT
public:
    HomeBackdropLayer(HomePointerChannel* channel, QWidget* parent);
    ~HomeBackdropLayer() override;
    void setChannel(HomePointerChannel* channel);
    const HomePointerMotion& motion() const { return _motion; }
    HomeBackdropFrame frame() const;
    static constexpr int loopMs = 16000;

protected:
    void onFrame();
    HomePointerChannel* _channel = nullptr;
    Observable::ListenerId _listener = 0;
    HomePointerMotion _motion;
    QTimer* _timer;
    qint64 _startedAt;
};

class HomeAmbientBackground : public HomeBackdropLayer {
    Q_OBJECT
public:
    explicit HomeAmbientBackground(HomePointerChannel* channel, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    HomeAmbientRenderer _renderer;
    QImage _image;
};

class HomePointerFxOverlay : public HomeBackdropLayer {
    Q_OBJECT
public:
    explicit HomePointerFxOverlay(HomePointerChannel* channel, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace vorn
