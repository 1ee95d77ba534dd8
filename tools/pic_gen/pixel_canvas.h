#pragma once
// A small pixel-art canvas over a QImage (ARGB32, premultiplied off), with the
// handful of primitives every picture module needs. Everything is integer and
// unsmoothed; all randomness comes from Rng with an explicit seed, so the
// generator's output is the same on every run.
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPoint>

namespace pic_gen {

// splitmix64: tiny, fast and the same everywhere.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : _s(seed) {}
    static Rng fromString(std::string_view text, std::uint64_t salt = 0);
    std::uint64_t next();
    // [0, 1)
    double real();
    // [lo, hi] inclusive
    int range(int lo, int hi);
    bool chance(double p) { return real() < p; }

private:
    std::uint64_t _s;
};

QColor mix(const QColor& a, const QColor& b, double t);
QColor shade(const QColor& c, double factor);  // < 1 darker, > 1 lighter
QColor withAlpha(const QColor& c, int alpha);

// The 4 x 4 ordered-dither threshold of a pixel, in [0, 1): pixel art's way of
// showing a gradient or a translucent layer while keeping its palette.
double bayer4(int x, int y);
// Smooth value noise in [0, 1) over a unit lattice; the same seed gives the same field.
double valueNoise(std::uint64_t seed, double x, double y);
// Octaves of valueNoise, each twice as fine and half as strong as the one before, in [0, 1).
double fractalNoise(std::uint64_t seed, double x, double y, int octaves);

class Canvas {
public:
    Canvas(int w, int h, QColor fill = Qt::transparent);
    explicit Canvas(QImage image);

    int width() const { return _img.width(); }
    int height() const { return _img.height(); }
    const QImage& image() const { return _img; }
    QImage& image() { return _img; }

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width() && y < height(); }
    void set(int x, int y, const QColor& c);          // replaces the pixel
    void blend(int x, int y, const QColor& c);        // source-over
    QColor get(int x, int y) const;
    bool opaqueAt(int x, int y) const { return inside(x, y) && qAlpha(_img.pixel(x, y)) > 0; }

    void fillRect(int x, int y, int w, int h, const QColor& c);
    void rectOutline(int x, int y, int w, int h, const QColor& c);
    void line(int x0, int y0, int x1, int y1, const QColor& c);
    void fillEllipse(int cx, int cy, int rx, int ry, const QColor& c);
    void fillCircle(int cx, int cy, int r, const QColor& c) { fillEllipse(cx, cy, r, r, c); }
    void ellipseOutline(int cx, int cy, int rx, int ry, const QColor& c);
    // Vertical gradient from top colour to bottom colour over the rectangle.
    void gradientV(int x, int y, int w, int h, const QColor& top, const QColor& bottom);
    // A dark one-pixel outline around every opaque region (pixel-art sprites).
    void outline(const QColor& c);
    // Ordered-dither noise: darkens or lightens opaque pixels slightly.
    void grain(Rng& rng, double amount);
    // Copies another canvas onto this one at (x, y), source-over.
    void draw(const Canvas& src, int x, int y);
    // Nearest-neighbour scaled copy.
    Canvas scaled(int factor) const;
    Canvas mirroredH() const;

    // Even-odd fill of a polygon, sampled at pixel centres (x + 0.5, y + 0.5).
    void fillPolygon(const std::vector<QPoint>& points, const QColor& c);
    // Vertical gradient quantised to `levels` colours, dithered between
    // neighbouring levels so it shows no smooth blend and no hard bands.
    void ditherGradientV(int x, int y, int w, int h, const QColor& top, const QColor& bottom, int levels);
    // Moves the pixel `amount` (0 to 1) of the way towards `c`, in `levels`
    // dithered steps: glows, fog and shadows without leaving the pixel-art look.
    void blendDithered(int x, int y, const QColor& c, double amount, int levels = 3);
    // Turned clockwise by quarterTurns quarter turns (negative turns go the other way).
    Canvas rotated(int quarterTurns) const;
    // A sprite from rows of characters: each character names a palette colour,
    // any character missing from the palette is transparent.
    static Canvas fromRows(std::initializer_list<std::string_view> rows,
                           std::initializer_list<std::pair<char, QColor>> palette);

private:
    QImage _img;
};

}  // namespace pic_gen
