// The title screen's pictures: the wanderer before the tower (the hero art)
// and the button behind "Enter" and "Continue", which carries light labels.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "kit/kit_ink.h"
#include "kit/scenery.h"
#include "picture_registry.h"

namespace pic_gen::title {
namespace {

// Shaded like a cloth or a blade: `light` on the left third, `dark` on the
// right third of each row of the shape, lit from the left.
void shadedPolygon(Canvas& c, const std::vector<QPoint>& pts, const QColor& light, const QColor& mid, const QColor& dark) {
    Canvas shape(c.width(), c.height());
    shape.fillPolygon(pts, Qt::black);
    for (int y = 0; y < c.height(); ++y) {
        int l = -1, r = -1;
        for (int x = 0; x < c.width(); ++x)
            if (shape.opaqueAt(x, y)) {
                if (l < 0) l = x;
                r = x;
            }
        if (l < 0) continue;
        for (int x = l; x <= r; ++x) {
            if (!shape.opaqueAt(x, y)) continue;
            const double u = (x - l + 0.5) / (r - l + 1.0);
            c.set(x, y, u < 0.3 ? light : u > 0.7 ? dark : mid);
        }
    }
}

void ellipse(Canvas& c, int cx, int cy, int rx, int ry, const QColor& col) { c.fillEllipse(cx, cy, rx, ry, col); }

// The wanderer, cloaked, hands on a sword planted before them. 110 x 86 at
// one third of the picture's size; the glow of the title screen falls on the chest.
Canvas wanderer() {
    constexpr int w = 110, h = 86, cx = 55, ground = 78;
    const QColor cloakLight(0x8a3430), cloak(0x621f22), cloakDark(0x3e1317), cloakDeep(0x2a0c10);
    const QColor tunicLight(0x5a4a3a), tunic(0x40352a), tunicDark(0x2a221a);
    const QColor skin(0xd6a27a), skinShade(0xa8745a), glove(0x5a3a24), gloveLight(0x7a5234);
    const QColor bootLight(0x4a3222), boot(0x2a1c14);
    const QColor steelLight(0xdce4ec), steel(0x9aa6b4), steelDark(0x5a6674);
    const QColor gold(0xe0b860), goldDark(0x8a6424), outline(0x140c0a);
    Canvas fig(w, h);
    // The cloak's back, falling to the ankles.
    shadedPolygon(fig, {{cx - 11, 35}, {cx + 11, 35}, {cx + 21, ground - 2}, {cx + 12, ground}, {cx, ground - 2}, {cx - 12, ground}, {cx - 21, ground - 2}},
                  cloakLight, cloak, cloakDark);
    // Legs and boots under it.
    for (int side : {-1, 1}) {
        const int lx = side < 0 ? cx - 6 : cx + 2;
        fig.fillRect(lx, 64, 5, 8, side < 0 ? tunic : tunicDark);
        fig.fillRect(lx - (side < 0 ? 1 : 0), 71, 6, ground - 71 + 1, side < 0 ? bootLight : boot);
        fig.fillRect(lx - (side < 0 ? 1 : 0), 71, 6, 1, outline);
    }
    // The tunic and belt.
    shadedPolygon(fig, {{cx - 8, 36}, {cx + 8, 36}, {cx + 7, 66}, {cx - 7, 66}}, tunicLight, tunic, tunicDark);
    fig.fillRect(cx - 8, 56, 17, 2, QColor(0x1e140e));
    fig.fillRect(cx - 1, 56, 3, 2, gold);
    // The cloak's fronts, open over the tunic.
    shadedPolygon(fig, {{cx - 13, 36}, {cx - 5, 36}, {cx - 7, 58}, {cx - 10, 70}, {cx - 17, 74}}, cloakLight, cloakLight, cloak);
    shadedPolygon(fig, {{cx + 5, 36}, {cx + 13, 36}, {cx + 17, 74}, {cx + 10, 70}, {cx + 7, 58}}, cloak, cloakDark, cloakDark);
    for (int y = 52; y < ground - 3; ++y) {
        fig.set(cx - 14 + (y - 52) / 6, y + 2, cloakDark);
        fig.set(cx + 15 - (y - 52) / 8, y, cloakDeep);
    }
    // A strap across the chest for the scabbard.
    fig.line(cx - 7, 38, cx + 6, 57, QColor(0x5a3a24));
    fig.line(cx - 6, 38, cx + 7, 57, QColor(0x3e2818));
    // The mantle across the shoulders, pinned with a brooch.
    ellipse(fig, cx, 36, 12, 3, cloak);
    for (int x = cx - 11; x <= cx - 2; ++x) fig.set(x, 34, cloakLight);
    fig.fillRect(cx - 1, 37, 3, 2, gold);
    fig.set(cx - 1, 37, QColor(0xfff0b0));
    // Arms reaching down to the sword.
    shadedPolygon(fig, {{cx - 12, 37}, {cx - 8, 37}, {cx - 2, 44}, {cx - 5, 47}}, cloakLight, cloak, cloak);
    shadedPolygon(fig, {{cx + 8, 37}, {cx + 12, 37}, {cx + 5, 47}, {cx + 2, 44}}, cloak, cloakDark, cloakDark);
    // The sword, its point in the rock.
    fig.fillRect(cx - 1, 51, 1, ground - 51 + 2, steelLight);
    fig.fillRect(cx, 51, 1, ground - 51 + 2, steel);
    fig.fillRect(cx + 1, 51, 1, ground - 51 + 2, steelDark);
    fig.fillRect(cx - 6, 49, 13, 1, gold);
    fig.fillRect(cx - 6, 50, 13, 1, goldDark);
    fig.fillRect(cx, 42, 1, 7, QColor(0x4a2e1c));
    fig.fillRect(cx - 1, 40, 3, 2, gold);
    fig.set(cx - 1, 40, QColor(0xfff0b0));
    // Gloved fists, one either side of the grip.
    fig.fillRect(cx - 4, 44, 4, 4, glove);
    fig.fillRect(cx + 1, 44, 4, 4, glove);
    fig.fillRect(cx - 4, 44, 4, 1, gloveLight);
    fig.fillRect(cx + 1, 44, 4, 1, gloveLight);
    // The head under its hood.
    ellipse(fig, cx, 26, 6, 7, cloak);
    for (int y = 20; y < 31; ++y) fig.set(cx - 6 + (y - 20) / 5, y, cloakLight);
    for (int y = 21; y < 32; ++y) fig.set(cx + 5 - (y - 21) / 6, y, cloakDark);
    fig.set(cx, 18, cloak);
    fig.set(cx - 1, 19, cloakLight);
    ellipse(fig, cx, 28, 3, 4, skin);
    fig.fillRect(cx - 3, 24, 7, 2, skinShade);  // the hood's shadow over the brow
    fig.set(cx + 3, 28, skinShade);
    fig.set(cx + 2, 31, skinShade);
    fig.set(cx - 1, 28, QColor(0x2a1a14));
    fig.set(cx + 2, 28, QColor(0x2a1a14));
    // Lit from the title's glow behind: a warm rim on the left, a faint one on the right.
    scene::rimLight(fig, -1, 0, QColor(0xc8724e));
    scene::rimLight(fig, 1, 0, QColor(0x7a3a30));
    fig.outline(outline);
    return fig;
}

Canvas heroArt() {
    constexpr int w = 110, h = 86;
    Canvas art(w, h);
    // The tower far behind, on the same height.
    const scene::TowerInk far{QColor(0x34323e), QColor(0x4a4858), QColor(0x24222c), QColor(0x3e2632), QColor(0x563446),
                              QColor(0xffd47a), QColor(0x141018)};
    scene::tower(art, 92, 79, 66, 11, far, true);
    // The outcrop, rough on top.
    const QColor rock(0x2e2a26), rockTop(0x4a443c), rockDark(0x1c1816);
    for (int x = 12; x < 106; ++x) {
        const double n = fractalNoise(0x1ED6E, x / 7.0, 0.5, 2);
        const double taper = std::min(1.0, std::min(x - 12, 105 - x) / 10.0);
        const int top = 79 - static_cast<int>(std::lround(n * 3 * taper)) + static_cast<int>(std::lround((1 - taper) * 5));
        for (int y = top; y < h; ++y) art.set(x, y, y == top ? rockTop : (y - top) > 3 && bayer4(x, y) < 0.35 ? rockDark : rock);
    }
    // Fog drifting past the tower's foot: dense in its core and dithered away at
    // its fringes, so it reads as mist and not as a grey slab beside the figure.
    for (int y = 66; y < 82; ++y)
        for (int x = 60; x < 110; ++x) {
            const double n = fractalNoise(0xF06, x / 10.0, y / 4.0, 2);
            const double bell = std::sin((y - 66) / 16.0 * std::numbers::pi);
            const double fadeIn = std::min({1.0, (x - 60) / 10.0, (109 - x) / 8.0});
            const double v = std::clamp((n * bell * fadeIn - 0.3) / 0.25, 0.0, 1.0);
            if (v > bayer4(x, y)) art.blend(x, y, QColor(168, 168, 184, 40 + static_cast<int>(std::lround(50 * v))));
        }
    art.draw(wanderer(), 0, 0);
    return art.scaled(3);
}

// The dark button behind the title screen's two main labels (216 x 72, drawn
// at half size): brass rim, a dark face, and studs at both ends.
Canvas enterButton() {
    constexpr int w = 108, h = 36;
    const kit::Ramp brass = kit::brownInk().fitting;
    const QColor faceTop(0x30261b), face(0x261e15), faceBottom(0x1d1710), inlay(0x6a5028);
    Canvas c(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int d = kit::frameDistance(x, y, w, h, 3);
            if (d < 0) continue;
            const bool lit = std::min(x, y) <= std::min(w - 1 - x, h - 1 - y);
            QColor col = y < h / 3 ? faceTop : y < 2 * h / 3 ? face : faceBottom;
            if (d == 0 || d == 3) col = brass.outline;
            else if (d == 1) col = lit ? brass.light : brass.dark;
            else if (d == 2) col = lit ? brass.mid : brass.dark;
            else if (d == 6 && x > 10 && x < w - 11) col = inlay;
            c.set(x, y, col);
        }
    for (int side = 0; side < 2; ++side) {
        const int sx = side == 0 ? 7 : w - 8;
        kit::bevel(c, QRect(sx - 4, h / 2 - 5, 9, 10), [=](int x, int y) { return std::abs(x - sx) + std::abs(y - (h / 2 - 0.5)) <= 3.6; }, brass);
    }
    return c.scaled(2);
}

const Registrar kHome[] = {
    {"assets/images/home/vorn_vezaz_hero.png", [] { return heroArt().image(); }},
    {"assets/images/home/button_enter.png", [] { return enterButton().image(); }},
};

}  // namespace
}  // namespace pic_gen::title
