// The hit-point bars, the map ring with its compass arrows, the send arrow and
// the background pattern tiles.
#include <cmath>
#include <numbers>

#include "kit/kit_ink.h"
#include "picture_registry.h"

namespace pic_gen::kit {
namespace {

// The bar widget insets its fill by 4.5 % of the width and 22 % of the height;
// the tube's channel is drawn at those fractions so the fill lands inside it.
QRect channelOf(int w, int h) {
    const int x0 = static_cast<int>(std::lround(0.045 * w)), y0 = static_cast<int>(std::lround(0.22 * h));
    return QRect(x0, y0, w - 2 * x0, h - 2 * y0);
}

// The bar's tube at half size: a bronze casing around a dark channel.
Canvas tube(int w, int h) {
    const Ramp bronze{QColor(0x140c06), QColor(0x5a4420), QColor(0x8a6c3a), QColor(0xbc9a5c), QColor(0xe6cc8e)};
    const QColor channel(0x1c0e0c), channelShade(0x0e0606);
    Canvas c(w, h);
    bevel(c, QRect(0, 0, w, h), [=](int x, int y) { return frameDistance(x, y, w, h, 1) >= 0; }, bronze);
    const QRect ch = channelOf(w, h);
    c.fillRect(ch.x() - 1, ch.y() - 1, ch.width() + 2, ch.height() + 2, bronze.outline);
    c.fillRect(ch.x(), ch.y(), ch.width(), ch.height(), channel);
    c.fillRect(ch.x(), ch.y(), ch.width(), 1, channelShade);
    return c;
}

// The fill: uniform along its length, since the bar squeezes it to the value.
Canvas fill(int w, int h) {
    const QColor rows[] = {QColor(0xff9c84), QColor(0xe8483a), QColor(0xd43a2e), QColor(0xb42c24), QColor(0x8c2018), QColor(0x6a160e)};
    Canvas c(w, h);
    for (int y = 0; y < h; ++y) {
        const int band = h > 1 ? y * 5 / (h - 1) : 1;
        c.fillRect(0, y, w, 1, rows[band]);
    }
    return c;
}

// The map ring at half size (64 x 64): a wooden or stone band between two
// metal hoops, studs at the four points and ticks between them.
Canvas ring(const SkinInk& ink) {
    constexpr int n = 64;
    constexpr double cx = 31.5, cy = 31.5;
    const Ramp& band = ink.frame;
    const Ramp& metal = ink.fitting;
    Canvas c(n, n);
    auto radius = [&](int x, int y) { return std::hypot(x - cx, y - cy); };
    auto litAt = [&](int x, int y) {
        const double dx = x - cx, dy = y - cy, r = std::hypot(dx, dy);
        return r > 0 ? (-dx * 0.6 - dy * 0.8) / r : 0.0;
    };
    auto ramp = [](const Ramp& r, double lit) { return lit > 0.5 ? r.light : lit < -0.5 ? r.dark : r.mid; };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double r = radius(x, y);
            const double lit = litAt(x, y);
            QColor col;
            if (r > 31.7 || r < 22.3) continue;
            if (r > 30.9 || r < 23.1) col = metal.outline;
            else if (r > 29.4) col = ramp(metal, lit);
            else if (r > 28.6) col = band.outline;
            else if (r > 25.4) col = ramp(band, lit * 0.8);
            else if (r > 24.6) col = band.outline;
            else col = ramp(metal, -lit);  // the inner hoop faces the other way
            c.set(x, y, col);
        }
    // Ticks at the diagonals, studs at north, east, south and west.
    for (int k = 0; k < 8; ++k) {
        const double a = k * std::numbers::pi / 4;
        const int x = static_cast<int>(std::lround(cx + std::sin(a) * 27.0 - 0.5));
        const int y = static_cast<int>(std::lround(cy - std::cos(a) * 27.0 - 0.5));
        if (k % 2) {
            c.set(x, y, metal.light);
            c.set(x + 1, y + 1, metal.dark);
            c.set(x + 1, y, metal.mid);
            c.set(x, y + 1, metal.mid);
        } else {
            bevel(c, QRect(x - 3, y - 3, 8, 8), [=](int px, int py) { return std::abs(px - x - 0.5) + std::abs(py - y - 0.5) <= 3.5; }, metal);
        }
    }
    // North is marked in red.
    const QColor red(0xc0392b), redLight(0xe86a50);
    c.set(31, 3, redLight);
    c.set(32, 3, red);
    c.set(31, 4, red);
    c.set(32, 4, red);
    return c.scaled(2);
}

// A chunky arrow pointing up at half size (16 x 16); the others are turns of it.
Canvas arrowShape() {
    return Canvas::fromRows({"................",
                             ".......##.......",
                             "......####......",
                             ".....######.....",
                             "....########....",
                             "...##########...",
                             "..############..",
                             "..############..",
                             ".....######.....",
                             ".....######.....",
                             ".....######.....",
                             ".....######.....",
                             ".....######.....",
                             ".....######.....",
                             "................",
                             "................"},
                            {{'#', Qt::black}});
}

// Shades an arrow's shape after it is turned, so every arrow is lit from the top left.
Canvas litArrow(int quarterTurns, const Ramp& ramp) {
    const Canvas shape = arrowShape().rotated(quarterTurns);
    Canvas c(shape.width(), shape.height());
    bevel(c, QRect(0, 0, c.width(), c.height()), [&](int x, int y) { return shape.opaqueAt(x, y); }, ramp);
    return c.scaled(2);
}

const Ramp kCompassInk{QColor(0x5a3a10), QColor(0xc08a30), QColor(0xf0c060), QColor(0xffe29a), QColor(0xfff4d0)};
const Ramp kSendInk{QColor(0x0c1a2a), QColor(0x1e4a78), QColor(0x2e6aa8), QColor(0x5a98d4), QColor(0xa8d0f4)};

// Squared paper: fine lines every 8 pixels, a darker one where tiles meet.
Canvas gridTile(const QColor& ground, const QColor& fine, const QColor& major) {
    constexpr int n = 32;
    Canvas c(n, n, ground);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; k += 8) {
            const QColor line = k == 0 ? major : fine;
            c.set(k, i, line);
            c.set(i, k, line);
        }
    return c;
}

Canvas diagonalTile() {
    constexpr int n = 8;
    Canvas c(n, n, QColor(0x4e554f));
    for (int i = 0; i < n; ++i) {
        c.set(i, (n - 1 - i), QColor(0x3e4440));
        c.set(i, (2 * n - 2 - i) % n, QColor(0x444a46));
    }
    return c;
}

const Registrar kHud[] = {
    {"assets/images/ui/hp_bar_tube_small.png", [] { return tube(72, 12).scaled(2).image(); }},
    {"assets/images/ui/hp_bar_inner_small.png", [] { return fill(66, 6).scaled(2).image(); }},
    {"assets/images/ui/hp_bar_tube.png", [] { return tube(96, 16).scaled(2).image(); }},
    {"assets/images/ui/hp_bar_inner.png", [] { return fill(88, 8).scaled(2).image(); }},
    {"assets/ui/minimap_ring_brown_detail.png", [] { return ring(brownInk()).image(); }},
    {"assets/ui/minimap_ring_grey_detail.png", [] { return ring(greenStoneInk()).image(); }},
    {"assets/ui/minimap_compass_toon_n.png", [] { return litArrow(0, kCompassInk).image(); }},
    {"assets/ui/minimap_compass_toon_e.png", [] { return litArrow(1, kCompassInk).image(); }},
    {"assets/ui/minimap_compass_toon_s.png", [] { return litArrow(2, kCompassInk).image(); }},
    {"assets/ui/minimap_compass_toon_w.png", [] { return litArrow(3, kCompassInk).image(); }},
    {"assets/ui/minimap_arrow_b.png", [] { return litArrow(1, kSendInk).image(); }},
    {"assets/ui/pattern_grid_paper.png", [] { return gridTile(QColor(0xe6dcc2), QColor(0xd6c8a6), QColor(0xbfae88)).image(); }},
    {"assets/ui/pattern_diagonal_grey_small.png", [] { return diagonalTile().image(); }},
    {"assets/ui/pattern_grid_blueprint.png", [] { return gridTile(QColor(0x1c3a5e), QColor(0x2c5482), QColor(0x6a9ccc)).image(); }},
};

}  // namespace
}  // namespace pic_gen::kit
