#pragma once
// The fog map of the shown layer: tabs for the layers the player has seen, the
// explored count, the canvas, and buttons for exits that lead to another
// layer. Tapping a room one move away, or a portal, walks there through the
// controller, under the same gate as a typed direction.
#include <optional>
#include <vector>

#include "domain/map_service.h"
#include "ui/components/game_panel.h"

namespace vorn {

class GameButton;
class GameController;
class MapGraphCanvas;

class VornMapPanel : public GamePanel {
    Q_OBJECT
public:
    explicit VornMapPanel(GameController& controller, QWidget* parent = nullptr);

    // Asks the map service for a fresh view of the shown layer.
    void refresh();
    MapGraphCanvas* canvas() const { return _canvas; }
    const std::vector<GameButton*>& tabs() const { return _tabs; }
    const std::vector<GameButton*>& portalButtons() const { return _portals; }
    QString exploredText() const;
    // The panel's keys: Shift+arrows pan, + and - zoom.
    bool handleMapKey(int key, Qt::KeyboardModifiers mods);
    void tapCanvas(QPointF canvasPoint);

    static QString exitGlyph(Direction d);

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void syncLayerCamera(MapLayer layer);
    void relayout();
    void onPortalTap(const MapPortal& portal);

    GameController& _controller;
    MapService _service;
    MapGraphCanvas* _canvas;
    GameOutlinedText* _explored;
    std::vector<GameButton*> _tabs;
    std::vector<GameButton*> _portals;
    std::vector<MapLayer> _tabLayers;
    std::vector<MapPortal> _portalList;
    std::optional<MapLayer> _cameraLayer;
    QRectF _area;
};

}  // namespace vorn
