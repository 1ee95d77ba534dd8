// Things that were made, not born: chests, golems, brooms, shield stacks,
// drones, turrets, a scarecrow and a gate. They move stiffly: a lurch, a
// tilt, a recoil.
#include <algorithm>
#include <cmath>

#include "art/plans.h"

namespace art {

namespace {

// Builds the chest back to front: legs, box, bands, mouth, teeth, then the lid over them. The
// strike shove in x0 moves legs, box and lid together, while a cheer lifts the box and stretches
// the legs, whose feet stay at G. The pose weights are read as running from 0 to 1.
void chest(Figure& f, const Construct& d, const Pose& p) {
    const int G = f.ground();
    const double S = d.size;
    const double w = S * 0.75, h = S * 0.38;
    const double x0 = d.x - w / 2 + p.strike * 2, y0 = G - h - 2 - p.cheer * 2;
    // Wind-up, strike and cheer can add up to more than 1, so the sum is capped; that keeps the
    // lid angle below from passing 90 + 75 = 165 degrees. At rest it is 0.15, a lid slightly ajar,
    // and a full hurt takes off just that much to shut it.
    const double open = std::min(1.0, 0.15 + p.breath * 0.08 + p.windup * 0.8 + p.strike * 1.0 + p.cheer * 0.6 - p.hurt * 0.15);
    // Stubby legs under the box, scuttling on the blow.
    for (int k = 0; k < 2; ++k) {
        Mask leg = f.mask();
        // 12.6 is about two full turns, so a leg swings twice per unit of cycle, and k * 3 radians
        // puts the two legs almost in opposite phase. Outside the attack clip they hold still.
        const double lx = x0 + w * (0.25 + k * 0.5) + (p.clip == Clip::attack ? std::sin(p.cycle * 12.6 + k * 3) * 1.5 : 0);
        leg.stroke(lx, y0 + h, lx - 1 + k * 2, G - 0.5, 1.3);
        f.part(leg, shadeRgb(d.second, 0.8), 1);
    }
    Mask box = f.mask();
    // Rectangles take whole pixels, so the casts drop the fraction, while the polygons below keep
    // it. Box and lid share x0 and y0 but may differ by part of a pixel.
    box.rect(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(w), static_cast<int>(h));
    f.part(box, d.main, 2);
    Mask bands = f.mask();
    bands.rect(static_cast<int>(x0 + w * 0.18), static_cast<int>(y0), 2, static_cast<int>(h));
    bands.rect(static_cast<int>(x0 + w * 0.78), static_cast<int>(y0), 2, static_cast<int>(h));
    f.part(bands, d.accent, 0);
    // The lid, hinged at the back, swinging up.
    const double ang = 90 + open * 75;  // 90: closed, lying forward
    const Pt hinge = {x0, y0};
    const Pt front = along(hinge, ang, w);
    const Pt up = along(hinge, ang - 90, h * 0.45);
    const Pt frontUp = {front.x + (up.x - hinge.x), front.y + (up.y - hinge.y)};
    // Mouth: a dark inside, a tongue, rows of gilded teeth.
    Mask mouth = f.mask();
    // The wedge spans the hinge, the lid's front end and a strip 2 px below the rim. It has to
    // follow the box and come before the tongue, teeth and lid, which are laid over it.
    mouth.poly({hinge, front, {x0 + w, y0 + 2}, {x0, y0 + 2}});
    f.flat(mouth, rgb(0x2A0810));
    Mask tongue = f.mask();
    tongue.ellipse(x0 + w * 0.55 + p.strike * 3, y0 + 1, w * 0.22 + p.strike * 3, 2);
    f.part(tongue, rgb(0xC04050), 1);
    for (int k = 0; k < 6; ++k) {
        // Adding 0.5 centres six teeth in equal slots, from 1/12 to 11/12 of the width. The same t
        // places a tooth on the rim and its partner on the lid line, so the two rows match at any
        // lid angle.
        const double t = (k + 0.5) / 6.0;
        Mask tooth = f.mask();
        const double tx = x0 + t * w;
        tooth.poly({{tx - 1.5, y0}, {tx + 1.5, y0}, {tx, y0 - 3}});
        const Pt lt = {hinge.x + (front.x - hinge.x) * t, hinge.y + (front.y - hinge.y) * t};
        const Pt dn = dirOf(ang + 90);
        tooth.poly({{lt.x - 1.2, lt.y}, {lt.x + 1.2, lt.y}, {lt.x + dn.x * 3, lt.y + dn.y * 3}});
        f.part(tooth, rgb(0xF0D060), 0);
    }
    Mask lid = f.mask();
    lid.poly({hinge, front, frontUp, up});
    f.part(lid, d.main, 2);
    Mask lidBand = f.mask();
    // The strap ends are interpolated along the lid's two long edges, at 0.2 here and 0.8 below,
    // so the straps turn with the lid.
    lidBand.stroke(hinge.x + (front.x - hinge.x) * 0.2, hinge.y + (front.y - hinge.y) * 0.2, up.x + (frontUp.x - up.x) * 0.2,
                   up.y + (frontUp.y - up.y) * 0.2, 0.9);
    lidBand.stroke(hinge.x + (front.x - hinge.x) * 0.8, hinge.y + (front.y - hinge.y) * 0.8, up.x + (frontUp.x - up.x) * 0.8,
                   up.y + (frontUp.y - up.y) * 0.8, 0.9);
    f.part(lidBand, d.accent, 0);
    Mask lock = f.mask();
    lock.rect(static_cast<int>(x0 + w - 4), static_cast<int>(y0 + 2), 3, 4);
    f.part(lock, d.accent, 0);
    // The eyes need a lid open past 0.3. Resting breath gives at most 0.15 + 0.08 = 0.23, so an
    // idle chest looks ordinary, while a wind-up of 0.2 already gives 0.31 and reveals them.
    if (open > 0.3 && p.hurt < 0.5) {
        f.glowDot(x0 + w * 0.3, y0 + 2, d.eye);
        f.glowDot(x0 + w * 0.45, y0 + 2, d.eye);
    }
}

// Draws from back to front: legs, far arm, chest, crystals, head, heart, near arm. That order is
// the depth order, so the near fist passes over the chest and heart. Sizes are fractions of S
// measured down from top, which carries the breathing and wind-up shifts.
void golem(Figure& f, const Construct& d, const Pose& p) {
    // Faceted blocks: a huge chest, small head, fists like boulders.
    const int G = f.ground();
    const double S = d.size;
    // Breathing is a single whole-pixel step up once breath passes 0.35. The legs still end at G,
    // so the body rises on planted feet.
    const double bob = p.clip == Clip::idle ? (p.breath > 0.35 ? -1 : 0) : 0;
    const double cx = d.x + p.strike * 2 - p.hurt, top = G - S + bob + p.windup;
    // Points 0 and 2 give the highlight its diagonal, so the corner order of a block decides where
    // its bright edge runs. keepOnly clips that line to the block, since the 1 px insets alone
    // would not hold it inside a slanted shape.
    auto facet = [&](std::vector<Pt> pts, Rgb c) {
        Mask m = f.mask();
        m.poly(pts);
        f.part(m, c, 2);
        // A bright facet edge across each block.
        if (pts.size() >= 3) {
            Mask e = f.mask();
            e.stroke(pts[0].x + 1, pts[0].y + 1, pts[2].x - 1, pts[2].y - 1, 0.5);
            e.keepOnly(m);
            f.flat(e, withAlphaRgb(shadeRgb(c, 1.5), 200));
        }
    };
    const double legW = S * 0.14;
    for (int k = 0; k < 2; ++k) {
        const double lx = cx - S * 0.15 + k * S * 0.3;
        // G is a run-time int, and brace initialisation refuses to narrow that to double, hence
        // the casts. The feet are 1 px wider on both sides than the tops.
        facet({{lx - legW, top + S * 0.62}, {lx + legW, top + S * 0.62}, {lx + legW + 1, static_cast<double>(G)}, {lx - legW - 1, static_cast<double>(G)}},
              k ? d.main : shadeRgb(d.main, 0.8));
    }
    // The lerps are nested so that the strike overrides the wind-up: wind-up alone raises the arm
    // from 15 to 170 degrees, and a full strike brings it to 80 whatever the wind-up was. Angles
    // count from 0 straight down through 90 forward to 180 straight up.
    const double armDeg = lerp(lerp(15, 170, p.windup), 80, p.strike) + p.cheer * 150 - p.hurt * 20;
    auto arm = [&](bool front) {
        const Pt sh = {cx + (front ? S * 0.22 : -S * 0.25), top + S * 0.3};
        // The far arm ignores wind-up and strike. It answers to cheer alone, with negative angles
        // because it swings on the other side of the body.
        const double a = front ? armDeg : lerp(-15, -150, p.cheer);
        const Pt hand = along(sh, a, S * 0.38);
        Mask m = f.mask();
        m.taper(sh.x, sh.y, hand.x, hand.y, S * 0.09, S * 0.08);
        f.part(m, front ? d.main : shadeRgb(d.main, 0.75), 2);
        Mask fist = f.mask();
        fist.poly({{hand.x - S * 0.1, hand.y - S * 0.08}, {hand.x + S * 0.08, hand.y - S * 0.1}, {hand.x + S * 0.11, hand.y + S * 0.07}, {hand.x - S * 0.06, hand.y + S * 0.1}});
        f.part(fist, front ? d.second : shadeRgb(d.second, 0.75), 1);
        return hand;
    };
    arm(false);
    facet({{cx - S * 0.3, top + S * 0.22}, {cx + S * 0.3, top + S * 0.2}, {cx + S * 0.22, top + S * 0.66}, {cx - S * 0.22, top + S * 0.66}}, d.main);
    // Crystals growing out of the shoulders.
    for (int k = 0; k < 3; ++k) {
        Mask c = f.mask();
        const double x = cx - S * 0.25 + k * S * 0.08;
        // The tips start lower as k grows, at 0.02, 0.06 and 0.10 of S below top, while the bases
        // share one line, so the crystals shrink towards the neck.
        c.poly({{x - 2, top + S * 0.22}, {x + 0.5 - k, top + S * (0.02 + 0.04 * k)}, {x + 2.5, top + S * 0.22}});
        f.part(c, d.second, 0);
    }
    facet({{cx - S * 0.1, top + S * 0.05}, {cx + S * 0.14, top + S * 0.06}, {cx + S * 0.12, top + S * 0.23}, {cx - S * 0.09, top + S * 0.23}}, d.second);
    if (p.hurt < 0.5) {
        f.glowDot(cx + S * 0.02, top + S * 0.13, d.eye);
        f.glowDot(cx + S * 0.08, top + S * 0.13, d.eye);
    }
    Mask heart = f.mask();
    heart.circle(cx, top + S * 0.4, S * 0.05);
    f.glowFill(heart, withAlphaRgb(d.glow, 220));
    const Pt hand = arm(true);
    // The smear shows at the very peak of the blow. Its centre repeats the near shoulder from the
    // arm lambda, so the two must be changed together, and its radius of 0.45 S reaches past the
    // arm's 0.38 S.
    if (p.strike > 0.9) drawSlashSmear(f, {cx + S * 0.22, top + S * 0.3}, S * 0.45, 150, 60, rgb(0xFFFFFF));
    (void)hand;
}

// The whole broom pivots on foot, the joint between stick and bristles, rather than on the floor.
// Handle, band, bristles and face are all placed from that point and one tilt angle, so they turn
// as one piece.
void broom(Figure& f, const Construct& d, const Pose& p) {
    const int G = f.ground();
    const double S = d.size;
    // The broom tilts back to wind up and sweeps forward along the floor.
    const double tilt = lerp(lerp(-12 + std::sin(p.cycle * 6.2832) * 6, -40, p.windup), 35, p.strike) + p.cheer * std::sin(p.cycle * 12.56) * 20;
    const Pt foot = {d.x + p.strike * 6, static_cast<double>(G - 6)};
    const Pt top = along(foot, 180 + tilt, S * 0.85);
    Mask stick = f.mask();
    stick.stroke(foot.x, foot.y, top.x, top.y, 1.2);
    f.part(stick, d.main, 1);
    Mask bristles = f.mask();
    // 90 + tilt is square to the handle, so l and r lie 4 px to either side of the joint at any
    // tilt. The band below joins the same two points.
    const Pt l = along(foot, 90 + tilt + 180, 4), r = along(foot, 90 + tilt, 4);
    const Pt bl = along(l, tilt + 10, S * 0.32), br = along(r, tilt - 10, S * 0.32);
    bristles.poly({l, r, {br.x + 2, br.y}, {bl.x - 2, bl.y}});
    f.part(bristles, d.second, 2);
    // The test sees canvas coordinates, so the strands are alternate canvas columns and stay
    // vertical while the bristles tilt.
    f.body.pattern(bristles, withAlphaRgb(shadeRgb(d.second, 0.6), 220), [](int x, int) { return x % 2 == 0; });
    Mask band = f.mask();
    band.stroke(l.x, l.y, r.x, r.y, 1.0);
    f.part(band, d.accent, 0);
    // A spectral face on the handle, and a trail of dust.
    const Pt face = along(foot, 180 + tilt, S * 0.62);
    Mask ghost = f.mask();
    ghost.ellipse(face.x + 1, face.y, 4, 5);
    f.glowFill(ghost, withAlphaRgb(d.glow, 110));
    if (p.hurt < 0.5) {
        f.glowDot(face.x, face.y - 1, d.eye);
        f.glowDot(face.x + 2.5, face.y - 1, d.eye);
    }
    f.glowDot(face.x + 1, face.y + 2, withAlphaRgb(d.eye, 180));
    // Eight motes trail ahead of the joint from 6 to 20 px, fading from alpha 180 to 75. More of
    // them would need a gentler step than 15, as the alpha would fall below zero at k = 13.
    if (p.strike > 0.3)
        for (int k = 0; k < 8; ++k) f.glowDot(foot.x + 6 + k * 2, G - 2 - (k % 3) * 2, withAlphaRgb(rgb(0xC8B890), 180 - k * 15));
}

// Stacks three shields on shaft legs, with the far spear behind them and the near spear drawn last
// so that it crosses in front. The recoil and lunge sit in cx, which the parts share.
void shieldStack(Figure& f, const Construct& d, const Pose& p) {
    const int G = f.ground();
    const double S = d.size;
    const double bob = p.clip == Clip::idle ? (p.breath > 0.35 ? -1 : 0) : 0;
    const double cx = d.x + p.strike * 2 - p.hurt, top = G - S + bob;
    // Spear-shaft legs.
    for (int k = 0; k < 2; ++k) {
        Mask leg = f.mask();
        leg.stroke(cx - 4 + k * 8, top + S * 0.6, cx - 6 + k * 12, G - 1, 1.1);
        f.part(leg, d.second, 1);
    }
    // Arms of spear shafts; the near one thrusts.
    const double thrust = p.strike * S * 0.35 - p.windup * 4;
    Mask spearB = f.mask();
    spearB.stroke(cx - S * 0.3, top + S * 0.3, cx - S * 0.1, top - 2, 0.9);
    f.part(spearB, shadeRgb(d.second, 0.8), 1);
    // Three shields, top to bottom.
    const double sizes[] = {0.17, 0.22, 0.2};
    // y is the running top of the next shield. It moves on by 1.45 radii while a shield is 1.8
    // radii tall, so neighbours overlap and no gap opens. The starts come out at about 0.12, 0.37
    // and 0.69 of S below top.
    double y = top + S * 0.12;
    for (int k = 0; k < 3; ++k) {
        Mask sh = f.mask();
        const double r = S * sizes[k];
        sh.ellipse(cx + (k == 1 ? 1 : 0), y + r * 0.8, r, r * 0.9);
        f.part(sh, k == 1 ? d.main : shadeRgb(d.main, 0.85), 2);
        Mask boss = f.mask();
        boss.circle(cx + 1, y + r * 0.8, r * 0.25);
        f.part(boss, d.accent, 1);
        y += r * 1.45;
    }
    // An eye-slit glow between the top shields.
    if (p.hurt < 0.5) {
        f.glowDot(cx + 2, top + S * 0.3, d.eye);
        f.glowDot(cx + 4, top + S * 0.3, d.eye);
    }
    Mask spear = f.mask();
    // The spear tip rests 4 px above the grip. A full strike adds those 4 back, so the thrust ends
    // level, and a cheer lifts the tip by 10.
    const Pt s0 = {cx + S * 0.1, top + S * 0.45}, s1 = {cx + S * 0.35 + thrust, top + S * 0.45 - 4 + p.strike * 4 - p.cheer * 10};
    spear.stroke(s0.x, s0.y, s1.x, s1.y, 0.9);
    f.part(spear, d.second, 1);
    Mask head = f.mask();
    // The arguments are dx then dy, not the usual order, because along() is used here with 0 as
    // down and 90 as forward. With S = 40 at rest the offset is (10, -4), which gives about 112
    // degrees, slightly above level.
    const double deg = std::atan2(s1.x - s0.x, s1.y - s0.y) * 180 / 3.14159;
    const Pt t = along(s1, deg, 5);
    head.poly({t, along(s1, deg + 90, 2), along(s1, deg - 90, 2)});
    f.part(head, rgb(0xC8CCD4), 0);
}

// The drone hangs at a fixed canvas height of 26 and does not use the ground line, so a larger
// size grows around the same centre.
void drone(Figure& f, const Construct& d, const Pose& p) {
    const double S = d.size;
    const double hover = std::sin(p.cycle * 6.2832) * 2;
    const double cx = d.x + p.strike * 5 - p.hurt * 2, cy = 26 + hover - p.cheer * 3;
    // Rotor on top, blurred.
    Mask mast = f.mask();
    mast.stroke(cx, cy - S * 0.25, cx, cy - S * 0.38, 0.7);
    f.part(mast, d.second, 0);
    // Odd frames shorten the blades to 0.6 of their length, and the flicker between two lengths
    // reads as spinning.
    const double blade = S * 0.45 * (p.frame % 2 ? 0.6 : 1.0);
    Mask rotor = f.mask();
    rotor.stroke(cx - blade, cy - S * 0.4, cx + blade, cy - S * 0.4, 0.6);
    f.glowFill(rotor, withAlphaRgb(rgb(0xC8D0D8), 170));
    Mask body = f.mask();
    body.ellipse(cx, cy, S * 0.42, S * 0.26);
    f.part(body, d.main, 2);
    Mask stripe = f.mask();
    stripe.rect(static_cast<int>(cx - S * 0.42), static_cast<int>(cy + S * 0.05), static_cast<int>(S * 0.84), 2);
    // The stripe is a plain rectangle as wide as the hull, so it has to be clipped to the body
    // mask or its corners would stick out past the curved sides.
    stripe.keepOnly(body);
    f.flat(stripe, d.accent);
    // The cracked lens.
    Mask lens = f.mask();
    lens.circle(cx + S * 0.16, cy - S * 0.03, S * 0.13);
    f.part(lens, rgb(0x202830), 1);
    f.glowDot(cx + S * 0.16, cy - S * 0.03, p.hurt > 0.5 ? rgb(0x602020) : d.eye);
    f.glowDot(cx + S * 0.16 + 1, cy - S * 0.03, withAlphaRgb(d.eye, 150));
    Mask crack = f.mask();
    crack.path({{cx + S * 0.1, cy - S * 0.13}, {cx + S * 0.15, cy - S * 0.05}, {cx + S * 0.22, cy + S * 0.02}}, 0.5);
    f.flat(crack, rgb(0xE8F0F8));
    // Stun prod on an arm beneath.
    Mask arm = f.mask();
    const double reach = p.strike * 6 - p.windup * 2;
    arm.path({{cx, cy + S * 0.2}, {cx + 3, cy + S * 0.36}, {cx + S * 0.3 + reach, cy + S * 0.4}}, 0.8);
    f.part(arm, d.second, 0);
    if (p.strike > 0.4 || p.cheer > 0.5) {
        // This repeats the last point of the arm path above. If the arm changes, the tip must
        // follow, or the sparks leave the prod.
        const Pt tip = {cx + S * 0.3 + reach, cy + S * 0.4};
        for (int k = 0; k < 6; ++k) {
            // Six sparks sit 60 degrees apart at radii of 2 and 4 px in turn, and the ring turns
            // 25 degrees per frame, so it crackles.
            const Pt s = along(tip, k * 60 + p.frame * 25, 2 + (k % 2) * 2);
            f.glowDot(s.x, s.y, d.glow);
        }
    }
    // Speaker grille dots.
    for (int k = 0; k < 3; ++k) f.dot(cx - S * 0.25 + k * 2, cy - S * 0.05, shadeRgb(d.main, 0.5));
}

void turret(Figure& f, const Construct& d, const Pose& p) {
    const int G = f.ground();
    const double S = d.size;
    // The kick applies on odd frames: at full strike the turret jumps 2 px back and then returns,
    // which shakes it while it fires.
    const double cx = d.x - p.strike * 2 * (p.frame % 2) - p.hurt;  // recoil
    // Treads.
    Mask tread = f.mask();
    tread.rect(static_cast<int>(cx - S * 0.42), G - 7, static_cast<int>(S * 0.84), 7);
    tread.circle(cx - S * 0.42, G - 3.5, 3.5);
    tread.circle(cx + S * 0.42, G - 3.5, 3.5);
    f.part(tread, d.second, 1);
    // Adding the frame number shifts the cleats by 1 px per frame, with a repeat after three. The
    // y test leaves the top row of the tread plain.
    f.body.pattern(tread, withAlphaRgb(shadeRgb(d.second, 0.5), 230), [&](int x, int y) { return (x + p.frame) % 3 == 0 && y > G - 7; });
    // Housing and barrel.
    Mask housing = f.mask();
    housing.poly({{cx - S * 0.32, static_cast<double>(G - 7)}, {cx + S * 0.32, static_cast<double>(G - 7)}, {cx + S * 0.26, G - 7 - S * 0.4},
                  {cx - S * 0.26, G - 7 - S * 0.4}});
    f.part(housing, d.main, 2);
    Mask hazard = f.mask();
    hazard.rect(static_cast<int>(cx - S * 0.3), G - 10, static_cast<int>(S * 0.6), 2);
    f.flat(hazard, d.accent);
    f.body.pattern(hazard, rgb(0x1A1A1A), [](int x, int y) { return (x + y) % 4 < 2; });
    // A full strike cancels the wind-up and sets aim to 0, so the barrel fires at exactly 90
    // degrees, which is level. The tracers below rely on this, as they run almost flat from the
    // muzzle.
    const double aim = lerp(lerp(-5, -20, p.windup), 0, p.strike) - p.cheer * 35;
    const Pt pivot = {cx + S * 0.05, G - 7 - S * 0.28};
    const Pt muzzle = along(pivot, 90 + aim, S * 0.55);
    Mask barrel = f.mask();
    barrel.stroke(pivot.x, pivot.y, muzzle.x, muzzle.y, 2.0);
    f.part(barrel, shadeRgb(d.main, 0.8), 1);
    Mask sensor = f.mask();
    sensor.circle(cx - S * 0.08, G - 7 - S * 0.28, 2);
    f.flat(sensor, rgb(0x101418));
    f.glowDot(cx - S * 0.08, G - 7 - S * 0.28, p.hurt > 0.5 ? rgb(0x401010) : d.eye);
    if (p.strike > 0.5 || p.cheer > 0.8) {
        Mask flash = f.mask();
        flash.circle(muzzle.x + 2, muzzle.y, 2.5 + (p.frame % 2));
        f.glowFill(flash, rgb(0xFFE070));
        f.glowDot(muzzle.x + 2, muzzle.y, rgb(0xFFFFFF));
        for (int k = 0; k < 3; ++k) f.glowDot(muzzle.x + 7 + k * 4, muzzle.y + k * 0.3, rgb(0xFFD040));
    }
}

// The stone stays put in every pose; the action is carried by sparks, hand, fog and runes. Frame,
// door and rim go first, so that the eyes and the hand show against the dark.
void gate(Figure& f, const Construct& d, const Pose& p) {
    // A doorway of old stone filled with black light, fog pouring from its sill.
    const int G = f.ground();
    const double S = d.size;
    const double cx = d.x, top = G - S;
    const double w = S * 0.62;
    Mask frame = f.mask();
    frame.rect(static_cast<int>(cx - w / 2), static_cast<int>(top + S * 0.18), static_cast<int>(w), static_cast<int>(S * 0.82));
    frame.ellipse(cx, top + S * 0.2, w / 2, S * 0.2);
    f.part(frame, d.main, 3);
    // Lines five rows apart make the courses, and the joints are seven columns apart. y / 5
    // alternates by course and shifts the joints by 3: rows 10 to 14 have them where x % 7 is 0,
    // rows 15 to 19 where it is 4.
    f.body.pattern(frame, withAlphaRgb(shadeRgb(d.main, 0.6), 220), [&](int x, int y) { return (y - static_cast<int>(top)) % 5 == 0 || ((x + ((y / 5) % 2) * 3) % 7 == 0); });
    Mask door = f.mask();
    const double iw = w * 0.66;
    door.rect(static_cast<int>(cx - iw / 2), static_cast<int>(top + S * 0.25), static_cast<int>(iw), static_cast<int>(S * 0.75));
    door.ellipse(cx, top + S * 0.26, iw / 2, S * 0.14);
    f.flat(door, rgb(0x040208));
    // Black light: violet sparks crawling over the dark.
    const double surge = p.strike + p.cheer * 0.5;
    // 7 and 17 share no factor, so one pixel in seventeen lights up along a row, and the frame
    // term moves the pattern on so the sparks seem to crawl.
    f.body.pattern(door, withAlphaRgb(d.glow, 170 + static_cast<int>(surge * 60)), [&](int x, int y) { return ((x * 7 + y * 13 + p.frame * 5) % 17) == 0; });
    // Starts as a copy of the doorway. Cutting out a shape 2 px narrower on both sides leaves a
    // glowing outline, open at the sill because the cut reaches just as far down.
    Mask rim = door;
    Mask shrink = f.mask();
    shrink.rect(static_cast<int>(cx - iw / 2 + 2), static_cast<int>(top + S * 0.25), static_cast<int>(iw - 4), static_cast<int>(S * 0.75));
    shrink.ellipse(cx, top + S * 0.27, iw / 2 - 2, S * 0.12);
    rim.cut(shrink);
    f.glowFill(rim, withAlphaRgb(d.glow, 200));
    // Something trying to step through: eyes and a reaching hand.
    if (p.hurt < 0.5) {
        f.glowDot(cx - 3, top + S * 0.45, d.eye);
        f.glowDot(cx + 2, top + S * 0.45, d.eye);
    }
    if (p.strike > 0.3 || p.cheer > 0.5) {
        Mask hand = f.mask();
        const double reach = p.strike * S * 0.5 + p.cheer * 4;
        hand.taper(cx, top + S * 0.6, cx + reach, top + S * 0.6 - 2, 2.2, 1.5);
        for (int k = -1; k <= 1; ++k) hand.stroke(cx + reach, top + S * 0.6 - 2, cx + reach + 3, top + S * 0.6 - 2 + k * 2, 0.6);
        f.part(hand, rgb(0x1A1028), 1);
    }
    // Fog from the sill.
    for (int k = 0; k < 9; ++k) {
        Mask puff = f.mask();
        // k * iw / 8 spreads nine puffs from one jamb to the other. On a strike the shove grows
        // with k, from 0 px for the first puff to 8 px for the last, so the fog pours out
        // forwards.
        const double x = cx - iw / 2 + k * iw / 8 + std::sin(p.cycle * 6.2832 + k) * 2 + p.strike * k;
        puff.circle(x, G - 2 - (k % 3), 2.5 + (k % 2));
        f.glowFill(puff, withAlphaRgb(rgb(0xC8C8D8), 120));
    }
    // Runes on the lintel flare on the blow.
    for (int k = 0; k < 5; ++k) {
        // A strike has to pass 0.5 to light the runes. A full cheer alone gives a surge of exactly
        // 0.5, which is not enough.
        const Rgb c = surge > 0.5 ? shadeRgb(d.accent, 1.3) : d.accent;
        f.glowDot(cx - w * 0.35 + k * w * 0.17, top + S * 0.16, c);
    }
}

// The pole's foot is fixed at cx while the shoulders move by the full lean. Coat, arms and head
// are placed from the shoulder point, so they lean as one.
void scarecrow(Figure& f, const Construct& d, const Pose& p) {
    const int G = f.ground();
    const double S = d.size;
    const double turn = std::sin(p.cycle * 6.2832) * 1.5;
    const double lean = p.strike * 4 - p.windup * 2 - p.hurt * 2;
    const double cx = d.x, top = G - S;
    Mask pole = f.mask();
    pole.stroke(cx, G - 1, cx + lean * 0.5, top + S * 0.25, 1.1);
    f.part(pole, d.second, 1);
    const Pt sh = {cx + lean, top + S * 0.36};
    // Cross-bar arms in coat sleeves, flapping.
    const double flap = p.cheer * 25 + p.strike * 10 - p.windup * 10;
    Mask arms = f.mask();
    // The two angles mirror each other about the vertical, so flap moves both arms alike. One
    // stroke joins the hands, and the coat drawn later hides its middle.
    const Pt lh = along(sh, -90 - 10 + flap, S * 0.34), rh = along(sh, 90 + 10 - flap, S * 0.34);
    arms.stroke(lh.x, lh.y, rh.x, rh.y, 2.2);
    f.part(arms, d.main, 1);
    for (const Pt& h : {lh, rh})
        for (int k = 0; k < 3; ++k) {
            Mask straw = f.mask();
            straw.stroke(h.x, h.y, h.x + (k - 1) * 1.5, h.y + 3, 0.5);
            f.flat(straw, d.accent);
        }
    Mask coat = f.mask();
    coat.poly({{sh.x - S * 0.17, sh.y - 2}, {sh.x + S * 0.17, sh.y - 2}, {sh.x + S * 0.2, sh.y + S * 0.34}, {sh.x + S * 0.05, sh.y + S * 0.3},
               {sh.x - S * 0.05, sh.y + S * 0.36}, {sh.x - S * 0.2, sh.y + S * 0.32}});
    f.part(coat, d.main, 2);
    f.body.pattern(coat, withAlphaRgb(rgb(0x8A5A3A), 200), [](int x, int y) { return x % 5 == 0 && y % 2 == 0; });
    Mask patch = f.mask();
    patch.rect(static_cast<int>(sh.x - 3), static_cast<int>(sh.y + S * 0.12), 4, 4);
    f.part(patch, rgb(0x8A6A4A), 0);
    // Pumpkin head under a straw hat.
    const Pt hc = {sh.x + 1 + turn, sh.y - S * 0.14};
    Mask pumpkin = f.mask();
    const double r = S * 0.13;
    pumpkin.ellipse(hc.x, hc.y, r * 1.2, r);
    f.part(pumpkin, rgb(0xE07820), 2);
    const bool shut = p.hurt > 0.5;
    for (int k = 0; k < 2; ++k) {
        Mask e = f.mask();
        // The eyes sit at 0 and 0.7 r, not evenly around the centre, which turns the face
        // forwards.
        const double ex = hc.x + r * (0.0 + k * 0.7);
        e.poly({{ex - 1.5, hc.y}, {ex + 1.5, hc.y}, {ex, hc.y - 2.5}});
        f.flat(e, shut ? rgb(0x5A2A08) : rgb(0xFFD040));
    }
    Mask mouth = f.mask();
    mouth.poly({{hc.x - r * 0.3, hc.y + r * 0.3}, {hc.x + r * 1.0, hc.y + r * 0.3}, {hc.x + r * 0.35, hc.y + r * (p.strike > 0.4 ? 0.9 : 0.6)}});
    f.flat(mouth, rgb(0xFFD040));
    Mask hat = f.mask();
    hat.rect(static_cast<int>(hc.x - r * 2.0), static_cast<int>(hc.y - r * 0.85), static_cast<int>(r * 4.0), 2);
    hat.ellipse(hc.x, hc.y - r * 1.2, r * 0.95, r * 0.55);
    f.part(hat, d.accent, 1);
    Mask band = f.mask();
    band.rect(static_cast<int>(hc.x - r * 0.9), static_cast<int>(hc.y - r * 1.1), static_cast<int>(r * 1.8) + 1, 1);
    f.flat(band, rgb(0x8A2A20));
    // A crow friend on the arm, when it wins.
    if (p.cheer > 0.5) {
        Mask crow = f.mask();
        crow.ellipse(rh.x - 1, rh.y - 3, 2.5, 1.8);
        f.part(crow, rgb(0x2A2A30), 0);
    }
}

}  // namespace

// Picks the drawing routine by kind. A statue shares the golem's drawing, and with no default a
// value outside the list draws nothing.
void drawConstruct(Figure& f, const Construct& d, const Pose& p) {
    switch (d.kind) {
    case Made::chest: chest(f, d, p); break;
    case Made::golem: golem(f, d, p); break;
    case Made::broom: broom(f, d, p); break;
    case Made::shieldStack: shieldStack(f, d, p); break;
    case Made::drone: drone(f, d, p); break;
    case Made::turret: turret(f, d, p); break;
    case Made::gate: gate(f, d, p); break;
    case Made::scarecrow: scarecrow(f, d, p); break;
    case Made::statue: golem(f, d, p); break;
    }
}

}  // namespace art
