#pragma once
// The resting title in one layer: the backdrop, the hero, kept pictures of the
// texts and buttons, the pointer's effects and the focus ring, painted together
// once per tick of one clock. The widgets stay where they are, for the pointer,
// the keys, the screen reader and the tests, but lie under this opaque layer,
// so nothing that moves near them makes them paint again: only a change of
// their own does, and then only into their kept picture. A control says its
// look has changed with a `lookChanged` signal, or Qt says so with an event
// (a press, the focus, a greyed state, a new size).
#include <vector>

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "ui/home/home_ambient_background.h"
#include "ui/navigation/focus_ring.h"

namespace vorn {

class HomeHeroArt;

class HomeStage : public HomePointerFxOverlay, public RingStandIn {
    Q_OBJECT
public:
    // Laid over the whole of `parent`, which holds the backdrop and the hero.
    HomeStage(HomePointerChannel* channel, HomeAmbientBackground* backdrop, HomeHeroArt* hero, QWidget* parent);
    ~HomeStage() override;
    // The controls painted from kept pictures, bottom to top, all above the hero.
    void setStills(const std::vector<QWidget*>& stills);
    void onFrame() override;
    void showRing(QWidget* target, QRect ring, QColor accent) override;
    // How many times a control's picture was taken, for tests.
    int picturesTaken() const { return _taken; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Still {
        QPointer<QWidget> widget;
        QImage picture;
        QRect at;  // where it was last drawn, in this layer
        bool stale = true;
    };
    // Where `w` shows in this layer, cut to the widgets that carry it; empty when hidden.
    QRect shownRect(const QWidget* w) const;
    QPoint origin(const QWidget* w) const;
    Still* stillOf(const QObject* w);
    void takePicture(Still& s);
    void paintBackdrop(QPainter& p, const QRegion& region);
    // Something beneath the moving effects changed there: repainted, and no longer kept.
    void changedBeneath(const QRegion& region);
    void noteAura();
    // Copies the rectangles of `region` (this layer's pixels) between two 32-bit pictures.
    static void copyBetween(uchar* to, qsizetype toStride, QPoint toShift, const uchar* from, qsizetype fromStride,
                            QPoint fromShift, const QRegion& region);
    void watch(QWidget* w);

    QPointer<HomeAmbientBackground> _backdrop;
    QPointer<HomeHeroArt> _hero;
    std::vector<Still> _stills;
    std::vector<QPointer<QWidget>> _watched;
    QPointer<QWidget> _ringTarget;
    QRect _ring;
    QColor _ringAccent;
    QImage _ringPicture;
    QString _ringKey;
    QRect _heroAt;  // where the hero was last drawn
    int _ticks = 0;
    int _taken = 0;
    QImage _frame;  // the backdrop, where the window's pixels cannot be reached
    // All but the orbit, trail, rings and focus ring, around where those can
    // draw, and where that picture still shows what lies there.
    static constexpr int kUnderMargin = 48;
    QImage _under;
    QRect _underAt;
    QRegion _underKept;
    QRect _auraWas;
    int _auraSeen = -1;
};

}  // namespace vorn
