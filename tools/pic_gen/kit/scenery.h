#pragma once
// Pieces of painted scenery shared by the layer backgrounds, the ending
// pictures, the title art and the icon: skies, ridges, pines, fog, glows, the
// tower and small figures. Scenes are painted at 320 x 180 and shown four
// times larger, so every piece works in whole, chunky pixels.
#include <cstdint>

#include <QColor>
#include <QImage>
#include <QRect>

#include "pixel_canvas.h"

namespace pic_gen::scene {

inline constexpr int kW = 320, kH = 180, kZoom = 4;

// The painted scene at its shown size (1280 x 720).
QImage finish(const Canvas& c);

void stars(Canvas& c, Rng& rng, int count, QRect area, const QColor& bright, const QColor& dim);
// A lit disc with a soft dithered halo.
void moon(Canvas& c, int cx, int cy, int r, const QColor& light, const QColor& shade, const QColor& halo);
// Light that falls off from (cx, cy): dithered steps towards `col`.
void glow(Canvas& c, int cx, int cy, int radius, const QColor& col, double strength, int levels = 3);
// A silhouette filling everything below a noisy skyline around `baseY`.
void ridge(Canvas& c, std::uint64_t seed, int baseY, double amplitude, double period, const QColor& col);
// Fog drifting across rows y0..y1, thickest in the middle rows.
void fog(Canvas& c, std::uint64_t seed, int y0, int y1, const QColor& col, double strength);
// A bank of fog: everything below a wavy edge around `topY`, down to `bottomY`,
// veiled in `col` at `opacity`, its crest a shade lighter. Flat, without
// dither, so it stays clean when the picture is shrunk.
void fogBank(Canvas& c, std::uint64_t seed, int topY, int bottomY, double amplitude, double period, const QColor& col, double opacity);
// Darkens towards the corners.
void vignette(Canvas& c, double strength);

// A pine of tiers narrowing upwards; `rim` lights its right edges (none when
// invalid); `spread` is its widest half-width as a share of its height.
void pine(Canvas& c, int x, int baseY, int height, const QColor& body, const QColor& rim = QColor(), double spread = 0.3);
// A row of pines across the picture.
void pineRow(Canvas& c, Rng& rng, int baseY, int minHeight, int maxHeight, int spacing, const QColor& body,
             const QColor& rim = QColor());

struct TowerInk {
    QColor stone, stoneLight, stoneDark, roof, roofLight, window, outline;
};
// The wizard's tower: a tapering round shaft, a ring of battlements and a
// pointed roof with a spire; the light comes from the left.
void tower(Canvas& c, int cx, int baseY, int height, int width, const TowerInk& ink, bool litWindows);

// Diagonal warning stripes over a rectangle.
void hazardStripes(Canvas& c, QRect r, int period, const QColor& a, const QColor& b);

// Small figures, seen from behind, about 18 pixels high times `scale`; (x,
// baseY) is the middle of their feet. The raised figure holds something up in
// its right hand, 10 pixels right of x and 19 above its feet (times `scale`).
void heroStanding(Canvas& c, int x, int baseY, const QColor& body, const QColor& rim, int scale = 1);
void heroRaising(Canvas& c, int x, int baseY, const QColor& body, const QColor& rim, int scale = 1);

// A rim of light on the side of each opaque pixel that faces (dx, dy).
void rimLight(Canvas& sprite, int dx, int dy, const QColor& col);

}  // namespace pic_gen::scene
