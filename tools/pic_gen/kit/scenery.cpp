/*
 * Paints sky, hills, fog, trees, a tower and hero silhouettes onto a small canvas, then enlarges
 * it. Each painter works straight on top of what the canvas holds, so the order of calls is the
 * order of depth, with the farthest things first and finish last. Texture comes from noise with a
 * fixed or passed seed, while scattered items draw from the caller's Rng, whose state carries on
 * from one call to the next. Adding a draw there therefore changes whatever is scattered later.
 */
#include "kit/scenery.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pic_gen::scene {

QImage finish(const Canvas& c) {
    // Nearest-neighbour by whole factors; the fast path gives the same pixels as
    // Canvas::scaled in a fraction of the time for a full-screen picture.
    return c.image().scaled(c.width() * kZoom, c.height() * kZoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void stars(Canvas& c, Rng& rng, int count, QRect area, const QColor& bright, const QColor& dim) {
    for (int i = 0; i < count; ++i) {
        const int x = rng.range(area.left(), area.right()), y = rng.range(area.top(), area.bottom());
        // About one star in eight becomes a cross, whose arms can reach one pixel outside the
        // area.
        if (rng.chance(0.12)) {
            c.set(x, y, bright);
            c.set(x - 1, y, dim);
            c.set(x + 1, y, dim);
            c.set(x, y - 1, dim);
            c.set(x, y + 1, dim);
        } else {
            c.set(x, y, rng.chance(0.4) ? bright : dim);
        }
    }
}

void moon(Canvas& c, int cx, int cy, int r, const QColor& light, const QColor& shade, const QColor& halo) {
    // The halo goes down first so the disc covers its bright middle.
    glow(c, cx, cy, r * 3, halo, 0.45, 3);
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x) {
            const double d = std::hypot(x, y);
            // The extra 0.3 rounds the outline: for r = 10 it keeps (10, 2), at distance 10.2, so
            // the sides don't end in single-pixel tips.
            if (d > r + 0.3) continue;
            // Noise is sampled relative to the disc, so the spots stay the same wherever the moon
            // is placed.
            const bool spot = fractalNoise(0x600d, (x + r) / 5.0, (y + r) / 5.0, 2) > 0.62;
            const bool limb = d > r - 1.2 && x + y > 0;
            c.set(cx + x, cy + y, spot || limb ? shade : light);
        }
}

void glow(Canvas& c, int cx, int cy, int radius, const QColor& col, double strength, int levels) {
    if (radius <= 0) return;
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x) {
            // Falls from 1 at the centre to 0 at the radius and is squared below, so halfway out
            // only a quarter of the strength is left.
            const double t = 1.0 - std::hypot(x - cx, y - cy) / radius;
            if (t > 0) c.blendDithered(x, y, col, strength * t * t, levels);
        }
}

void ridge(Canvas& c, std::uint64_t seed, int baseY, double amplitude, double period, const QColor& col) {
    for (int x = 0; x < c.width(); ++x) {
        // Holding the second coordinate at 0.5 turns the noise into a line along x. A value of 0.5
        // lands on baseY; with amplitude 10, 0.75 puts the crest 5 pixels lower.
        const double n = fractalNoise(seed, x / period, 0.5, 3) * 2 - 1;
        const int top = baseY + static_cast<int>(std::lround(n * amplitude));
        // Fills down to the bottom of the canvas, so a nearer ridge has to be drawn after a
        // farther one.
        for (int y = std::max(0, top); y < c.height(); ++y) c.set(x, y, col);
    }
}

void fog(Canvas& c, std::uint64_t seed, int y0, int y1, const QColor& col, double strength) {
    // Also keeps the division by y1 - y0 below from being by zero.
    if (y1 <= y0) return;
    for (int y = std::max(0, y0); y <= std::min(c.height() - 1, y1); ++y) {
        // Zero at y0 and y1 and full midway. It uses the unclamped limits, so a band partly off
        // the canvas keeps its shape.
        const double bell = std::sin(std::numbers::pi * (y - y0) / (y1 - y0));
        for (int x = 0; x < c.width(); ++x) {
            // The larger divisor for x stretches the wisps sideways, about five times as long as
            // they are high.
            const double n = fractalNoise(seed, x / 46.0, y / 9.0, 3);
            // Noise up to 0.3 leaves clear gaps and 0.75 or more gives full fog; 0.525 gives half.
            const double body = std::clamp((n - 0.3) / 0.45, 0.0, 1.0);
            c.blendDithered(x, y, col, strength * bell * body, 4);
        }
    }
}

// Unlike fog, this mixes at an even opacity without dithering, under a wavy top edge and down to a
// straight bottom one.
void fogBank(Canvas& c, std::uint64_t seed, int topY, int bottomY, double amplitude, double period, const QColor& col, double opacity) {
    const QColor crest = shade(col, 1.15);
    for (int x = 0; x < c.width(); ++x) {
        const double n = fractalNoise(seed, x / period, 0.5, 2) * 2 - 1;
        const int top = topY + static_cast<int>(std::lround(n * amplitude));
        for (int y = std::max(0, top); y <= std::min(c.height() - 1, bottomY); ++y) {
            const QColor base = c.get(x, y);
            // The top pixel of each column gets the crest colour and 0.15 more opacity, capped at
            // 1. A column whose top lies above the canvas shows no crest.
            c.set(x, y, mix(base, y == top ? crest : col, y == top ? std::min(1.0, opacity + 0.15) : opacity));
        }
    }
}

void vignette(Canvas& c, double strength) {
    const double cx = c.width() / 2.0, cy = c.height() / 2.0;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            // Scaled so a corner measures 1 and the middle of a side about 0.71. Darkening starts
            // at 0.45, which gives the sides about 0.47 of the strength and the corners all of it.
            const double d = std::hypot((x - cx) / cx, (y - cy) / cy) / std::numbers::sqrt2;
            const double t = std::clamp((d - 0.45) / 0.55, 0.0, 1.0);
            c.blendDithered(x, y, Qt::black, strength * t, 4);
        }
}

void pine(Canvas& c, int x, int baseY, int height, const QColor& body, const QColor& rim, double spread) {
    if (height < 4) return;
    // A height of 24 gives three tiers of 8 rows; r counts rows upwards from the ground.
    const int tiers = std::max(2, height / 8);
    const double tierH = static_cast<double>(height) / tiers;
    const double widest = height * spread;
    for (int r = 0; r < height; ++r) {
        const int tier = std::min(tiers - 1, static_cast<int>(r / tierH));
        const double p = std::fmod(r, tierH) / tierH;
        const double maxHalf = widest * (1.0 - 0.75 * tier / tiers);
        // Each tier narrows to about a third of its width towards its top, then the next starts
        // wide again, which makes the jagged outline.
        double half = maxHalf * (1.0 - 0.65 * p);
        if (r < tierH * 0.25 && tier == 0) half = std::max(1.0, half * 0.25);  // the trunk
        const int hw = std::max(0, static_cast<int>(std::lround(half)));
        const int y = baseY - r;
        for (int i = x - hw; i <= x + hw; ++i) c.set(i, y, body);
        // An invalid rim colour turns the edge light off.
        if (rim.isValid() && hw >= 1) c.set(x + hw, y, rim);
    }
    c.set(x, baseY - height, body);
}

void pineRow(Canvas& c, Rng& rng, int baseY, int minHeight, int maxHeight, int spacing, const QColor& body, const QColor& rim) {
    // Starts and ends one spacing beyond the canvas so trees also overlap its sides. The spacing
    // must be positive for the loop to advance.
    for (int x = -spacing; x < c.width() + spacing; x += spacing) {
        const int jitter = rng.range(-spacing / 3, spacing / 3);
        pine(c, x + jitter, baseY + rng.range(-2, 2), rng.range(minHeight, maxHeight), body, rim);
    }
}

void tower(Canvas& c, int cx, int baseY, int height, int width, const TowerInk& ink, bool litWindows) {
    // The shaft takes 60 % of the height; battlements, roof and spire share the rest. At height 90
    // and width 30 it rises 54 rows and widens from a half-width of 12 to 15.
    const int shaftTop = baseY - static_cast<int>(height * 0.6);
    const int topHalf = std::max(2, static_cast<int>(width * 0.4));
    const int baseHalf = std::max(topHalf, width / 2);
    auto halfAt = [&](int y) { return topHalf + (baseHalf - topHalf) * (y - shaftTop) / std::max(1, baseY - shaftTop); };
    auto shadeAt = [&](int x, int y, int half) {
        const double u = (x - (cx - half) + 0.5) / (2.0 * half + 1);
        // Shifts the tone borders by a small pattern so the bands blend instead of meeting in
        // straight lines.
        const double b = bayer4(x, y) * 0.12 - 0.06;
        if (u + b < 0.16) return ink.stone;
        if (u + b < 0.42) return ink.stoneLight;
        if (u + b < 0.7) return ink.stone;
        return ink.stoneDark;
    };
    for (int y = shaftTop; y <= baseY; ++y) {
        const int half = halfAt(y);
        // Every sixth row is a joint, at 5, 11, 17 and so on above the base. One pixel in seven is
        // left out of it, moved by 3 from course to course so the gaps don't line up.
        const bool course = (baseY - y) % 6 == 5;
        for (int x = cx - half; x <= cx + half; ++x) {
            QColor col = shadeAt(x, y, half);
            if (course && ((x + (baseY - y) / 6 * 3) % 7 != 0)) col = mix(col, ink.stoneDark, 0.5);
            c.set(x, y, col);
        }
    }
    // Battlements: a wider ring with merlons on top.
    const int ringHalf = topHalf + std::max(1, width / 8);
    const int ringH = std::max(2, height / 18);
    const int ringTop = shaftTop - ringH;
    for (int y = ringTop; y < shaftTop; ++y)
        for (int x = cx - ringHalf; x <= cx + ringHalf; ++x) c.set(x, y, y == shaftTop - 1 ? ink.stoneDark : shadeAt(x, y, ringHalf));
    const int merlon = std::max(1, width / 10);
    // Even steps are solid and odd ones open, so the left end starts with a merlon; the inner
    // limit clips the last one to the ring.
    for (int x = cx - ringHalf, k = 0; x <= cx + ringHalf; x += merlon, ++k)
        if (k % 2 == 0)
            for (int i = 0; i < merlon && x + i <= cx + ringHalf; ++i)
                for (int y = ringTop - merlon; y < ringTop; ++y) c.set(x + i, y, shadeAt(x + i, y, ringHalf));
    // The roof: a cone rising from inside the battlements.
    const int roofBase = ringTop - 1;
    // Leaves the top rows for the one-pixel spire: 6 of them at height 90.
    const int apex = baseY - height + std::max(2, height / 14);
    const int roofHalf = topHalf;
    for (int y = apex; y <= roofBase; ++y) {
        const int half = roofHalf * (y - apex) / std::max(1, roofBase - apex);
        for (int x = cx - half; x <= cx + half; ++x) {
            const double u = (x - (cx - half) + 0.5) / (2.0 * half + 1);
            c.set(x, y, u < 0.45 ? ink.roofLight : ink.roof);
        }
    }
    for (int y = baseY - height; y < apex; ++y) c.set(cx, y, ink.roof);
    // Windows up the shaft, arched, lit or dark.
    const int step = std::max(6, height / 6);
    int n = 0;
    for (int y = shaftTop + step / 2; y < baseY - step / 2; y += step, ++n) {
        // Windows alternate right and left of the centre line, and with lights on every third one
        // stays dark.
        const int wx = cx + ((n % 2) ? -std::max(1, baseHalf / 3) : std::max(0, baseHalf / 4) - 1);
        const int wh = std::max(2, width / 6), ww = std::max(1, width / 10);
        const QColor col = litWindows && n % 3 != 2 ? ink.window : ink.outline;
        for (int j = 0; j < wh; ++j)
            for (int i = 0; i < ww + 1; ++i)
                if (!(j == 0 && ww >= 2 && (i == 0 || i == ww))) c.set(wx + i, y + j, col);
    }
}

void hazardStripes(Canvas& c, QRect r, int period, const QColor& a, const QColor& b) {
    const int half = std::max(1, period / 2);
    // Stripes follow canvas coordinates, so neighbouring rectangles with the same period line up.
    // Period 8 gives four pixels of each colour; an odd period of 7 repeats every 6.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) c.set(x, y, ((x + y) / half) % 2 ? b : a);
}

void rimLight(Canvas& s, int dx, int dy, const QColor& col) {
    // Tests read this copy, so pixels already recoloured can't affect their neighbours.
    const Canvas src = s;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if (src.opaqueAt(x, y) && !src.opaqueAt(x + dx, y + dy)) s.set(x, y, col);
}

namespace {
void placeFigure(Canvas& c, Canvas sprite, int x, int baseY, const QColor& rim, int scale) {
    // Scaling comes before the rim, which therefore stays one canvas pixel wide at any scale.
    if (scale > 1) sprite = sprite.scaled(scale);
    if (rim.isValid()) rimLight(sprite, 1, 0, rim);
    // Centres the sprite on x and puts its last row on baseY: 18 rows at baseY 100 cover 83 to
    // 100.
    c.draw(sprite, x - sprite.width() / 2, baseY - sprite.height() + 1);
}
}  // namespace

void heroStanding(Canvas& c, int x, int baseY, const QColor& body, const QColor& rim, int scale) {
    placeFigure(c,
                Canvas::fromRows({".........#.", "....##..#..", "...####.#..", "...####.#..", "....##.#...", "..#######..",
                                  ".#########.", ".#########.", ".#########.", ".##########", "###########", "###########",
                                  ".#########.", "..###.###..", "..##...##..", "..##...##..", "..##...##..", ".###...###."},
                                 {{'#', body}}),
                x, baseY, rim, scale);
}

// One row taller than the standing pose. Both are anchored at the feet, so swapping them keeps the
// ground line.
void heroRaising(Canvas& c, int x, int baseY, const QColor& body, const QColor& rim, int scale) {
    placeFigure(c,
                Canvas::fromRows({"..........#", ".........##", "....##...#.", "...####.#..", "...####.#..", "....##.#...",
                                  "..######...", ".#######...", ".########..", ".########..", ".#########.", "##########.",
                                  "##########.", ".#########.", "..###.###..", "..##...##..", "..##...##..", "..##...##..",
                                  ".###...###."},
                                 {{'#', body}}),
                x, baseY, rim, scale);
}

}  // namespace pic_gen::scene
