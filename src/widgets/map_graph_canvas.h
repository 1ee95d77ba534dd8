#pragma once
// The map's canvas: rooms as discs with their emoji or short name, links under
// them, the player's room ringed in gold and rooms one move away in green. It
// pans with a drag (and the panel's keys), zooms with the wheel and a pinch
// about the pointer, and reports a tap as a canvas point.
#include <functional>

#include <QWidget>

#include "ui/exploration/map_camera.h"

namespace vorn {

class MapGraphCanvas : public QWidget {
    Q_OBJECT
public:
    explicit MapGraphCanvas(QWidget* parent = nullptr);

    // A new view repaints; new bounds apply at the next camera change.
    void setView(MapViewModel view);
    const MapViewModel& view() const { return _view; }
    QRectF bounds() const { return _bounds; }
    QSizeF canvasSize() const { return mapCanvasSize(_bounds); }
    const MapCamera& camera() const { return _camera; }
    // Writes the camera, clamped.
    void setCamera(const MapCamera& camera);
    // Puts the player's room in the middle; `keepZoom` keeps the player's zoom, else scale 1.
    void centreOnHere(bool keepZoom = false);
    // While a press is held on the canvas the player is panning: nothing moves the camera then.
    bool panning() const { return _pressed; }
    void panBy(QPointF delta);
    void zoomAt(double dy, QPointF viewPoint);
    std::function<void(QPointF canvasPoint)> onTap;
    // Called after the canvas took a new size, so its owner can bring the hero back in view.
    std::function<void()> onResized;

    // Paints a view with a camera: the benchmark and the gallery call it too.
    static void paintGraph(QPainter& p, const MapViewModel& view);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    bool event(QEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    MapViewModel _view;
    QRectF _bounds;
    MapCamera _camera;
    QPointF _pressAt, _lastAt;
    bool _pressed = false, _dragging = false;
};

}  // namespace vorn
