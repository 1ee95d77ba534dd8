/*
 * Turns shapes into pixel coverage, and coverage into coloured pixels, on plain in-memory grids.
 * Shape calls shift picture coordinates by the mask's origin and mark the cells they cover;
 * Raster::fill and paint then walk raster and mask by storage position, so both need the same
 * origin to line up. Their colour goes through rawBlend, which composites over what is already
 * there, so call order decides what ends on top. outline and tint act on the pixels drawn so far,
 * and toImage copies out the finished grid.
 */
#include "art/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace art {

static int clampByte(double v) { return std::max(0, std::min(255, static_cast<int>(std::lround(v)))); }
static int ch(Rgb c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }
static Rgb pack(int a, int r, int g, int b) {
    return (static_cast<Rgb>(a) << 24) | (static_cast<Rgb>(r) << 16) | (static_cast<Rgb>(g) << 8) | static_cast<Rgb>(b);
}

// Alpha is mixed like the colour channels, so callers that must keep it restore it themselves. A
// channel going from 100 to 200 at t = 0.25 gives 125.
Rgb mixRgb(Rgb a, Rgb b, double t) {
    auto m = [&](int s) { return clampByte(ch(a, s) + (ch(b, s) - ch(a, s)) * t); };
    return pack(m(24), m(16), m(8), m(0));
}

Rgb shadeRgb(Rgb c, double f) {
    if (f <= 1.0) return pack(ch(c, 24), clampByte(ch(c, 16) * f), clampByte(ch(c, 8) * f), clampByte(ch(c, 0) * f));
    const double t = f - 1.0;
    // Covers a share of the distance left to 255: at f = 1.28 a channel of 100 becomes 100 + 155 *
    // 0.28, rounded to 143.
    auto l = [&](int s) { return clampByte(ch(c, s) + (255 - ch(c, s)) * t); };
    return pack(ch(c, 24), l(16), l(8), l(0));
}

Rgb withAlphaRgb(Rgb c, int alpha) { return (c & 0xFFFFFFu) | (static_cast<Rgb>(std::max(0, std::min(255, alpha))) << 24); }

int lumaOf(Rgb c) { return (ch(c, 16) * 299 + ch(c, 8) * 587 + ch(c, 0) * 114) / 1000; }

Ramp rampOf(Rgb base) {
    // Shadows lean toward a cool violet and lights toward a warm cream, so that
    // every material of a figure shares one light.
    const Rgb cool = rgb(0x20142E), warm = rgb(0xFFF4D6);
    // The order, dark to light, is what Raster::paint indexes by number.
    return Ramp{{mixRgb(shadeRgb(base, 0.5), cool, 0.25), mixRgb(shadeRgb(base, 0.74), cool, 0.12), base,
                 mixRgb(shadeRgb(base, 1.28), warm, 0.18)}};
}

// --- Mask -------------------------------------------------------------------

Mask::Mask(int w, int h, int ox, int oy) : _w(w), _h(h), _ox(ox), _oy(oy), _m(static_cast<std::size_t>(w * h), 0) {}

void Mask::put(int x, int y, bool on) {
    x += _ox;
    y += _oy;
    if (x >= 0 && y >= 0 && x < _w && y < _h) _m[y * _w + x] = on ? 1 : 0;
}

bool Mask::empty() const { return std::none_of(_m.begin(), _m.end(), [](std::uint8_t v) { return v != 0; }); }

void Mask::rect(int x, int y, int w, int h) {
    x += _ox;
    y += _oy;
    for (int j = std::max(0, y); j < std::min(_h, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(_w, x + w); ++i) _m[j * _w + i] = 1;
}

void Mask::ellipse(double cx, double cy, double rx, double ry) {
    if (rx <= 0 || ry <= 0) return;
    cx += _ox;
    cy += _oy;
    // The extra quarter pixel fills out small shapes. With radius 2 about a pixel corner, the
    // centre 1.5 away on both axes scores 4.5 / 5.0625 and is in; 4.5 / 4 would leave it out.
    const double ex = rx + 0.25, ey = ry + 0.25;
    const int x0 = std::max(0, static_cast<int>(std::floor(cx - ex))), x1 = std::min(_w - 1, static_cast<int>(std::ceil(cx + ex)));
    const int y0 = std::max(0, static_cast<int>(std::floor(cy - ey))), y1 = std::min(_h - 1, static_cast<int>(std::ceil(cy + ey)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const double dx = (x + 0.5 - cx) / ex, dy = (y + 0.5 - cy) / ey;
            if (dx * dx + dy * dy <= 1.0) _m[y * _w + x] = 1;
        }
}

void Mask::poly(const std::vector<Pt>& given) {
    if (given.size() < 3) return;
    std::vector<Pt> p = given;
    for (Pt& q : p) {
        q.x += _ox;
        q.y += _oy;
    }
    double minY = p[0].y, maxY = p[0].y;
    for (const Pt& q : p) {
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    const int y0 = std::max(0, static_cast<int>(std::floor(minY))), y1 = std::min(_h - 1, static_cast<int>(std::ceil(maxY)));
    std::vector<double> xs;
    for (int y = y0; y <= y1; ++y) {
        const double sy = y + 0.5;
        xs.clear();
        for (std::size_t i = 0; i < p.size(); ++i) {
            const Pt& a = p[i];
            const Pt& b = p[(i + 1) % p.size()];
            // The half-open test counts a vertex lying exactly on the scanline once per crossing
            // and never accepts a horizontal edge, so the division cannot be by zero.
            if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy)) xs.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
        }
        std::sort(xs.begin(), xs.end());
        // Crossings are filled in pairs, the even-odd rule, so an area a polygon overlaps twice
        // stays empty.
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
            // Only pixels whose centres lie in the span are set: 2.2 to 5.7 gives 2 to 5, while
            // 2.6 to 3.4 gives 3 to 2 and draws nothing.
            const int xa = std::max(0, static_cast<int>(std::ceil(xs[k] - 0.5)));
            const int xb = std::min(_w - 1, static_cast<int>(std::floor(xs[k + 1] - 0.5)));
            for (int x = xa; x <= xb; ++x) _m[y * _w + x] = 1;
        }
    }
}

void Mask::taper(double x0, double y0, double x1, double y1, double r0, double r1) {
    const double rm = std::max(r0, r1);
    x0 += _ox;
    x1 += _ox;
    y0 += _oy;
    y1 += _oy;
    if (rm < 0.75) {
        // Thin lines are stepped so that they stay connected and one pixel wide.
        int ax = static_cast<int>(std::floor(x0)), ay = static_cast<int>(std::floor(y0));
        const int bx = static_cast<int>(std::floor(x1)), by = static_cast<int>(std::floor(y1));
        const int dx = std::abs(bx - ax), sx = ax < bx ? 1 : -1, dy = -std::abs(by - ay), sy = ay < by ? 1 : -1;
        // Integer line stepping with dy held negative. From (0,0) to (3,1) it sets (0,0), (1,0),
        // (2,1), (3,1); both tests below use the same e2, so one pass can step diagonally.
        int err = dx + dy;
        for (;;) {
            rawPut(ax, ay);
            if (ax == bx && ay == by) break;
            const int e2 = 2 * err;
            if (e2 >= dy) { err += dy; ax += sx; }
            if (e2 <= dx) { err += dx; ay += sy; }
        }
        return;
    }
    const int xa = std::max(0, static_cast<int>(std::floor(std::min(x0, x1) - rm - 1)));
    const int xb = std::min(_w - 1, static_cast<int>(std::ceil(std::max(x0, x1) + rm + 1)));
    const int ya = std::max(0, static_cast<int>(std::floor(std::min(y0, y1) - rm - 1)));
    const int yb = std::min(_h - 1, static_cast<int>(std::ceil(std::max(y0, y1) + rm + 1)));
    const double vx = x1 - x0, vy = y1 - y0, len2 = vx * vx + vy * vy;
    for (int y = ya; y <= yb; ++y)
        for (int x = xa; x <= xb; ++x) {
            const double px = x + 0.5 - x0, py = y + 0.5 - y0;
            // t is the nearest point along the axis, 0 at the first end. A zero-length stroke uses
            // t = 0 and becomes a disc of radius r0.
            double t = len2 > 0 ? (px * vx + py * vy) / len2 : 0;
            // Clamping to the segment is what makes the ends round.
            t = std::max(0.0, std::min(1.0, t));
            const double ex = px - t * vx, ey = py - t * vy;
            const double r = r0 + (r1 - r0) * t;
            if (ex * ex + ey * ey <= r * r) _m[y * _w + x] = 1;
        }
}

void Mask::stroke(double x0, double y0, double x1, double y1, double r) { taper(x0, y0, x1, y1, r, r); }

void Mask::path(const std::vector<Pt>& p, double r) {
    for (std::size_t i = 0; i + 1 < p.size(); ++i) stroke(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, r);
}

// Cells are matched by index, so the masks must share width and origin for the same index to mean
// the same place.
void Mask::unite(const Mask& o) {
    for (std::size_t i = 0; i < _m.size() && i < o._m.size(); ++i) _m[i] |= o._m[i];
}

void Mask::cut(const Mask& o) {
    for (std::size_t i = 0; i < _m.size() && i < o._m.size(); ++i)
        if (o._m[i]) _m[i] = 0;
}

void Mask::keepOnly(const Mask& o) {
    for (std::size_t i = 0; i < _m.size() && i < o._m.size(); ++i)
        if (!o._m[i]) _m[i] = 0;
}

// The result keeps this mask's size, so cells pushed over an edge are lost and shifting back does
// not restore them.
Mask Mask::shifted(int dx, int dy) const {
    Mask out(_w, _h, _ox, _oy);
    for (int y = 0; y < _h; ++y)
        for (int x = 0; x < _w; ++x)
            if (_m[y * _w + x]) out.rawPut(x + dx, y + dy);
    return out;
}

// --- Raster -----------------------------------------------------------------

Raster::Raster(int w, int h, int ox, int oy) : _w(w), _h(h), _ox(ox), _oy(oy), _px(static_cast<std::size_t>(w * h), 0u) {}

// Replaces the pixel, alpha included, so writing 0 erases it.
void Raster::rawPut(int x, int y, Rgb c) {
    if (rawInside(x, y)) _px[y * _w + x] = c;
}

void Raster::rawBlend(int x, int y, Rgb c) {
    if (!rawInside(x, y)) return;
    const int a = alphaOf(c);
    if (a >= 255) {
        _px[y * _w + x] = c;
        return;
    }
    if (a <= 0) return;
    const Rgb d = _px[y * _w + x];
    const double sa = a / 255.0, da = alphaOf(d) / 255.0;
    // Cannot be zero here, since a is at least 1. Over an empty pixel oa equals sa and the source
    // colour comes through unchanged.
    const double oa = sa + da * (1 - sa);
    auto m = [&](int s) { return clampByte((ch(c, s) * sa + ch(d, s) * da * (1 - sa)) / oa); };
    _px[y * _w + x] = pack(clampByte(oa * 255), m(16), m(8), m(0));
}

void Raster::fill(const Mask& m, Rgb c) {
    for (int y = 0; y < _h; ++y)
        for (int x = 0; x < _w; ++x)
            if (m.rawAt(x, y)) rawBlend(x, y, c);
}

void Raster::paint(const Mask& m, const Ramp& r, int band) {
    for (int y = 0; y < _h; ++y)
        for (int x = 0; x < _w; ++x) {
            if (!m.rawAt(x, y)) continue;
            // Cells beyond the mask's grid read as empty, so a shape touching the border is shaded
            // as if it ended there.
            const bool left = !m.rawAt(x - 1, y), right = !m.rawAt(x + 1, y), up = !m.rawAt(x, y - 1), down = !m.rawAt(x, y + 1);
            Rgb c;
            if ((left && right) || (up && down)) {
                // A strand one pixel thick: lit from above, dark from below.
                c = up && !down ? r.c[3] : (down && !up ? r.c[1] : r.c[2]);
            } else if (right || down) {
                // Tested before the light side, so a corner open both above and to the right goes
                // dark.
                c = r.c[0];
            } else if (left || up) {
                c = r.c[3];
            } else {
                bool near = false;
                // With band = 2, a straight right edge gets its rim pixel, then two columns of
                // shadow, before the base tone starts.
                for (int k = 1; k <= band && !near; ++k) near = !m.rawAt(x + k, y + k) || !m.rawAt(x, y + k + 1) || !m.rawAt(x + k + 1, y);
                c = near ? r.c[1] : r.c[2];
            }
            rawBlend(x, y, c);
        }
}

void Raster::outline(Rgb c) {
    // Neighbours are read from a copy; otherwise fresh outline pixels would count as figure and
    // the line would spread.
    const std::vector<Rgb> src = _px;
    auto op = [&](int x, int y) { return x >= 0 && y >= 0 && x < _w && y < _h && alphaOf(src[y * _w + x]) > 0; };
    for (int y = 0; y < _h; ++y)
        for (int x = 0; x < _w; ++x)
            if (!op(x, y) && (op(x + 1, y) || op(x - 1, y) || op(x, y + 1) || op(x, y - 1))) _px[y * _w + x] = c;
}

void Raster::tint(Rgb c, double t) {
    // mixRgb would also pull alpha toward that of c, so the old alpha is put back.
    for (Rgb& p : _px)
        if (alphaOf(p) > 0) p = withAlphaRgb(mixRgb(p, c, t), alphaOf(p));
}

// dx and dy are storage offsets and both origins are ignored, so a caller with a padded source
// subtracts the padding itself.
void Raster::draw(const Raster& src, int dx, int dy) {
    for (int y = 0; y < src._h; ++y)
        for (int x = 0; x < src._w; ++x) {
            const Rgb c = src._px[y * src._w + x];
            if (alphaOf(c) > 0) rawBlend(x + dx, y + dy, c);
        }
}

Raster Raster::mirrored() const {
    Raster out(_w, _h, _ox, _oy);
    for (int y = 0; y < _h; ++y)
        for (int x = 0; x < _w; ++x) out._px[y * _w + (_w - 1 - x)] = _px[y * _w + x];
    return out;
}

Raster Raster::scaled(int f) const {
    f = std::max(1, f);
    // Each source pixel becomes an f by f block, and the copy's origin is 0.
    Raster out(_w * f, _h * f);
    for (int y = 0; y < out._h; ++y)
        for (int x = 0; x < out._w; ++x) out._px[y * out._w + x] = _px[(y / f) * _w + x / f];
    return out;
}

bool Raster::bounds(int& x0, int& y0, int& x1, int& y1) const {
    // Starts inside out so the first visible pixel sets all four sides. The limits are inclusive,
    // and x1 stays -1 when nothing is found.
    x0 = _w;
    y0 = _h;
    x1 = -1;
    y1 = -1;
    for (int y = 0; y < _h; ++y)
        for (int x = 0; x < _w; ++x)
            if (alphaOf(_px[y * _w + x]) > 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    return x1 >= 0;
}

QImage Raster::toImage() const {
    QImage img(_w, _h, QImage::Format_ARGB32);
    // Copied row by row because QImage owns its row layout; Format_ARGB32 has the same
    // unpremultiplied 32-bit pixels as Rgb.
    for (int y = 0; y < _h; ++y) std::memcpy(img.scanLine(y), &_px[y * _w], static_cast<std::size_t>(_w) * sizeof(Rgb));
    return img;
}

}  // namespace art
