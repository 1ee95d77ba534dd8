#pragma once
// Colours and shading shared by the interface kit's pictures. Each skin has one
// ramp for its frame material and one for its fittings; the light faces carry
// the skin's dark labels and the dark faces its light texts, so every face
// colour is chosen against those label colours.
#include <functional>

#include <QColor>
#include <QRect>

#include "pixel_canvas.h"

namespace pic_gen::kit {

// Four tones of one material, light falling from the top left.
struct Ramp {
    QColor outline;
    QColor dark;
    QColor mid;
    QColor light;
    QColor shine;  // the brightest rim, one pixel wide
};

struct SkinInk {
    Ramp frame;      // wood, stone or steel around a panel
    Ramp fitting;    // brass, iron or bolts at the corners
    QColor lightFace;
    QColor lightFaceShade;  // the line of shadow the frame casts on a light face
    QColor darkFace;
    QColor darkFaceShade;
};

const SkinInk& brownInk();      // warm wood and brass
const SkinInk& greenStoneInk(); // grey-green stone and iron
const SkinInk& charredInk();    // the tower's scorched wood, arcane brass
const SkinInk& steelInk();      // grey steel and bolts

// The label colours the pictures are drawn for (the game's skin rows).
inline constexpr QRgb kLabelDarkBrown = 0xFF1A1208;
inline constexpr QRgb kLabelDarkCave = 0xFF0E1612;
inline constexpr QRgb kLabelDarkTower = 0xFF16120C;
inline constexpr QRgb kLabelDarkSite = 0xFF101820;

// Shades every pixel of `bounds` for which `inside` holds as one raised piece:
// its edge in outline, the rim facing the light in `light`, the rim turned away
// in `dark`, the rest in `mid`; `shine` marks the corner nearest the light.
void bevel(Canvas& c, QRect bounds, const std::function<bool(int, int)>& inside, const Ramp& ramp);

// A rivet or bolt head: two by two pixels with (x, y) its top left, lit from
// the top left, in a ring of outline (4 x 4 with the corners open).
void rivet(Canvas& c, int x, int y, const Ramp& ramp);

// How far (x, y) lies inside a w x h rectangle whose corners are cut
// diagonally by `cut` pixels: 0 on its outermost ring, -1 outside it.
int frameDistance(int x, int y, int w, int h, int cut);

}  // namespace pic_gen::kit
