#pragma once
// The hero picture of the title with a slow breathing motion and a warm glow;
// the pixel tower takes its place, with the same motion, when the picture
// cannot be loaded.
#include <QWidget>

#include "ui/components/keyed_picture.h"

namespace vorn {

class ShownFrameTimer;

void paintHeroGlow(class QPainter& p, QSizeF box, double size, double phase);

class HomeHeroArt : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* picturePath = "assets/images/home/vorn_vezaz_hero.png";
    static constexpr int swingMs = 4000;  // one way; the motion runs forth and back
    // A slow breath: 30 frames a second are as smooth to the eye.
    static constexpr int frameMs = 33;

    explicit HomeHeroArt(double size, QWidget* parent = nullptr);
    void setArtSize(double size);
    bool imageFailed() const { return _imageFailed; }
    // 0..1..0 over two swings.
    double phase() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool ticking() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double _size;
    bool _imageFailed = false;
    qint64 _startedAt;
    ShownFrameTimer* _timer;
    KeyedPicture _art;
};

}  // namespace vorn
