// Four-legged beasts seen from the side, and crawlers on many legs. A beast
// lowers its head and charges on the blow and rears up to celebrate; a crawler
// raises its front and snaps.
#include <algorithm>
#include <cmath>

#include "art/plans.h"

namespace art {

// Paints back to front: tail, far legs, body and its trimmings, near legs, head, face, chains. A
// later shape covers the joins of earlier ones, so the order matters. Positions hang off the body
// centre (bx, by), worked out upwards from the ground line; y grows downwards, so a smaller y is
// higher.
void drawBeast(Figure& f, const Beast& d, const Pose& p) {
    const int G = f.ground();
    const double legH = d.height * 0.38;
    // With height 20, legH is 7.6 and ry is 6.4, so the body centre sits 12.08 above ground and
    // the main ellipse ends 5.68 above it, leaving room for the legs to show.
    const double rx = d.length * 0.36, ry = d.height * 0.32;
    const double rear = p.cheer * 4;  // rearing up lifts the front
    // Breathing is a one-pixel step, not a smooth slide: the body jumps up by 1 once breath passes
    // 0.35, and in the idle clip alone.
    const double bob = p.clip == Clip::idle ? (p.breath > 0.35 ? -1 : 0) : 0;
    const double bx = d.x - p.hurt * 1.5, by = G - legH - ry * 0.7 + bob;
    const double charge = p.strike;   // head down, body long
    // Positive values push the head down. A full strike gives 4, while wind-up, rearing and being
    // hurt pull it up. Rearing also moves the neck point, so a cheering head rises by both
    // amounts.
    const double headDown = charge * 4 - p.windup * 2 - rear - p.hurt * 2;
    const bool hulk = d.snout == Snout::hulk;

    // Tail first.
    {
        Mask t = f.mask();
        // 6.2832 is a full turn in radians, so the sway closes on itself when cycle runs from 0 to
        // 1.
        const double sway = std::sin(p.cycle * 6.2832) * 2 + p.hurt * 2;
        const Pt root = {bx - rx * 0.95, by - ry * 0.3};
        // longTail is tested first, so it overrides the tail that would come from the snout kind.
        if (d.longTail) {
            t.path({root, {root.x - 6, root.y + 4 + sway}, {root.x - 12, root.y + 2 - sway}, {root.x - 16, root.y - 1}}, 0.8);
        } else if (d.snout == Snout::wolf) {
            t.taper(root.x, root.y, root.x - 9, root.y + 5 + sway - p.cheer * 8, 2.2, 1.4);
        } else if (d.snout == Snout::lizard) {
            // The tip is tied to the ground line rather than to the body, so this heavy tail drags
            // whatever the body does.
            t.taper(root.x, root.y + 2, root.x - 14, G - 3 + sway * 0.5, ry * 0.6, 1.0);
        } else {
            t.path({root, {root.x - 3, root.y + 2 + sway}, {root.x - 2, root.y + 5}}, 0.7);
        }
        f.part(t, shadeRgb(d.fur, 0.9), 1);
    }
    // Far legs, darker.
    auto leg = [&](double hx, double swing, bool far) {
        // The hip follows the body but the paw is pinned to the ground line, so bobbing stretches
        // the leg instead of lifting the foot; swing moves the foot sideways. Thickness has a
        // floor of 1.5 to keep small beasts' legs visible: height 16 at legThickness 1 would give
        // 1.44.
        Mask m = f.mask();
        const double th = std::max(1.5, d.height * 0.09 * d.legThickness);
        const double hy = by + ry * 0.5;
        const double fx = hx + swing;
        m.taper(hx, hy, fx, G - 1.5, th * 1.3, th * 0.9);
        f.part(m, far ? shadeRgb(d.fur, 0.7) : d.fur, 1);
        Mask paw = f.mask();
        paw.ellipse(fx + 0.8, G - 1.2, th + 0.6, 1.4);
        f.part(paw, far ? shadeRgb(d.accent, 0.6) : shadeRgb(d.fur, 0.6), 0);
    };
    // The four legs share this one value with different signs, so diagonal pairs move together:
    // far hind with near front, near hind with far front. A strike adds to that, sending front
    // feet forward and hind feet back for the long charging stance.
    const double gait = std::sin(p.cycle * 6.2832) * (p.clip == Clip::attack ? 3 : 0.6);
    leg(bx - rx * 0.55, -1 - gait - charge * 2, true);
    leg(bx + rx * 0.55, 1 + gait + charge * 3 - rear, true);

    // Body.
    Mask body = f.mask();
    body.ellipse(bx, by, rx, ry);
    // The second ellipse merges into the same mask, so shoulders and trunk are shaded as one shape
    // with no seam between them.
    if (hulk) body.ellipse(bx + rx * 0.35, by - ry * 0.35, rx * 0.75, ry * 1.1);  // hunched shoulders
    else body.ellipse(bx + rx * 0.45, by - ry * 0.1 - rear * 0.5, rx * 0.6, ry * 1.02);
    f.part(body, d.fur, 3);
    Mask under = f.mask();
    under.ellipse(bx + rx * 0.1, by + ry * 0.55, rx * 0.75, ry * 0.4);
    // Clips the belly tint to the silhouette, so this must come after both body ellipses are in
    // the mask.
    under.keepOnly(body);
    f.flat(under, withAlphaRgb(d.belly, 150));
    if (d.mane) {
        // A shaggy ruff over the shoulders and neck.
        Mask ruff = f.mask();
        ruff.ellipse(bx + rx * 0.6, by - ry * 0.15 - rear * 0.5, rx * 0.45, ry * 1.1);
        f.part(ruff, shadeRgb(d.fur, 1.08), 2);
        // Marks one pixel in seven along each row, shifted by 3 from one row to the next: row 0
        // hits x = 0, 7, 14 and row 1 hits x = 3, 10. The result is a slanted, even fleck that
        // needs no random numbers and so is the same on each run.
        f.body.pattern(ruff, withAlphaRgb(shadeRgb(d.fur, 0.78), 170), [](int x, int y) { return (x * 3 + y * 5) % 7 == 0; });
    }
    if (d.bristles) {
        for (int k = 0; k < 7; ++k) {
            Mask s = f.mask();
            const double x = bx - rx * 0.6 + k * rx * 0.28;
            // Bristles from the fifth on start higher, to follow the raised shoulders. Each begins
            // two pixels below its top line so that it is rooted in the fur, leans back, and
            // alternates in length by one pixel.
            const double top = by - ry * (k > 3 ? 1.05 : 0.95);
            s.taper(x, top + 2, x - 2, top - 2.5 - (k % 2), 1.3, 0.4);
            f.part(s, shadeRgb(d.fur, 0.65), 1);
        }
    }
    if (d.armour) {
        for (int k = 0; k < 5; ++k) {
            Mask plate = f.mask();
            // Plates are 0.4 rx wide but spaced 0.32 rx apart, so each one overlaps the plate
            // behind it by 0.08 rx, like scales.
            plate.ellipse(bx - rx * 0.6 + k * rx * 0.32, by - ry * 0.75, rx * 0.2, ry * 0.35);
            f.part(plate, shadeRgb(d.fur, 0.75), 1);
        }
    }
    // Near legs.
    leg(bx - rx * 0.35, 1 + gait * 0.8 - charge * 1, false);
    leg(bx + rx * 0.75, -gait + charge * 4 - rear * 1.2, false);

    // Head.
    const Pt neck = {bx + rx * 0.85, by - ry * 0.35 - rear};
    const Pt hc = {neck.x + rx * 0.35, neck.y + headDown * 0.6 - 1};
    const double hr = d.height * (hulk ? 0.17 : 0.2);
    // Shared by the jaw, the teeth and the extra mouths, so they all switch between open and
    // closed on the same frame.
    const bool open = p.strike > 0.4 || p.cheer > 0.5;
    const bool shut = p.hurt > 0.5;
    Mask head = f.mask();
    // Boar and rat leave this mask empty in the switch below. The empty tests further down then
    // skip both the lower jaw and the open mouth for them.
    Mask jaw = f.mask();
    switch (d.snout) {
    case Snout::boar:
        head.poly({{hc.x - hr * 0.9, hc.y - hr}, {hc.x + hr * 0.6, hc.y - hr * 0.6}, {hc.x + hr * 1.5, hc.y + hr * 0.2},
                   {hc.x + hr * 1.5, hc.y + hr * 0.8}, {hc.x - hr * 0.6, hc.y + hr * 0.9}});
        break;
    case Snout::wolf:
        head.ellipse(hc.x, hc.y - hr * 0.2, hr * 0.85, hr * 0.75);
        head.poly({{hc.x + hr * 0.3, hc.y - hr * 0.5}, {hc.x + hr * 1.7, hc.y + hr * 0.05}, {hc.x + hr * 1.6, hc.y + hr * 0.35},
                   {hc.x + hr * 0.2, hc.y + hr * 0.35}});
        // Opening the mouth just lowers the jaw's tip: with hr 5 it goes from 2.25 to 4.5 below
        // the head centre, while the hinge end stays put.
        jaw.poly({{hc.x + hr * 0.2, hc.y + hr * 0.3}, {hc.x + hr * 1.5, hc.y + hr * (open ? 0.9 : 0.45)}, {hc.x + hr * 0.3, hc.y + hr * 0.75}});
        break;
    case Snout::rat:
        head.ellipse(hc.x, hc.y, hr * 0.8, hr * 0.7);
        head.poly({{hc.x + hr * 0.2, hc.y - hr * 0.5}, {hc.x + hr * 1.6, hc.y + hr * 0.25}, {hc.x + hr * 0.2, hc.y + hr * 0.65}});
        break;
    case Snout::lizard:
        head.ellipse(hc.x, hc.y - hr * 0.1, hr * 0.9, hr * 0.7);
        head.poly({{hc.x, hc.y - hr * 0.6}, {hc.x + hr * 1.9, hc.y - hr * 0.1}, {hc.x + hr * 1.9, hc.y + hr * 0.25}, {hc.x, hc.y + hr * 0.3}});
        jaw.poly({{hc.x, hc.y + hr * 0.3}, {hc.x + hr * 1.8, hc.y + hr * (open ? 1.2 : 0.4)}, {hc.x + hr * 1.6, hc.y + hr * (open ? 1.4 : 0.6)},
                  {hc.x - hr * 0.2, hc.y + hr * 0.7}});
        break;
    case Snout::hulk:
        head.ellipse(hc.x + hr * 0.2, hc.y + hr * 0.3, hr * 1.1, hr * 0.95);
        jaw.poly({{hc.x - hr * 0.3, hc.y + hr * 0.7}, {hc.x + hr * 1.5, hc.y + hr * (open ? 1.6 : 0.9)}, {hc.x + hr * 1.2, hc.y + hr * (open ? 2.1 : 1.3)},
                  {hc.x - hr * 0.2, hc.y + hr * 1.5}});
        break;
    }
    // Jaw and ears are drawn before the head, so the head hides where they join it.
    if (!jaw.empty()) f.part(jaw, shadeRgb(d.fur, 0.85), 1);
    // Ears.
    {
        Mask ear = f.mask();
        const Pt e = {hc.x - hr * 0.3, hc.y - hr * 0.6};
        if (d.snout == Snout::wolf) ear.poly({{e.x - 2.5, e.y + 1.5}, {e.x + 0.5, e.y - hr * 1.4 + p.hurt * 3}, {e.x + 3, e.y + 1.5}});
        else if (d.snout == Snout::rat) ear.circle(e.x, e.y - 1, hr * 0.45);
        else if (d.snout == Snout::boar) ear.poly({{e.x - 2, e.y + 1}, {e.x - 3, e.y - hr * 0.7}, {e.x + 2, e.y + 1}});
        if (!ear.empty()) f.part(ear, shadeRgb(d.fur, 0.9), 1);
        if (d.snout == Snout::rat) f.dot(e.x, e.y - 1, rgb(0xD08080));
    }
    f.part(head, d.fur, 2);
    if (open && !jaw.empty()) {
        Mask mouth = f.mask();
        mouth.stroke(hc.x + hr * 0.3, hc.y + hr * 0.45, hc.x + hr * 1.4, hc.y + hr * 0.6, 0.6);
        f.flat(mouth, rgb(0x3A0A0A));
        for (int k = 0; k < 4; ++k) f.dot(hc.x + hr * (0.5 + k * 0.3), hc.y + hr * 0.4, d.accent);
    }
    for (int j = 0; j < d.extraJaws; ++j) {
        // More mouths along the neck and flank, each opening with the first.
        Mask mj = f.mask();
        // Extra mouths step backwards from the shoulder by 0.45 rx, with odd ones half an ry
        // lower: 0.45, 0, then -0.45 rx. A count of zero draws none.
        const Pt c = {bx + rx * (0.45 - j * 0.45), by - ry * 0.1 + (j % 2) * ry * 0.5};
        mj.ellipse(c.x, c.y, hr * 0.45, hr * (open ? 0.4 : 0.15));
        f.flat(mj, rgb(0x3A0A0A));
        for (int k = -1; k <= 1; ++k) {
            f.dot(c.x + k * 1.5, c.y - hr * (open ? 0.35 : 0.15), d.accent);
            f.dot(c.x + k * 1.5 + 0.7, c.y + hr * (open ? 0.35 : 0.15), d.accent);
        }
    }
    // Face: eye, nose, tusks, whiskers.
    const Pt eye = {hc.x + hr * 0.35, hc.y - hr * (hulk ? -0.1 : 0.25)};
    if (shut) {
        f.dot(eye.x - 0.5, eye.y, rgb(0x201010));
        f.dot(eye.x + 0.5, eye.y, rgb(0x201010));
    } else {
        f.glowDot(eye.x, eye.y, d.eye);
        // Bigger heads get an eye two pixels wide. The limit is passed above height 25, or about
        // 29.4 for the hulk with its smaller head ratio.
        if (hr > 5) f.glowDot(eye.x + 1, eye.y, d.eye);
    }
    if (d.snout == Snout::boar) {
        Mask nose = f.mask();
        nose.ellipse(hc.x + hr * 1.45, hc.y + hr * 0.5, hr * 0.3, hr * 0.45);
        f.part(nose, rgb(0xC08070), 1);
        f.dot(hc.x + hr * 1.5, hc.y + hr * 0.45, rgb(0x3A1A14));
    } else {
        // The lizard's snout reaches 1.9 hr, further than the others, so its nose dot must sit
        // further out to land on the tip.
        const double tipX = d.snout == Snout::lizard ? hc.x + hr * 1.85 : hc.x + hr * 1.55;
        f.dot(tipX, hc.y + hr * 0.05, rgb(0x1A1010));
    }
    if (d.tusks) {
        Mask tusk = f.mask();
        const Pt a = {hc.x + hr * 1.0, hc.y + hr * 0.75};
        tusk.path({a, {a.x + 2.5, a.y - 1}, {a.x + 3.5, a.y - 4}}, 0.8);
        f.part(tusk, d.accent, 1);
    }
    if (d.snout == Snout::rat) {
        f.glowDot(hc.x + hr * 1.7, hc.y + hr * 0.1, withAlphaRgb(rgb(0xE0E0E0), 160));
        f.glowDot(hc.x + hr * 2.1, hc.y + hr * 0.3, withAlphaRgb(rgb(0xE0E0E0), 120));
    }
    if (d.chains) {
        // Worn chains: a collar, a band round the chest and a broken length trailing.
        const double swing = std::sin(p.cycle * 6.2832) * 2 + p.strike * 3;
        // The second pass is shifted by one pixel to thicken the chain.
        for (int k = 0; k < 2; ++k) {
            drawChainLinks(f, {bx - rx * 0.9 + k, by - ry * 0.9 + k}, {bx + rx * 0.2 + k, by + ry * 0.95 + k}, d.chainColor);
            drawChainLinks(f, {neck.x - 2 + k, neck.y - 2}, {neck.x + 1 + k, neck.y + ry * 0.9}, d.chainColor);
        }
        // Starts where the chest band ends, so the two read as one chain; keep both points equal
        // when moving either. The cast is needed because braces reject an implicit int to double
        // conversion of a run-time value.
        drawChainLinks(f, {bx + rx * 0.2, by + ry * 0.95}, {bx - rx * 0.6 - swing, static_cast<double>(G - 1)}, d.chainColor);
        drawChainLinks(f, {bx + rx * 0.21, by + ry * 0.95}, {bx - rx * 0.59 - swing, static_cast<double>(G - 1)}, shadeRgb(d.chainColor, 0.7));
    }
    // Shown just around the peak of the blow, and drawn last so that it lies over the whole beast.
    if (p.strike > 0.9) drawSlashSmear(f, {hc.x + hr * 0.5, hc.y + hr * 0.2}, hr * 1.8, 130, 40, rgb(0xFFF0E0));
}

// Works back to front like drawBeast: far legs, stinger tail, body, shell, near legs, pincers,
// face. Raising the front leaves by alone and moves the head, the front leg roots and the crate's
// top through rise.
void drawCrawler(Figure& f, const Crawler& d, const Pose& p) {
    const int G = f.ground();
    const double w = d.width;
    const double bob = p.clip == Clip::idle ? (p.breath > 0.35 ? -1 : 0) : 0;
    // The strike terms form a hump: they add 0.5 at strike 0.5 and return to 0 at strike 1, so the
    // front lifts during the lunge and is back down when the blow lands.
    const double rise = p.windup * 3 + p.strike * 2 - p.strike * p.strike * 2 + p.cheer * 3;
    const double by = G - w * 0.32 + bob;
    const double bx = d.x - p.hurt;
    const bool crate = d.shell == Shell::crate;
    const double headX = bx + w * 0.33, headY = by - rise * 0.6;

    auto legs = [&](bool far) {
        for (int k = 0; k < d.legsPerSide; ++k) {
            // Runs from 0 at the rearmost leg to 1 at the foremost. A single leg takes 0.5, which
            // also avoids dividing by zero.
            const double t = d.legsPerSide > 1 ? static_cast<double>(k) / (d.legsPerSide - 1) : 0.5;
            const double rootX = bx - w * 0.15 + t * w * 0.4 + (far ? -1.5 : 0);
            const double rootY = by - (far ? 1 : 0) - t * rise * 0.5;
            // Rear legs splay backwards and front legs forwards: with w 20 the value runs from
            // -6.75 to 8.25.
            const double spread = (t - 0.45) * w * 0.75;
            // Legs take two steps per cycle. The k and far offsets put them out of phase, so they
            // ripple instead of moving in unison.
            const double step = std::sin(p.cycle * 6.2832 * 2 + k * 1.7 + (far ? 1.2 : 0)) * (p.clip == Clip::idle ? 0.6 : 1.5);
            const bool spiderLegs = d.shell == Shell::spider || crate;
            // crate has to be tested before spiderLegs, since spiderLegs is true for crates as
            // well and would give them the taller knee.
            const Pt knee = {rootX + spread * 0.6, rootY - w * (crate ? 0.12 : spiderLegs ? 0.2 : 0.08) - (k % 2)};
            Pt foot = {rootX + spread * (spiderLegs ? 1.05 : 0.8) + step, static_cast<double>(G - 1)};
            // Without pincers the foremost leg on each side does the hitting, leaving the ground
            // by up to 5 pixels.
            if (k == d.legsPerSide - 1 && p.strike > 0.3 && !d.pincers) foot = {foot.x + 3 * p.strike, foot.y - 5 * p.strike};
            Mask m = f.mask();
            m.path({{rootX, rootY}, knee, foot}, far ? 0.7 : 0.9);
            f.part(m, far ? shadeRgb(d.legColor, 0.7) : d.legColor, 1);
        }
    };
    legs(true);
    if (d.stinger) {
        Mask tail = f.mask();
        const double strikeReach = p.strike * 8;
        std::vector<Pt> pts = {{bx - w * 0.35, by - 1}};
        pts.push_back({bx - w * 0.55, by - w * 0.25});
        pts.push_back({bx - w * 0.45 + strikeReach * 0.5, by - w * 0.5 - p.windup * 2});
        // A full strike throws the tip 8 pixels forward and the joint before it 4, while the first
        // two points stay still, so the tail whips over the back from a fixed base.
        pts.push_back({bx - w * 0.15 + strikeReach, by - w * 0.58 - p.windup * 3 + p.strike * 3});
        // Each segment starts slightly thinner than the last one ended: 2.6 to 2.2, 2.1 to 1.7,
        // 1.6 to 1.2.
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) tail.taper(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, 2.6 - i * 0.5, 2.2 - i * 0.5);
        f.part(tail, d.shellColor, 1);
        Mask sting = f.mask();
        const Pt s = pts.back();
        sting.poly({{s.x - 1.5, s.y - 1}, {s.x + 3.5, s.y + 2}, {s.x + 0.5, s.y + 1.5}});
        f.part(sting, d.mark, 1);
    }
    // Body.
    Mask body = f.mask();
    switch (d.shell) {
    case Shell::spider:
        body.ellipse(bx - w * 0.12, by - w * 0.08, w * 0.3, w * 0.24);
        body.ellipse(headX - w * 0.05, headY - 1, w * 0.17, w * 0.14);
        break;
    case Shell::scorpion:
    case Shell::masonry:
        body.ellipse(bx, by - 1, w * 0.38, w * 0.16);
        body.ellipse(headX - w * 0.02, headY - 1, w * 0.14, w * 0.12);
        break;
    case Shell::beetle:
        body.ellipse(bx - w * 0.02, by - w * 0.1, w * 0.4, w * 0.28);
        body.rect(static_cast<int>(bx - w * 0.42), static_cast<int>(by - w * 0.1), static_cast<int>(w * 0.84), static_cast<int>(w * 0.12));
        body.ellipse(headX + w * 0.06, headY + 1, w * 0.12, w * 0.1);
        break;
    case Shell::crate:
        body.rect(static_cast<int>(bx - w * 0.32), static_cast<int>(by - w * 0.42 - rise * 0.5), static_cast<int>(w * 0.64), static_cast<int>(w * 0.44));
        break;
    }
    f.part(body, d.body, 3);
    if (d.shell == Shell::masonry || d.shell == Shell::beetle || d.shell == Shell::scorpion) {
        Mask shell = f.mask();
        shell.ellipse(bx - w * 0.03, by - w * 0.12, w * 0.36, w * (d.shell == Shell::beetle ? 0.27 : 0.17));
        Mask low = f.mask();
        low.rect(0, static_cast<int>(by), f.size(), f.size());
        // Removes everything from the row of by downwards, leaving a dome with a flat lower edge.
        // For a beetle of width 20 the ellipse would otherwise reach 3 pixels below by.
        shell.cut(low);
        f.part(shell, d.shellColor, 2);
        if (d.shell == Shell::masonry) {
            // Old dressed stone, block by block.
            f.body.pattern(shell, withAlphaRgb(shadeRgb(d.shellColor, 0.55), 220), [&](int x, int y) {
                // Courses are 3 pixels high and joints 6 apart, with odd rows shifted by half a
                // block. Above by the row is negative and row % 2 can be -1, but a shift of -3
                // gives the same joints as +3 when the spacing is 6.
                const int row = (y - static_cast<int>(by)) / 3;
                return y % 3 == 0 || ((x + (row % 2) * 3) % 6 == 0);
            });
        } else if (d.shell == Shell::beetle) {
            Mask seam = f.mask();
            seam.stroke(bx - w * 0.05, by - w * 0.38, bx - w * 0.05, by - 1, 0.5);
            f.flat(seam, withAlphaRgb(shadeRgb(d.shellColor, 0.5), 220));
            f.body.pattern(shell, withAlphaRgb(shadeRgb(d.shellColor, 0.7), 180), [](int x, int y) { return (x * 3 + y * 5) % 11 == 0; });
        } else {
            for (int k = 1; k < 4; ++k) {
                Mask seg = f.mask();
                seg.stroke(bx - w * 0.35 + k * w * 0.17, by - w * 0.26, bx - w * 0.35 + k * w * 0.17, by - 1, 0.5);
                seg.keepOnly(shell);
                f.flat(seg, withAlphaRgb(shadeRgb(d.shellColor, 0.6), 200));
            }
        }
    }
    if (crate) {
        // Repeats the box of the crate case above, so both must change together or planks, sticker
        // and gap slip off the body.
        const int x0 = static_cast<int>(bx - w * 0.32), y0 = static_cast<int>(by - w * 0.42 - rise * 0.5);
        const int cw = static_cast<int>(w * 0.64), chh = static_cast<int>(w * 0.44);
        Mask planks = f.mask();
        // Multiplying before the integer division keeps the planks even: a height of 8 puts the
        // lines at 2 and 5.
        for (int k = 1; k < 3; ++k) planks.rect(x0, y0 + k * chh / 3, cw, 1);
        planks.stroke(x0 + 1, y0 + 1, x0 + cw - 2, y0 + chh - 2, 0.5);
        f.flat(planks, withAlphaRgb(shadeRgb(d.body, 0.55), 220));
        Mask sticker = f.mask();
        sticker.rect(x0 + cw / 2 - 4, y0 + chh / 2 - 3, 8, 5);
        f.flat(sticker, rgb(0xE8E4D0));
        f.flat([&] { Mask m = f.mask(); m.rect(x0 + cw / 2 - 3, y0 + chh / 2 - 2, 6, 1); m.rect(x0 + cw / 2 - 3, y0 + chh / 2, 4, 1); return m; }(), rgb(0x3A3A3A));
        // A gap under the lid, with eyes in it.
        Mask gap = f.mask();
        // Truncated to whole pixels: 1 at rest, 2 at half strike, 4 at full strike. The eyes sit
        // on the gap's top row, so they fit even when it is one pixel high.
        const int open = static_cast<int>(1 + p.strike * 3 + p.cheer * 2);
        gap.rect(x0 + 2, y0 + 2, cw - 4, open);
        f.flat(gap, rgb(0x0A0608));
        f.glowDot(x0 + cw - 6, y0 + 2, d.eye);
        f.glowDot(x0 + cw - 9, y0 + 2, d.eye);
    }
    if (d.shell == Shell::spider) {
        Mask mark = f.mask();
        mark.ellipse(bx - w * 0.14, by - w * 0.12, w * 0.08, w * 0.1);
        f.flat(mark, withAlphaRgb(d.mark, 200));
        f.body.pattern(body, withAlphaRgb(shadeRgb(d.body, 1.3), 140), [](int x, int y) { return (x * 5 + y * 3) % 9 == 0; });
    }
    legs(false);
    if (d.pincers) {
        for (int k = 0; k < 2; ++k) {
            Mask arm = f.mask();
            const Pt root = {headX + w * 0.05, headY + 1 - k * 2};
            const double reach = 4 + p.strike * 5 - p.windup * 2;
            const Pt elbow = {root.x + reach, root.y - 2 - k * 2 - p.windup * 2};
            arm.path({root, elbow}, 1.2 - k * 0.2);
            // The claw opens to 3.5 on a full wind-up and closes to 0 on a full strike, while
            // reach goes from 2 to 9, so it snaps shut at full stretch.
            const double gape = 1.5 + p.windup * 2 - p.strike * 1.5;
            arm.poly({{elbow.x - 1, elbow.y - 2}, {elbow.x + 5, elbow.y - 2 - gape}, {elbow.x + 3, elbow.y}, {elbow.x + 5, elbow.y + 1 + gape * 0.5}, {elbow.x - 1, elbow.y + 2}});
            f.part(arm, k ? shadeRgb(d.shellColor, 0.8) : d.shellColor, 1);
        }
    }
    // Eyes and fangs.
    if (!crate) {
        for (int k = 0; k < d.eyes; ++k) {
            // Eyes fill rows of three, each row higher and set back by 0.8, with the middle eye
            // raised half a pixel. Eye 4, for example, is the middle of the second row.
            const double ex = headX + w * 0.06 + (k % 3) * 1.6 - (k / 3) * 0.8;
            const double ey = headY - w * 0.07 - (k / 3) * 1.6 + (k % 3 == 1 ? -0.5 : 0);
            if (p.hurt > 0.5) f.dot(ex, ey, rgb(0x201010));
            else f.glowDot(ex, ey, d.eye);
        }
        if (d.shell == Shell::spider) {
            Mask fang = f.mask();
            const double gape = p.strike * 1.5 + p.cheer;
            fang.taper(headX + w * 0.14, headY + 1, headX + w * 0.16 + 1, headY + 4 + gape, 1.0, 0.4);
            f.part(fang, rgb(0xE8E0D0), 1);
        }
    }
    if (d.web) {
        Mask web = f.mask();
        // The thread ends at a fixed y of 4, near the top of the picture, so its length adapts to
        // the height of the body.
        web.stroke(bx - w * 0.3, by - w * 0.2, bx - w * 0.45, 4, 0.5);
        f.glowFill(web, withAlphaRgb(rgb(0xE8E8F0), 150));
    }
    if (p.strike > 0.9) drawSlashSmear(f, {headX, headY}, w * 0.35, 140, 60, rgb(0xFFF0E0));
}

}  // namespace art
