#pragma once
// An item's picture flying from a point of the window into the status bar's
// bag: 450 ms, shrinking as it lands. It covers the window without taking
// input; whoever placed it removes it when it reports.
#include <functional>
#include <optional>

#include <QPointF>
#include <QWidget>

class QVariantAnimation;

namespace vorn {

class ItemFlyToBag : public QWidget {
    Q_OBJECT
public:
    static constexpr int durationMs = 450;
    // `start` and `end` are in the coordinates of `parent` (the window).
    ItemFlyToBag(QString emoji, std::optional<QString> iconAsset, QPointF start, QPointF end,
                 std::function<void()> onDone, QWidget* parent);
    QPointF position() const;
    double scale() const;
    double progress() const { return _t; }
    // Stops the flight at one point of its run, never to report (the gallery draws it there).
    void holdAt(double t);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _emoji;
    std::optional<QString> _icon;
    QPointF _start, _end;
    std::function<void()> _onDone;
    QVariantAnimation* _anim;
    double _t = 0;
    bool _held = false;
};

// The scale of a flight at a point of its run: 1.2 down to 0.85 over the first
// 70 %, then down to 0.4, on an ease-in clock.
double flightScaleAt(double t);

}  // namespace vorn
