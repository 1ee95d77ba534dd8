/*
 * Holds the geometry of the map panel. mapNodeBounds measures the nodes, and centredCamera and
 * wheelZoom each propose a camera that clampCamera then fits to those bounds and the viewport.
 * Taps are judged in canvas coordinates, so a view point has to go through toCanvas before
 * mapNodeAt.
 */
#include "ui/exploration/map_camera.h"

#include <algorithm>
#include <cmath>

#include "support/clamp.h"

namespace vorn {
namespace {

double clampScale(double s) { return std::max(MapCamera::minScale, std::min(s, MapCamera::maxScale)); }

}  // namespace

bool MapCamera::nearlyEqual(const MapCamera& o) const {
    return std::abs(scale - o.scale) <= 0.001 && std::abs(translation.x() - o.translation.x()) <= 0.001 &&
           std::abs(translation.y() - o.translation.y()) <= 0.001;
}

double mapNodeRadius(const MapNode& n) { return n.isCurrent ? 24 : (n.fog ? 17 : 20); }

QRectF mapNodeBounds(const MapViewModel& view) {
    if (view.nodes.empty()) return QRectF(QPointF(0, 0), QPointF(400, 320));
    double l = 1e18, t = 1e18, r = -1e18, b = -1e18;
    for (const auto& n : view.nodes) {
        // The current room at (100, 100) has a margin of 24 + 36 = 60 and so spans 40 to 160 on
        // both axes.
        const double m = mapNodeRadius(n) + 36;
        l = std::min(l, n.x - m);
        t = std::min(t, n.y - m);
        r = std::max(r, n.x + m);
        b = std::max(b, n.y + m);
    }
    return QRectF(QPointF(l, t), QPointF(r, b));
}

QSizeF mapCanvasSize(const QRectF& bounds) {
    return {totalClamp(std::max(bounds.right() + 36, 400.0), 400.0, 2400.0),
            totalClamp(std::max(bounds.bottom() + 36, 320.0), 320.0, 2400.0)};
}

MapCamera clampCamera(const MapCamera& m, const QRectF& bounds, QSizeF viewport) {
    if (viewport.width() <= 0 || viewport.height() <= 0) return m;
    // Bounds without an area leave the camera as it is, its scale included.
    if (bounds.left() >= bounds.right() || bounds.top() >= bounds.bottom()) return m;
    const double s = clampScale(m.scale);
    auto axis = [s](double t, double lo, double hi, double extent) {
        const double content = (hi - lo) * s;
        // Content larger than the viewport may slide only until an edge meets the viewport's edge;
        // smaller content is centred. For bounds 0 to 400 in a viewport of 500, scale 2 allows
        // translations from -300 to 0, and scale 1 fixes it at 50.
        if (content > extent) return totalClamp(t, extent - hi * s, -lo * s);
        return (extent - content) / 2 - lo * s;
    };
    MapCamera out;
    out.scale = s;
    out.translation = {axis(m.translation.x(), bounds.left(), bounds.right(), viewport.width()),
                       axis(m.translation.y(), bounds.top(), bounds.bottom(), viewport.height())};
    // When clamping changes next to nothing the input itself is returned, so rounding does not
    // make the camera creep over repeated calls.
    if (std::abs(out.translation.x() - m.translation.x()) < 0.001 &&
        std::abs(out.translation.y() - m.translation.y()) < 0.001 && std::abs(s - m.scale) < 0.0001) {
        return m;
    }
    return out;
}

MapCamera centredCamera(const MapViewModel& view, const QRectF& bounds, QSizeF viewport, double scale) {
    QPointF focus = bounds.center();
    for (const auto& n : view.nodes) {
        if (n.isCurrent) {
            focus = {n.x, n.y};
            break;
        }
    }
    MapCamera c;
    c.scale = clampScale(scale);
    // Solves toView(focus) = viewport centre for the translation; the clamp after it may push a
    // room near the edge off centre.
    c.translation = {viewport.width() / 2 - focus.x() * c.scale, viewport.height() / 2 - focus.y() * c.scale};
    return clampCamera(c, bounds, viewport);
}

std::optional<MapCamera> wheelZoom(const MapCamera& camera, double dy, QPointF viewPoint, const QRectF& bounds,
                                   QSizeF viewport) {
    const double s = camera.scale;
    // The exponential makes equal steps up and down cancel out: dy of 100 scales by about 0.835,
    // and -100 by its inverse.
    const double next = clampScale(s * std::exp(-dy * 0.0018));
    if (std::abs(next - s) < 0.0001) return std::nullopt;
    const QPointF p = camera.toCanvas(viewPoint);
    MapCamera c;
    c.scale = next;
    // The canvas point under the pointer stays under it.
    c.translation = viewPoint - p * next;
    return clampCamera(c, bounds, viewport);
}

const MapNode* mapNodeAt(const MapViewModel& view, QPointF at) {
    const MapNode* best = nullptr;
    int bestRank = -1;
    double bestDist = 0;
    for (const auto& n : view.nodes) {
        const double d = std::hypot(n.x - at.x(), n.y - at.y());
        // A tap may miss the node's circle by up to 10 canvas units and still count.
        if (d > mapNodeRadius(n) + 10) continue;
        // Rank comes before distance, so a reachable room beats a nearer one that is not. The
        // result points into view.nodes and is good only as long as that list is.
        const int rank = n.reachable ? 3 : (n.isCurrent ? 0 : 1);
        if (rank > bestRank || (rank == bestRank && d < bestDist)) {
            best = &n;
            bestRank = rank;
            bestDist = d;
        }
    }
    return best;
}

}  // namespace vorn
