#pragma once
// What a creature design draws into, and the pose it is asked to take.
//
// Every design draws one figure facing right (toward +x) standing on the
// ground line; the sheet assembly outlines it, flashes it, shifts it for the
// lunge and mirrors the enemies, whose foes stand below them on the battlefield.
#include <cmath>
#include <functional>
#include <string>

#include "art/raster.h"

namespace art {

// The shared light of one map layer: every creature living there takes its
// shadows, lights and outline from it, so a layer's bestiary reads as one set.
struct Family {
    Rgb outline;
    Rgb shadow;  // what deep shadows lean toward
    Rgb light;   // what lit edges lean toward
    Rgb glow;    // the layer's magic and eye-shine colour
};

enum class Clip { idle, attack, damaged, victory };

struct Pose {
    Clip clip = Clip::idle;
    int frame = 0;
    int frames = 1;
    double cycle = 0;   // 0..1 through a looping clip, for wings, tails and particles
    double breath = 0;  // -1..1
    double windup = 0;  // 0..1, gathering for the blow
    double strike = 0;  // 0..1, the blow landing
    double hurt = 0;    // 0..1, flinching
    double cheer = 0;   // 0..1, celebrating
    // Set by the assembly from the above, not read by designs:
    int forward = 0;    // whole-figure step toward the foe, pixels
    int towardFoe = 0;  // vertical step toward the foe's row, pixels
    int lift = 0;       // jump height, pixels
    double flash = 0;   // white flash of a hit
    double redden = 0;  // red tint after the flash
};

Pose poseFor(Clip clip, int frame, int frames);

class Figure {
public:
    // pad: how far the canvas reaches past the frame on every side.
    Figure(int size, const Family& family, int pad = 0);

    int size() const { return _size; }
    int ground() const { return _size - 4; }
    const Family& family() const { return _family; }
    Mask mask() const { return Mask(_size + 2 * _pad, _size + 2 * _pad, _pad, _pad); }

    Ramp ramp(Rgb base) const;
    // A shaded part of the figure.
    void part(const Mask& m, Rgb base, int band = 2) { body.paint(m, ramp(base), band); }
    // A flat patch inside the figure (markings, mouths, eye whites).
    void flat(const Mask& m, Rgb c) { body.fill(m, c); }
    void dot(double x, double y, Rgb c) { body.put(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), c); }
    // Light that is not part of the body (sparks, smears, spores): never outlined.
    void glowDot(double x, double y, Rgb c) { fx.blend(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), c); }
    void glowFill(const Mask& m, Rgb c) { fx.fill(m, c); }

    Raster body;
    Raster fx;

private:
    int _size;
    int _pad;
    Family _family;
};

using DrawFn = std::function<void(Figure&, const Pose&)>;

// Unit vector of an angle in degrees: 0 points down, 90 forward, 180 up.
inline Pt dirOf(double deg) {
    const double r = deg * 3.14159265358979323846 / 180.0;
    return Pt{std::sin(r), std::cos(r)};
}
inline Pt along(Pt from, double deg, double len) {
    const Pt d = dirOf(deg);
    return Pt{from.x + d.x * len, from.y + d.y * len};
}
inline double lerp(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace art
