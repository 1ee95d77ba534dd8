// Fliers, serpents, heaps and dragons.
#include <algorithm>
#include <cmath>

#include "art/plans.h"

namespace art {

namespace {

// Returns a beat from -1 to 1, with phase given in whole turns. The speeds are whole numbers, so
// the wings are back where they began when cycle reaches 1 and the clip loops without a jump.
double wingBeat(const Pose& p, double phase) {
    const double speed = p.clip == Clip::idle ? 1 : 2;
    return std::sin((p.cycle * speed + phase) * 6.2832);
}

// Draws one bird or bat in depth order: far wing, body, near wing, face. cx and cy are copies and
// are shifted by the pose before the wing lambda is set up, so wings, body and face share the
// moved centre.
void drawOneFlyer(Figure& f, const Winged& d, const Pose& p, double cx, double cy, double scale, double phase) {
    const double beat = wingBeat(p, phase);
    const double span = d.span * 0.5 * scale;
    const double dive = p.strike * 6 * scale;
    cx += dive;
    cy += dive * 0.4 - p.windup * 3 - p.cheer * 2;
    auto wing = [&](bool far) {
        Mask w = f.mask();
        // A positive lift raises the wing, as it is subtracted from y. For a bird with a span of
        // 10 here, a full upbeat lifts the tip by 9, and a full hurt takes 3 away so that the
        // wings droop.
        const double lift = beat * span * (d.kind == Flyer::bat ? 0.6 : 0.9) - p.hurt * span * 0.3;
        if (d.kind == Flyer::bat) {
            // Seen from the front, both wings spread: finger bones and a
            // scalloped membrane between them.
            const double side = far ? 1 : -1;
            const Pt root = {cx + side * 2, cy - 1};
            const Pt tip = {cx + side * span * 1.05, cy - lift - span * 0.25};
            // The joints take smaller shares of the lift than the tip does: 0.6 at the wrist, 0.5
            // and 0.3 at the fingers. The root takes none, so the membrane bends instead of
            // turning like a board.
            const Pt wrist = {cx + side * span * 0.5, cy - lift * 0.6 - span * 0.35};
            const Pt f1 = {cx + side * span * 0.95, cy - lift * 0.5 + span * 0.25};
            const Pt f2 = {cx + side * span * 0.6, cy - lift * 0.3 + span * 0.35};
            w.poly({root, wrist, tip, {cx + side * span * 0.9, cy - lift * 0.6 + span * 0.05}, f1, {cx + side * span * 0.7, cy - lift * 0.35 + span * 0.18},
                    f2, {cx + side * span * 0.35, cy - lift * 0.15 + span * 0.2}, {cx + side * 2, cy + span * 0.3}});
            f.part(w, far ? shadeRgb(d.wing, 0.85) : d.wing, 1);
            Mask bones = f.mask();
            bones.path({root, wrist, tip}, 0.6);
            bones.stroke(wrist.x, wrist.y, f1.x, f1.y, 0.5);
            bones.stroke(wrist.x, wrist.y, f2.x, f2.y, 0.5);
            f.part(bones, shadeRgb(d.wing, 0.55), 0);
        } else {
            const double sx = far ? 1.5 : -1;
            const Pt root = {cx + sx, cy - 1};
            // Both bird wings sweep back from the body, unlike the bat's mirrored pair. The far
            // one is shorter, 0.7 of the span against 0.95, so it still shows beside the near one.
            const Pt tip = {cx - span * (far ? 0.7 : 0.95), cy - lift - span * 0.15};
            // Feathered: a fan of primaries.
            w.poly({root, {cx - span * 0.4, cy - lift * 0.8 - span * 0.2}, tip, {tip.x + span * 0.25, tip.y + span * 0.3}, {cx, cy + span * 0.2}});
            f.part(w, far ? shadeRgb(d.wing, 0.75) : d.wing, 1);
            for (int k = 0; k < 3; ++k) {
                Mask fe = f.mask();
                const Pt a = {tip.x + k * span * 0.12, tip.y + k * span * 0.1};
                fe.stroke(a.x, a.y, a.x - span * 0.15, a.y + span * 0.12, 0.6);
                f.part(fe, shadeRgb(d.wing, 0.8), 0);
            }
        }
    };
    wing(true);
    Mask body = f.mask();
    if (d.kind == Flyer::bat) {
        body.ellipse(cx, cy + 1, span * 0.24, span * 0.34);
        // Two ears, one for either sign of k, merged into the body mask so they are shaded as one
        // shape with it.
        for (int k : {-1, 1})
            body.poly({{cx + k * 1.0, cy - span * 0.22}, {cx + k * span * 0.22, cy - span * 0.62}, {cx + k * span * 0.25, cy - span * 0.12}});
    } else {
        body.ellipse(cx, cy, span * 0.42, span * 0.26);
        body.ellipse(cx + span * 0.4, cy - span * 0.2, span * 0.2, span * 0.2);
        body.poly({{cx - span * 0.3, cy - 1}, {cx - span * 0.85, cy + span * 0.05}, {cx - span * 0.3, cy + span * 0.2}});
    }
    f.part(body, d.body, 1);
    wing(false);
    const bool open = p.strike > 0.4 || p.cheer > 0.5;
    if (d.kind == Flyer::bat) {
        if (p.hurt > 0.5) {
            f.dot(cx - 2, cy - span * 0.08, rgb(0x201010));
            f.dot(cx + 2, cy - span * 0.08, rgb(0x201010));
        } else {
            f.glowDot(cx - 2, cy - span * 0.08, d.eye);
            f.glowDot(cx + 2, cy - span * 0.08, d.eye);
        }
        Mask mouth = f.mask();
        mouth.rect(static_cast<int>(cx - 1), static_cast<int>(cy + span * 0.06), 3, open ? 2 : 1);
        f.flat(mouth, rgb(0x3A0A10));
        // The fangs hang from the mouth's lower edge, so their offset repeats the mouth height of
        // 1 or 2 px chosen above.
        f.dot(cx - 1, cy + span * 0.06 + (open ? 2 : 1), rgb(0xF0E8E0));
        f.dot(cx + 1, cy + span * 0.06 + (open ? 2 : 1), rgb(0xF0E8E0));
    } else {
        Mask beak = f.mask();
        const Pt b = {cx + span * 0.55, cy - span * 0.2};
        beak.poly({{b.x, b.y - 1.5}, {b.x + span * 0.35, b.y + (open ? 1.5 : 0.8)}, {b.x, b.y + 1.5}});
        f.part(beak, d.beak, 0);
        f.glowDot(cx + span * 0.42, cy - span * 0.28, d.eye);
    }
}

}  // namespace

// Draws a single flier in the middle or a swarm at fixed places. The hover is for the idle clip,
// while a hurt drops by up to 1 px are shared by the swarm.
void drawWinged(Figure& f, const Winged& d, const Pose& p) {
    const double hover = (p.clip == Clip::idle ? std::sin(p.cycle * 6.2832) * 1.5 : 0) - p.hurt;
    // A count of zero or less also lands here, so at least one flier is drawn.
    if (d.count <= 1) {
        drawOneFlyer(f, d, p, 31, 30 + hover, 1.0, 0);
        return;
    }
    // A swarm: birds at set places, each a little out of step with the others.
    const Pt places[] = {{20, 22}, {38, 18}, {30, 34}, {46, 32}, {16, 40}};
    const double scales[] = {0.8, 0.9, 1.0, 0.75, 0.7};
    // The cap matches the five entries in places and scales; a count of 9 draws five. Raising it
    // means extending both tables first.
    for (int k = 0; k < std::min(5, d.count); ++k) {
        const double bob = std::sin((p.cycle + k * 0.3) * 6.2832) * 1.5;
        // Fliers differ in phase by 0.27 of a beat and in bob by 0.3 of a cycle, so neither the
        // wings nor the heights move in step.
        drawOneFlyer(f, d, p, places[k].x, places[k].y + bob + hover, scales[k], k * 0.27);
    }
}

// Lays out a spine first, then builds body, fins, thorns, leaves and head from its points. The
// last point is the head, so the head follows the wave, the lunge and the rearing without any sums
// of its own.
void drawSerpent(Figure& f, const Serpent& d, const Pose& p) {
    const int G = f.ground();
    const double L = d.length;
    const double lunge = p.strike * 8 - p.windup * 3 - p.hurt * 2;
    const double raise = d.kind == Serpentine::leech ? 0.25 : 0.55;
    // The spine from the tail on the ground to the raised head at the front.
    std::vector<Pt> spine;
    const int n = 16;
    for (int i = 0; i <= n; ++i) {
        const double t = static_cast<double>(i) / n;
        const double wave = std::sin(t * 5.5 + p.cycle * 6.2832) * (1.5 + t);
        // The lunge is weighted by t squared, so the tail stays where it is, the middle moves a
        // quarter of the way and the head gets the full distance.
        double x = d.x - L * 0.5 + t * L * 0.85 + t * t * lunge;
        double y = G - d.thickness - wave * 0.5;
        // The front 45 percent rises along a square curve, which leaves the ground smoothly. With
        // L = 40 and a raise of 0.55 the head stands 22 px up, and a full strike lowers that to
        // 14.3.
        if (t > 0.55) {
            const double u = (t - 0.55) / 0.45;
            y -= u * u * L * raise * (1 + p.cheer * 0.3 - p.strike * 0.35 + p.windup * 0.2);
            // Bows the neck backwards by up to 1.5 px halfway along. The term is zero at both
            // ends, so head and shoulders stay in place, and a full strike straightens it.
            x -= u * (1 - u) * 6 * (1 - p.strike);
        }
        spine.push_back({x, y + p.hurt * 1.5});
    }
    Mask body = f.mask();
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / n;
        // The radius grows from 0.35 of the thickness at the tail to the full value at t = 1 /
        // 2.2, about 0.45, and stays there to the head.
        const double r = d.thickness * (0.35 + 0.65 * std::min(1.0, t * 2.2)) * (d.kind == Serpentine::leech ? 1.2 : 1.0);
        body.taper(spine[i].x, spine[i].y, spine[i + 1].x, spine[i + 1].y, r, r);
    }
    f.part(body, d.body, 2);
    // The pale underside along the lower edge.
    Mask belly = body.shifted(0, -2);
    Mask notBody = f.mask();
    notBody.rect(0, 0, f.size(), f.size());
    notBody.cut(body);
    Mask edge = body;
    edge.cut(belly);
    f.flat(edge, withAlphaRgb(d.belly, 170));
    if (d.kind == Serpentine::leech) {
        f.body.pattern(body, withAlphaRgb(shadeRgb(d.body, 0.7), 200), [&](int x, int) { return x % 4 == 0; });
    } else if (d.kind == Serpentine::eel) {
        f.body.pattern(body, withAlphaRgb(shadeRgb(d.body, 1.15), 150), [](int x, int y) { return (x + y * 2) % 5 == 0; });
    }
    if (d.fins) {
        Mask fin = f.mask();
        // Fins land on points 4, 7, 10 and 13, which keeps them off the thin tail and clear of the
        // head.
        for (int i = 4; i < n - 2; i += 3) {
            const Pt s = spine[i];
            fin.poly({{s.x - 2, s.y - d.thickness * 0.8}, {s.x + 1, s.y - d.thickness * 1.6}, {s.x + 2, s.y - d.thickness * 0.8}});
        }
        f.part(fin, shadeRgb(d.body, 0.85), 1);
    }
    if (d.thorns) {
        for (int i = 2; i < n; i += 2) {
            Mask th = f.mask();
            const Pt s = spine[i];
            const double r = d.thickness * 0.9;
            // With i stepping by 2, this test alternates: points 4, 8 and 12 get a thorn above,
            // points 2, 6, 10 and 14 one below.
            const double side = (i % 4 == 0) ? -1 : 1;
            th.taper(s.x, s.y + side * r * 0.6, s.x + 1.5, s.y + side * (r + 3), 1.0, 0.3);
            f.part(th, d.accent, 0);
        }
    }
    if (d.leaves) {
        for (int i = 3; i < n - 1; i += 4) {
            Mask leaf = f.mask();
            const Pt s = spine[i];
            leaf.ellipse(s.x - 1, s.y - d.thickness - 1.5, 2.5, 1.5);
            f.part(leaf, d.leaf, 1);
        }
    }
    // The head.
    const Pt h = spine[n];
    const bool open = p.strike > 0.4 || p.cheer > 0.5;
    if (d.kind == Serpentine::eel) {
        Mask head = f.mask();
        const double hr = d.thickness * 1.15;
        head.ellipse(h.x + 1, h.y, hr * 1.3, hr);
        Mask jaw = f.mask();
        // Both the lower jaw and its teeth hang from gape, so they drop together. With a thickness
        // of 4, hr is 4.6 and the gape goes from about 1.6 px shut to 5.1 open.
        const double gape = open ? hr * 1.1 : hr * 0.35;
        jaw.poly({{h.x - hr * 0.3, h.y + 1}, {h.x + hr * 2.2, h.y + gape}, {h.x + hr * 1.8, h.y + gape + 2}, {h.x - hr * 0.5, h.y + hr * 0.9}});
        // The jaw goes in before the head, so that the skull covers the hinge.
        f.part(jaw, shadeRgb(d.body, 0.85), 1);
        head.poly({{h.x, h.y - hr * 0.6}, {h.x + hr * 2.4, h.y - 0.5}, {h.x + hr * 2.2, h.y + 1.5}, {h.x, h.y + 1}});
        f.part(head, d.body, 1);
        // Far too many teeth.
        for (int k = 0; k < 5; ++k) {
            f.dot(h.x + hr * 0.4 + k * hr * 0.4, h.y + 1.5, d.accent);
            // The lower teeth appear with an open mouth; shut, the upper row alone shows along the
            // lip.
            if (open) f.dot(h.x + hr * 0.3 + k * hr * 0.38, h.y + gape, d.accent);
        }
        if (!d.blind) f.glowDot(h.x + hr * 0.5, h.y - hr * 0.3, d.eye);
        else f.dot(h.x + hr * 0.5, h.y - hr * 0.3, shadeRgb(d.body, 1.3));
    } else if (d.kind == Serpentine::leech) {
        Mask mouth = f.mask();
        const double mr = d.thickness * (open ? 1.0 : 0.7);
        mouth.ellipse(h.x + 1, h.y, mr * 0.6, mr);
        f.flat(mouth, rgb(0x3A0A14));
        for (int k = 0; k < 6; ++k) {
            // Six teeth 60 degrees apart turn by 15 degrees per frame, so the ring looks the same
            // again after four frames.
            const Pt t = along({h.x + 1, h.y}, k * 60 + p.frame * 15, mr * 0.7);
            f.dot(t.x, t.y, d.accent);
        }
    } else {
        // A bramble's head: a thorny knot that opens into a flower-maw.
        Mask knot = f.mask();
        knot.circle(h.x, h.y, d.thickness * 1.2);
        f.part(knot, d.body, 1);
        const double petals = open ? d.thickness * 1.6 : d.thickness * 0.9;
        for (int k = 0; k < 5; ++k) {
            Mask pet = f.mask();
            // The five petals fan from 40 to 180 degrees, that is from below the front round to
            // straight up, so the maw faces forwards.
            const Pt t = along(h, 40 + k * 35, petals);
            pet.taper(h.x, h.y, t.x, t.y, 1.6, 0.8);
            f.part(pet, d.flower, 0);
        }
        f.dot(h.x, h.y, rgb(0x2A0A10));
        f.glowDot(h.x + 1, h.y - 1, d.eye);
    }
    if (p.strike > 0.9) drawSlashSmear(f, h, d.thickness * 3, 150, 50, rgb(0xFFF0E0));
}

// Draws a heap that keeps its foot on base while it squashes. Coral is finished in its own branch
// and returns, so root feet, eyes and spores do not apply to it.
void drawBlob(Figure& f, const Blob& d, const Pose& p) {
    const int G = f.ground();
    // A positive squash makes the heap lower and wider, a negative one taller. A full wind-up
    // gives 2, so h loses 2 and w gains 1.2; a full strike gives -2, and its own + 2 still leaves
    // w wider by 0.8.
    const double squash = (p.clip == Clip::idle ? p.breath : 0) * 1.0 + p.windup * 2 - p.strike * 2 - p.cheer * 2 + p.hurt;
    const double w = d.width * 0.5 + squash * 0.6 + p.strike * 2;
    const double h = d.height - squash;
    const double cx = d.x + p.strike * 2, base = G - 1;
    if (d.kind == Heap::coral) {
        // A reef of branching tubes on a wet base.
        Mask reef = f.mask();
        reef.ellipse(cx, base - 3, w, 4);
        struct Branch {
            double x, y, deg, len, r;
            int depth;
        };
        // A work list stands in for recursion. Three stems split in two at depths 0 and 1, which
        // makes 3 + 6 + 12 = 21 branches and 12 tips; the depth limit is what ends the loop.
        std::vector<Branch> todo = {{cx - w * 0.5, base - 4, 172, h * 0.45, 2.6, 0}, {cx, base - 4, 182, h * 0.6, 3.0, 0},
                                    {cx + w * 0.5, base - 4, 190, h * 0.5, 2.6, 0}};
        const double sway = std::sin(p.cycle * 6.2832) * 4 + p.strike * 12 - p.windup * 6;
        std::vector<Pt> tips;
        while (!todo.empty()) {
            // The branch is copied out before the pop, because the pushes below may move the
            // vector's storage and leave a reference dangling.
            const Branch b = todo.back();
            todo.pop_back();
            // The sway counts for 0.3, 0.6 and 0.9 at the three depths, so the tips swing
            // furthest. Children inherit the unswayed angle but start from the swayed end, so the
            // joints stay closed.
            const Pt e = along({b.x, b.y}, b.deg + sway * (b.depth + 1) * 0.3, b.len);
            reef.taper(b.x, b.y, e.x, e.y, b.r, b.r * 0.7);
            if (b.depth < 2) {
                todo.push_back({e.x, e.y, b.deg - 28, b.len * 0.6, b.r * 0.7, b.depth + 1});
                todo.push_back({e.x, e.y, b.deg + 30, b.len * 0.55, b.r * 0.7, b.depth + 1});
            } else {
                tips.push_back(e);
            }
        }
        f.part(reef, d.body, 2);
        f.body.pattern(reef, withAlphaRgb(shadeRgb(d.body, 1.35), 170), [](int x, int y) { return (x * 7 + y * 5) % 13 == 0; });
        for (const Pt& t : tips) f.glowDot(t.x, t.y, d.accent);
        return;
    }
    if (d.rootFeet) {
        for (int k = 0; k < 3; ++k) {
            Mask root = f.mask();
            const double rx = cx - w * 0.5 + k * w * 0.5;
            const double step = std::sin(p.cycle * 6.2832 * 2 + k * 2) * (p.clip == Clip::idle ? 0.5 : 1.5);
            root.taper(rx, base - h * 0.3, rx + step - 1 + k, base, 2.4, 1.4);
            f.part(root, shadeRgb(d.body, 0.65), 1);
        }
    }
    Mask body = f.mask();
    if (d.kind == Heap::fungus) {
        body.ellipse(cx, base - h * 0.35, w * 0.55, h * 0.38);
    } else {
        // The ellipse reaches 0.05 h below base, 2 px for a height of 40. The cut removes that
        // overhang, and the strip after it gives the heap a flat, full-width foot.
        body.ellipse(cx, base - h * 0.45, w, h * 0.5);
        Mask cutBottom = f.mask();
        cutBottom.rect(0, static_cast<int>(base) + 1, f.size(), 8);
        body.cut(cutBottom);
        body.rect(static_cast<int>(cx - w), static_cast<int>(base - 2), static_cast<int>(w * 2), 2);
    }
    f.part(body, d.kind == Heap::fungus ? rgb(0xD8CCB0) : d.body, 3);
    if (d.kind == Heap::fungus) {
        // Caps: one large, two small, leaning with the body.
        const double lean = p.strike * 4 - p.windup * 2;
        // Cap offsets and radii are fractions of w and h, so the caps squash along with the stalk.
        // Heights are negative because they are measured up from base.
        const struct {
            double dx, dy, rx, ry;
        } caps[] = {{0, -h * 0.72, w * 1.0, h * 0.3}, {-w * 0.75, -h * 0.4, w * 0.45, h * 0.16}, {w * 0.7, -h * 0.3, w * 0.38, h * 0.14}};
        for (const auto& c : caps) {
            Mask cap = f.mask();
            const double x = cx + c.dx + lean, y = base + c.dy;
            cap.ellipse(x, y, c.rx, c.ry);
            Mask under = f.mask();
            // Cutting away everything below this line turns the ellipse into a dome. The gills are
            // then drawn on the last row left above the cut.
            under.rect(0, static_cast<int>(y + c.ry * 0.35), f.size(), f.size());
            cap.cut(under);
            f.part(cap, d.body, 2);
            // The py < y test keeps the spots on the upper half of the cap, where y is the centre
            // of the cap being drawn.
            f.body.pattern(cap, d.accent, [&](int px, int py) { return ((px * 3 + py * 7) % 9 == 0) && py < y; });
            Mask gills = f.mask();
            gills.rect(static_cast<int>(x - c.rx * 0.8), static_cast<int>(y + c.ry * 0.35) - 1, static_cast<int>(c.rx * 1.6), 1);
            f.flat(gills, shadeRgb(d.body, 0.5));
        }
    } else {
        Mask shine = f.mask();
        shine.ellipse(cx - w * 0.45, base - h * 0.7, w * 0.15, h * 0.1);
        f.flat(shine, withAlphaRgb(rgb(0xFFFFFF), 170));
    }
    if (d.eyes) {
        // The eyes sit lower on a fungus, at 0.38 of the height, because the stalk ends well below
        // the large cap.
        const double ey = base - h * (d.kind == Heap::fungus ? 0.38 : 0.5);
        // The floor of 3 matters for narrow heaps: a w of 8 would give 2 after the cast.
        drawEyePair(f, cx + w * 0.1, ey, std::max(3, static_cast<int>(w * 0.3)), d.eye, false, p.hurt > 0.5);
        if (p.strike > 0.4 || p.cheer > 0.5) {
            Mask mouth = f.mask();
            mouth.ellipse(cx + w * 0.25, ey + 4, 2, 1.5);
            f.flat(mouth, rgb(0x2A0A0A));
        }
    }
    if (d.spores) {
        // A puff of spores, thickest on the blow.
        const int count = p.strike > 0.3 ? 14 : 5;
        for (int k = 0; k < count; ++k) {
            // Steps of 47 degrees do not divide a full turn evenly, so the spores look scattered
            // rather than set in spokes. The same sum gives the same puff for a given frame, with
            // no random state.
            const double a = k * 47.0 + p.frame * 23;
            const double rr = 6 + (k % 4) * 3 + p.strike * 8;
            const Pt s = along({cx + p.strike * 6, base - h * 0.8}, a, rr);
            f.glowDot(s.x, s.y, withAlphaRgb(d.accent, 150 + (k % 3) * 30));
        }
    }
}

// Draws strictly by depth: far wing, tail, far legs, body, neck and head, near legs, near wing,
// then chains and fire. The trunk's centre is fixed near x = 27, and the other parts are placed
// from it, so the hurt recoil and breathing carry through.
void drawDragon(Figure& f, const Dragon& d, const Pose& p) {
    const int G = f.ground();
    const double S = d.size;
    const double bob = p.clip == Clip::idle ? (p.breath > 0.35 ? -1 : 0) : 0;
    const double rear = p.cheer * 3 + p.windup * 2;
    const double bx = 27 - p.hurt * 1.5, by = G - S * 0.27 + bob;
    const double rx = S * 0.25, ry = S * 0.17;
    const double beat = std::sin(p.cycle * 6.2832 * (p.clip == Clip::idle ? 1 : 2));
    // Does nothing for a wingless dragon, so both calls can stay unconditional. The far wing has
    // its root 2 px further back and a darker tint.
    auto wing = [&](bool far) {
        if (!d.wings) return;
        Mask w = f.mask();
        const Pt root = {bx + rx * 0.2 - (far ? 2 : 0), by - ry * 0.8};
        const double lift = beat * 6 + p.cheer * 6 + p.windup * 5 - p.strike * 4;
        const Pt elbow = {root.x - S * 0.08, root.y - S * 0.36 - lift * 0.8};
        const Pt tip = {root.x - S * 0.4, root.y - S * 0.46 - lift};
        const Pt f1 = {root.x - S * 0.46, root.y - S * 0.2 - lift * 0.5};
        const Pt f2 = {root.x - S * 0.34, root.y - S * 0.04 - lift * 0.3};
        w.poly({root, elbow, tip, {tip.x - 1, tip.y + S * 0.08}, f1, {f1.x + S * 0.08, f1.y + S * 0.02}, f2, {f2.x + S * 0.1, f2.y + S * 0.02},
                {root.x - S * 0.12, root.y + S * 0.05}});
        f.part(w, far ? shadeRgb(d.wing, 0.7) : d.wing, 2);
        Mask bone = f.mask();
        bone.path({root, elbow, tip}, 0.9);
        bone.stroke(elbow.x, elbow.y, f1.x, f1.y, 0.5);
        bone.stroke(elbow.x, elbow.y, f2.x, f2.y, 0.5);
        f.part(bone, shadeRgb(d.scales, 0.7), 0);
        f.dot(elbow.x, elbow.y - 1, d.horn);
    };
    wing(true);
    // Tail curling behind.
    {
        Mask t = f.mask();
        const double sway = std::sin(p.cycle * 6.2832) * 2;
        // The two middle points sway in opposite directions while root and tip stay still, which
        // makes the tail flex like an S.
        const std::vector<Pt> pts = {{bx - rx * 0.8, by}, {bx - rx * 1.3, by + ry * 0.6 + sway}, {bx - rx * 1.65, by - ry * 0.3 - sway}, {bx - rx * 1.7, by - ry * 1.3}};
        // The radii shrink with i and suit these four points: the three segments end at 0.45, 0.30
        // and 0.15 of ry. Two more points would make the radii negative. Writing i + 1 < size()
        // avoids the unsigned wrap that size() - 1 has on an empty list.
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) t.taper(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, ry * (0.6 - i * 0.17), ry * (0.45 - i * 0.15));
        f.part(t, d.scales, 2);
        Mask spade = f.mask();
        const Pt e = pts.back();
        spade.poly({{e.x - 2, e.y + 1}, {e.x, e.y - 4}, {e.x + 2, e.y + 1}});
        f.part(spade, d.horn, 0);
    }
    // Legs.
    auto leg = [&](double x, double swing, bool far) {
        Mask m = f.mask();
        m.taper(x, by + ry * 0.3, x + swing, G - 2, ry * 0.42, ry * 0.32);
        f.part(m, far ? shadeRgb(d.scales, 0.7) : d.scales, 1);
        for (int k = 0; k < 3; ++k) f.dot(x + swing + k * 1.2, G - 1, d.horn);
    };
    leg(bx - rx * 0.55, -1, true);
    leg(bx + rx * 0.55, 1 + p.strike * 2 - rear, true);
    Mask body = f.mask();
    body.ellipse(bx, by, rx, ry);
    body.ellipse(bx + rx * 0.55, by - ry * 0.3 - rear * 0.4, rx * 0.55, ry * 0.95);
    f.part(body, d.scales, 3);
    Mask belly = f.mask();
    belly.ellipse(bx + rx * 0.2, by + ry * 0.45, rx * 0.8, ry * 0.42);
    belly.keepOnly(body);
    f.part(belly, d.belly, 1);
    f.body.pattern(belly, withAlphaRgb(shadeRgb(d.belly, 0.75), 200), [](int, int y) { return y % 3 == 0; });
    if (d.armour) {
        for (int k = 0; k < 6; ++k) {
            Mask plate = f.mask();
            plate.ellipse(bx - rx * 0.7 + k * rx * 0.35, by - ry * 0.85 - (k > 2 ? 1 : 0), rx * 0.2, ry * 0.3);
            f.part(plate, shadeRgb(d.scales, 0.7), 1);
        }
    }
    // Spines along the back.
    for (int k = 0; k < 5; ++k) {
        Mask sp = f.mask();
        const double x = bx - rx * 0.6 + k * rx * 0.35;
        // The front two spines sit higher because the chest ellipse rises above the back there.
        const double y = by - ry * (k > 2 ? 1.15 : 0.95);
        sp.poly({{x - 1.5, y + 1}, {x - 0.5, y - 3}, {x + 1.5, y + 1}});
        f.part(sp, d.horn, 0);
    }
    // Neck and head.
    const double reach = p.strike * 2 - p.windup * 3 - p.hurt * 2;
    const Pt n0 = {bx + rx * 0.85, by - ry * 0.5};
    // The neck joint takes half of reach and the head adds all of it again, so the head moves 1.5
    // times as far. A full strike gives a reach of 2 and puts the head 3 px forwards and 5 px
    // down.
    const Pt n1 = {n0.x + S * 0.1 + reach * 0.5, n0.y - S * 0.18 - rear + p.strike * 3};
    const Pt hc = {n1.x + S * 0.07 + reach, n1.y - S * 0.02 + p.strike * 2};
    {
        Mask neck = f.mask();
        neck.taper(n0.x, n0.y, n1.x, n1.y, ry * 0.55, ry * 0.4);
        f.part(neck, d.scales, 2);
    }
    const double hr = S * 0.085;
    // The jaws part at a strike of 0.3 and the breath starts at 0.4, so the mouth is open before
    // the fire comes.
    const bool open = p.strike > 0.3 || p.cheer > 0.5;
    Mask jaw = f.mask();
    jaw.poly({{hc.x - hr * 0.5, hc.y + hr * 0.3}, {hc.x + hr * 2.1, hc.y + hr * (open ? 1.5 : 0.6)}, {hc.x + hr * 1.9, hc.y + hr * (open ? 1.9 : 0.9)}, {hc.x - hr * 0.5, hc.y + hr * 1.0}});
    f.part(jaw, shadeRgb(d.scales, 0.85), 1);
    Mask head = f.mask();
    head.ellipse(hc.x, hc.y, hr * 1.1, hr * 0.85);
    head.poly({{hc.x, hc.y - hr * 0.7}, {hc.x + hr * 2.3, hc.y + hr * 0.1}, {hc.x + hr * 2.2, hc.y + hr * 0.55}, {hc.x, hc.y + hr * 0.6}});
    // The horns go in before the head, so the skull covers their roots.
    for (int k = 0; k < 2; ++k) {
        Mask horn = f.mask();
        horn.taper(hc.x - hr * 0.3 - k, hc.y - hr * 0.5, hc.x - hr * 1.8 - k * 1.5, hc.y - hr * 1.5 + k, 1.5, 0.4);
        f.part(horn, k ? shadeRgb(d.horn, 0.75) : d.horn, 0);
    }
    f.part(head, d.scales, 2);
    for (int k = 0; k < 4; ++k) f.dot(hc.x + hr * (0.6 + k * 0.4), hc.y + hr * 0.6, d.horn);
    if (p.hurt > 0.5) {
        f.dot(hc.x + hr * 0.4, hc.y - hr * 0.2, rgb(0x201010));
        f.dot(hc.x + hr * 0.4 + 1, hc.y - hr * 0.2, rgb(0x201010));
    } else {
        f.glowDot(hc.x + hr * 0.4, hc.y - hr * 0.2, d.eye);
        f.glowDot(hc.x + hr * 0.4 + 1, hc.y - hr * 0.2, d.eye);
    }
    f.dot(hc.x + hr * 2.1, hc.y + hr * 0.1, rgb(0x1A0A08));
    for (int j = 0; j < d.extraJaws; ++j) {
        Mask mj = f.mask();
        // Extra mouths step back along the flank by 0.55 rx, alternating low and high. The fourth
        // would lie at -1.15 rx, beyond the end of the trunk, so three is the practical limit. A
        // count of zero draws none.
        const Pt c = {bx + rx * (0.5 - j * 0.55), by + (j % 2 ? -ry * 0.2 : ry * 0.3)};
        mj.ellipse(c.x, c.y, hr * 0.9, hr * (open ? 0.7 : 0.25));
        f.flat(mj, rgb(0x3A0A0A));
        for (int k = -1; k <= 1; ++k) {
            f.dot(c.x + k * 2, c.y - hr * (open ? 0.6 : 0.2), d.horn);
            // The lower teeth are shifted 1 px from the upper ones, so the two rows interlock.
            f.dot(c.x + k * 2 + 1, c.y + hr * (open ? 0.6 : 0.2), d.horn);
        }
    }
    leg(bx - rx * 0.3, 1, false);
    leg(bx + rx * 0.75, -1 + p.strike * 3 - rear, false);
    wing(false);
    if (d.chains) {
        drawChainLinks(f, {bx + rx * 0.75, static_cast<double>(G - 3)}, {bx + rx * 1.6, static_cast<double>(G - 1)}, rgb(0x9A9AA0));
        drawChainLinks(f, {n0.x, n0.y}, {n0.x + 3, static_cast<double>(G - 1)}, rgb(0x9A9AA0));
    }
    if (p.strike > 0.4) {
        // Fire, or for the wingless beast acid spittle, from the open jaws.
        const int count = static_cast<int>(p.strike * 16);
        for (int k = 0; k < count; ++k) {
            const double t = k / 16.0;
            const double spread = t * 6;
            // The sine scatter is scaled by spread, which is 0 at the mouth and grows with
            // distance, so the jet opens into a cone.
            const Pt c = {hc.x + hr * 2.2 + t * 16, hc.y + hr + t * 6 + std::sin(k * 2.3) * spread};
            // One puff in three is pale, which gives the breath a hot core whatever its colour.
            // Alpha falls by 6 per puff, from 230 to 140 at the far end.
            const Rgb col = k % 3 == 0 ? rgb(0xFFF0A0) : d.breath;
            f.glowDot(c.x, c.y, withAlphaRgb(col, 230 - k * 6));
            if (k % 2 == 0) f.glowDot(c.x + 1, c.y, withAlphaRgb(col, 160));
        }
    }
}

}  // namespace art
