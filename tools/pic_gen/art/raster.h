#pragma once
// The drawing core of the game's creature, item and portrait art. A picture is
// built from parts: each part is a coverage mask, shaded as one lit volume
// (light from the upper left, a darker rim on the lower right), then laid over
// the parts before it. The whole figure finally gets one dark outline. Plain
// vectors of pixels instead of QImage calls keep the thousands of frames the
// build draws within a few seconds.
#include <cstdint>
#include <vector>

#include <QImage>

namespace art {

using Rgb = std::uint32_t;  // 0xAARRGGBB, not premultiplied

constexpr Rgb rgb(std::uint32_t hex) { return 0xFF000000u | (hex & 0xFFFFFFu); }
constexpr int alphaOf(Rgb c) { return static_cast<int>(c >> 24); }
Rgb mixRgb(Rgb a, Rgb b, double t);
// < 1 darkens toward black, > 1 lightens toward white.
Rgb shadeRgb(Rgb c, double f);
Rgb withAlphaRgb(Rgb c, int alpha);
// Perceived brightness 0..255.
int lumaOf(Rgb c);

struct Pt {
    double x = 0, y = 0;
};

// Coordinates given to masks and rasters are the picture's own; a non-zero
// origin lets a figure reach past the edges of its frame while it is drawn,
// so that the sheet can see what would have been cut off.
class Mask {
public:
    Mask(int w, int h, int ox = 0, int oy = 0);

    int width() const { return _w; }
    int height() const { return _h; }
    int originX() const { return _ox; }
    int originY() const { return _oy; }
    bool at(int x, int y) const { return rawAt(x + _ox, y + _oy); }
    // By storage position, whatever the origin.
    bool rawAt(int i, int j) const { return i >= 0 && j >= 0 && i < _w && j < _h && _m[j * _w + i]; }
    void put(int x, int y, bool on = true);
    bool empty() const;

    void rect(int x, int y, int w, int h);
    void ellipse(double cx, double cy, double rx, double ry);
    void circle(double cx, double cy, double r) { ellipse(cx, cy, r, r); }
    void poly(const std::vector<Pt>& points);
    // A stroke with round ends, r = half its width (0.5 gives a one-pixel line).
    void stroke(double x0, double y0, double x1, double y1, double r);
    // A stroke that thins from r0 to r1.
    void taper(double x0, double y0, double x1, double y1, double r0, double r1);
    // A polyline of strokes.
    void path(const std::vector<Pt>& points, double r);

    void unite(const Mask& other);
    void cut(const Mask& other);
    void keepOnly(const Mask& other);
    Mask shifted(int dx, int dy) const;

private:
    void rawPut(int i, int j) {
        if (i >= 0 && j >= 0 && i < _w && j < _h) _m[j * _w + i] = 1;
    }
    int _w, _h, _ox, _oy;
    std::vector<std::uint8_t> _m;
};

// Four tones of one material: deep shadow, shadow, base, light.
struct Ramp {
    Rgb c[4];
};
Ramp rampOf(Rgb base);

class Raster {
public:
    Raster(int w, int h, int ox = 0, int oy = 0);

    int width() const { return _w; }
    int height() const { return _h; }
    int originX() const { return _ox; }
    int originY() const { return _oy; }
    bool inside(int x, int y) const { return rawInside(x + _ox, y + _oy); }
    Rgb at(int x, int y) const { return rawAt(x + _ox, y + _oy); }
    bool opaque(int x, int y) const { return alphaOf(at(x, y)) > 0; }
    void put(int x, int y, Rgb c) { rawPut(x + _ox, y + _oy, c); }
    void blend(int x, int y, Rgb c) { rawBlend(x + _ox, y + _oy, c); }
    // By storage position, whatever the origin.
    bool rawInside(int i, int j) const { return i >= 0 && j >= 0 && i < _w && j < _h; }
    Rgb rawAt(int i, int j) const { return rawInside(i, j) ? _px[j * _w + i] : 0u; }
    void rawPut(int i, int j, Rgb c);
    void rawBlend(int i, int j, Rgb c);

    // A flat colour over the mask.
    void fill(const Mask& m, Rgb c);
    // The mask as one lit volume; band is the width of the shadow side.
    void paint(const Mask& m, const Ramp& r, int band = 2);
    // Pixels of c (blended) where the mask and the test agree, for patterns.
    template <class Test>
    void pattern(const Mask& m, Rgb c, Test test) {
        for (int j = 0; j < _h; ++j)
            for (int i = 0; i < _w; ++i)
                if (m.rawAt(i, j) && test(i - _ox, j - _oy)) rawBlend(i, j, c);
    }
    // One pixel of c around every opaque region.
    void outline(Rgb c);
    // Mixes every opaque pixel toward c.
    void tint(Rgb c, double t);
    void draw(const Raster& src, int dx, int dy);
    Raster mirrored() const;
    Raster scaled(int factor) const;
    // The box holding every opaque pixel, by storage position; false when there is none.
    bool bounds(int& x0, int& y0, int& x1, int& y1) const;

    QImage toImage() const;

private:
    int _w, _h, _ox, _oy;
    std::vector<Rgb> _px;
};

}  // namespace art
