#pragma once
// The map panel's camera: a uniform scale and a translation over the canvas,
// held so that the node bounds always cover (or centre in) the viewport, and
// the tap test that picks the room a tap meant.
#include <optional>

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include "domain/map_service.h"

namespace vorn {

struct MapCamera {
    static constexpr double minScale = 0.45;
    static constexpr double maxScale = 3.0;
    double scale = 1.0;
    QPointF translation{0, 0};

    QPointF toCanvas(QPointF viewPoint) const { return (viewPoint - translation) / scale; }
    QPointF toView(QPointF canvasPoint) const { return canvasPoint * scale + translation; }
    bool nearlyEqual(const MapCamera& o) const;
};

double mapNodeRadius(const MapNode& node);
// The rectangle every node and its margin lie in; (0,0)-(400,320) without nodes.
QRectF mapNodeBounds(const MapViewModel& view);
// The canvas: at least 400 x 320 and at most 2400 x 2400.
QSizeF mapCanvasSize(const QRectF& bounds);
// Pulls the camera back so no more empty space shows than the bounds allow.
MapCamera clampCamera(const MapCamera& camera, const QRectF& bounds, QSizeF viewport);
// The camera at `scale` (1 unless the player zoomed) with the player's room, else
// the bounds' centre, in the middle as far as the bounds allow.
MapCamera centredCamera(const MapViewModel& view, const QRectF& bounds, QSizeF viewport, double scale = 1.0);
// A wheel step: scrolling down (positive dy) zooms out about the pointer. None at a limit.
std::optional<MapCamera> wheelZoom(const MapCamera& camera, double dy, QPointF viewPoint, const QRectF& bounds,
                                   QSizeF viewport);
// The node a tap at a canvas point meant: reachable rooms first, then others,
// the player's room last; the nearer among equals, the earlier at equal distance.
const MapNode* mapNodeAt(const MapViewModel& view, QPointF canvasPoint);

}  // namespace vorn
