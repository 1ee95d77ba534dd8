/*
 * Provides the colour tables of four skins and the pixel shading that uses them. Callers fetch a
 * skin by reference, pass one of its ramps to bevel or rivet, and have their own canvas painted in
 * place. A shape reaches bevel only as a yes/no test on coordinates, and frameDistance can supply
 * that test for rectangles with cut corners.
 */
#include "kit/kit_ink.h"

#include <algorithm>

namespace pic_gen::kit {

const SkinInk& brownInk() {
    // Built on the first call and kept until exit, so the returned reference stays valid. Values
    // follow SkinInk's field order; swapping two colours still compiles.
    static const SkinInk ink{
        {QColor(0x1e140c), QColor(0x4a2f1c), QColor(0x6e4a2c), QColor(0x8f6438), QColor(0xb08050)},
        {QColor(0x2a1a08), QColor(0x7a5522), QColor(0xb4873a), QColor(0xe2b860), QColor(0xf8e4a0)},
        QColor(0xdcc59a), QColor(0xc4a87a), QColor(0x2c2016), QColor(0x1e150e)};
    return ink;
}

const SkinInk& greenStoneInk() {
    static const SkinInk ink{
        {QColor(0x0e1410), QColor(0x36403a), QColor(0x55604f), QColor(0x75806a), QColor(0x9aa48a)},
        {QColor(0x101410), QColor(0x3c4440), QColor(0x68706a), QColor(0x9aa29a), QColor(0xc8d0c4)},
        QColor(0xbcc4ac), QColor(0xa2ac92), QColor(0x1e241f), QColor(0x141915)};
    return ink;
}

const SkinInk& charredInk() {
    static const SkinInk ink{
        {QColor(0x170f0c), QColor(0x3a2620), QColor(0x5a3c2c), QColor(0x7a563c), QColor(0x9a7450)},
        {QColor(0x1c1420), QColor(0x6a4e2a), QColor(0xa48040), QColor(0xd4b06a), QColor(0xefd8a0)},
        QColor(0xd6c6a2), QColor(0xbca882), QColor(0x261d1e), QColor(0x1a1314)};
    return ink;
}

const SkinInk& steelInk() {
    static const SkinInk ink{
        {QColor(0x0b0f13), QColor(0x3a4450), QColor(0x5a6674), QColor(0x7e8c9c), QColor(0xaab6c4)},
        {QColor(0x0b0f13), QColor(0x4a5460), QColor(0x8a96a2), QColor(0xbcc6d0), QColor(0xe4eaf0)},
        QColor(0xc4ccd4), QColor(0xa8b2bc), QColor(0x182028), QColor(0x10161c)};
    return ink;
}

// The test is also asked about points up to two pixels outside the bounds, so it must cope with
// coordinates such as -2.
void bevel(Canvas& c, QRect b, const std::function<bool(int, int)>& inside, const Ramp& r) {
    for (int y = b.top(); y <= b.bottom(); ++y)
        for (int x = b.left(); x <= b.right(); ++x) {
            if (!inside(x, y)) continue;
            const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            if (edge) {
                c.set(x, y, r.outline);
                continue;
            }
            // Looks two pixels away because the outline already took the outermost one. Across the
            // middle of an 8-pixel-wide block the tones run outline, light, four mid, dark,
            // outline.
            const bool up = !inside(x, y - 2), left = !inside(x - 2, y);
            const bool down = !inside(x, y + 2), right = !inside(x + 2, y);
            QColor col = r.mid;
            // Where lit and shaded rims meet, as at the top right corner or in a three-pixel-wide
            // strip, neither branch applies and mid stays.
            if ((up || left) && !(down || right)) col = (up && left) ? r.shine : r.light;
            else if ((down || right) && !(up || left)) col = r.dark;
            c.set(x, y, col);
        }
}

void rivet(Canvas& c, int x, int y, const Ramp& r) {
    for (int i = 0; i < 2; ++i) {
        c.set(x + i, y - 1, r.outline);
        c.set(x + i, y + 2, r.outline);
        c.set(x - 1, y + i, r.outline);
        c.set(x + 2, y + i, r.outline);
    }
    c.set(x, y, r.shine);
    c.set(x + 1, y, r.light);
    c.set(x, y + 1, r.mid);
    c.set(x + 1, y + 1, r.dark);
}

int frameDistance(int x, int y, int w, int h, int cut) {
    if (x < 0 || y < 0 || x >= w || y >= h) return -1;
    const int dx = std::min(x, w - 1 - x), dy = std::min(y, h - 1 - y);
    // The third term slices the corner: with cut 2, (0, 0) gives -2 and is outside, while (1, 1)
    // and (2, 0) give 0 and lie on the outer ring.
    const int d = std::min({dx, dy, dx + dy - cut});
    return d < 0 ? -1 : d;
}

}  // namespace pic_gen::kit
