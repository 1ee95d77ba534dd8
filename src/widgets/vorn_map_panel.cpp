#include "widgets/vorn_map_panel.h"

#include <QPainter>
#include <QPointer>

#include "l10n/app_localizations.h"
#include "ui/exploration/exploration_model.h"
#include "state/game_controller.h"
#include "support/clamp.h"
#include "ui/components/game_button.h"
#include "ui/components/picture_cache.h"
#include "ui/layout/landscape_layout.h"
#include "ui/ui_timing.h"
#include "widgets/map_graph_canvas.h"
#include "widgets/map_header_strip.h"

namespace vorn {
namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }
constexpr double kTabW = 56;
constexpr double kChip = 34.6;  // the chip height for a 56 px chip
constexpr double kPortalW = 88;
constexpr double kCompactBelow = 160;
constexpr double kCompactChip = 28;  // the least a chip is drawn at
constexpr double kCompactPadH = 8, kCompactPadV = 4, kCompactGap = 4;

}  // namespace

VornMapPanel::VornMapPanel(GameController& controller, QWidget* parent)
    : GamePanel(parent), _controller(controller), _canvas(new MapGraphCanvas(this)),
      _header(new MapHeaderStrip(this)), _portalBar(new MapHeaderStrip(this)),
      _explored(new GameOutlinedText(QString(), TextStyle{}, this)) {
    setObjectName(QStringLiteral("map-panel"));
    setDark(true);
    setBorder(true);
    setTextured(true);
    setFrameOpacity(0.52);
    _canvas->onTap = [this](QPointF p) { tapCanvas(p); };
    _canvas->onResized = [this] {
        if (_cameraLayer && !_canvas->panning()) _canvas->centreOnHere(!_centreResetsZoom);
    };
    _portalBar->setObjectName(QStringLiteral("map-portal-bar"));
    _explored->setObjectName(QStringLiteral("map-explored"));
    _explored->setAttribute(Qt::WA_TransparentForMouseEvents);
    refresh();
}

QString VornMapPanel::exitGlyph(Direction d) {
    switch (d) {
        case Direction::north:
        case Direction::south:
        case Direction::east:
        case Direction::west: return qs(directionLetter(d));
        case Direction::up: return QStringLiteral("▲");
        case Direction::down: return QStringLiteral("▼");
    }
    return {};
}

int VornMapPanel::leastUsefulHeight() {
    return px(kCompactPadV + kCompactChip + kCompactGap + leastUsefulCanvas + kCompactPadV);
}

QString VornMapPanel::exploredText() const { return _explored->text(); }
QWidget* VornMapPanel::exploredLabel() const { return _explored; }

void VornMapPanel::refresh() {
    const GameSession* s = _controller.session.get();
    setVisible(s != nullptr);
    if (!s) return;
    const MapLayer layer = _controller.mapLayer;
    MapViewModel view = _service.buildView(*s, layer);
    _explored->setText(qs(AppLocalizations::of().mapExploredCount(view.visitedCount)));
    TextStyle es;
    es.size = 11;
    es.weight = 600;
    es.color = argb(GameUiTheme::of(this).textMuted);
    es.strokeColor = QColor(0, 0, 0, 191);
    es.strokeWidth = 1;
    es.lineHeight = 1.15;
    es.maxLines = 1;
    es.align = Qt::AlignLeft | Qt::AlignVCenter;
    if (es.color.rgba() != _exploredInk) {
        _exploredInk = es.color.rgba();
        _explored->setStyle(es);
    }

    std::vector<MapLayer> layers;
    for (MapLayer l : kAllMapLayers) {
        if (!_service.visitedOnLayer(*s, l).empty()) layers.push_back(l);
    }
    // The panel is refreshed on every notification; its buttons are made again only
    // when what they show changed, which is rare (a new layer seen, a step by a portal).
    const bool tabsChanged = layers != _tabLayers || _tabs.size() != layers.size() || _tabsShown != layer;
    if (layers != _tabLayers || _tabs.size() != layers.size()) {
        rebuildTabs(*s, layers, layer);
    } else if (_tabsShown != layer) {
        for (std::size_t i = 0; i < layers.size(); ++i) _tabs[i]->setDanger(layers[i] == layer);
    }
    _tabsShown = layer;
    auto portals = _service.crossLayerExitsFromCurrent(*s);
    if (portals != _portalList || s->inCombat != _portalsInCombat || _portals.size() != portals.size()) {
        _portalList = std::move(portals);
        _portalsInCombat = s->inCombat;
        rebuildPortals(*s);
    }
    _canvas->setView(std::move(view));
    relayout();
    if (tabsChanged) showShownTab();
    followHero(*s, layer);
}

void VornMapPanel::rebuildTabs(const GameSession& s, const std::vector<MapLayer>& layers, MapLayer shown) {
    for (GameButton* b : _tabs) b->deleteLater();
    _tabs.clear();
    _tabWidths.clear();
    _tabLayers = layers;
    for (MapLayer l : layers) {
        const QString text = qs(mapLayerLabel(l, s.messages()));
        auto* b = new GameButton(text, std::nullopt, [this, l] { _controller.setMapLayer(l); }, _header->content());
        b->setObjectName(qs("map-tab-" + std::string(name(l))));
        b->setSemanticsLabel(text);
        b->setDanger(l == shown);
        b->setNineSlice(true);
        // A layer's name is never broken inside a word: the tab grows to hold it on one line.
        const GameButtonMetrics m = GameButtonMetrics::forHeight(kChip, false);
        TextStyle label;
        label.size = m.maxLabel;
        label.weight = 700;
        const double tabW = totalClamp(measureText(text, label, 0).size.width() + 2 * m.padH + 4, kTabW, 200.0);
        b->setFixedSize(px(tabW), px(kChip));
        b->setButtonHeight(kChip);
        b->show();
        _tabs.push_back(b);
        _tabWidths.push_back(tabW);
    }
}

void VornMapPanel::rebuildPortals(const GameSession& s) {
    for (GameButton* b : _portals) b->deleteLater();
    _portals.clear();
    const bool inCombat = s.inCombat;
    for (const MapPortal& portal : _portalList) {
        const QString text = exitGlyph(portal.direction) + " " + qs(mapLayerLabel(portal.targetLayer, s.messages()));
        auto* b = new GameButton(text, std::nullopt, {}, _portalBar->content());
        b->setObjectName(qs("map-portal-" + std::string(name(portal.direction))));
        b->setSemanticsLabel(text);
        b->setDanger(true);
        b->setNarrowLabelRange(true);
        b->setNineSlice(true);
        b->setFixedSize(px(kPortalW), px(kChip));
        b->setButtonHeight(kChip);
        b->setActiveEnabled(!inCombat);
        if (!inCombat) b->setOnPressed([this, portal] { onPortalTap(portal); });
        b->show();
        b->raise();
        _portals.push_back(b);
    }
}

void VornMapPanel::followHero(const GameSession& s, MapLayer layer) {
    const bool newLayer = _cameraLayer != layer;
    const bool moved = _cameraRoom != s.currentRoomId;
    _cameraLayer = layer;
    _cameraRoom = s.currentRoomId;
    // Another layer is another map: it opens at scale 1. A step keeps the player's zoom.
    if (newLayer) requestCentre(true);
    else if (moved) requestCentre(false);
}

void VornMapPanel::requestCentre(bool resetZoom) {
    _centreResetsZoom = _centreResetsZoom || resetZoom;
    if (_centrePending) return;
    _centrePending = true;
    // After the current turn: the panel's new size and view are in by then.
    QPointer<VornMapPanel> self(this);
    ui::later(this, [self] {
        if (self) self->centreNow();
    });
}

void VornMapPanel::centreNow() {
    _centrePending = false;
    // Without a size yet, the canvas centres when it gets one (its resize does).
    if (!_cameraLayer || _canvas->width() <= 0 || _canvas->height() <= 0 || _canvas->panning()) return;
    _canvas->centreOnHere(!_centreResetsZoom);
    _centreResetsZoom = false;
}

void VornMapPanel::showEvent(QShowEvent* e) {
    GamePanel::showEvent(e);
    // Back from a fight or from under another page: the hero may have been panned away.
    if (_cameraLayer) requestCentre(false);
}

void VornMapPanel::tapCanvas(QPointF canvasPoint) {
    const GameSession* s = _controller.session.get();
    if (!s || s->inCombat) return;
    const MapNode* node = mapNodeAt(_canvas->view(), canvasPoint);
    if (!node) return;
    if (const auto dir = _service.exitDirTo(*s, node->id)) _controller.move(*dir);
}

void VornMapPanel::onPortalTap(const MapPortal& portal) {
    const GameSession* s = _controller.session.get();
    if (!s || s->inCombat || portal.from != s->currentRoomId) return;
    _controller.move(portal.direction);
}

bool VornMapPanel::handleMapKey(int key, Qt::KeyboardModifiers mods) {
    const double step = 48;
    const QPointF centre(_canvas->width() / 2.0, _canvas->height() / 2.0);
    if (mods & Qt::ShiftModifier) {
        switch (key) {
            case Qt::Key_Left: _canvas->panBy({step, 0}); return true;
            case Qt::Key_Right: _canvas->panBy({-step, 0}); return true;
            case Qt::Key_Up: _canvas->panBy({0, step}); return true;
            case Qt::Key_Down: _canvas->panBy({0, -step}); return true;
            default: break;
        }
    }
    if (key == Qt::Key_Plus || key == Qt::Key_Equal) {
        _canvas->zoomAt(-100, centre);
        return true;
    }
    if (key == Qt::Key_Minus) {
        _canvas->zoomAt(100, centre);
        return true;
    }
    return false;
}

void VornMapPanel::resizeEvent(QResizeEvent* e) {
    GamePanel::resizeEvent(e);
    relayout();
    showShownTab();
}

void VornMapPanel::showShownTab() {
    // Where the tabs scroll, the tab of the layer on show is the one kept in view.
    for (std::size_t i = 0; i < _tabs.size() && i < _tabLayers.size(); ++i) {
        if (_tabLayers[i] == _tabsShown) _header->ensureVisible(_tabs[i]);
    }
}

void VornMapPanel::relayout() {
    // A panel in a low window (the shortest play box leaves it well under 160) keeps
    // its canvas by drawing its frame and tab row tighter, with the portals on the
    // tab row instead of over the rooms.
    const bool compact = height() < kCompactBelow;
    const double padH = compact ? kCompactPadH : 14, padV = compact ? kCompactPadV : 12;
    const double gap = compact ? kCompactGap : 8;
    const double top = padV;
    const double headerH = compact ? kCompactChip : kChip;
    const double rowW = std::max(1.0, width() - 2 * padH);
    double portalX = 0;
    for (GameButton* b : _portals) {
        b->setFixedSize(px(kPortalW), px(headerH));
        b->setButtonHeight(headerH);
        b->move(px(portalX), 0);
        portalX += kPortalW + 6;
    }
    const double portalsW = std::max(0.0, portalX - 6);
    const bool portalsOnRow = compact && !_portals.empty();
    const double portalBarW = portalsOnRow ? std::min(portalsW, rowW / 2) : 0;
    const double headerW = portalsOnRow ? std::max(1.0, rowW - portalBarW - 6) : rowW;
    _header->setGeometry(px(padH), px(top), px(headerW), px(headerH));
    for (std::size_t i = 0; i < _tabs.size(); ++i) {
        _tabs[i]->setFixedSize(px(_tabWidths[i]), px(headerH));
        _tabs[i]->setButtonHeight(headerH);
    }
    double x = 0;
    for (std::size_t i = 0; i < _tabs.size(); ++i) {
        _tabs[i]->move(px(x), 0);
        x += _tabWidths[i] + 6;
    }
    // The count follows the tabs while both fit on the row; otherwise it takes a
    // line of its own under them, so it is never cut at the panel's edge. A compact
    // panel has no line to spare: the count lies over the canvas's lower corner.
    const QSize countSize = _explored->sizeHint();
    const double countW = countSize.width() + 1, lineH = countSize.height() + 2;
    double below = top + headerH + gap;
    const bool onRow = !compact && x + 8 + countW <= headerW;
    if (!compact && !onRow) below += lineH;
    _area = QRectF(padH, below, rowW, std::max(1.0, height() - below - padV));
    _canvas->setGeometry(_area.toRect());
    if (onRow) {
        _explored->setGeometry(px(padH + x + 8), px(top), px(countW), px(headerH));
        _header->setContentWidth(px(x));
    } else {
        const double y = compact ? _area.bottom() - lineH : top + headerH + gap / 2;
        _explored->setGeometry(px(padH), px(y), px(std::min(countW, rowW)), px(lineH));
        _header->setContentWidth(px(std::max(0.0, x - 6)));
    }
    _explored->raise();
    _portalBar->setVisible(!_portals.empty());
    if (portalsOnRow) {
        _portalBar->setGeometry(px(padH + rowW - portalBarW), px(top), px(portalBarW), px(headerH));
    } else {
        _portalBar->setGeometry(px(_area.left()), px(_area.top() + 4), px(std::min(portalsW, _area.width())), px(kChip));
    }
    _portalBar->setContentWidth(px(portalsW));
    _portalBar->raise();
}

void VornMapPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The ring behind the canvas changes only with the size and the skin: it is part of the backdrop.
    _backdrop.paint(p, this, [this](QPainter& bp) {
        if (_area.isEmpty()) return;
        bp.setOpacity(0.22);
        const QPixmap ring = PictureCache::instance().scaled(QString::fromLatin1(GameUiTheme::of(this).minimapRing),
                                                             _area.size().toSize(), true, Qt::KeepAspectRatio);
        if (!ring.isNull()) {
            bp.drawPixmap(QPointF(_area.center().x() - ring.width() / 2.0, _area.center().y() - ring.height() / 2.0),
                          ring);
        }
    });
}

}  // namespace vorn
