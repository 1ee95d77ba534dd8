#pragma once
// The compass pad of the dock: four arrows over the skin's ring, north, west,
// east and south on their edges. Each arrow's hit square is at least 40 px.
#include <functional>
#include <optional>

#include <QWidget>

#include "domain/models/enums.h"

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

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    std::optional<Direction> hit(QPointF p) const;
    std::function<void(Direction)> _onMove;
    bool _enabled = true;
    double _w = 112;
    std::optional<Direction> _pressed;
};

}  // namespace vorn
