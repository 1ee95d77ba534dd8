#pragma once
// The compass pad of the dock: four arrows over the skin's ring, north, west,
// east and south on their edges. Each arrow's hit square is at least 40 px.
// The pad paints and takes the clicks itself; each arrow also has a button child
// over its hit square that assistive technology sees (named, enabled or not) and
// can press.
#include <functional>
#include <optional>

#include <QWidget>

#include "domain/models/enums.h"

class QAbstractButton;

namespace vorn {

class DirectionPad : public QWidget {
    Q_OBJECT
public:
    DirectionPad(std::function<void(Direction)> onMove, QWidget* parent = nullptr);
    void setPadEnabled(bool enabled);
    bool padEnabled() const { return _enabled; }
    void setPadWidth(double w);
    // The hit square of an arrow, in the pad's coordinates.
    QRectF hitRect(Direction d) const;
    QRectF iconRect(Direction d) const;
    double iconSize() const;
    QSize sizeHint() const override;
    // The accessible button of an arrow.
    QAbstractButton* arrowButton(Direction d) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    std::optional<Direction> hit(QPointF p) const;
    void step(Direction d);
    std::function<void(Direction)> _onMove;
    QAbstractButton* _arrows[4] = {};
    bool _enabled = true;
    double _w = 112;
    std::optional<Direction> _pressed;
};

}  // namespace vorn
