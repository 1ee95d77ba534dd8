// The four map layers' backgrounds, behind the exploration and combat screens
// and inside textured panels. They stay dark and low in contrast so that light
// text on the translucent panels reads over any part of them.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>
#include <utility>
#include <vector>

#include "kit/scenery.h"
#include "picture_registry.h"

namespace pic_gen::kit {
namespace {

using namespace pic_gen::scene;

// Grass blades along the bottom edge, in front of everything.
void grass(Canvas& c, std::uint64_t seed, int maxHeight, const QColor& col) {
    for (int x = 0; x < kW; ++x) {
        const double n = fractalNoise(seed, x / 9.0, 0.5, 2);
        const int h = 1 + static_cast<int>(n * maxHeight) - ((x * 7 + 3) % 5 == 0 ? 2 : 0);
        for (int y = kH - h; y < kH; ++y) c.set(x, y, col);
    }
}

// The surface: a misty pine forest at night, a path leading in.
Canvas surface() {
    Canvas c(kW, kH);
    Rng rng(0x5u);
    c.ditherGradientV(0, 0, kW, 108, QColor(0x121a22), QColor(0x3e4e4c), 10);
    stars(c, rng, 30, QRect(0, 0, kW, 45), QColor(0x8a98a0), QColor(0x46545c));
    moon(c, 236, 30, 9, QColor(0xd4d8c4), QColor(0xb4baa8), QColor(0x5a6a68));
    ridge(c, 11, 84, 12, 70, QColor(0x26302f));
    fog(c, 21, 60, 100, QColor(0x6a7a74), 0.6);
    pineRow(c, rng, 104, 12, 26, 5, QColor(0x1f2a28));
    fog(c, 22, 84, 116, QColor(0x5e6e68), 0.55);
    pineRow(c, rng, 122, 24, 42, 10, QColor(0x19221f), QColor(0x26332f));
    // The forest floor and a pale path winding towards the trees.
    c.fillRect(0, 120, kW, kH - 120, QColor(0x141b17));
    for (int y = 120; y < kH; ++y) {
        const double t = (y - 120) / static_cast<double>(kH - 120);
        const double centre = 160 + std::sin(t * 3.2) * 18 * t;
        const double half = 2 + t * t * 64;
        for (int x = static_cast<int>(centre - half); x <= static_cast<int>(centre + half); ++x) {
            const double edge = std::abs(x - centre) / half;
            c.set(x, y, edge > 0.8 && bayer4(x, y) < 0.5 ? QColor(0x1e221c) : QColor(0x2a2a22));
        }
    }
    fog(c, 23, 106, 140, QColor(0x52625c), 0.5);
    // Groves either side of the path, then trunks close to the viewer.
    for (int x : {44, 66, 84, 236, 256, 276}) pine(c, x, 150 + (x % 7), 62 + (x % 5) * 6, QColor(0x121a17), QColor(0x1f2b26));
    for (int x : {4, 24, 298, 318}) {
        c.fillRect(x - 2, 150, 5, kH - 150, QColor(0x0a0e0c));
        pine(c, x, 160, 170, QColor(0x0b100e), QColor(0x141c18), 0.17);
    }
    fog(c, 25, 146, 186, QColor(0x3e4c47), 0.35);
    grass(c, 24, 9, QColor(0x0c120e));
    // Fireflies.
    for (int i = 0; i < 14; ++i) {
        const int x = rng.range(40, 280), y = rng.range(100, 165);
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) c.set(x + dx, y + dy, mix(c.get(x + dx, y + dy), QColor(0x9ab860), 0.4));
        c.set(x, y, QColor(0xd8f08a));
    }
    vignette(c, 0.45);
    return c;
}

// Quantises a value in [0, 1) to one of `n` colours: flat areas with ragged
// edges, as a pixel artist would shade rock.
QColor band(const QColor* ramp, int n, double v) {
    return ramp[std::clamp(static_cast<int>(std::lround(v * (n - 1))), 0, n - 1)];
}

// A rock mass grown in from one edge: `depth[i]` is how far it reaches in at
// row or column i. Its rim, facing the open middle, catches the light.
enum class Edge { top, bottom, left, right };
void rockMass(Canvas& c, Edge edge, const std::vector<int>& depth, const QColor& body, const QColor& rim) {
    const bool rows = edge == Edge::left || edge == Edge::right;
    for (int i = 0; i < static_cast<int>(depth.size()); ++i)
        for (int k = 0; k < depth[static_cast<std::size_t>(i)]; ++k) {
            const bool last = k == depth[static_cast<std::size_t>(i)] - 1;
            const int x = rows ? (edge == Edge::left ? k : kW - 1 - k) : i;
            const int y = rows ? i : (edge == Edge::top ? k : kH - 1 - k);
            c.set(x, y, last ? rim : body);
        }
}

// A noisy reach with cones added (stalactites from the top, stalagmites from the floor).
std::vector<int> reach(std::uint64_t seed, int length, int base, double amplitude, double period, Rng& rng, int cones,
                       int minCone, int maxCone) {
    std::vector<int> d(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) d[static_cast<std::size_t>(i)] = base + static_cast<int>(std::lround((fractalNoise(seed, i / period, 0.5, 3) * 2 - 1) * amplitude));
    for (int k = 0; k < cones; ++k) {
        const int at = rng.range(0, length - 1), len = rng.range(minCone, maxCone), half = std::max(2, len / 5 + rng.range(0, 3));
        for (int i = at - half; i <= at + half; ++i)
            if (i >= 0 && i < length) {
                const double t = 1.0 - std::abs(i - at) / static_cast<double>(half + 1);
                d[static_cast<std::size_t>(i)] = std::max(d[static_cast<std::size_t>(i)], base + static_cast<int>(len * t * t));
            }
    }
    return d;
}

// A cluster of glowing crystals growing from (x, y).
void crystals(Canvas& c, Rng& rng, int x, int y, int count, bool hanging) {
    const QColor deep(0x1e7a68), mid(0x3cbc98), light(0x9af0d0), tip(0xe8fff6);
    glow(c, x, y, 44, QColor(0x2e8a74), 0.45, 6);
    for (int i = 0; i < count; ++i) {
        const int len = rng.range(7, 18), lean = rng.range(-5, 5), bx = x + rng.range(-8, 8);
        const int dir = hanging ? 1 : -1;
        for (int r = 0; r < len; ++r) {
            const int px = bx + lean * r / len, py = y + dir * r;
            const int hw = r > len - 3 ? 0 : r > len / 2 ? 1 : 2;
            for (int k = -hw; k <= hw; ++k) c.set(px + k, py, k < 0 ? light : k > 0 ? deep : mid);
        }
        c.set(bx + lean, y + dir * len, tip);
    }
}

// The cave: a vaulted chamber of grey-green rock lit by crystals, a still pool below.
Canvas cave() {
    Canvas c(kW, kH);
    Rng rng(0xCAu);
    // The far wall, laid down in strata.
    const QColor wall[] = {QColor(0x121815), QColor(0x171f1b), QColor(0x1c2520), QColor(0x212b25), QColor(0x27332c)};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const double n = fractalNoise(31, x / 70.0, y / 7.0, 3);
            const double open = std::max(0.0, 1.0 - std::hypot((x - 170) / 150.0, (y - 84) / 80.0));
            c.set(x, y, band(wall, 5, n * 0.5 + open * 0.6 - 0.1));
        }
    // A shaft of daylight from a crack in the vault, down to the water.
    for (int y = 0; y < 152; ++y) {
        const double t = y / 152.0;
        const double mid = 150 + t * 14, half = 4 + t * 26;
        for (int x = static_cast<int>(mid - half); x <= static_cast<int>(mid + half); ++x) c.blendDithered(x, y, QColor(0x7a9a8e), 0.16 * (1 - t * 0.6), 8);
    }
    // Two columns where a stalactite met its stalagmite.
    for (int cx : {84, 244}) {
        for (int y = 0; y < 152; ++y) {
            const double t = y / 152.0;
            const int half = static_cast<int>(2 + 7 * std::pow(std::abs(t - 0.45) * 2, 2.2) + fractalNoise(cx, 0.5, y / 6.0, 2) * 2);
            for (int x = cx - half; x <= cx + half; ++x) c.set(x, y, QColor(0x0f1512));
            c.set(cx < 170 ? cx + half : cx - half, y, QColor(0x2a3a32));
        }
    }
    // The pool, its far edge lit.
    for (int y = 150; y < 172; ++y) {
        const double t = (y - 150) / 22.0;
        const int half = static_cast<int>(118 * std::sqrt(std::max(0.0, 1.0 - (t - 0.5) * (t - 0.5) * 4)));
        for (int x = 160 - half; x <= 160 + half; ++x) {
            QColor col = y == 150 ? QColor(0x2a4a46) : QColor(0x0b171b);
            if (y > 151 && y % 3 == 0 && fractalNoise(33, x / 5.0, y, 2) > 0.6) col = QColor(0x21474a);
            c.set(x, y, col);
        }
    }
    // The near rock: ceiling with stalactites, walls, floor with stalagmites.
    const QColor nearRock(0x090d0b), nearRim(0x1f2c26);
    rockMass(c, Edge::top, reach(41, kW, 8, 6, 24, rng, 22, 10, 44), nearRock, nearRim);
    rockMass(c, Edge::left, reach(42, kH, 26, 16, 22, rng, 3, 10, 24), nearRock, nearRim);
    rockMass(c, Edge::right, reach(43, kH, 22, 14, 22, rng, 3, 10, 24), nearRock, nearRim);
    rockMass(c, Edge::bottom, reach(44, kW, 6, 3, 16, rng, 7, 8, 26), nearRock, nearRim);
    // Moss on the floor's rim.
    for (int x = 0; x < kW; ++x)
        for (int y = 120; y < kH; ++y)
            if (c.get(x, y) == nearRim && c.get(x, y - 1) != nearRock && fractalNoise(45, x / 7.0, 0.5, 2) > 0.5) {
                c.set(x, y, QColor(0x3e5a30));
                if (rng.chance(0.5)) c.set(x, y - 1, QColor(0x2c4024));
            }
    crystals(c, rng, 44, 164, 7, false);
    crystals(c, rng, 284, 150, 5, false);
    crystals(c, rng, 206, 16, 5, true);
    crystals(c, rng, 112, 152, 3, false);
    vignette(c, 0.4);
    return c;
}

// A candle with its flame and the warm light around it.
void candle(Canvas& c, int x, int baseY, int height) {
    glow(c, x, baseY - height - 2, 18, QColor(0xc88a3a), 0.4, 3);
    c.fillRect(x, baseY - height, 2, height, QColor(0xd8c8a0));
    c.fillRect(x + 1, baseY - height, 1, height, QColor(0xb4a27e));
    c.set(x, baseY - height - 1, QColor(0xffd870));
    c.set(x, baseY - height - 2, QColor(0xfff4c0));
    c.set(x + 1, baseY - height - 1, QColor(0xe8a040));
}

// A bookcase: a dark frame, shelves and rows of worn spines.
void bookcase(Canvas& c, Rng& rng, QRect r) {
    const QColor frame(0x24180f), board(0x3a2818), boardLight(0x4e3622), back(0x140d09);
    const QColor spines[] = {QColor(0x5a2a26), QColor(0x2a3a58), QColor(0x3a4a2a), QColor(0x6a5434), QColor(0x4a2a48), QColor(0x5c4a3c)};
    c.fillRect(r.x(), r.y(), r.width(), r.height(), frame);
    c.fillRect(r.x() + 4, r.y() + 4, r.width() - 8, r.height() - 8, back);
    for (int sy = r.y() + 4; sy + 20 < r.bottom(); sy += 22) {
        const int shelf = sy + 19;
        for (int x = r.x() + 4; x < r.right() - 4;) {
            const int w = rng.range(2, 4), h = rng.range(10, 17);
            if (x + w > r.right() - 4) break;
            if (rng.chance(0.12)) {
                x += w + 2;
                continue;
            }
            const QColor col = spines[rng.range(0, 5)];
            c.fillRect(x, shelf - h, w, h, col);
            c.fillRect(x, shelf - h, w, 1, shade(col, 1.25));
            c.fillRect(x, shelf - h + 3, w, 1, shade(col, 0.7));
            x += w + (rng.chance(0.3) ? 1 : 0);
        }
        c.fillRect(r.x() + 4, shelf, r.width() - 8, 3, board);
        c.fillRect(r.x() + 4, shelf, r.width() - 8, 1, boardLight);
    }
}

// The tower: a study at night, moonlight through an arched window, shelves of
// books, candles and a warded circle on the floor.
Canvas vezaz() {
    Canvas c(kW, kH);
    Rng rng(0x7E2Au);
    // Walls of dressed stone, the vault above lost in shadow.
    const QColor stones[] = {QColor(0x261f22), QColor(0x2b2325), QColor(0x231c1f)};
    c.fillRect(0, 0, kW, kH, QColor(0x141012));
    for (int row = 0; row * 10 < 150; ++row) {
        const int y0 = row * 10, offset = (row % 2) * 12;
        for (int bx = -offset; bx < kW; bx += 24) {
            const QColor col = stones[rng.range(0, 2)];
            c.fillRect(bx + 1, y0 + 1, 23, 9, col);
            c.fillRect(bx + 1, y0 + 1, 23, 1, shade(col, 1.12));
            c.fillRect(bx + 1, y0 + 9, 23, 1, shade(col, 0.8));
        }
    }
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < kW; ++x) c.blendDithered(x, y, QColor(0x0a080a), 0.65 * (1.0 - y / 150.0), 4);
    // The window: an arch of sky, the moon and far hills, behind leaded bars.
    const int wl = 126, wr = 194, wTop = 58, wBottom = 124;
    const double acx = 160, acy = wTop, ar = 34;
    auto inWindow = [&](int x, int y) {
        if (x < wl || x > wr || y > wBottom) return false;
        return y >= wTop || std::hypot(x - acx, y - acy) <= ar;
    };
    for (int y = 18; y <= wBottom + 4; ++y)
        for (int x = wl - 5; x <= wr + 5; ++x) {
            bool nearWindow = false;
            for (int d = 1; d <= 4 && !nearWindow; ++d)
                nearWindow = inWindow(x - d, y) || inWindow(x + d, y) || inWindow(x, y + d) || inWindow(x, y - d);
            if (!inWindow(x, y) && nearWindow) c.set(x, y, x < acx ? QColor(0x453a40) : QColor(0x32292e));
        }
    Canvas sky(kW, kH);
    sky.ditherGradientV(0, 20, kW, wBottom - 20, QColor(0x0c0a20), QColor(0x2c2250), 7);
    stars(sky, rng, 24, QRect(wl, 24, wr - wl, 60), QColor(0xe0dcf0), QColor(0x6a6490));
    moon(sky, 178, 46, 9, QColor(0xece4c8), QColor(0xc8bea4), QColor(0x4a4278));
    ridge(sky, 51, 112, 5, 20, QColor(0x17132c));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (inWindow(x, y)) c.set(x, y, sky.get(x, y));
    const QColor lead(0x120c0c);
    for (int y = 22; y <= wBottom; ++y)
        if (inWindow(159, y)) c.fillRect(159, y, 2, 1, lead);
    for (int x = wl; x <= wr; ++x) c.fillRect(x, 90, 1, 2, lead);
    c.fillRect(wl - 6, wBottom + 1, wr - wl + 13, 4, QColor(0x3e3438));
    c.fillRect(wl - 6, wBottom + 1, wr - wl + 13, 1, QColor(0x54484c));
    // The floor: boards running away from the window.
    for (int y = 140; y < kH; ++y)
        for (int x = 0; x < kW; ++x) c.set(x, y, (y - 140) % 7 == 0 ? QColor(0x140d09) : ((x + (y - 140) / 7 * 17) % 41 == 0 ? QColor(0x160f0a) : QColor(0x21170f)));
    c.fillRect(0, 138, kW, 2, QColor(0x0e0a08));
    // Moonlight lying across the floor from the window.
    for (int y = 140; y < kH; ++y) {
        const double t = (y - 140) / 40.0;
        const int l = static_cast<int>(wl - 10 - t * 40), r = static_cast<int>(wr + 10 + t * 40);
        for (int x = l; x <= r; ++x) c.blendDithered(x, y, QColor(0x6a6498), 0.16 * (1 - t * 0.5), 8);
    }
    // The warded circle.
    glow(c, 160, 160, 60, QColor(0x5a3e9a), 0.28, 6);
    c.ellipseOutline(160, 160, 72, 14, QColor(0x9a7ae0));
    c.ellipseOutline(160, 160, 58, 11, QColor(0x6a4ea8));
    for (int k = 0; k < 16; ++k) {
        const double a = k * std::numbers::pi / 8;
        const int x = 160 + static_cast<int>(std::lround(std::cos(a) * 65)), y = 160 + static_cast<int>(std::lround(std::sin(a) * 12.5));
        c.set(x, y, QColor(0xd8c8ff));
        if (k % 2) c.set(x + 1, y, QColor(0x9a7ae0));
    }
    bookcase(c, rng, QRect(8, 30, 86, 110));
    bookcase(c, rng, QRect(226, 30, 86, 110));
    for (auto [x, y, h] : {std::tuple{30, 52, 5}, {66, 96, 4}, {252, 74, 6}, {290, 52, 4}, {112, 124, 6}, {206, 124, 5}, {100, 170, 7}})
        candle(c, x, y, h);
    vignette(c, 0.5);
    return c;
}

// The sealed site: a concrete hall before a blast door, cold strip lights
// above, and the forest's roots breaking in through a crack.
Canvas site() {
    Canvas c(kW, kH);
    Rng rng(0x517Eu);
    const QColor concrete[] = {QColor(0x2c3135), QColor(0x31363a), QColor(0x363c40)};
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < kW; ++x) c.set(x, y, band(concrete, 3, fractalNoise(61, x / 30.0, y / 22.0, 3)));
    // Panel seams, with rust and water run down from them.
    for (int sx = 16; sx < kW; sx += 48) {
        for (int y = 22; y < 150; ++y) {
            c.set(sx, y, QColor(0x1c2023));
            c.set(sx + 1, y, QColor(0x40474c));
        }
        for (int k = 0; k < 3; ++k) {
            const int x = sx + rng.range(3, 44), len = rng.range(10, 40);
            for (int y = 72; y < 72 + len; ++y) c.blendDithered(x, y, QColor(0x1e2124), 0.6 * (1.0 - (y - 72.0) / len), 2);
        }
    }
    c.fillRect(0, 70, kW, 1, QColor(0x1c2023));
    c.fillRect(0, 71, kW, 1, QColor(0x40474c));
    // The ceiling, its strip lights and the cold light they throw.
    c.fillRect(0, 0, kW, 22, QColor(0x16191c));
    c.fillRect(0, 21, kW, 1, QColor(0x0c0e10));
    for (int lx : {34, 142, 250}) {
        for (int y = 14; y < 140; ++y) {
            const double t = (y - 14) / 126.0;
            const int half = static_cast<int>(20 + t * 46);
            for (int x = lx + 18 - half; x <= lx + 18 + half; ++x) c.blendDithered(x, y, QColor(0x9ec4dc), 0.15 * (1 - t), 8);
        }
        c.fillRect(lx, 10, 36, 4, QColor(0x2a3036));
        c.fillRect(lx + 1, 12, 34, 1, QColor(0xeaf8ff));
        c.fillRect(lx + 1, 13, 34, 1, QColor(0xa8c8dc));
    }
    // Pipes along the wall.
    for (int py : {26, 33}) {
        c.fillRect(0, py, kW, 4, QColor(0x48525a));
        c.fillRect(0, py, kW, 1, QColor(0x6a7680));
        c.fillRect(0, py + 3, kW, 1, QColor(0x262c32));
        for (int bx = 10; bx < kW; bx += 40) c.fillRect(bx, py - 1, 3, 6, QColor(0x1e2328));
    }
    // The blast door in its striped frame, a red lamp over it: sealed.
    const QRect door(112, 52, 96, 98);
    hazardStripes(c, QRect(door.x() - 8, door.y() - 8, door.width() + 16, door.height() + 8), 10, QColor(0xb08a22), QColor(0x16181a));
    for (int y = door.top(); y <= door.bottom(); ++y)
        for (int x = door.left(); x <= door.right(); ++x) {
            const bool left = x < 160 + ((y / 8) % 2 ? 3 : -3);
            QColor col = left ? QColor(0x46505a) : QColor(0x3e4750);
            if (x == door.left() || y == door.top()) col = QColor(0x5e6a76);
            c.set(x, y, col);
        }
    for (int y = door.top(); y <= door.bottom(); ++y) {
        const int seam = 160 + ((y / 8) % 2 ? 3 : -3);
        c.set(seam, y, QColor(0x1a1e22));
        if (y % 8 == 0) c.fillRect(157, y, 7, 1, QColor(0x1a1e22));
    }
    for (int by : {74, 116}) {
        c.fillRect(door.left(), by, door.width(), 5, QColor(0x343c44));
        c.fillRect(door.left(), by, door.width(), 1, QColor(0x56626e));
        for (int bx = door.left() + 4; bx < door.right(); bx += 10) c.set(bx, by + 2, QColor(0x8a96a2));
    }
    c.ellipseOutline(160, 100, 11, 11, QColor(0x1e2328));
    c.ellipseOutline(160, 100, 10, 10, QColor(0x6a7682));
    c.line(150, 100, 170, 100, QColor(0x5a6672));
    c.line(160, 90, 160, 110, QColor(0x5a6672));
    c.fillRect(158, 98, 5, 5, QColor(0x2a3036));
    glow(c, 160, 37, 18, QColor(0xc0301e), 0.55, 3);
    c.fillRect(157, 35, 6, 4, QColor(0xe8442e));
    c.fillRect(158, 35, 3, 1, QColor(0xff9a80));
    // A warning plate beside the door.
    c.fillRect(76, 78, 16, 14, QColor(0xc89a22));
    c.rectOutline(76, 78, 16, 14, QColor(0x16181a));
    c.fillPolygon({QPoint(84, 80), QPoint(89, 89), QPoint(79, 89)}, QColor(0x16181a));
    c.fillRect(84, 83, 1, 3, QColor(0xc89a22));
    c.set(84, 87, QColor(0xc89a22));
    // The floor, a striped line before the door.
    for (int y = 150; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const double slope = (x - 160) / std::max(1.0, (y - 146.0));
            const bool seam = std::abs(std::fmod(slope + 100.5, 1.0) - 0.5) < 0.04 || (y - 150) % 9 == 8;
            c.set(x, y, seam ? QColor(0x16191b) : QColor(0x1f2326));
        }
    hazardStripes(c, QRect(96, 152, 128, 4), 8, QColor(0xb08a20), QColor(0x16181a));
    // The crack the roots came through, moss around it.
    int cx = 54;
    std::vector<QPoint> crackPath;
    for (int y = 22; y < 104; ++y) {
        cx += rng.range(-1, 1);
        crackPath.emplace_back(cx, y);
        c.set(cx, y, QColor(0x0e1012));
        c.set(cx + 1, y, QColor(0x15181a));
    }
    for (int i = 0; i < 260; ++i) {
        const QPoint& p = crackPath[static_cast<std::size_t>(rng.range(0, static_cast<int>(crackPath.size()) - 1))];
        const int x = p.x() + rng.range(-9, 9), y = p.y() + rng.range(-3, 3);
        if (y > 22 && fractalNoise(62, x / 4.0, y / 4.0, 2) > 0.45) c.set(x, y, rng.chance(0.3) ? QColor(0x4a6a34) : QColor(0x31492a));
    }
    // Roots hang from the crack and the ceiling's edge.
    const QColor root(0x3a2a1c), rootLight(0x574030);
    for (int k = 0; k < 9; ++k) {
        double x = k < 5 ? 40 + k * 7 : 70 + k * 5, y = k < 5 ? 22 : 22 + (k - 4) * 10;
        const int len = rng.range(24, 70);
        double dx = rng.range(-3, 3) / 10.0;
        for (int s = 0; s < len; ++s) {
            x += dx + std::sin(s * 0.3 + k) * 0.35;
            y += 1;
            c.set(static_cast<int>(x), static_cast<int>(y), root);
            if (s < len / 2) c.set(static_cast<int>(x) + 1, static_cast<int>(y), rootLight);
            if (rng.chance(0.06)) {
                int bx = static_cast<int>(x), byy = static_cast<int>(y);
                const int dir = rng.chance(0.5) ? 1 : -1;
                for (int t = 0; t < rng.range(3, 8); ++t) c.set(bx += dir, byy += rng.range(0, 1), root);
            }
        }
        if (rng.chance(0.6)) {
            const int gx = static_cast<int>(x), gy = static_cast<int>(y);
            glow(c, gx, gy + 1, 5, QColor(0x5ab890), 0.45, 2);
            c.set(gx, gy + 1, QColor(0xa8f0c8));
        }
    }
    vignette(c, 0.5);
    return c;
}

const Registrar kBackgrounds[] = {
    {"assets/images/exploration/bg_surface.jpg", [] { return finish(surface()); }},
    {"assets/images/exploration/bg_cave.jpg", [] { return finish(cave()); }},
    {"assets/images/exploration/bg_vezaz.jpg", [] { return finish(vezaz()); }},
    {"assets/images/exploration/bg_site.jpg", [] { return finish(site()); }},
};

}  // namespace
}  // namespace pic_gen::kit
