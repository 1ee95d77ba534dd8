// Title banners (256 x 64), stretched as nine-slices with the centre from
// (32, 12) to (224, 52). The rows above and below the centre are uniform along
// their length and the side columns along their height; rod ends, tassels,
// screws and tie-backs sit in the corners only.
#include <cmath>

#include "kit/kit_ink.h"
#include "picture_registry.h"

namespace pic_gen::kit {
namespace {

constexpr int kW = 256, kH = 64;

void hline(Canvas& c, int x0, int x1, int y, const QColor& col) {
    for (int x = x0; x <= x1; ++x) c.set(x, y, col);
}
void vline(Canvas& c, int x, int y0, int y1, const QColor& col) {
    for (int y = y0; y <= y1; ++y) c.set(x, y, col);
}

// Both sides of a symmetric banner at once.
void vlinePair(Canvas& c, int x, int y0, int y1, const QColor& col) {
    vline(c, x, y0, y1, col);
    vline(c, kW - 1 - x, y0, y1, col);
}

void disc(Canvas& c, double cx, double cy, double r, const Ramp& ramp) {
    const QRect b(static_cast<int>(cx - r - 1), static_cast<int>(cy - r - 1), static_cast<int>(2 * r + 3), static_cast<int>(2 * r + 3));
    bevel(c, b, [=](int x, int y) { return std::hypot(x - cx, y - cy) <= r; }, ramp);
}

// A cloth banner hanging from a wooden rod with brass finials.
Canvas hanging() {
    const SkinInk& ink = brownInk();
    const Ramp& wood = ink.frame;
    const Ramp& brass = ink.fitting;
    const QColor cloth(0xe6d4aa), clothLight(0xf2e6c6), clothShade(0xcbb68a), clothDeep(0xb09a70);
    const QColor band(0xa2402c), bandLight(0xc05c3e), bandDark(0x6c2418), seam(0x2a140c);
    Canvas c(kW, kH);
    const int left = 12, right = kW - 1 - left, top = 7, bottom = 57;
    c.fillRect(left, top, right - left + 1, bottom - top + 1, cloth);
    vlinePair(c, left, top, bottom, seam);
    vline(c, left + 1, top, bottom - 1, clothLight);
    vline(c, right - 1, top, bottom - 1, clothShade);
    // Red bands down both sides and along the hem.
    for (int side = 0; side < 2; ++side) {
        const int x = side == 0 ? left + 4 : right - 6;
        vline(c, x, top + 3, bottom - 1, bandLight);
        vline(c, x + 1, top + 3, bottom - 1, band);
        vline(c, x + 2, top + 3, bottom - 1, bandDark);
    }
    hline(c, left + 1, right - 1, bottom - 5, clothShade);
    hline(c, left + 2, right - 2, bottom - 4, bandLight);
    hline(c, left + 2, right - 2, bottom - 3, band);
    hline(c, left + 2, right - 2, bottom - 2, bandDark);
    hline(c, left + 1, right - 1, bottom - 1, clothDeep);
    hline(c, left, right, bottom, seam);
    // The cloth folds over the rod and is shaded under it.
    hline(c, left + 1, right - 1, top + 1, clothDeep);
    hline(c, left + 1, right - 1, top + 2, clothShade);
    // The rod.
    for (int y = 2; y <= 7; ++y) {
        const QColor col = y == 2 || y == 7 ? wood.outline : y == 3 ? wood.shine : y == 4 ? wood.light : y == 5 ? wood.mid : wood.dark;
        hline(c, 6, kW - 7, y, col);
    }
    disc(c, 4.5, 4.5, 4.2, brass);
    disc(c, kW - 5.5, 4.5, 4.2, brass);
    // Tassels from the cloth's lower corners.
    for (int side = 0; side < 2; ++side) {
        const int cx = side == 0 ? left + 5 : right - 5;
        bevel(c, QRect(cx - 4, bottom, 9, kH - bottom),
              [=](int x, int y) {
                  const int dy = y - bottom, dx = std::abs(x - cx);
                  return dy >= 0 && dy < kH - bottom && (dy < 2 ? dx <= 1 : dy < 3 ? dx <= 2 : dx <= 3);
              },
              brass);
    }
    return c;
}

// A plain engraved plate with a screw in each corner.
Canvas modern() {
    const Ramp plate{QColor(0x0e1214), QColor(0x7c8682), QColor(0xa8b0ac), QColor(0xd6dcd8), QColor(0xeef2ee)};
    const QColor face(0xc2cac6), groove(0x6a7470), grooveLight(0xe2e8e4);
    Canvas c(kW, kH);
    const QRect r(2, 3, kW - 4, kH - 6);
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const int d = frameDistance(x - r.left(), y - r.top(), r.width(), r.height(), 4);
            if (d < 0) continue;
            const bool lit = std::min(y - r.top(), x - r.left()) <= std::min(r.bottom() - y, r.right() - x);
            QColor col = face;
            if (d == 0) col = plate.outline;
            else if (d == 1) col = lit ? plate.shine : plate.dark;
            else if (d == 2) col = lit ? plate.light : plate.mid;
            else if (d == 5) col = lit ? groove : grooveLight;
            else if (d == 6) col = lit ? grooveLight : groove;
            c.set(x, y, col);
        }
    for (int x : {9, kW - 11})
        for (int y : {8, kH - 10}) {
            rivet(c, x, y, plate);
            c.set(x, y + 1, plate.outline);
            c.set(x + 1, y, plate.outline);
        }
    return c;
}

// A parchment board under a velvet valance, between drawn curtains.
Canvas curtain() {
    const Ramp velvet{QColor(0x1a0810), QColor(0x3c1224), QColor(0x5c1e36), QColor(0x7e2e4a), QColor(0xa04866)};
    const Ramp& gold = charredInk().fitting;
    const QColor parchment(0xdccaa4), parchmentShade(0xc2ae86);
    Canvas c(kW, kH);
    // The board behind.
    c.fillRect(18, 9, kW - 36, 47, parchment);
    hline(c, 18, kW - 19, 11, parchmentShade);
    // The gold rail under it.
    hline(c, 14, kW - 15, 54, gold.outline);
    hline(c, 14, kW - 15, 55, gold.shine);
    hline(c, 14, kW - 15, 56, gold.light);
    hline(c, 14, kW - 15, 57, gold.mid);
    hline(c, 14, kW - 15, 58, gold.dark);
    hline(c, 14, kW - 15, 59, gold.outline);
    // Side curtains: folds run down their whole height.
    const QColor* folds[] = {&velvet.dark, &velvet.mid, &velvet.light, &velvet.shine, &velvet.light, &velvet.mid, &velvet.dark,
                             &velvet.mid, &velvet.light, &velvet.mid, &velvet.dark, &velvet.dark, &velvet.mid, &velvet.light,
                             &velvet.mid, &velvet.dark, &velvet.mid, &velvet.dark};
    const int foldCount = static_cast<int>(std::size(folds));
    for (int i = 0; i < foldCount; ++i) vlinePair(c, 1 + i, 0, kH - 1, *folds[i]);
    vlinePair(c, 0, 0, kH - 1, velvet.outline);
    vlinePair(c, foldCount + 1, 0, kH - 1, velvet.outline);
    // The valance across the top, its cord in gold.
    for (int y = 0; y <= 10; ++y) {
        const QColor col = y == 0 ? velvet.outline : y == 1 ? velvet.shine : y <= 3 ? velvet.light : y <= 5 ? velvet.mid
                         : y == 6 ? velvet.dark : y == 7 ? gold.light : y == 8 ? gold.mid : y == 9 ? gold.dark : velvet.outline;
        hline(c, 0, kW - 1, y, col);
    }
    // Tie-backs gathering the curtains, and the curtain hems flaring below them.
    for (int side = 0; side < 2; ++side) {
        const int x0 = side == 0 ? 0 : kW - 1 - (foldCount + 1);
        bevel(c, QRect(x0 - 1, 52, foldCount + 4, 7), [=](int x, int y) { return x >= x0 && x <= x0 + foldCount + 1 && y >= 53 && y <= 57; }, gold);
        for (int x = x0; x <= x0 + foldCount + 1; ++x) c.set(x, kH - 1, velvet.outline);
    }
    for (int side = 0; side < 2; ++side) {
        const double cx = side == 0 ? foldCount + 2.5 : kW - foldCount - 3.5;
        disc(c, cx, 55.5, 2.6, gold);
    }
    return c;
}

const Registrar kBanners[] = {
    {"assets/ui/banner_hanging.png", [] { return hanging().image(); }},
    {"assets/ui/banner_modern.png", [] { return modern().image(); }},
    {"assets/ui/banner_classic_curtain.png", [] { return curtain().image(); }},
};

}  // namespace
}  // namespace pic_gen::kit
