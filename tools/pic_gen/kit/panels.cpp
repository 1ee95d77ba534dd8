// Panel frames and border overlays (64 x 64, stretched as nine-slices with the
// centre from 16 to 48). Everything that is not uniform along an edge (plates,
// bolts, cracks, moss) stays inside the 16-pixel corner squares, and the centre
// is one flat colour, so a panel of any size stretches without smears.
#include <algorithm>
#include <cmath>

#include "kit/kit_ink.h"
#include "picture_registry.h"

namespace pic_gen::kit {
namespace {

constexpr int kSize = 64;
constexpr int kSlice = 16;

// The frame's bands from the outer edge inwards; the lit bands face the top
// and left edges, the others the bottom and right.
QColor frameBand(const SkinInk& ink, int d, bool lit, bool dark) {
    const Ramp& r = ink.frame;
    const QColor face = dark ? ink.darkFace : ink.lightFace;
    const QColor shade = dark ? ink.darkFaceShade : ink.lightFaceShade;
    switch (d) {
    case 0: return r.outline;
    case 1: return lit ? r.shine : r.mid;
    case 2: return lit ? r.light : r.mid;
    case 3: return lit ? r.mid : r.dark;
    case 4: return lit ? r.mid : r.dark;
    case 5: return r.dark;
    case 6: return r.outline;
    case 7: return lit ? shade : face;
    default: return face;
    }
}

Canvas frame(const SkinInk& ink, bool dark) {
    Canvas c(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int d = frameDistance(x, y, kSize, kSize, 2);
            if (d < 0) continue;
            // The nearest edge decides the light, which mitres the corners.
            const int toTop = y, toLeft = x, toRight = kSize - 1 - x, toBottom = kSize - 1 - y;
            const bool lit = std::min(toTop, toLeft) <= std::min(toRight, toBottom);
            c.set(x, y, frameBand(ink, d, lit, dark));
        }
    return c;
}

// The corner squares, addressed as if every corner were the top left one.
struct Corner {
    int sx, sy;  // +1 for the left / top corners, -1 for the right / bottom ones
    int x(int i) const { return sx > 0 ? i : kSize - 1 - i; }
    int y(int j) const { return sy > 0 ? j : kSize - 1 - j; }
    // The top-left pixel of a 2 x 2 piece whose local top-left pixel is (i, j).
    int x2(int i) const { return sx > 0 ? i : kSize - 2 - i; }
    int y2(int j) const { return sy > 0 ? j : kSize - 2 - j; }
};
constexpr Corner kCorners[4] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};

// Corner test in a corner's own coordinates, turned into a global inside test.
std::function<bool(int, int)> inCorner(const Corner& k, std::function<bool(int, int)> local) {
    return [k, local](int x, int y) {
        const int i = k.sx > 0 ? x : kSize - 1 - x, j = k.sy > 0 ? y : kSize - 1 - y;
        return i >= 0 && j >= 0 && i < kSlice && j < kSlice && local(i, j);
    };
}

QRect cornerBounds(const Corner& k) {
    return QRect(k.sx > 0 ? 0 : kSize - kSlice, k.sy > 0 ? 0 : kSize - kSlice, kSlice, kSlice);
}

// Brass L-plates nailed over the mitre of a wooden frame.
void brassPlates(Canvas& c, const Ramp& brass) {
    for (const Corner& k : kCorners) {
        bevel(c, cornerBounds(k), inCorner(k, [](int i, int j) { return i + j >= 2 && i <= 11 && j <= 11 && (i <= 6 || j <= 6); }), brass);
        rivet(c, k.x2(2), k.y2(2), brass);
        rivet(c, k.x2(9), k.y2(2), brass);
        rivet(c, k.x2(2), k.y2(9), brass);
    }
}

// Square cornerstones set into a stone band, with moss where water would run.
void cornerStones(Canvas& c, const SkinInk& ink) {
    for (const Corner& k : kCorners)
        bevel(c, cornerBounds(k), inCorner(k, [](int i, int j) { return i + j >= 2 && i <= 8 && j <= 8; }), ink.fitting);
    const QColor moss(0x4e6a34), mossLight(0x78944a), mossDark(0x2c3c20);
    // A tuft over the top-left stone and a trail down the bottom-right one.
    const int tuft[][3] = {{3, 0, 0}, {4, 0, 1}, {5, 0, 0}, {2, 1, 0}, {3, 1, 1}, {4, 1, 1}, {5, 1, 0}, {6, 1, 2},
                           {1, 2, 0}, {2, 2, 1}, {3, 2, 0}, {6, 2, 2}, {1, 3, 2}, {2, 3, 0}, {1, 4, 2}, {9, 1, 0}, {10, 1, 2}};
    for (const auto& t : tuft) c.set(t[0], t[1], t[2] == 1 ? mossLight : t[2] == 2 ? mossDark : moss);
    const int trail[][3] = {{62, 50, 2}, {62, 51, 0}, {61, 52, 0}, {62, 52, 1}, {61, 53, 0}, {62, 54, 0},
                            {61, 55, 2}, {60, 56, 0}, {61, 56, 1}, {60, 57, 0}, {58, 60, 0}, {59, 60, 1}, {57, 61, 2}};
    for (const auto& t : trail) c.set(t[0], t[1], t[2] == 1 ? mossLight : t[2] == 2 ? mossDark : moss);
}

// Steel corner plates with a hex bolt each.
void boltedCorners(Canvas& c, const SkinInk& ink) {
    for (const Corner& k : kCorners) {
        bevel(c, cornerBounds(k), inCorner(k, [](int i, int j) { return i + j >= 2 && i <= 10 && j <= 10; }), ink.fitting);
        rivet(c, k.x2(4), k.y2(4), ink.fitting);
        // A slot across the bolt head, as if screwed in by hand.
        c.set(k.x2(4), k.y2(4) + 1, ink.fitting.outline);
        c.set(k.x2(4) + 1, k.y2(4), ink.fitting.outline);
    }
}

// The tower's panels: scorched, cracked and chipped at the corners, with a rune
// still glowing on the brass where the frame took the blast.
void damage(Canvas& c, const SkinInk& ink, bool dark) {
    brassPlates(c, ink.fitting);
    const QColor splinter(0xb89062);
    // Top right: a corner broken off, the raw wood showing along the break.
    const int bite[] = {10, 9, 8, 8, 6, 5, 5, 3, 2, 1};  // broken length along each row
    auto gone = [&](int x, int y) { return y >= 0 && y < 10 && x < kSize && x >= kSize - bite[y]; };
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < bite[j]; ++i) c.set(kSize - 1 - i, j, Qt::transparent);
    for (int y = 0; y < kSlice; ++y)
        for (int x = kSize - kSlice; x < kSize; ++x) {
            if (gone(x, y)) continue;
            const bool edge = gone(x + 1, y) || gone(x, y - 1);
            const bool near = gone(x + 2, y) || gone(x, y - 2) || gone(x + 1, y - 1);
            if (edge) c.set(x, y, ink.frame.outline);
            else if (near && frameDistance(x, y, kSize, kSize, 2) < 6) c.set(x, y, splinter);
        }
    // Bottom left: a crack running from the edge into the face.
    const int crack[][2] = {{0, 54}, {1, 54}, {2, 53}, {3, 53}, {4, 52}, {5, 52}, {6, 51}, {7, 51}, {8, 50}, {9, 50}, {9, 49}, {10, 48}};
    for (const auto& p : crack) {
        c.set(p[0], p[1], ink.frame.outline);
        if (frameDistance(p[0], p[1] + 1, kSize, kSize, 2) < 6) c.set(p[0], p[1] + 1, ink.frame.shine);
    }
    // Bottom right: soot in ragged patches.
    for (int y = kSize - kSlice; y < kSize; ++y)
        for (int x = kSize - kSlice; x < kSize; ++x) {
            const double r = std::hypot(x - 61.0, y - 61.0);
            if (r < 14 && c.opaqueAt(x, y) && fractalNoise(0x5007, x / 2.5, y / 2.5, 2) > 0.15 + r / 28.0)
                c.set(x, y, shade(c.get(x, y), 0.45));
        }
    // Top left: the rune, in place of the corner rivet, and its glow on the brass.
    const QColor glow(0xb896ff), core(0xf2eaff);
    for (int j = 0; j <= 6; ++j)
        for (int i = 0; i <= 6; ++i)
            if (c.opaqueAt(i, j) && i + j >= 2 && std::hypot(i - 2.5, j - 2.5) < 3.2) c.set(i, j, mix(c.get(i, j), QColor(0x7a5cc8), 0.5));
    const int rune[][2] = {{2, 1}, {2, 2}, {2, 3}, {2, 4}, {3, 1}, {4, 2}, {3, 3}, {4, 4}};
    for (const auto& p : rune) c.set(p[0], p[1], glow);
    c.set(2, 2, core);
    (void)dark;
}

Canvas panel(const SkinInk& ink, bool dark, void (*decorate)(Canvas&, const SkinInk&, bool)) {
    Canvas c = frame(ink, dark);
    decorate(c, ink, dark);
    return c;
}

// A border laid over a panel: an inlaid line along the frame and triangular
// corner guards; everything else is transparent.
Canvas border(const Ramp& metal) {
    Canvas c(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int d = frameDistance(x, y, kSize, kSize, 2);
            if (d == 2) c.set(x, y, metal.light);
            if (d == 3) c.set(x, y, metal.dark);
        }
    for (const Corner& k : kCorners) {
        bevel(c, cornerBounds(k), inCorner(k, [](int i, int j) { return i + j >= 2 && i + j <= 13; }), metal);
        rivet(c, k.x2(3), k.y2(3), metal);
    }
    return c;
}

void brassDecor(Canvas& c, const SkinInk& ink, bool) { brassPlates(c, ink.fitting); }
void stoneDecor(Canvas& c, const SkinInk& ink, bool) { cornerStones(c, ink); }
void boltDecor(Canvas& c, const SkinInk& ink, bool) { boltedCorners(c, ink); }

const Registrar kPanels[] = {
    {"assets/ui/panel_brown.png", [] { return panel(brownInk(), false, brassDecor).image(); }},
    {"assets/ui/panel_brown_dark.png", [] { return panel(brownInk(), true, brassDecor).image(); }},
    {"assets/ui/panel_grey_green.png", [] { return panel(greenStoneInk(), false, stoneDecor).image(); }},
    {"assets/ui/panel_grey_dark.png", [] { return panel(greenStoneInk(), true, stoneDecor).image(); }},
    {"assets/ui/panel_brown_damaged.png", [] { return panel(charredInk(), false, damage).image(); }},
    {"assets/ui/panel_brown_damaged_dark.png", [] { return panel(charredInk(), true, damage).image(); }},
    {"assets/ui/panel_grey_bolts.png", [] { return panel(steelInk(), false, boltDecor).image(); }},
    {"assets/ui/panel_grey_bolts_dark.png", [] { return panel(steelInk(), true, boltDecor).image(); }},
    {"assets/ui/panel_border_brown.png", [] { return border(brownInk().fitting).image(); }},
    {"assets/ui/panel_border_grey.png", [] { return border(greenStoneInk().fitting).image(); }},
};

}  // namespace
}  // namespace pic_gen::kit
