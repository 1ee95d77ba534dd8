/*
 * Paints pixel-art pictures on a QImage one pixel at a time, and supplies the seeded numbers,
 * colour arithmetic and noise behind them. Shapes, gradients and sprite copies go down through
 * blend, while the per-pixel effects work out a finished colour and store it with set. Both drop
 * coordinates outside the image, so a shape may hang over an edge. Noise depends only on seed and
 * position, but an Rng moves on with each draw, so reordering calls that share one changes the
 * picture.
 */
#include "pixel_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include <QTransform>

namespace pic_gen {

// The salt alters the starting value, so one text can seed several unrelated streams. The bytes
// are read as unsigned because plain char is signed on some platforms, which would change the hash
// of non-ASCII text.
Rng Rng::fromString(std::string_view text, std::uint64_t salt) {
    std::uint64_t h = 1469598103934665603ull ^ salt;  // FNV-1a
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return Rng(h);
}

// The state only steps by a fixed odd constant, wrapping at 64 bits; the shifts and
// multiplications scramble a copy of it.
std::uint64_t Rng::next() {
    std::uint64_t z = (_s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the result
// stays below 1.
double Rng::real() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

int Rng::range(int lo, int hi) {
    // An empty or single-value range returns without drawing, so the stream does not advance.
    if (hi <= lo) return lo;
    return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
}

static int clampByte(double v) { return std::max(0, std::min(255, static_cast<int>(std::lround(v)))); }

// t is not limited here: values outside 0 to 1 overshoot and each channel is then clamped. From
// 100 to 200 at t = 0.25 gives 125. Alpha is mixed as well.
QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor(clampByte(a.red() + (b.red() - a.red()) * t), clampByte(a.green() + (b.green() - a.green()) * t),
                  clampByte(a.blue() + (b.blue() - a.blue()) * t), clampByte(a.alpha() + (b.alpha() - a.alpha()) * t));
}

// Up to 1 the channels are scaled towards black; above 1 they move f - 1 of the way to white, so
// 100 at f = 1.2 becomes 100 + 155 * 0.2 = 131.
QColor shade(const QColor& c, double f) {
    if (f <= 1.0) return QColor(clampByte(c.red() * f), clampByte(c.green() * f), clampByte(c.blue() * f), c.alpha());
    const double t = f - 1.0;
    return QColor(clampByte(c.red() + (255 - c.red()) * t), clampByte(c.green() + (255 - c.green()) * t),
                  clampByte(c.blue() + (255 - c.blue()) * t), c.alpha());
}

QColor withAlpha(const QColor& c, int alpha) {
    QColor r = c;
    r.setAlpha(std::max(0, std::min(255, alpha)));
    return r;
}

Canvas::Canvas(int w, int h, QColor fill) : _img(w, h, QImage::Format_ARGB32) { _img.fill(fill); }

Canvas::Canvas(QImage image) : _img(image.convertToFormat(QImage::Format_ARGB32)) {}

void Canvas::set(int x, int y, const QColor& c) {
    if (inside(x, y)) _img.setPixel(x, y, c.rgba());
}

void Canvas::blend(int x, int y, const QColor& c) {
    if (!inside(x, y)) return;
    const int a = c.alpha();
    if (a >= 255) {
        _img.setPixel(x, y, c.rgba());
        return;
    }
    if (a <= 0) return;
    const QRgb d = _img.pixel(x, y);
    const double sa = a / 255.0, da = qAlpha(d) / 255.0;
    const double oa = sa + da * (1 - sa);
    if (oa <= 0) return;
    // Pixels hold colour not multiplied by alpha, hence the division by the combined alpha. Over
    // an empty pixel da is 0 and the source colour comes back unchanged instead of darkened.
    auto ch = [&](int s, int dd) { return clampByte((s * sa + dd * da * (1 - sa)) / oa); };
    _img.setPixel(x, y, qRgba(ch(c.red(), qRed(d)), ch(c.green(), qGreen(d)), ch(c.blue(), qBlue(d)), clampByte(oa * 255)));
}

QColor Canvas::get(int x, int y) const {
    if (!inside(x, y)) return QColor(0, 0, 0, 0);
    return QColor::fromRgba(_img.pixel(x, y));
}

void Canvas::fillRect(int x, int y, int w, int h, const QColor& c) {
    for (int j = std::max(0, y); j < std::min(height(), y + h); ++j)
        for (int i = std::max(0, x); i < std::min(width(), x + w); ++i) blend(i, j, c);
}

void Canvas::rectOutline(int x, int y, int w, int h, const QColor& c) {
    if (w <= 0 || h <= 0) return;
    for (int i = x; i < x + w; ++i) {
        blend(i, y, c);
        if (h > 1) blend(i, y + h - 1, c);
    }
    // The corners belong to the rows above. Skipping them here, and the second side when w or h is
    // 1, blends each pixel once, which matters for translucent colours.
    for (int j = y + 1; j < y + h - 1; ++j) {
        blend(x, j, c);
        if (w > 1) blend(x + w - 1, j, c);
    }
}

// Bresenham's algorithm with both ends drawn. Both tests use the same e2, so one pass can step
// diagonally: (0, 0) to (2, 1) paints (0, 0), (1, 1), (2, 1).
void Canvas::line(int x0, int y0, int x1, int y1, const QColor& c) {
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        blend(x0, y0, c);
        if (x0 == x1 && y0 == y1) break;
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x0 += sx; }
        if (e2 <= dx) { err += dx; y0 += sy; }
    }
}

void Canvas::fillEllipse(int cx, int cy, int rx, int ry, const QColor& c) {
    if (rx < 0 || ry < 0) return;
    // The extra half pixel makes radius 0 a single pixel and rounds small shapes out: radius 1
    // fills a whole 3 x 3 block, since 2 / 2.25 is below 1.
    const double rx2 = (rx + 0.5) * (rx + 0.5), ry2 = (ry + 0.5) * (ry + 0.5);
    for (int j = -ry; j <= ry; ++j)
        for (int i = -rx; i <= rx; ++i)
            if (i * i / rx2 + j * j / ry2 <= 1.0) blend(cx + i, cy + j, c);
}

void Canvas::ellipseOutline(int cx, int cy, int rx, int ry, const QColor& c) {
    if (rx < 0 || ry < 0) return;
    const double rx2 = (rx + 0.5) * (rx + 0.5), ry2 = (ry + 0.5) * (ry + 0.5);
    auto in = [&](int i, int j) { return i * i / rx2 + j * j / ry2 <= 1.0; };
    for (int j = -ry; j <= ry; ++j)
        for (int i = -rx; i <= rx; ++i)
            if (in(i, j) && (!in(i + 1, j) || !in(i - 1, j) || !in(i, j + 1) || !in(i, j - 1))) blend(cx + i, cy + j, c);
}

void Canvas::gradientV(int x, int y, int w, int h, const QColor& top, const QColor& bottom) {
    for (int j = 0; j < h; ++j) {
        const QColor c = mix(top, bottom, h > 1 ? static_cast<double>(j) / (h - 1) : 0.0);
        for (int i = 0; i < w; ++i) blend(x + i, y + j, c);
    }
}

void Canvas::outline(const QColor& c) {
    // Neighbours are tested on the picture as it was; testing the live image would let fresh
    // outline pixels count as opaque and spread.
    QImage src = _img;
    auto opaque = [&](int x, int y) { return x >= 0 && y >= 0 && x < src.width() && y < src.height() && qAlpha(src.pixel(x, y)) > 0; };
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x)
            if (!opaque(x, y) && (opaque(x + 1, y) || opaque(x - 1, y) || opaque(x, y + 1) || opaque(x, y - 1))) set(x, y, c);
}

void Canvas::grain(Rng& rng, double amount) {
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x) {
            const QColor c = get(x, y);
            // Transparent pixels draw no number, so the sprite's shape decides how far the shared
            // Rng advances.
            if (c.alpha() == 0) continue;
            const double f = 1.0 + (rng.real() * 2 - 1) * amount;
            set(x, y, shade(c, f));
        }
}

void Canvas::draw(const Canvas& src, int x, int y) {
    for (int j = 0; j < src.height(); ++j)
        for (int i = 0; i < src.width(); ++i) blend(x + i, y + j, src.get(i, j));
}

Canvas Canvas::scaled(int factor) const {
    factor = std::max(1, factor);
    Canvas out(width() * factor, height() * factor);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) out.set(x, y, get(x / factor, y / factor));
    return out;
}

Canvas Canvas::mirroredH() const { return Canvas(_img.mirrored(true, false)); }

double bayer4(int x, int y) {
    static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // The double remainder keeps the pattern unbroken at negative coordinates. Thresholds run from
    // 1/32 to 31/32, so a share of 0 passes no pixel and a share of 1 passes them all.
    return (m[((y % 4) + 4) % 4][((x % 4) + 4) % 4] + 0.5) / 16.0;
}

// A throwaway Rng per lattice point replaces a stored table, so the field has no edges and can be
// sampled in any order.
static double latticeValue(std::uint64_t seed, std::int64_t x, std::int64_t y) {
    Rng r(seed ^ (static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull) ^ (static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Full));
    return r.real();
}

double valueNoise(std::uint64_t seed, double x, double y) {
    const double fx = std::floor(x), fy = std::floor(y);
    const auto ix = static_cast<std::int64_t>(fx), iy = static_cast<std::int64_t>(fy);
    // The curve is flat at both ends, which hides creases where lattice cells meet.
    auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    const double tx = smooth(x - fx), ty = smooth(y - fy);
    const double a = latticeValue(seed, ix, iy), b = latticeValue(seed, ix + 1, iy);
    const double c = latticeValue(seed, ix, iy + 1), d = latticeValue(seed, ix + 1, iy + 1);
    const double top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

double fractalNoise(std::uint64_t seed, double x, double y, int octaves) {
    double sum = 0, weight = 1, total = 0, scale = 1;
    for (int o = 0; o < std::max(1, octaves); ++o) {
        // Each octave has its own seed; with a shared one, all octaves would repeat the same value
        // at the origin.
        sum += valueNoise(seed + static_cast<std::uint64_t>(o) * 7919u, x * scale, y * scale) * weight;
        total += weight;
        weight *= 0.5;
        scale *= 2;
    }
    return std::min(sum / total, 0.999999);
}

void Canvas::fillPolygon(const std::vector<QPoint>& pts, const QColor& c) {
    if (pts.size() < 3) return;
    int minY = pts[0].y(), maxY = pts[0].y();
    for (const auto& p : pts) {
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    std::vector<double> xs;
    for (int y = std::max(0, minY); y <= std::min(height() - 1, maxY); ++y) {
        const double sy = y + 0.5;
        xs.clear();
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const QPoint a = pts[i], b = pts[(i + 1) % pts.size()];
            const double ay = a.y() + 0.5, by = b.y() + 0.5;
            // The half-open test counts a vertex shared by two edges once and skips horizontal
            // edges, which would otherwise divide by zero below.
            if ((ay <= sy && by > sy) || (by <= sy && ay > sy))
                xs.push_back(a.x() + 0.5 + (sy - ay) / (by - ay) * (b.x() - a.x()));
        }
        std::sort(xs.begin(), xs.end());
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            // Takes pixels whose centres lie from the left crossing up to, but not including, the
            // right one: crossings at 3.5 and 6.5 fill 3, 4 and 5. Polygons sharing an edge
            // therefore do not blend it twice.
            const int x0 = static_cast<int>(std::ceil(xs[i] - 0.5)), x1 = static_cast<int>(std::ceil(xs[i + 1] - 0.5));
            for (int x = x0; x < x1; ++x) blend(x, y, c);
        }
    }
}

void Canvas::ditherGradientV(int x, int y, int w, int h, const QColor& top, const QColor& bottom, int levels) {
    levels = std::max(2, levels);
    for (int j = 0; j < h; ++j) {
        const double pos = (h > 1 ? static_cast<double>(j) / (h - 1) : 0.0) * (levels - 1);
        // The cap keeps lo + 1 a valid level on the last row, where frac becomes 1 and every pixel
        // takes the bottom colour. With 3 levels and 5 rows, row 1 has pos 0.5, so half its pixels
        // take the middle colour.
        const int lo = std::min(levels - 2, static_cast<int>(pos));
        const double frac = pos - lo;
        const QColor a = mix(top, bottom, static_cast<double>(lo) / (levels - 1));
        const QColor b = mix(top, bottom, static_cast<double>(lo + 1) / (levels - 1));
        for (int i = 0; i < w; ++i) blend(x + i, y + j, bayer4(x + i, y + j) < frac ? b : a);
    }
}

void Canvas::blendDithered(int x, int y, const QColor& c, double amount, int levels) {
    if (!inside(x, y) || amount <= 0) return;
    levels = std::max(1, levels);
    // The threshold decides which pixels round up: amount 0.5 in 3 levels gives 1.5 plus the
    // threshold, so half the pixels move 1/3 and half 2/3.
    const double step = std::floor(std::min(1.0, amount) * levels + bayer4(x, y)) / levels;
    if (step <= 0) return;
    const QColor base = get(x, y);
    QColor out = mix(base, c, std::min(1.0, step));
    // mix also shifts alpha; restoring it keeps a sprite's silhouette intact.
    out.setAlpha(base.alpha());
    set(x, y, out);
}

Canvas Canvas::rotated(int quarterTurns) const {
    // Brings negative turns into 0 to 3, so -1 becomes 3.
    const int q = ((quarterTurns % 4) + 4) % 4;
    if (q == 0) return *this;
    return Canvas(_img.transformed(QTransform().rotate(90.0 * q), Qt::FastTransformation));
}

Canvas Canvas::fromRows(std::initializer_list<std::string_view> rows, std::initializer_list<std::pair<char, QColor>> palette) {
    int w = 0;
    // The longest row sets the width; shorter rows stay transparent on the right. Lengths are in
    // bytes, so each character should be plain ASCII.
    for (auto r : rows) w = std::max(w, static_cast<int>(r.size()));
    const std::map<char, QColor> colours(palette.begin(), palette.end());
    Canvas out(w, static_cast<int>(rows.size()));
    int y = 0;
    for (auto r : rows) {
        for (int x = 0; x < static_cast<int>(r.size()); ++x) {
            const auto it = colours.find(r[static_cast<std::size_t>(x)]);
            if (it != colours.end()) out.set(x, y, it->second);
        }
        ++y;
    }
    return out;
}

}  // namespace pic_gen
