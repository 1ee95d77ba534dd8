#pragma once
// The hero's timed skill: a needle sweeps to and fro along a track whose right end
// carries the bright zone of the perfect band. A tap on the track, the strike
// button or the screen's Enter stops it once; the stop's place is the power.
// The needle follows the screens' frame clock, so a test can strike at a known time.
#include <functional>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "ui/components/keyed_picture.h"

namespace vorn {

class GameButton;
class ShownFrameTimer;
class SweepUnderlay;

struct CombatChargeMeterSpec {
    QString hint;
    QString strikeLabel;
    QString cancelLabel;
    std::function<void(double)> onStrike;
    std::function<void()> onCancel;
    int sweepDurationMs = 1700;
};

class CombatChargeMeter : public QWidget {
    Q_OBJECT
public:
    CombatChargeMeter(CombatChargeMeterSpec spec, QWidget* parent = nullptr);
    ~CombatChargeMeter() override;
    // A rebuild: a new sweep time is taken on without restarting the needle.
    void setSpec(CombatChargeMeterSpec spec);

    // The needle's place 0..1 now, and the track's pure rule behind it.
    double sweepValue() const;
    static double sweepValueAt(double elapsedSweeps);
    void strike();
    bool struck() const { return _struck; }
    int sweepDurationMs() const { return _spec.sweepDurationMs; }
    GameButton* cancelButton() const { return _cancel; }
    GameButton* strikeButton() const { return _strike; }
    QRectF trackRect() const { return _track; }
    // The needle box's left edge on a strip of width W (kept inside the strip).
    static double needleLeft(double stripWidth, double needleWidth, double value);
    static bool inBrightZone(double value);
    bool ticking() const;
    // One sweep frame, as the frame clock runs it; a test that steps the clock by hand calls it.
    void sweepFrame();
    // The kept picture of what lies under the needle's sweep, when the meter lies over
    // a screen that covers it; none for a meter on its own.
    SweepUnderlay* sweepUnderlay() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    double phaseNow() const;
    void relayout();
    // The frame, its halo, the bar and the bright zone, which never move; and the
    // needle with its glow at `value`.
    void paintTrack(QPainter& p) const;
    void paintNeedleAt(QPainter& p, double value) const;
    // The dim and the track over `area`, under everything that moves; and the needle
    // and the hint, over them.
    void paintGround(QPainter& p, const QRect& area) const;
    void paintOver(QPainter& p, const QRegion& area, double value) const;
    // Whether this paint goes to the window's backing store, not into a grab.
    bool paintsOnScreen() const;
    void paintTrackFrame(QPainter& p, const QRectF& strip, double barHeight) const;
    void paintNeedle(QPainter& p, const QRectF& needle) const;
    QRectF needleRect(const QRectF& strip, double barHeight, double value) const;
    void placeUnderlay();
    // How far past the needle a sweep frame repaints, for the few ms until its paint.
    double sweepLead() const;
    // Room around the strip and the needle for their halos.
    static constexpr double kHaloMargin = 20;

    CombatChargeMeterSpec _spec;
    bool _struck = false;
    double _struckValue = 0;
    qint64 _anchorMs;
    double _anchorPhase = 0;
    ShownFrameTimer* _timer;
    mutable KeyedPicture _trackPicture;
    mutable KeyedPicture _needlePicture;
    mutable KeyedPicture _hintPicture;
    GameButton* _cancel;
    GameButton* _strike;
    QRectF _column, _hintRect, _track;
    QRect _needleShown;  // what the last sweep frame repainted
    QRect _sweepReach;   // all a needle frame can repaint, wherever the needle is
    QPointer<SweepUnderlay> _under;
    double _barHeight = 44;
    // Taken at each layout: a needle frame asks for them sixty times a second, and
    // the scale is looked up through the widgets above.
    double _scale = 1;
    double _needleWidth = 26;
    QRect _trackPlace;  // the track's kept picture
    QString _trackKey, _needleKey, _hintKey;
};

}  // namespace vorn
