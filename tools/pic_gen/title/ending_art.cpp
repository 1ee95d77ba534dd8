// The four ending pictures, painted like the layer backgrounds (320 x 180,
// shown four times larger). The ending pages fit them into a box above their
// titles, except the game-over page, which lays its text over the picture's
// lower part: that picture keeps its bottom dark.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "kit/scenery.h"
#include "picture_registry.h"

namespace pic_gen::title {
namespace {

using namespace pic_gen::scene;

// A limb or tail: discs along a quadratic curve from a through b to c,
// their radius running from r0 to r1.
void strand(Canvas& c, QPointF a, QPointF b, QPointF e, double r0, double r1, const QColor& col) {
    for (int i = 0; i <= 40; ++i) {
        const double t = i / 40.0, u = 1 - t;
        const QPointF p = a * (u * u) + b * (2 * u * t) + e * (t * t);
        c.fillCircle(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())), static_cast<int>(std::lround(r0 + (r1 - r0) * t)), col);
    }
}

// The young dragon, slain, sprawled over the rock; the sunset catches its edges.
// Its red scales and amber belly are the fight's, darkened for the dusk.
void slainDragon(Canvas& c, const QColor& rim) {
    const QColor hide(0x561610), hideDark(0x2a0a08), belly(0x6a3a16), membrane(0x3a1216), bone(0x6a4434);
    Canvas d(kW, kH);
    // One wing half raised: fingers from the shoulder, the skin scalloped between them.
    const QPoint root(198, 126);
    const QPoint tips[] = {{172, 84}, {206, 68}, {238, 80}, {258, 104}};
    d.fillPolygon({root, tips[0], {192, 104}, tips[1], {218, 96}, tips[2], {242, 106}, tips[3], {240, 130}}, membrane);
    for (const QPoint& t : tips) d.line(root.x(), root.y(), t.x(), t.y(), bone);
    // Tail along the ground, curling at its end.
    strand(d, {236, 142}, {280, 164}, {304, 150}, 8, 2, hide);
    d.fillPolygon({{302, 152}, {312, 142}, {308, 156}}, hide);
    // Body and neck, the head laid on the rock.
    d.fillEllipse(202, 140, 44, 15, hide);
    d.fillEllipse(204, 148, 36, 6, belly);
    strand(d, {166, 138}, {136, 136}, {108, 152}, 10, 6, hide);
    d.fillPolygon({{106, 146}, {92, 145}, {76, 150}, {68, 155}, {76, 159}, {94, 161}, {108, 159}}, hide);
    d.fillPolygon({{102, 147}, {116, 134}, {108, 148}}, hideDark);  // horns swept back
    d.fillPolygon({{96, 146}, {106, 136}, {102, 147}}, hideDark);
    d.line(72, 157, 96, 158, hideDark);                              // the jaw
    d.line(86, 150, 90, 150, QColor(0x100404));                      // the closed eye
    // A foreleg folded under, claws on the rock.
    strand(d, {184, 146}, {176, 152}, {172, 160}, 5, 3, hide);
    for (int k = 0; k < 3; ++k) d.line(168 + k * 3, 161, 166 + k * 3, 164, hideDark);
    // Spines down the neck and back.
    for (int x = 120; x < 240; x += 8) {
        const double t = (x - 120) / 120.0;
        const int y = x < 166 ? static_cast<int>(148 - (x - 108) * 0.25) : static_cast<int>(126 + std::pow(t - 0.65, 2) * 40);
        d.fillPolygon({{x, y + 3}, {x + 3, y - 4}, {x + 5, y + 3}}, hideDark);
    }
    rimLight(d, 0, -1, rim);
    rimLight(d, 1, 0, shade(rim, 0.7));
    c.draw(d, 0, 0);
}

// A gem held high, blazing.
void gem(Canvas& c, int x, int y) {
    glow(c, x, y, 40, QColor(0x8a6ad8), 0.55, 4);
    for (int k = 0; k < 8; ++k) {
        const double a = k * std::numbers::pi / 4 + 0.2;
        const int len = k % 2 ? 10 : 18;
        c.line(x, y, x + static_cast<int>(std::cos(a) * len), y + static_cast<int>(std::sin(a) * len), QColor(0xb8a0ff));
    }
    c.fillPolygon({{x, y - 4}, {x + 3, y}, {x, y + 4}, {x - 3, y}}, QColor(0x9a7ae8));
    c.set(x, y - 2, QColor(0xffffff));
    c.set(x - 1, y - 1, QColor(0xe8dcff));
    c.set(x, y - 1, QColor(0xe8dcff));
}

Canvas dragonClear() {
    Canvas c(kW, kH);
    Rng rng(0xD2A6u);
    c.ditherGradientV(0, 0, kW, 118, QColor(0x22142c), QColor(0xc4603a), 18);
    glow(c, 236, 112, 60, QColor(0xf0a050), 0.4, 6);
    c.fillEllipse(236, 112, 16, 16, QColor(0xffc070));
    ridge(c, 81, 100, 10, 40, QColor(0x3c2030));
    ridge(c, 82, 118, 6, 30, QColor(0x28141e));
    // The rock of the lair.
    ridge(c, 83, 146, 4, 24, QColor(0x1a0e12));
    slainDragon(c, QColor(0xb0603a));
    // The victor on a crag, holding up the gem against the sky.
    c.fillPolygon({{18, 180}, {26, 128}, {40, 118}, {58, 120}, {70, 134}, {76, 180}}, QColor(0x140a0e));
    for (int x = 27; x < 66; ++x) c.set(x, 119 + (x < 40 ? (40 - x) / 2 : (x - 40) / 4), QColor(0x7a3c26));
    heroRaising(c, 46, 119, QColor(0x120a0e), QColor(0xe08a52), 2);
    gem(c, 56, 78);
    for (int i = 0; i < 30; ++i) c.set(rng.range(90, 310), rng.range(60, 140), rng.chance(0.5) ? QColor(0xe89050) : QColor(0x9a5a3a));
    vignette(c, 0.5);
    return c;
}

// The ward around the tower breaking apart at dawn.
void brokenWard(Canvas& c, Rng& rng, int cx, int cy, int rx, int ry) {
    const QColor shard(0xd8f4ff), shardDim(0x8ac8e8);
    for (int k = 0; k < 180; ++k) {
        const double a = std::numbers::pi * (1.0 + k / 180.0);
        if ((k / 9) % 3 == 2) continue;  // the gaps where it has already burst
        const int x = cx + static_cast<int>(std::lround(std::cos(a) * rx));
        const int y = cy + static_cast<int>(std::lround(std::sin(a) * ry));
        c.set(x, y, k % 2 ? shard : shardDim);
    }
    for (int i = 0; i < 40; ++i) {
        const double a = std::numbers::pi * (1.0 + rng.real());
        const double r = 1.05 + rng.real() * 0.5;
        const int x = cx + static_cast<int>(std::cos(a) * rx * r), y = cy + static_cast<int>(std::sin(a) * ry * r);
        c.set(x, y, shard);
        if (rng.chance(0.5)) c.set(x + 1, y, shardDim);
        if (rng.chance(0.3)) c.set(x, y + 1, shardDim);
    }
}

Canvas journeyComplete() {
    Canvas c(kW, kH);
    Rng rng(0x70A1u);
    c.ditherGradientV(0, 0, kW, 130, QColor(0x1c1e3e), QColor(0xeaa874), 16);
    stars(c, rng, 18, QRect(0, 0, kW, 30), QColor(0xb8bcd8), QColor(0x5a5c80));
    glow(c, 160, 124, 90, QColor(0xffd8a0), 0.5, 6);
    ridge(c, 91, 120, 8, 40, QColor(0x54405a));
    fogBank(c, 92, 122, 140, 3, 20, QColor(0xc8a494), 0.45);
    // The tower's hill.
    for (int x = 0; x < kW; ++x) {
        const double hill = 136 - 18 * std::exp(-std::pow((x - 160) / 60.0, 2)) + (fractalNoise(93, x / 20.0, 0.5, 2) - 0.5) * 6;
        for (int y = static_cast<int>(hill); y < kH; ++y) c.set(x, y, QColor(0x231c2c));
    }
    const TowerInk ink{QColor(0x2e2638), QColor(0x453a4e), QColor(0x1e1826), QColor(0x3a2232), QColor(0x583044),
                       QColor(0xffe09a), QColor(0x120e16)};
    tower(c, 160, 122, 96, 22, ink, true);
    // Light breaking from the top of the tower, and the ward bursting.
    for (int k = 0; k < 9; ++k) {
        const double a = std::numbers::pi * (1.1 + k * 0.1);
        for (int r = 6; r < 70; r += 2) c.blendDithered(160 + static_cast<int>(std::cos(a) * r), 28 + static_cast<int>(std::sin(a) * r * 0.7), QColor(0xfff0c8), 0.6 * (1 - r / 70.0), 2);
    }
    brokenWard(c, rng, 160, 124, 74, 104);
    fogBank(c, 94, 146, kH - 1, 3, 16, QColor(0x8a7088), 0.4);
    // The wanderer on the near ridge, looking on; birds leaving.
    for (int x = 0; x < 130; ++x) {
        const int top = 160 + static_cast<int>(x * x / 900.0) - static_cast<int>(fractalNoise(95, x / 8.0, 0.5, 2) * 4);
        for (int y = top; y < kH; ++y) c.set(x, y, QColor(0x120e18));
    }
    heroStanding(c, 62, 163, QColor(0x120e18), QColor(0xd89a78), 2);
    for (auto [bx, by] : {std::pair{214, 54}, {226, 48}, {238, 58}, {250, 44}}) {
        c.set(bx - 1, by - 1, QColor(0x2a2030));
        c.set(bx, by, QColor(0x2a2030));
        c.set(bx + 1, by - 1, QColor(0x2a2030));
    }
    vignette(c, 0.45);
    return c;
}

Canvas siteClear() {
    Canvas c(kW, kH);
    Rng rng(0x51C1u);
    c.ditherGradientV(0, 0, kW, kH, QColor(0x101418), QColor(0x1e2428), 6);
    for (int sx = 8; sx < kW; sx += 40) c.fillRect(sx, 0, 1, 150, QColor(0x0c0f12));
    // The containment vessel: steel rings top and bottom, glass between.
    const QRect glass(124, 40, 72, 100);
    for (int y = glass.top(); y <= glass.bottom(); ++y)
        for (int x = glass.left(); x <= glass.right(); ++x) {
            const double u = (x - glass.left()) / static_cast<double>(glass.width());
            QColor col = mix(QColor(0x103428), QColor(0x0a1c16), std::abs(u - 0.35) * 1.6);
            if (std::abs(u - 0.22) < 0.03) col = QColor(0x3a7a62);  // a highlight down the glass
            c.set(x, y, col);
        }
    // What it holds, quiet now.
    c.fillEllipse(160, 96, 16, 24, QColor(0x06100c));
    c.fillEllipse(160, 68, 9, 9, QColor(0x06100c));
    c.fillPolygon({{146, 84}, {134, 112}, {140, 114}, {150, 96}}, QColor(0x06100c));
    c.fillPolygon({{174, 84}, {186, 112}, {180, 114}, {170, 96}}, QColor(0x06100c));
    for (int i = 0; i < 26; ++i) c.set(rng.range(glass.left() + 3, glass.right() - 3), rng.range(glass.top() + 4, glass.bottom() - 4), QColor(0x2e6a52));
    for (int ry : {glass.top() - 12, glass.bottom() + 1}) {
        c.fillRect(glass.left() - 8, ry, glass.width() + 16, 12, QColor(0x3e4852));
        c.fillRect(glass.left() - 8, ry, glass.width() + 16, 1, QColor(0x6a7682));
        c.fillRect(glass.left() - 8, ry + 11, glass.width() + 16, 1, QColor(0x1e2328));
        for (int bx = glass.left() - 4; bx < glass.right() + 8; bx += 8) c.set(bx, ry + 5, QColor(0x9aa6b2));
    }
    // Green lamps: contained.
    for (int lx : {136, 150, 164, 178}) {
        glow(c, lx + 1, glass.bottom() + 7, 6, QColor(0x3ac878), 0.5, 2);
        c.fillRect(lx, glass.bottom() + 6, 3, 2, QColor(0x7af0a8));
    }
    // Cables up into the dark.
    for (int k = 0; k < 4; ++k) {
        const int x0 = 136 + k * 16;
        for (int y = 0; y < glass.top() - 12; ++y) c.set(x0 + static_cast<int>(std::sin(y * 0.15 + k) * 2), y, QColor(0x1a2024));
    }
    // The floor and its striped ring around the vessel.
    for (int y = 150; y < kH; ++y)
        for (int x = 0; x < kW; ++x) c.set(x, y, (y - 150) % 8 == 7 ? QColor(0x111416) : QColor(0x181c1f));
    for (int y = 152; y < 164; ++y)
        for (int x = 84; x < 236; ++x) {
            const double e = std::hypot((x - 160) / 76.0, (y - 158) / 6.0);
            if (e > 0.78 && e <= 1.0) c.set(x, y, ((x + y) / 4) % 2 ? QColor(0x16181a) : QColor(0x9a7a1e));
        }
    // A cold light from above; mist on the floor.
    for (int y = 0; y < 150; ++y) {
        const double t = y / 150.0;
        const int half = static_cast<int>(30 + t * 50);
        for (int x = 160 - half; x <= 160 + half; ++x) c.blendDithered(x, y, QColor(0x8aaac0), 0.12 * (1 - t), 8);
    }
    fogBank(c, 111, 150, kH - 1, 3, 18, QColor(0x5a6470), 0.35);
    // The one who sealed it, walking away towards an open door.
    c.fillRect(280, 96, 24, 56, QColor(0x8aa4b4));
    glow(c, 292, 124, 36, QColor(0x6a8aa0), 0.4, 6);
    c.fillRect(278, 94, 28, 2, QColor(0x3a444e));
    heroStanding(c, 262, 160, QColor(0x0c1014), QColor(0x9ab4c4), 2);
    vignette(c, 0.5);
    return c;
}

Canvas gameOver() {
    Canvas c(kW, kH, QColor(0x08060a));
    Rng rng(0x6A3Eu);
    // The vorn: coils of dark mist closing in.
    const QColor mist[] = {QColor(0x08060a), QColor(0x120c18), QColor(0x1c1226), QColor(0x2a1a36)};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const double sw = fractalNoise(121, x / 50.0 + std::sin(y / 23.0), y / 30.0 + std::cos(x / 41.0), 4);
            const double centre = std::max(0.0, 1.0 - std::hypot((x - 160) / 170.0, (y - 92) / 90.0));
            const double v = std::clamp(sw * 1.2 - 0.25 + centre * 0.25, 0.0, 0.999);
            c.set(x, y, mist[std::min(3, static_cast<int>(v * 4))]);
        }
    glow(c, 160, 112, 70, QColor(0x5a1018), 0.45, 6);
    // The mound and the sword left in it.
    c.fillEllipse(160, 122, 34, 8, QColor(0x140c10));
    for (int x = 128; x <= 192; ++x) {
        const int y = 122 - static_cast<int>(std::lround(8 * std::sqrt(std::max(0.0, 1.0 - std::pow((x - 160) / 34.5, 2)))));
        c.set(x, y, QColor(0x4a1a22));
    }
    c.fillRect(159, 82, 1, 38, QColor(0x8a8a98));
    c.fillRect(160, 82, 2, 38, QColor(0x5a5a66));
    c.fillRect(153, 82, 15, 2, QColor(0x6a5a40));
    c.fillRect(159, 74, 3, 8, QColor(0x3a2418));
    c.fillRect(158, 72, 5, 2, QColor(0x6a5a40));
    c.fillRect(158, 84, 1, 36, QColor(0xa03a3a));  // the red glow caught on the blade's edge
    // Ash drifting up.
    for (int i = 0; i < 40; ++i) c.set(rng.range(60, 260), rng.range(20, 140), rng.chance(0.3) ? QColor(0x7a3a3a) : QColor(0x3a2a34));
    // The lower part goes to black for the page's texts.
    for (int y = 112; y < kH; ++y)
        for (int x = 0; x < kW; ++x) c.blendDithered(x, y, Qt::black, std::min(1.0, (y - 112) / 50.0), 4);
    vignette(c, 0.5);
    return c;
}

const Registrar kEndings[] = {
    {"assets/images/ending/dragon_clear.jpg", [] { return finish(dragonClear()); }},
    {"assets/images/ending/journey_complete.jpg", [] { return finish(journeyComplete()); }},
    {"assets/images/ending/site_clear.jpg", [] { return finish(siteClear()); }},
    {"assets/images/ending/game_over.jpg", [] { return finish(gameOver()); }},
};

}  // namespace
}  // namespace pic_gen::title
