#include "widgets/vorn_map_panel.h"

#include <QPainter>
#include <QPointer>

#include "l10n/app_localizations.h"
#include "state/game_controller.h"
#include "ui/components/game_button.h"
#include "ui/components/picture_cache.h"
#include "ui/layout/landscape_layout.h"
#include "ui/ui_timing.h"
#include "widgets/map_graph_canvas.h"

namespace vorn {
namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }
constexpr double kTabW = 56;
constexpr double kChip = 34.6;  // the chip height for a 56 px chip
constexpr double kPortalW = 88;

}  // namespace

VornMapPanel::VornMapPanel(GameController& controller, QWidget* parent)
    : GamePanel(parent), _controller(controller), _canvas(new MapGraphCanvas(this)),
      _explored(new GameOutlinedText(QString(), TextStyle{}, this)) {
    setObjectName(QStringLiteral("map-panel"));
    setDark(true);
    setBorder(true);
    setTextured(true);
    setFrameOpacity(0.52);
    _canvas->onTap = [this](QPointF p) { tapCanvas(p); };
    refresh();
}

QString VornMapPanel::exitGlyph(Direction d) {
    switch (d) {
        case Direction::north: return QStringLiteral("N");
        case Direction::south: return QStringLiteral("S");
        case Direction::east: return QStringLiteral("E");
        case Direction::west: return QStringLiteral("W");
        case Direction::up: return QStringLiteral("▲");
        case Direction::down: return QStringLiteral("▼");
    }
    return {};
}

QString VornMapPanel::exploredText() const { return _explored->text(); }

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
    _explored->setStyle(es);

    std::vector<MapLayer> layers;
    for (MapLayer l : kAllMapLayers) {
        if (!_service.visitedOnLayer(*s, l).empty()) layers.push_back(l);
    }
    for (GameButton* b : _tabs) b->deleteLater();
    _tabs.clear();
    _tabLayers = layers;
    for (MapLayer l : layers) {
        const QString text = qs(mapLayerLabel(l, s->messages()));
        auto* b = new GameButton(text, std::nullopt, [this, l] { _controller.setMapLayer(l); }, this);
        b->setObjectName(qs("map-tab-" + std::string(name(l))));
        b->setSemanticsLabel(text);
        b->setDanger(l == layer);
        b->setNineSlice(true);
        b->setFixedSize(px(kTabW), px(kChip));
        b->setButtonHeight(kChip);
        b->show();
        _tabs.push_back(b);
    }

    for (GameButton* b : _portals) b->deleteLater();
    _portals.clear();
    _portalList = _service.crossLayerExitsFromCurrent(*s);
    const bool inCombat = s->inCombat;
    for (const MapPortal& portal : _portalList) {
        const QString text = exitGlyph(portal.direction) + " " + qs(mapLayerLabel(portal.targetLayer, s->messages()));
        auto* b = new GameButton(text, std::nullopt, {}, this);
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
    _canvas->setView(std::move(view));
    relayout();
    syncLayerCamera(layer);
}

void VornMapPanel::syncLayerCamera(MapLayer layer) {
    if (_cameraLayer == layer) return;
    _cameraLayer = layer;
    QPointer<VornMapPanel> self(this);
    ui::later(this, [self, layer] {
        if (!self || self->_cameraLayer != layer) return;
        self->_canvas->centreOnHere();
        // The canvas may not have its size yet: one more try a frame later.
        if (self->_canvas->width() <= 0 || self->_canvas->height() <= 0) {
            ui::later(self, [self, layer] {
                if (self && self->_cameraLayer == layer) self->_canvas->centreOnHere();
            });
        }
    });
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
}

void VornMapPanel::relayout() {
    const double padH = 14, padV = 12;
    double x = padH;
    const double top = padV;
    for (GameButton* b : _tabs) {
        b->move(px(x), px(top));
        x += kTabW + 6;
    }
    x += 8;
    const double headerH = kChip;
    _explored->setGeometry(px(x), px(top), std::max(10, px(width() - padH - x)), px(headerH));
    _area = QRectF(padH, top + headerH + 8, std::max(1.0, width() - 2 * padH), std::max(1.0, height() - top - headerH - 8 - padV));
    const bool knownBefore = _canvas->width() > 0 && _canvas->height() > 0;
    _canvas->setGeometry(_area.toRect());
    double px0 = _area.left();
    for (GameButton* b : _portals) {
        b->move(px(px0), px(_area.top() + 4));
        px0 += kPortalW + 6;
    }
    if (!knownBefore && _canvas->width() > 0 && _cameraLayer) _canvas->centreOnHere();
}

void VornMapPanel::paintEvent(QPaintEvent* e) {
    GamePanel::paintEvent(e);
    if (_area.isEmpty()) return;
    QPainter p(this);
    p.setOpacity(0.22);
    const QPixmap ring = PictureCache::instance().scaled(QString::fromLatin1(GameUiTheme::of(this).minimapRing),
                                                         _area.size().toSize(), true, Qt::KeepAspectRatio);
    if (!ring.isNull()) {
        p.drawPixmap(QPointF(_area.center().x() - ring.width() / 2.0, _area.center().y() - ring.height() / 2.0), ring);
    }
}

}  // namespace vorn
