#pragma once
// The fog map of the shown layer: tabs for the layers the player has seen, the
// explored count, the canvas, and buttons for exits that lead to another
// layer. Tapping a room one move away, or a portal, walks there through the
// controller, under the same gate as a typed direction.
#include <optional>
#include <vector>

#include "domain/map_service.h"
#include "ui/components/game_panel.h"
#include "ui/exploration/panel_backdrop.h"

namespace vorn {

class GameButton;
class GameController;
class MapGraphCanvas;
class MapHeaderStrip;

class VornMapPanel : public GamePanel {
    Q_OBJECT
public:
    explicit VornMapPanel(GameController& controller, QWidget* parent = nullptr);

    // Asks the map service for a fresh view of the shown layer.
    void refresh();
    MapGraphCanvas* canvas() const { return _canvas; }
    MapHeaderStrip* header() const { return _header; }
    const std::vector<GameButton*>& tabs() const { return _tabs; }
    const std::vector<GameButton*>& portalButtons() const { return _portals; }
    // The row of portal buttons over the canvas; it scrolls sideways when they do not fit.
    MapHeaderStrip* portalBar() const { return _portalBar; }
    QWidget* exploredLabel() const;
    QString exploredText() const;
    // The panel's keys: Shift+arrows pan, + and - zoom.
    bool handleMapKey(int key, Qt::KeyboardModifiers mods);
    void tapCanvas(QPointF canvasPoint);

    static QString exitGlyph(Direction d);
    // The least height at which the panel still shows the current room whole with
    // the links to its neighbours: its tightest frame and tab row over such a canvas.
    static int leastUsefulHeight();
    static constexpr int leastUsefulCanvas = 72;

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    // The hero is kept in view: after a move, a layer change, a resize and whenever
    // the panel is shown again, unless the player holds the canvas at that moment.
    void followHero(const GameSession& s, MapLayer layer);
    void requestCentre(bool resetZoom);
    void centreNow();
    void rebuildTabs(const GameSession& s, const std::vector<MapLayer>& layers, MapLayer shown);
    void rebuildPortals(const GameSession& s);
    void relayout();
    void showShownTab();
    void onPortalTap(const MapPortal& portal);

    GameController& _controller;
    MapService _service;
    MapGraphCanvas* _canvas;
    MapHeaderStrip* _header;
    MapHeaderStrip* _portalBar;
    GameOutlinedText* _explored;
    std::vector<GameButton*> _tabs;
    std::vector<double> _tabWidths;  // each tab as wide as its name needs, the header scrolls
    std::vector<GameButton*> _portals;
    std::vector<MapLayer> _tabLayers;
    std::vector<MapPortal> _portalList;
    bool _portalsInCombat = false;
    std::optional<MapLayer> _tabsShown;
    QRgb _exploredInk = 0;
    std::optional<MapLayer> _cameraLayer;
    std::string _cameraRoom;
    bool _centrePending = false;
    bool _centreResetsZoom = false;
    QRectF _area;
    PanelBackdrop _backdrop{GamePanel::Look{true, true, true, 0.52, std::nullopt}};
};

}  // namespace vorn
