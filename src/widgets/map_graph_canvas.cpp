/*
 * Draws the map graph through a camera and turns mouse, wheel and pinch input into camera changes
 * or taps. setView keeps the nodes and edges with their bounds, and later camera changes are
 * limited by those bounds and the widget's size. Painting applies the camera's translation and
 * then its scale, so paintGraph itself works in canvas coordinates. A press either grows into a
 * drag, which pans, or ends as a tap, which is converted back through the same camera before it is
 * reported.
 */
#include "widgets/map_graph_canvas.h"

#include <algorithm>
#include <unordered_map>

#include <QHash>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>

#include "ui/components/game_text.h"
#include "ui/components/picture_cache.h"
#include "ui/game_ui_theme.h"

namespace vorn {
namespace {

// Compared with the sum of the x and y distances: a move of (3, 3) makes 6 and is still a tap, (4,
// 3) makes 7 and pans.
constexpr double kDragSlop = 6;

struct NodeLook {
    QRgb disc, ring;
};

// The current room wins over every other flag. For the rest the two colours are independent: fog
// picks the disc and reachability the ring, so a fogged room one move away has a dark disc with a
// green ring.
NodeLook lookOf(const MapNode& n) {
    if (n.isCurrent) return {0xFF3A2E1C, 0xFFB8955A};
    const QRgb ring = n.reachable ? 0xFF7A9A5A : 0xFF5A5040;
    return {n.fog ? 0xFF18140E : 0xFF2A2218, ring};
}

// True for exactly one emoji: cutting the text to one grapheme must leave it unchanged, so an
// emoji followed by anything else is drawn as a text label.
bool singleEmoji(const QString& s) { return !s.isEmpty() && isEmojiGrapheme(s) && truncateGraphemes(s, 1) == s; }

// Room labels are drawn once per text and then blitted: the map repaints on
// every pan frame, with dozens of labels.
const QPixmap& labelPixmap(const QString& text) {
    static QHash<QString, QPixmap> cache;
    auto it = cache.find(text);
    if (it != cache.end()) return *it;
    TextStyle s;
    s.size = 16;
    s.color = Qt::white;
    s.align = Qt::AlignCenter;
    s.maxLines = 1;
    const auto m = measureText(text, s, 0);
    // Twice the logical size, to stay sharp on dense screens. A text of 40.3 by 18.2 gives 43 by
    // 21 logical units, so 86 by 42 pixels; drawText below works in the logical units.
    QPixmap pm(QSize(std::max(1, static_cast<int>(std::ceil(m.size.width())) + 2),
                     std::max(1, static_cast<int>(std::ceil(m.size.height())) + 2)) * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        drawText(p, QRectF(0, 0, pm.width() / 2.0, pm.height() / 2.0), text, s);
    }
    // Emptied before the insert, so the reference returned is to an entry that is still there. A
    // later call may clear or regrow the cache: use the pixmap before asking for another label.
    if (cache.size() > 512) cache.clear();
    return *cache.insert(text, pm);
}

// Order counts, and lists of different lengths are unequal. A node field that comes to affect the
// painting has to be compared here too, or setView will drop its changes.
bool sameNodes(const std::vector<MapNode>& a, const std::vector<MapNode>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const MapNode& x, const MapNode& y) {
        return x.id == y.id && x.x == y.x && x.y == y.y && x.label == y.label && x.fog == y.fog &&
               x.isCurrent == y.isCurrent && x.reachable == y.reachable;
    });
}

}  // namespace

MapGraphCanvas::MapGraphCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("map-canvas"));
    setAttribute(Qt::WA_AcceptTouchEvents);
    _bounds = mapNodeBounds(_view);
}

void MapGraphCanvas::setView(MapViewModel view) {
    // The panel hands over a new view on every notification; most show the same map.
    if (sameNodes(view.nodes, _view.nodes) && view.visitedEdges == _view.visitedEdges &&
        view.fogEdges == _view.fogEdges && view.visitedCount == _view.visitedCount) {
        return;
    }
    _view = std::move(view);
    _bounds = mapNodeBounds(_view);
    update();
}

void MapGraphCanvas::setCamera(const MapCamera& camera) {
    const MapCamera c = clampCamera(camera, _bounds, QSizeF(size()));
    // Compared after clamping, so pushing against the edge of the map causes no repaint.
    if (c.nearlyEqual(_camera) && std::abs(c.scale - _camera.scale) < 0.0001) return;
    _camera = c;
    update();
}

void MapGraphCanvas::centreOnHere(bool keepZoom) {
    _camera = centredCamera(_view, _bounds, QSizeF(size()), keepZoom ? _camera.scale : 1.0);
    update();
}

void MapGraphCanvas::resizeEvent(QResizeEvent*) {
    // The old camera was clamped against the old viewport; it means nothing at the new one.
    _camera = clampCamera(_camera, _bounds, QSizeF(size()));
    // Called after the clamp, so the owner reads a camera that already fits the new size.
    if (onResized) onResized();
}

void MapGraphCanvas::panBy(QPointF delta) {
    MapCamera c = _camera;
    // The translation is in widget pixels, outside the scale, so the map follows the pointer one
    // to one at any zoom.
    c.translation += delta;
    setCamera(c);
}

void MapGraphCanvas::zoomAt(double dy, QPointF viewPoint) {
    // An empty result leaves the camera and the picture as they are.
    if (auto c = wheelZoom(_camera, dy, viewPoint, _bounds, QSizeF(size()))) {
        _camera = *c;
        update();
    }
}

void MapGraphCanvas::paintGraph(QPainter& p, const MapViewModel& view) {
    std::unordered_map<std::string, const MapNode*> byId;
    byId.reserve(view.nodes.size());
    // With a duplicate id the first node keeps the entry. The pointers refer into `view.nodes`,
    // which must not change during the call.
    for (const auto& n : view.nodes) byId.emplace(n.id, &n);
    auto edges = [&](const std::vector<MapEdge>& list, QRgb colour, double width) {
        p.setPen(QPen(QColor::fromRgba(colour), width, Qt::SolidLine, Qt::RoundCap));
        for (const auto& e : list) {
            auto a = byId.find(e.from), b = byId.find(e.to);
            // A link whose room is not among the nodes is skipped.
            if (a == byId.end() || b == byId.end()) continue;
            p.drawLine(QPointF(a->second->x, a->second->y), QPointF(b->second->x, b->second->y));
        }
    };
    p.setRenderHint(QPainter::Antialiasing);
    // Links go first so that the discs cover their ends.
    edges(view.visitedEdges, 0xFFA89060, 2);
    edges(view.fogEdges, 0xFF5A5040, 1.5);
    for (const auto& n : view.nodes) {
        const double r = mapNodeRadius(n);
        const NodeLook look = lookOf(n);
        p.setBrush(QColor::fromRgba(look.disc));
        p.setPen(QPen(QColor::fromRgba(look.ring), 2.5));
        p.drawEllipse(QPointF(n.x, n.y), r, r);
        const QString label = QString::fromStdString(n.label);
        if (singleEmoji(label)) {
            drawEmojiIcon(p, QRectF(n.x - 12, n.y - 12, 24, 24), label, 16 * 1.15);
        } else {
            const QPixmap& pm = labelPixmap(label);
            const QSizeF sz = QSizeF(pm.size()) / pm.devicePixelRatio();
            p.drawPixmap(QPointF(n.x - sz.width() / 2, n.y - sz.height() / 2), pm);
        }
    }
}

void MapGraphCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setClipRect(rect());
    p.save();
    p.translate(_camera.translation);
    p.scale(_camera.scale, _camera.scale);
    paintGraph(p, _view);
    p.restore();
}

void MapGraphCanvas::mousePressEvent(QMouseEvent* e) {
    _pressed = true;
    _dragging = false;
    _pressAt = _lastAt = e->position();
}

void MapGraphCanvas::mouseMoveEvent(QMouseEvent* e) {
    if (!_pressed) return;
    const QPointF at = e->position();
    if (!_dragging && (at - _pressAt).manhattanLength() > kDragSlop) _dragging = true;
    if (_dragging) panBy(at - _lastAt);
    // Also moved on below the slop, so a starting drag does not jump: pressed at x 100 and moved
    // to 104, then 108, it pans by 4, not 8.
    _lastAt = at;
}

void MapGraphCanvas::mouseReleaseEvent(QMouseEvent* e) {
    const bool tap = _pressed && !_dragging;
    // Cleared before the callback, so panning() is already false when onTap runs.
    _pressed = _dragging = false;
    if (tap && onTap) onTap(_camera.toCanvas(e->position()));
}

void MapGraphCanvas::wheelEvent(QWheelEvent* e) {
    // A notch of the wheel counts as 100 logical pixels of scroll.
    const double dy = !e->pixelDelta().isNull() ? -e->pixelDelta().y() : -e->angleDelta().y() / 120.0 * 100.0;
    zoomAt(dy, e->position());
    e->accept();
}

bool MapGraphCanvas::event(QEvent* e) {
    if (e->type() == QEvent::NativeGesture) {
        auto* g = static_cast<QNativeGestureEvent*>(e);
        if (g->gestureType() == Qt::ZoomNativeGesture) {
            // A pinch step as the wheel step with the same factor.
            const double factor = 1.0 + g->value();
            // Spreading by a tenth gives a factor of 1.1 and a dy of about -53, negative like a
            // wheel turned up. A factor of 0 or less has no logarithm and moves nothing, though
            // the gesture still counts as handled.
            if (factor > 0) zoomAt(-std::log(factor) / 0.0018, mapFromGlobal(g->globalPosition()));
            return true;
        }
    }
    return QWidget::event(e);
}

}  // namespace vorn
