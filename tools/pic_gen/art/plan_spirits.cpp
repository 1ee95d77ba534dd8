// Things of fog, light and nothing: they float instead of standing, so they
// bob where others breathe, surge forward on the blow and scatter when hit.
#include <algorithm>
#include <cmath>

#include "art/plans.h"

namespace art {

namespace {

// Fog: overlapping soft puffs, denser at the heart.
void fogPuffs(Figure& f, double cx, double cy, double r, Rgb c, const Pose& p, int count, bool inBody) {
    // Odd puffs drift forward and even ones backward, a quarter turn each per cycle, so the cloud
    // churns instead of spinning as one disc. The remainder scatters the distances from 0.25r to
    // 0.8r: puff 0 sits at 0.25r, puff 1 at 0.525r, puff 2 at 0.8r, and the sequence repeats after
    // five.
    for (int k = 0; k < count; ++k) {
        const double a = k * 137.5 + p.cycle * 360 * (k % 2 ? 1 : -1) * 0.25;
        const double d = r * (0.25 + 0.55 * ((k * 7) % 5) / 4.0);
        const Pt c0 = along({cx, cy}, a, d);
        Mask m = f.mask();
        m.circle(c0.x, c0.y, r * (0.35 + 0.12 * (k % 3)));
        // Body puffs are nearly opaque and alternate two shades; the others are a thin glow. The
        // wisp calls this twice, the wider glow first, so the solid fog lands inside its own haze.
        if (inBody) f.flat(m, withAlphaRgb(k % 2 ? c : shadeRgb(c, 0.85), 235));
        else f.glowFill(m, withAlphaRgb(c, 70));
    }
}

}  // namespace

// Works out one shared centre, scale and eye state from the pose, then paints the chosen kind.
// Within a case the paint order is the depth order, back to front, so moving a block changes what
// covers what.
void drawSpirit(Figure& f, const Spirit& d, const Pose& p) {
    const double bobY = std::sin(p.cycle * 6.2832) * (p.clip == Clip::idle ? 2 : 1);
    // Positive is forward, to the right, in pixels that don't scale with size: a full strike gives
    // +6, a full windup or hurt -2 each.
    const double surge = p.strike * 6 - p.windup * 2 - p.hurt * 2;
    const double cx = d.x + surge, cy = d.y + bobY - p.cheer * 2;
    const double R = d.size * 0.5;
    const bool shut = p.hurt > 0.5;
    switch (d.kind) {
    case Wraithlike::wisp: {
        fogPuffs(f, cx, cy, R * 1.1, d.body, p, 7, false);
        fogPuffs(f, cx, cy, R * 0.8, d.body, p, 6, true);
        // A trailing tail of fog behind.
        Mask tail = f.mask();
        // cy already contains bobY, so adding it again makes the tip swing twice as far as the
        // body.
        tail.taper(cx - R * 0.4, cy + R * 0.2, cx - R * 1.4, cy + R * 0.6 + bobY, R * 0.4, 0.6);
        f.flat(tail, withAlphaRgb(d.body, 200));
        Mask spark = f.mask();
        // 12.56 is two full turns, so the spark beats twice per cycle, between 0.14R and 0.30R
        // when neither striking nor cheering.
        const double sr = R * (0.22 + 0.08 * std::sin(p.cycle * 12.56) + p.strike * 0.15 + p.cheer * 0.1);
        spark.circle(cx + R * 0.1, cy, sr);
        f.glowFill(spark, d.core);
        f.glowDot(cx + R * 0.1, cy, rgb(0xFFFFFF));
        if (!shut) {
            f.glowDot(cx + R * 0.35, cy - R * 0.35, withAlphaRgb(d.eye, 220));
            f.glowDot(cx + R * 0.6, cy - R * 0.35, withAlphaRgb(d.eye, 220));
        }
        break;
    }
    case Wraithlike::wraith:
    case Wraithlike::stalker: {
        if (d.frame) {
            // The gilded frame it steps out of, left hanging behind it.
            Mask fr = f.mask();
            // Anchored to d.x and d.y rather than cx and cy, so the frame hangs still while the
            // figure bobs and surges away from it.
            const int fx = static_cast<int>(d.x - R * 1.1), fy = static_cast<int>(d.y - R * 1.3);
            const int fw = static_cast<int>(R * 1.6), fh = static_cast<int>(R * 2.2);
            fr.rect(fx, fy, fw, fh);
            Mask inner = f.mask();
            inner.rect(fx + 3, fy + 3, fw - 6, fh - 6);
            // Cutting the inset rectangle leaves a border 3 pixels thick; the same inset is then
            // filled as the dark picture area.
            fr.cut(inner);
            f.part(fr, d.accent, 1);
            f.flat(inner, rgb(0x1A1420));
            f.body.pattern(inner, withAlphaRgb(rgb(0x3A2A3A), 255), [](int x, int y) { return (x + y) % 4 == 0; });
        }
        Mask cloak = f.mask();
        const double sway = std::sin(p.cycle * 6.2832) * 2;
        // Hood and robe share one mask, so they are painted as a single part with no seam between
        // them.
        cloak.ellipse(cx, cy - R * 0.55, R * 0.5, R * 0.55);
        cloak.poly({{cx - R * 0.55, cy - R * 0.5}, {cx + R * 0.55, cy - R * 0.5}, {cx + R * 0.7 + surge * 0.3, cy + R * 0.6},
                    {cx + R * 0.2, cy + R * 0.9}, {cx - R * 0.1 + sway, cy + R * 1.5}, {cx - R * 0.5, cy + R * 0.8}, {cx - R * 0.8, cy + R * 0.7}});
        f.part(cloak, d.body, 2);
        // Tattered hem.
        for (int k = 0; k < 4; ++k) {
            Mask rag = f.mask();
            const double x = cx - R * 0.6 + k * R * 0.4;
            rag.taper(x, cy + R * 0.6, x - 1 + sway * 0.5, cy + R * (1.0 + 0.15 * (k % 2)), 1.6, 0.4);
            f.part(rag, shadeRgb(d.body, 0.8), 0);
        }
        Mask face = f.mask();
        face.ellipse(cx + R * 0.18, cy - R * 0.5, R * 0.3, R * 0.32);
        f.flat(face, rgb(0x0A060C));
        if (!shut) {
            f.glowDot(cx + R * 0.1, cy - R * 0.52, d.eye);
            f.glowDot(cx + R * 0.32, cy - R * 0.52, d.eye);
        }
        // Claws reaching out of the cloak.
        Mask arm = f.mask();
        const Pt sh = {cx + R * 0.3, cy - R * 0.1};
        // Rest is 40 degrees and full windup 150. The outer lerp pulls both to 95 as strike
        // reaches 1, so the blow ends at the same angle whatever the windup was. Cheer adds up to
        // 120 on top.
        const Pt hand = along(sh, lerp(lerp(40, 150, p.windup), 95, p.strike) + lerp(0, 120, p.cheer), R * 0.8);
        arm.taper(sh.x, sh.y, hand.x, hand.y, 1.8, 1.0);
        for (int k = -1; k <= 1; ++k) {
            // Claw angles are fixed at 60, 90 and 120 degrees and don't follow the arm's swing.
            const Pt c = along(hand, 90 + k * 30, 2.5);
            arm.stroke(hand.x, hand.y, c.x, c.y, 0.5);
        }
        f.part(arm, shadeRgb(d.body, 1.2), 1);
        if (p.strike > 0.9) drawSlashSmear(f, sh, R * 0.9, 150, 60, d.eye);
        break;
    }
    case Wraithlike::eye: {
        // Rays, then the ball, the iris that narrows on the blow, the lid.
        for (int k = 0; k < 10; ++k) {
            Mask ray = f.mask();
            // Ten rays stand 36 degrees apart and turn 36 degrees per cycle, which carries each
            // one to its neighbour's starting angle.
            const double a = k * 36 + p.cycle * 36;
            const Pt a0 = along({cx, cy}, a, R * 0.95), a1 = along({cx, cy}, a + 10, R * (1.2 + 0.1 * (k % 2)));
            ray.taper(a0.x, a0.y, a1.x, a1.y, 1.2, 0.4);
            f.part(ray, d.accent, 0);
        }
        Mask ball = f.mask();
        ball.circle(cx, cy, R * 0.9);
        f.part(ball, d.body, 3);
        f.body.pattern(ball, withAlphaRgb(rgb(0xC03040), 160), [&](int x, int y) {
            // The sine of five times the angle crosses zero in ten directions, giving ten thin
            // veins. The distance test keeps them beyond about 0.59R, leaving the middle of the
            // ball clear.
            const double dx = x - cx, dy = y - cy;
            return std::fabs(std::sin(std::atan2(dy, dx) * 5)) < 0.08 && dx * dx + dy * dy > R * R * 0.35;
        });
        // Iris, pupil and glint all add this offset, so they must keep sharing it to move as one.
        const double look = p.strike * 3 - p.hurt * 2;
        Mask iris = f.mask();
        iris.circle(cx + R * 0.2 + look, cy, R * 0.42);
        f.part(iris, d.core, 1);
        f.body.pattern(iris, withAlphaRgb(rgb(0xFFFFFF), 200), [](int x, int y) { return (x * 13 + y * 7) % 11 == 0; });
        Mask pupil = f.mask();
        const double pr = R * (p.strike > 0.5 ? 0.1 : 0.2);
        pupil.ellipse(cx + R * 0.25 + look, cy, pr, R * 0.3);
        f.flat(pupil, rgb(0x08040C));
        f.glowDot(cx + R * 0.05 + look, cy - R * 0.2, rgb(0xFFFFFF));
        if (shut || p.windup > 0.5) {
            Mask lid = f.mask();
            // Slightly larger than the ball's 0.9R so that no rim shows around the lid.
            lid.circle(cx, cy, R * 0.92);
            Mask open = f.mask();
            // The opening's top edge sets how far the lid comes down: to 0.15R below centre when
            // shut, but only to 0.2R above it during windup. Shut wins if both apply.
            open.ellipse(cx, cy + R * 0.3, R * 0.95, R * (shut ? 0.15 : 0.5));
            lid.cut(open);
            Mask low = f.mask();
            // Removes whatever the ellipse left below its midline, so only an upper lid remains.
            low.rect(0, static_cast<int>(cy + R * 0.3), f.size(), f.size());
            lid.cut(low);
            f.part(lid, shadeRgb(d.accent, 0.7), 1);
        }
        if (p.strike > 0.6) {
            // The freezing gaze.
            Mask beam = f.mask();
            beam.taper(cx + R * 0.6, cy, cx + R * 2.2, cy + 2, 2.5, 4);
            f.glowFill(beam, withAlphaRgb(d.core, 120));
        }
        break;
    }
    case Wraithlike::paper: {
        // Shredded sheets orbiting a face of black bars.
        for (int k = 0; k < 11; ++k) {
            // Eleven steps of 32.7 degrees nearly close the circle, and one cycle is one whole
            // orbit, so the sheets end where they began.
            const double a = k * 32.7 + p.cycle * 360 + p.strike * 40;
            const double rr = R * (0.55 + 0.35 * ((k * 5) % 3) / 2.0) + p.cheer * 2;
            const Pt c = along({cx, cy}, a, rr);
            Mask sheet = f.mask();
            // Half the orbit angle means a half turn per orbit, and a rectangle turned by 180
            // degrees looks the same, so the loop still closes.
            const double tilt = a * 0.5;
            const Pt u = dirOf(tilt), v = dirOf(tilt + 90);
            // These are half-extents in pixels, independent of R: sheets are 6 to 10 wide and 8 or
            // 12 tall.
            const double w = 3 + (k % 3), h = 4 + (k % 2) * 2;
            sheet.poly({{c.x - u.x * w - v.x * h, c.y - u.y * w - v.y * h}, {c.x + u.x * w - v.x * h, c.y + u.y * w - v.y * h},
                        {c.x + u.x * w + v.x * h, c.y + u.y * w + v.y * h}, {c.x - u.x * w + v.x * h, c.y - u.y * w + v.y * h}});
            f.part(sheet, k % 4 == 0 ? rgb(0xE8DCB0) : d.body, 0);
            f.body.pattern(sheet, withAlphaRgb(rgb(0x303038), 200), [&](int, int y) { return (y + k) % 3 == 0; });
        }
        Mask face = f.mask();
        face.ellipse(cx, cy, R * 0.45, R * 0.55);
        f.part(face, d.body, 2);
        for (int k = 0; k < 3; ++k) {
            Mask bar = f.mask();
            bar.rect(static_cast<int>(cx - R * 0.35), static_cast<int>(cy - R * 0.3 + k * R * 0.28), static_cast<int>(R * (0.7 - 0.1 * k)), 2);
            f.flat(bar, rgb(0x0A0A0C));
        }
        break;
    }
    case Wraithlike::hole: {
        // A shaft mouth of darkness: a ragged ring, a far-down glint, a faint face.
        Mask rim = f.mask();
        rim.ellipse(cx, cy + R * 0.55, R * 1.1, R * 0.45);
        f.part(rim, d.accent, 2);
        Mask pit = f.mask();
        pit.ellipse(cx, cy + R * 0.55, R * 0.9, R * 0.3);
        f.flat(pit, rgb(0x020204));
        // Tendrils of dark reaching up out of it.
        for (int k = 0; k < 4; ++k) {
            Mask t = f.mask();
            const double x = cx - R * 0.6 + k * R * 0.4;
            // Odd tendrils are longer: 1.2R against 0.9R at rest, and 1.7R against 1.4R at full
            // strike.
            const double reach = R * (0.9 + 0.3 * (k % 2)) + p.strike * R * 0.5 + p.cheer * 3;
            const double wave = std::sin(p.cycle * 6.2832 + k * 1.3) * 3;
            // The root stays fixed in the pit while middle and tip take opposite signs of the
            // wave, bending the tendril into an S. The phase step of 1.3 per tendril keeps them
            // from swaying together.
            t.path({{x, cy + R * 0.55}, {x + wave, cy + R * 0.55 - reach * 0.5}, {x - wave + p.strike * 4, cy + R * 0.55 - reach}}, 1.2);
            f.part(t, d.body, 1);
        }
        const double mouth = 1 + p.strike * 3 + p.cheer * 2;
        Mask face = f.mask();
        face.ellipse(cx + 1, cy - R * 0.25, R * 0.45, R * 0.5);
        f.part(face, d.body, 2);
        // Unlike the other kinds, the eyes dim to a dark tone when hurt instead of vanishing.
        f.glowDot(cx - 1, cy - R * 0.35, shut ? rgb(0x302020) : d.eye);
        f.glowDot(cx + 3, cy - R * 0.35, shut ? rgb(0x302020) : d.eye);
        Mask m = f.mask();
        m.ellipse(cx + 1, cy - R * 0.05, 1.5, mouth * 0.8);
        f.flat(m, rgb(0x020204));
        for (int k = 0; k < 4; ++k) f.glowDot(cx - R * 0.3 + k * R * 0.2, cy + R * 0.55, withAlphaRgb(d.core, 90));
        break;
    }
    case Wraithlike::core: {
        // A knot of light in orbiting rings, with noise spat out on the blow.
        const double pulse = 0.85 + 0.15 * std::sin(p.cycle * 12.566) + p.strike * 0.2 + p.cheer * 0.15;
        Mask halo = f.mask();
        // The pulse beats twice per cycle between 0.7 and 1.0, and strike and cheer swell it
        // further. Halo, knot and hot centre all scale by it, so they throb together.
        halo.circle(cx, cy, R * 0.95 * pulse);
        f.glowFill(halo, withAlphaRgb(d.core, 50));
        for (int ring = 0; ring < 3; ++ring) {
            Mask rm = f.mask();
            const double tilt = ring * 60 + p.cycle * 120 * (ring % 2 ? -1 : 1);
            for (int k = 0; k < 48; ++k) {
                // 48 steps of 7.5 degrees trace a flat ellipse, which is then rotated by the
                // ring's tilt. Tilts start 60 degrees apart, and the middle ring turns against the
                // other two.
                const double a = k * 7.5;
                const double x = std::sin(a * 3.14159 / 180) * R * (0.85 - ring * 0.1);
                const double y = std::cos(a * 3.14159 / 180) * R * 0.3;
                const double tr = tilt * 3.14159 / 180;
                rm.put(static_cast<int>(cx + x * std::cos(tr) - y * std::sin(tr)), static_cast<int>(cy + x * std::sin(tr) + y * std::cos(tr)));
            }
            f.part(rm, ring == 1 ? d.accent : d.body, 0);
        }
        Mask knot = f.mask();
        knot.circle(cx, cy, R * 0.32 * pulse);
        f.part(knot, d.core, 1);
        Mask hot = f.mask();
        hot.circle(cx - 0.5, cy - 0.5, R * 0.15 * pulse);
        f.glowFill(hot, rgb(0xFFFFFF));
        const int noise = 10 + static_cast<int>(p.strike * 24);
        for (int k = 0; k < noise; ++k) {
            // Driven by the frame number, not the cycle, so the specks jump 41 degrees each frame
            // and flicker rather than glide. Strike raises their count from 10 to 34 and throws
            // them 6 pixels further out.
            const double a = k * 83.0 + p.frame * 41;
            const double rr = R * (0.4 + ((k * 37) % 11) / 10.0) + p.strike * 6;
            const Pt s = along({cx + p.strike * 4, cy}, a, rr);
            f.glowDot(s.x, s.y, withAlphaRgb(k % 3 ? d.core : d.accent, 200));
        }
        if (!shut) {
            // Dark plain dots, painted last so they stand out against the white-hot centre.
            f.dot(cx - 2, cy - 1, rgb(0x100818));
            f.dot(cx + 2, cy - 1, rgb(0x100818));
        }
        break;
    }
    case Wraithlike::statics: break;  // drawn as a figure of static by its design
    }
}

}  // namespace art
