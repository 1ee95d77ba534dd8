// People and everything shaped like them. One rig of hips, shoulders, head and
// two jointed arms; the pose swings the weapon arm over the top for a blow,
// throws both arms wide when hit and raises them for a win.
#include <algorithm>
#include <cmath>

#include "art/plans.h"

namespace art {

namespace {

// How a weapon is held: arm angles and the weapon's angle off the arm at rest,
// gathering and landing. Swung weapons go over the top, thrust ones straight out.
struct Grip {
    // Angles are in degrees. Small values let the arm hang, values near 90 reach forward and
    // values near 180 point overhead, as the 165 used for a win shows.
    double restArm, windArm, strikeArm;
    // weaponAngle adds these to the arm's angle, so 0 makes the weapon carry on the line of the
    // arm.
    double restOff, windOff, strikeOff;
};

// Each row lists the three arm angles first, then the three weapon offsets. Weapons without a case
// of their own, such as the sword, axes, club and cleaver, share the default over-the-top swing,
// and so will a newly added weapon until it gets a case.
Grip gripOf(Weapon w) {
    switch (w) {
    case Weapon::spear:
    // At rest 25 + 150 = 175 stands the shaft nearly upright. The arm then draws back to -30 and
    // lands at 95 with no offset, so arm and shaft form one straight line.
    case Weapon::prod: return {25, -30, 95, 150, 120, 0};
    case Weapon::staff:
    case Weapon::boneStaff:
    case Weapon::scepter:
    case Weapon::candle: return {25, 140, 100, 150, 10, 10};
    case Weapon::knife:
    case Weapon::baton: return {30, -20, 92, 80, 110, 0};
    // The offsets are zero because drawWeapon draws the bow upright from the hand alone. Only the
    // arm angles change how a bow is held.
    case Weapon::bow: return {45, 70, 92, 0, 0, 0};
    case Weapon::whip: return {20, 200, 70, 40, 60, -20};
    case Weapon::none:
    case Weapon::claws: return {20, 160, 85, 60, 60, 0};
    default: return {20, 200, 75, 100, 40, 10};
    }
}

// The blends are applied in a fixed order, each pulling the running angle towards its own target,
// so a later one overrides the earlier ones as its weight nears 1. With hurt at 1 and no cheer the
// near arm sits at 45 whatever the windup and strike are.
double armAngle(const Grip& g, const Pose& p, bool front) {
    // The far arm ignores the grip, so its movement is the same for each weapon.
    if (!front) {
        double a = -20 + p.breath * 4;
        a = lerp(a, 40, p.windup);
        // The far arm goes back while the near one comes forward, after moving forward to 40 in
        // the windup, so the two arms balance each other.
        a = lerp(a, -45, p.strike);
        a = lerp(a, -60, p.hurt);
        a = lerp(a, -165, p.cheer);
        return a;
    }
    double a = g.restArm + p.breath * 3;
    // Plain numbers are blended with no wrapping at 360, so the size of windArm picks the path.
    // From 200 down to 75 the arm passes through 180 and goes over the top. Writing -160, the same
    // direction, would make it swing up from below.
    a = lerp(a, g.windArm, p.windup);
    a = lerp(a, g.strikeArm, p.strike);
    a = lerp(a, 45, p.hurt);
    a = lerp(a, 165, p.cheer);
    return a;
}

// Takes the angle already worked out by armAngle and returns the weapon's absolute direction. A
// sword at rest and without breath gives 20 + 100 = 120, and fully landed 75 + 10 = 85. Hurt has
// no term here, so a struck figure's weapon simply follows its arm.
double weaponAngle(const Grip& g, const Pose& p, double arm) {
    double off = lerp(g.restOff, g.windOff, p.windup);
    off = lerp(off, g.strikeOff, p.strike);
    off = lerp(off, 15, p.cheer);
    return arm + off;
}

// The hand is the point where the weapon is held and deg is the direction from hand to tip. Later
// parts paint over earlier ones, so the order of the part calls decides what overlaps what.
void drawWeapon(Figure& f, const Humanoid& d, const Pose& p, Pt hand, double deg) {
    // Weapon lengths are written for a figure 40 high. At height 60 and weaponSize 1, s is 1.5, so
    // a sword's reach of 15 becomes 22.5. Most stroke widths are not scaled, so big weapons grow
    // longer rather than thicker.
    const double s = d.weaponSize * d.height / 40.0;
    // A mask takes one colour when it is passed to part, so each case uses m for one piece and
    // makes a new mask for each piece in another colour.
    Mask m = f.mask();
    // Both helpers measure from the hand: tip goes towards the point of the weapon and back goes
    // the opposite way, into the handle.
    auto tip = [&](double len) { return along(hand, deg, len * s); };
    auto back = [&](double len) { return along(hand, deg + 180, len * s); };
    switch (d.weapon) {
    case Weapon::none:
    case Weapon::claws:
        if (d.weapon == Weapon::claws) {
            // The three claws start around the hand at deg - 115, -90 and -65 and point along deg
            // - 90, -70 and -50, so they stay fanned and turn with the hand.
            for (int k = -1; k <= 1; ++k) {
                Mask c = f.mask();
                const Pt a = along(hand, deg - 90 + k * 25, 1.5);
                const Pt b = along(a, deg - 70 + k * 20, 4 * s);
                c.taper(a.x, a.y, b.x, b.y, 0.9, 0.4);
                f.part(c, d.offColor);
            }
        }
        return;
    case Weapon::knife: {
        const Pt t = tip(7), h = back(2);
        m.taper(hand.x, hand.y, t.x, t.y, 1.2, 0.5);
        f.part(m, d.metal, 1);
        Mask g = f.mask();
        g.stroke(hand.x, hand.y, h.x, h.y, 1.0);
        f.part(g, d.wood, 1);
        break;
    }
    case Weapon::sword: {
        // The blade starts 2 units beyond the hand, which leaves room for the guard at g0. The
        // grip runs 3 units back.
        const Pt g0 = tip(2), t = tip(15), h = back(3);
        m.taper(g0.x, g0.y, t.x, t.y, 1.4, 0.6);
        f.part(m, d.metal, 1);
        Mask guard = f.mask();
        const Pt ga = along(g0, deg + 90, 3 * s), gb = along(g0, deg - 90, 3 * s);
        guard.stroke(ga.x, ga.y, gb.x, gb.y, 0.9);
        // Guard and grip share one mask because both are painted in the trim colour.
        guard.stroke(hand.x, hand.y, h.x, h.y, 1.0);
        f.part(guard, d.trim, 1);
        break;
    }
    case Weapon::axe:
    case Weapon::greatAxe:
    case Weapon::pickaxe: {
        const bool great = d.weapon == Weapon::greatAxe;
        const double len = great ? 17 : 14;
        const Pt t = tip(len), h = back(great ? 4 : 2);
        m.stroke(h.x, h.y, t.x, t.y, great ? 1.3 : 1.0);
        f.part(m, d.wood, 1);
        Mask head = f.mask();
        if (d.weapon == Weapon::pickaxe) {
            const Pt a = along(t, deg + 95, 7 * s), b = along(t, deg - 95, 6 * s);
            // This point is pulled 1.5 units back towards the hand, which bends the longer arm of
            // the pick instead of leaving it straight.
            const Pt am = along(along(t, deg + 95, 4 * s), deg + 180, 1.5 * s);
            head.path({b, t, am, a}, 1.1);
        } else {
            // A flared blade on the leading side; the great axe is double-bitted.
            const double w = great ? 7 : 5;
            // The base is the lower end of the blade where it meets the haft, 4 or 5 units short
            // of the tip.
            const Pt base = along(t, deg + 180, (great ? 5 : 4) * s);
            for (int side : {1, -1}) {
                // The plain axe stops after the deg + 90 side. The great axe goes round again and
                // mirrors the same blade on the other side.
                if (side < 0 && !great) break;
                const Pt e0 = along(along(t, deg, 2.5 * s), deg + 90 * side, w * s);
                const Pt e1 = along(along(base, deg + 180, 2.5 * s), deg + 90 * side, w * s);
                // Pushing the middle of the edge out by 15 percent rounds it: with w at 5 the
                // corners lie 5 units out and the middle 5.75, both times s.
                const Pt mid = along(along(t, deg + 180, 2 * s), deg + 90 * side, w * s * 1.15);
                head.poly({t, e0, mid, e1, base});
            }
        }
        f.part(head, d.metal, 1);
        break;
    }
    case Weapon::spear:
    case Weapon::prod: {
        // The hand sits a third of the way up the shaft, with 8 units behind it and 16 ahead. That
        // leaves the butt sticking out behind the figure on a thrust.
        const Pt t = tip(16), h = back(8);
        m.stroke(h.x, h.y, t.x, t.y, 0.9);
        f.part(m, d.wood, 1);
        Mask head = f.mask();
        if (d.weapon == Weapon::spear) {
            const Pt t2 = tip(22), l = along(t, deg + 90, 2.2 * s), r = along(t, deg - 90, 2.2 * s);
            head.poly({t2, l, along(t, deg + 180, 1), r});
            f.part(head, d.metal, 1);
        } else {
            const Pt t2 = tip(19);
            head.stroke(t.x, t.y, t2.x, t2.y, 1.4);
            f.part(head, d.metal, 1);
            // Sparks show only in the second half of the blow. Five of them fan from deg - 60 to
            // deg + 60, with lengths alternating between 2 and 4.
            if (p.strike > 0.5) {
                for (int k = 0; k < 5; ++k) {
                    const Pt sp = along(t2, deg - 60 + k * 30, 2 + (k % 2) * 2);
                    f.glowDot(sp.x, sp.y, rgb(0xA0E8FF));
                }
            }
        }
        break;
    }
    case Weapon::staff:
    case Weapon::boneStaff:
    case Weapon::scepter:
    case Weapon::candle: {
        // The candle ignores deg and s and is placed straight above the hand, so it stays upright
        // with its flame on top however the arm swings.
        if (d.weapon == Weapon::candle) {
            Mask c = f.mask();
            const Pt t = tip(4);
            c.stroke(hand.x, hand.y - 1, hand.x, hand.y - 4, 1.0);
            f.part(c, rgb(0xE8DCC0), 1);
            // Odd frames add 0.5 for the flicker and a full blow adds 2. The flame's tip is 6 + 2
            // * fl above the hand: 9 at rest on an even frame, 13 on a full strike.
            const double fl = 1.5 + (p.frame % 2) * 0.5 + p.strike * 2;
            Mask fm = f.mask();
            fm.taper(hand.x, hand.y - 5, hand.x + (p.frame % 2 ? 0.5 : -0.5), hand.y - 6 - fl * 2, 1.5, 0.4);
            f.glowFill(fm, rgb(0xFFB040));
            f.glowDot(hand.x, hand.y - 6, rgb(0xFFF0A0));
            (void)t;
            break;
        }
        const bool scepter = d.weapon == Weapon::scepter;
        // A scepter is shorter at both ends, 12 ahead and 2 behind, against 17 and 6 for a staff.
        const Pt t = tip(scepter ? 12 : 17), h = back(scepter ? 2 : 6);
        m.stroke(h.x, h.y, t.x, t.y, scepter ? 0.9 : 1.0);
        f.part(m, d.weapon == Weapon::boneStaff ? rgb(0xD8CCA8) : (scepter ? d.trim : d.wood), 1);
        Mask top = f.mask();
        if (d.weapon == Weapon::boneStaff) {
            top.circle(t.x, t.y, 2.6 * s);
            f.part(top, rgb(0xE8E0C8), 1);
            // The eye sockets go on after the knob, which would otherwise paint over them. Their
            // offsets are in pixels and do not grow with s.
            f.dot(t.x + 0.5, t.y, rgb(0x201810));
            f.dot(t.x - 1.5, t.y, rgb(0x201810));
            Mask feather = f.mask();
            feather.taper(t.x - 2, t.y + 2, t.x - 5, t.y + 6, 1.2, 0.4);
            f.part(feather, rgb(0xC04030), 1);
        } else {
            top.circle(t.x, t.y, (scepter ? 2.2 : 2.0) * s);
            f.part(top, d.gem, 1);
            f.glowDot(t.x - 0.5, t.y - 0.5, rgb(0xFFFFFF));
        }
        // A win lights the charge as well as a blow. On cheer alone the ring has radius 2, and a
        // full strike widens it to 5.
        if (p.strike > 0.4 || p.cheer > 0.5) {
            // The charge at the staff's head.
            const double r = 2 + p.strike * 3;
            for (int k = 0; k < 8; ++k) {
                // Eight sparks 45 degrees apart turn 20 degrees with each frame. The ring looks
                // the same after nine frames, since 9 * 20 = 180 is a multiple of 45.
                const Pt sp = along(t, k * 45 + p.frame * 20, r);
                f.glowDot(sp.x, sp.y, withAlphaRgb(d.gem, 220));
            }
            // The bolt leaves along the staff's own line and only at the very end of the blow,
            // when the charge is near its widest.
            if (p.strike > 0.9) {
                Mask bolt = f.mask();
                const Pt b0 = along(t, deg, 3), b1 = along(t, deg, 12);
                bolt.taper(b0.x, b0.y, b1.x, b1.y, 2.0, 0.6);
                f.glowFill(bolt, withAlphaRgb(shadeRgb(d.gem, 1.3), 230));
            }
        }
        break;
    }
    case Weapon::club:
    case Weapon::baton: {
        const bool club = d.weapon == Weapon::club;
        const Pt t = tip(club ? 13 : 9), h = back(2);
        m.taper(h.x, h.y, t.x, t.y, club ? 1.0 : 1.0, club ? 2.4 : 1.1);
        f.part(m, club ? d.wood : rgb(0x303840), 1);
        if (club) {
            for (int k = 0; k < 4; ++k) {
                // The studs sit 6, 8, 10 and 12 units up the club, on alternating sides of its
                // centre line.
                const Pt n = along(along(hand, deg, (6 + k * 2) * s), deg + (k % 2 ? 90 : -90), 2.6);
                f.dot(n.x, n.y, rgb(0xC8C8D0));
            }
        } else if (p.strike > 0.5) {
            for (int k = 0; k < 6; ++k) {
                // Odd sparks stand one pixel further out than even ones, and the ring turns 30
                // degrees with each frame.
                const Pt sp = along(t, k * 60 + p.frame * 30, 2.5 + (k % 2));
                f.glowDot(sp.x, sp.y, rgb(0x90D8FF));
            }
        }
        break;
    }
    case Weapon::cleaver: {
        const Pt b0 = tip(3), b1 = tip(14 * d.weaponSize / std::max(0.1, d.weaponSize));
        // The blade lies wholly on the deg + 90 side of the line from the hand and widens from 5
        // to 6 units towards its tip.
        const Pt e0 = along(b0, deg + 90, 5 * s), e1 = along(b1, deg + 90, 6 * s);
        m.poly({b0, b1, e1, e0});
        f.part(m, d.metal, 1);
        Mask hnd = f.mask();
        const Pt h = back(3);
        hnd.stroke(h.x, h.y, b0.x, b0.y, 1.1);
        f.part(hnd, d.wood, 1);
        break;
    }
    case Weapon::whip: {
        std::vector<Pt> pts;
        Pt c = hand;
        double a = deg;
        // The lash is built as seven short links, each turned a little from the one before. At
        // rest a turn of about 25 degrees curls it up, while on a blow the turn falls to -8 and it
        // flies nearly straight. The sine term sends a ripple along it as the cycle advances.
        for (int k = 0; k < 7; ++k) {
            c = along(c, a, 3 * s);
            pts.push_back(c);
            a += lerp(25, -8, p.strike) + std::sin(p.cycle * 6.28 + k) * 6;
        }
        // The loop stores only the far end of each link, so the hand has to be put in front or the
        // lash would start 3 * s away from the fist.
        pts.insert(pts.begin(), hand);
        m.path(pts, 0.6);
        f.part(m, d.trim, 1);
        break;
    }
    case Weapon::bow: {
        // Held upright in the leading hand; the arrow leaves on the blow.
        const Pt top = {hand.x - 1, hand.y - 9 * s}, bot = {hand.x - 1, hand.y + 9 * s}, mid = {hand.x + 3 * s, hand.y};
        m.path({top, {hand.x + 2 * s, hand.y - 5 * s}, mid, {hand.x + 2 * s, hand.y + 5 * s}, bot}, 0.9);
        f.part(m, d.wood, 1);
        Mask str = f.mask();
        // The string and the arrow's tail both use pull, so the arrow stays on the string as it is
        // drawn. A full windup moves them 5 pixels back.
        const double pull = p.windup * 5;
        str.path({top, {hand.x - 1 - pull, hand.y}, bot}, 0.5);
        f.flat(str, rgb(0xE8E0D0));
        if (p.strike < 0.5) {
            Mask ar = f.mask();
            ar.stroke(hand.x - 1 - pull, hand.y, hand.x + 8 * s, hand.y, 0.5);
            f.flat(ar, rgb(0xD8C8A0));
        } else {
            // Once strike reaches 0.5 the arrow is loose. It starts 12 pixels ahead of the hand
            // there and is 18 ahead at a full strike, always flying level.
            const double fly = 6 + p.strike * 12;
            Mask ar = f.mask();
            ar.stroke(hand.x + fly, hand.y, hand.x + fly + 7, hand.y, 0.5);
            f.glowFill(ar, rgb(0xF0E8D0));
            f.glowDot(hand.x + fly + 7, hand.y, rgb(0xFFFFFF));
        }
        break;
    }
    }
}

// The hand passed in belongs to the far arm, but drawHumanoid calls this after the trunk and head,
// so the item lies over the body instead of being hidden behind it.
void drawOffHand(Figure& f, const Humanoid& d, const Pose& p, Pt hand) {
    Mask m = f.mask();
    switch (d.off) {
    case OffHand::none: return;
    case OffHand::shield: {
        // The shield follows the figure's height: at 50 high r is 8, giving half-widths of 6.4
        // across and 8.8 down.
        const double r = d.height * 0.16;
        m.ellipse(hand.x + 1, hand.y - 1, r * 0.8, r * 1.1);
        f.part(m, d.offColor);
        Mask boss = f.mask();
        boss.circle(hand.x + 1.5, hand.y - 1, r * 0.3);
        f.part(boss, d.metal, 1);
        Mask rim = f.mask();
        rim.ellipse(hand.x + 1, hand.y - 1, r * 0.8, r * 1.1);
        Mask inner = f.mask();
        inner.ellipse(hand.x + 1, hand.y - 1, r * 0.8 - 1, r * 1.1 - 1);
        // Cutting an ellipse one pixel smaller on each side leaves a one-pixel ring, painted last
        // so that it lies over the shield's face.
        rim.cut(inner);
        f.flat(rim, withAlphaRgb(d.metal, 200));
        break;
    }
    case OffHand::horn: {
        m.taper(hand.x - 1, hand.y + 1, hand.x + 4, hand.y - 3, 0.8, 2.0);
        f.part(m, rgb(0xE0D0A0), 1);
        break;
    }
    case OffHand::keys: {
        Mask ring = f.mask();
        ring.circle(hand.x, hand.y + 3, 2.5);
        Mask hole = f.mask();
        hole.circle(hand.x, hand.y + 3, 1.4);
        ring.cut(hole);
        f.part(ring, rgb(0xC8A040), 1);
        for (int k = 0; k < 3; ++k) {
            Mask key = f.mask();
            // Adding k to the frame makes neighbouring keys alternate between the long and the
            // short length, so they jingle instead of moving as one.
            key.stroke(hand.x - 2 + k * 2, hand.y + 5, hand.x - 2 + k * 2, hand.y + 8 + (p.frame + k) % 2, 0.5);
            f.flat(key, rgb(0xE0C060));
        }
        break;
    }
    case OffHand::lantern: {
        // The rectangle is placed on whole pixels, so the lantern's case moves in steps while the
        // hand moves smoothly.
        m.rect(static_cast<int>(hand.x) - 2, static_cast<int>(hand.y) + 2, 4, 5);
        f.part(m, rgb(0xB08A40), 1);
        f.glowDot(hand.x - 0.5, hand.y + 4, rgb(0xFFE080));
        f.glowDot(hand.x + 0.5, hand.y + 4, rgb(0xFFC040));
        break;
    }
    case OffHand::radio: {
        m.rect(static_cast<int>(hand.x) - 1, static_cast<int>(hand.y) - 3, 3, 6);
        f.part(m, rgb(0x3A4038), 1);
        f.dot(hand.x, hand.y - 5, rgb(0x202020));
        f.dot(hand.x, hand.y - 4, rgb(0x202020));
        break;
    }
    case OffHand::book: {
        m.rect(static_cast<int>(hand.x) - 2, static_cast<int>(hand.y) - 2, 5, 4);
        f.part(m, d.offColor, 1);
        break;
    }
    }
}

void drawArm(Figure& f, const Humanoid& d, Pt shoulder, double deg, double len, double r, bool front, Rgb sleeve) {
    // A slight elbow bend keeps the arm from looking like a stick.
    const double bend = front ? -18 : 18;
    // Half the length goes to each side of the elbow and the forearm turns 18 degrees. With len 20
    // and deg 90 on the near side, the upper arm runs 10 at 90 and the forearm 10 at 72.
    const Pt elbow = along(shoulder, deg, len * 0.5);
    const Pt hand = along(elbow, deg + bend, len * 0.5);
    Mask upper = f.mask();
    upper.stroke(shoulder.x, shoulder.y, elbow.x, elbow.y, r);
    // A figure with ribs has bare arms whatever its outfit is.
    const bool bareArms = d.outfit == Outfit::bare || d.ribs;
    Mask lower = f.mask();
    lower.stroke(elbow.x, elbow.y, hand.x, hand.y, r * 0.9);
    const Rgb armColor = bareArms ? d.skin : sleeve;
    // The far limb is darkened to 78 percent so that it reads as being behind the body. The
    // forearm gets a slightly different shade so the elbow stays visible.
    const Rgb shade = front ? armColor : shadeRgb(armColor, 0.78);
    f.part(upper, shade, 1);
    f.part(lower, front ? (bareArms ? d.skin : shadeRgb(sleeve, 0.95)) : shadeRgb(bareArms ? d.skin : sleeve, 0.72), 1);
    Mask fist = f.mask();
    fist.circle(hand.x, hand.y, r * 1.05);
    // Only full armour covers the hands with metal. Mail gives metal sleeves but leaves the hands
    // in the skin colour.
    const Rgb handColor = d.outfit == Outfit::armour ? d.metal : d.skin;
    f.part(fist, front ? handColor : shadeRgb(handColor, 0.78), 1);
}

// Repeats the elbow arithmetic of drawArm so that callers know where the fist will be. The bend
// and the half lengths must stay the same in both, or weapons, chains and off-hand items will
// float away from the hand.
Pt handOf(Pt shoulder, double deg, double len, bool front) {
    const double bend = front ? -18 : 18;
    return along(along(shoulder, deg, len * 0.5), deg + bend, len * 0.5);
}

// Draws a head centred on c, looking towards larger x, which is why the features sit at positive
// multiples of r. The base shape goes down before the face, since later parts cover earlier ones.
// The beard comes after the switch and so can go on each kind of head.
void drawHead(Figure& f, const Humanoid& d, const Pose& p, Pt c, double r) {
    // Past half of hurt the eyes close and the mouth opens. The mouth also opens on a win or late
    // in a blow.
    const bool shut = p.hurt > 0.5;
    const bool open = p.cheer > 0.5 || p.strike > 0.6 || p.hurt > 0.5;
    Mask head = f.mask();
    // Keeps the arguments that are the same for each head in one place. The gap is in whole
    // pixels, and callers keep it at 2 or more so the two eyes do not merge on small heads: r of 6
    // gives 3.
    auto eyes = [&](double ex, double ey, int gap) { drawEyePair(f, ex, ey, gap, d.eye, d.glowEyes, shut); };
    switch (d.head) {
    case Head::human:
    case Head::beast: {
        head.ellipse(c.x, c.y, r, r * 1.05);
        f.part(head, d.skin);
        if (d.head == Head::beast) {
            Mask muzzle = f.mask();
            muzzle.ellipse(c.x + r * 0.8, c.y + r * 0.35, r * 0.55, r * 0.4);
            f.part(muzzle, shadeRgb(d.skin, 1.1), 1);
        }
        // Only human and beast heads look at noFace, scar and shades.
        if (!d.noFace) {
            eyes(c.x + r * 0.2, c.y + r * 0.05, std::max(2, static_cast<int>(r * 0.55)));
            f.dot(c.x + r + 0.2, c.y + r * 0.3, shadeRgb(d.skin, 0.75));  // nose
            if (open) {
                f.dot(c.x + r * 0.5, c.y + r * 0.62, rgb(0x4A1A14));
                f.dot(c.x + r * 0.5 + 1, c.y + r * 0.62, rgb(0x4A1A14));
            }
            if (d.scar) {
                Mask s = f.mask();
                s.stroke(c.x + r * 0.2, c.y - r * 0.5, c.x + r * 0.55, c.y + r * 0.45, 0.5);
                f.flat(s, rgb(0xB05848));
            }
            if (d.shades) {
                Mask g = f.mask();
                // The glasses come after the eyes and cover them. The single light dot is the
                // glint on the lens.
                g.rect(static_cast<int>(c.x + r * 0.05), static_cast<int>(c.y - 1), static_cast<int>(r * 1.0) + 1, 2);
                f.flat(g, rgb(0x101418));
                f.dot(c.x + r * 0.3, c.y - 1, rgb(0x6A8AA0));
            }
        }
        break;
    }
    case Head::goblin: {
        // Long ears swept back, a hooked nose and a wide grin.
        for (int side : {0, 1}) {
            // The ears are painted before the skull so that the skull hides their roots.
            Mask ear = f.mask();
            const double ey = c.y - r * 0.1 - side * 1;
            ear.poly({{c.x - r * 0.3, ey - r * 0.35}, {c.x - r * 2.1 + side * 2, ey - r * 0.9 + side}, {c.x - r * 0.3, ey + r * 0.45}});
            f.part(ear, side ? shadeRgb(d.skin, 0.8) : d.skin, 1);
            if (side == 0) {
                Mask inner = f.mask();
                inner.poly({{c.x - r * 0.5, ey - r * 0.05}, {c.x - r * 1.6, ey - r * 0.6}, {c.x - r * 0.5, ey + r * 0.25}});
                f.flat(inner, withAlphaRgb(rgb(0xC06070), 150));
            }
        }
        head.ellipse(c.x, c.y, r, r * 0.95);
        f.part(head, d.skin);
        Mask nose = f.mask();
        nose.poly({{c.x + r * 0.6, c.y - r * 0.15}, {c.x + r * 1.55, c.y + r * 0.45}, {c.x + r * 0.6, c.y + r * 0.45}});
        f.part(nose, shadeRgb(d.skin, 0.92), 1);
        eyes(c.x + r * 0.05, c.y - r * 0.15, std::max(2, static_cast<int>(r * 0.5)));
        Mask mouth = f.mask();
        mouth.rect(static_cast<int>(c.x - r * 0.1), static_cast<int>(c.y + r * 0.55), static_cast<int>(r * 0.9), open ? 2 : 1);
        f.flat(mouth, rgb(0x2A0E0A));
        // A tooth goes on each second pixel of the mouth. With r of 6 the mouth is 5 wide and the
        // teeth land at 0, 2 and 4. An open mouth shows teeth even when the teeth setting is off.
        if (d.teeth || open)
            for (int k = 0; k < static_cast<int>(r * 0.9); k += 2) f.dot(c.x - r * 0.1 + k, c.y + r * 0.55, rgb(0xF0E8C0));
        break;
    }
    case Head::skull: {
        head.ellipse(c.x, c.y - r * 0.1, r, r * 0.9);
        f.part(head, rgb(0xE6DEC4));
        Mask jaw = f.mask();
        // The jaw is a separate piece, so opening the mouth only lowers it by one more pixel.
        const double drop = open ? 1.5 : 0.5;
        jaw.rect(static_cast<int>(c.x - r * 0.3), static_cast<int>(c.y + r * 0.55 + drop), static_cast<int>(r * 1.2), 3);
        f.part(jaw, rgb(0xD8CEB0), 1);
        for (int k = 0; k < 2; ++k) {
            Mask sock = f.mask();
            sock.circle(c.x + r * (0.05 + k * 0.6), c.y - r * 0.05, std::max(1.0, r * 0.28));
            f.flat(sock, rgb(0x1A1010));
            // The sockets glow whether or not glowEyes is set, and they do not close when hurt,
            // because this head does not go through the eyes helper.
            f.glowDot(c.x + r * (0.05 + k * 0.6), c.y - r * 0.05, d.eye);
        }
        f.dot(c.x + r * 0.85, c.y + r * 0.35, rgb(0x3A2A20));
        break;
    }
    case Head::imp: {
        // This head brings its own horns, which is why drawHumanoid leaves out its general ones
        // for it.
        for (int k = 0; k < 2; ++k) {
            Mask horn = f.mask();
            const double hx = c.x - r * 0.4 + k * r * 0.8;
            horn.taper(hx, c.y - r * 0.6, hx - 1 + k * 1.5, c.y - r * 1.6, 1.3, 0.3);
            f.part(horn, rgb(0x3A2020), 1);
        }
        Mask ear = f.mask();
        ear.poly({{c.x - r * 0.4, c.y - r * 0.2}, {c.x - r * 1.6, c.y - r * 0.8}, {c.x - r * 0.4, c.y + r * 0.4}});
        f.part(ear, d.skin, 1);
        head.ellipse(c.x, c.y, r, r);
        f.part(head, d.skin);
        eyes(c.x + r * 0.1, c.y - r * 0.1, std::max(2, static_cast<int>(r * 0.5)));
        for (int k = 0; k < 3; ++k) f.dot(c.x + r * 0.1 + k, c.y + r * 0.55, k == 1 ? rgb(0xF0E8C0) : rgb(0x2A0E0A));
        break;
    }
    case Head::fog: {
        head.ellipse(c.x, c.y, r, r * 1.1);
        // The cowl takes hatColor and not skin, so the whole head reads as cloth around an empty
        // face.
        f.part(head, d.hatColor);
        Mask face = f.mask();
        face.ellipse(c.x + r * 0.35, c.y + r * 0.1, r * 0.6, r * 0.75);
        f.flat(face, rgb(0x141018));
        // One pixel in five along each row is lit. On row 0 that is x = 0, 5, 10 in frame 0 and x
        // = 2, 7, 12 in frame 1, so the specks drift two pixels per frame and repeat after five
        // frames.
        f.body.pattern(face, withAlphaRgb(rgb(0xC8D0D8), 170), [&](int x, int y) { return ((x * 7 + y * 3 + p.frame) % 5) == 0; });
        f.glowDot(c.x + r * 0.2, c.y, withAlphaRgb(d.eye, 200));
        f.glowDot(c.x + r * 0.6, c.y, withAlphaRgb(d.eye, 200));
        break;
    }
    case Head::hollow: {
        head.ellipse(c.x, c.y, r, r * 1.05);
        f.part(head, d.skin);
        Mask visor = f.mask();
        visor.rect(static_cast<int>(c.x - r * 0.1), static_cast<int>(c.y - r * 0.35), static_cast<int>(r * 1.2), static_cast<int>(r * 0.9));
        // The opening is painted nearly black and no eyes follow, so the helmet looks empty. The
        // dot is a glint at its edge.
        f.flat(visor, rgb(0x06080A));
        f.dot(c.x + r * 0.1, c.y - r * 0.3, rgb(0x5A6A78));
        break;
    }
    case Head::pumpkin: {
        head.ellipse(c.x, c.y, r * 1.2, r);
        f.part(head, rgb(0xE07820));
        Mask ribs = f.mask();
        ribs.stroke(c.x - r * 0.3, c.y - r * 0.8, c.x - r * 0.3, c.y + r * 0.8, 0.5);
        ribs.stroke(c.x + r * 0.5, c.y - r * 0.8, c.x + r * 0.5, c.y + r * 0.8, 0.5);
        f.flat(ribs, withAlphaRgb(rgb(0x8A3A08), 170));
        Mask stalk = f.mask();
        stalk.stroke(c.x, c.y - r, c.x - 1, c.y - r - 3, 1.0);
        f.part(stalk, rgb(0x4A6A2A), 1);
        const Rgb carve = rgb(0xFFD040);
        for (int k = 0; k < 2; ++k) {
            Mask eye = f.mask();
            const double ex = c.x + r * (0.05 + k * 0.65);
            eye.poly({{ex - 1.5, c.y}, {ex + 1.5, c.y}, {ex, c.y - 2.5}});
            // The carved eyes keep their shape when hurt and only go dark, as if the light inside
            // had dimmed.
            f.flat(eye, shut ? rgb(0x5A2A08) : carve);
        }
        Mask mouth = f.mask();
        mouth.poly({{c.x - r * 0.2, c.y + r * 0.3}, {c.x + r * 1.0, c.y + r * 0.3}, {c.x + r * 0.4, c.y + r * (open ? 0.85 : 0.6)}});
        f.flat(mouth, carve);
        break;
    }
    case Head::clay: {
        head.ellipse(c.x, c.y, r, r * 1.1);
        f.part(head, d.skin);
        // The painted face: red and green spirals for eyes, a red mouth.
        for (int k = 0; k < 2; ++k) {
            // The first eye is red and the second green, and they look the same in each pose
            // because shut is not used here.
            Mask e = f.mask();
            e.circle(c.x + r * (0.05 + k * 0.6), c.y - r * 0.1, 1.4);
            f.flat(e, k ? rgb(0x3A8A3A) : rgb(0xC02A2A));
            f.dot(c.x + r * (0.05 + k * 0.6), c.y - r * 0.1, rgb(0x101010));
        }
        Mask m = f.mask();
        m.rect(static_cast<int>(c.x), static_cast<int>(c.y + r * 0.5), static_cast<int>(r * 0.8), 1);
        f.flat(m, rgb(0xB02020));
        break;
    }
    case Head::gaunt: {
        head.ellipse(c.x, c.y, r * 0.85, r * 1.25);
        f.part(head, d.skin);
        // This head has no mouth at all until it opens, so the long dark shape appears only in a
        // shout, a blow or a hit.
        if (open) {
            Mask mouth = f.mask();
            mouth.ellipse(c.x + r * 0.35, c.y + r * 0.5, r * 0.35, r * 0.6);
            f.flat(mouth, rgb(0x180C0C));
        }
        f.dot(c.x + r * 0.1, c.y - r * 0.3, rgb(0x101010));
        f.dot(c.x + r * 0.6, c.y - r * 0.3, rgb(0x101010));
        break;
    }
    }
    if (d.beard > 0) {
        Mask b = f.mask();
        // With r of 6 a beard of 1 hangs 4.2 and larger values hang 9. The value 3 adds a braid
        // with a bead on top of the long form.
        const double len = d.beard == 1 ? r * 0.7 : r * 1.5;
        b.poly({{c.x - r * 0.2, c.y + r * 0.2}, {c.x + r * 1.05, c.y + r * 0.15}, {c.x + r * 0.8, c.y + r * 0.5 + len}, {c.x + r * 0.1, c.y + r * 0.4 + len}});
        f.part(b, d.beardColor, 1);
        if (d.beard == 3) {
            Mask braid = f.mask();
            braid.stroke(c.x + r * 0.45, c.y + r * 0.6 + len, c.x + r * 0.55, c.y + r * 1.2 + len, 0.9);
            f.part(braid, d.beardColor, 1);
            f.dot(c.x + r * 0.5, c.y + r * 0.8 + len, rgb(0xD0A040));
        }
        // A mouth in the beard when shouting.
        if (open) f.dot(c.x + r * 0.55, c.y + r * 0.6, rgb(0x2A1008));
    }
}

// Called twice by drawHumanoid: with front false before the body, for hair that falls behind it,
// and with front true after the head, for hair that lies on it. Both passes must use the same c
// and r or the two halves will not meet.
void drawHair(Figure& f, const Humanoid& d, Pt c, double r, bool front) {
    // These heads stay bald even when a hair style is set.
    if (d.hair == Hair::none || d.head == Head::skull || d.head == Head::goblin || d.head == Head::pumpkin) return;
    Mask m = f.mask();
    switch (d.hair) {
    case Hair::none: return;
    case Hair::cropped:
    case Hair::messy:
    case Hair::wild:
        // Short styles have nothing to add behind the body, so the mask stays empty in that pass.
        if (front) {
            m.ellipse(c.x - r * 0.15, c.y - r * 0.35, r * 1.02, r * 0.78);
            Mask face = f.mask();
            face.poly({{c.x + r * 0.05, c.y - r * 0.2}, {c.x + r * 1.3, c.y - r * 0.45}, {c.x + r * 1.3, c.y + r * 1.2}, {c.x + r * 0.05, c.y + r * 1.2}});
            // The ellipse covers the whole crown, and this cut frees the face. It has to come
            // before the tufts are added, or it would clip them as well.
            m.cut(face);
            if (d.hair != Hair::cropped)
                for (int k = 0; k < 4; ++k) m.taper(c.x - r * 0.6 + k * r * 0.45, c.y - r * 0.8, c.x - r * 0.9 + k * r * 0.5, c.y - r * 1.25 - (k % 2), 1.1, 0.4);
            if (d.hair == Hair::wild) m.ellipse(c.x - r * 0.7, c.y + r * 0.1, r * 0.6, r * 0.8);
        }
        break;
    case Hair::long_:
    case Hair::braids:
        if (!front) {
            m.poly({{c.x - r * 0.9, c.y - r * 0.2}, {c.x + r * 0.1, c.y - r * 0.2}, {c.x - r * 0.1, c.y + r * 2.4}, {c.x - r * 1.3, c.y + r * 2.1}});
        } else {
            m.ellipse(c.x - r * 0.15, c.y - r * 0.35, r * 1.02, r * 0.78);
            Mask face = f.mask();
            face.poly({{c.x + r * 0.15, c.y - r * 0.3}, {c.x + r * 1.3, c.y - r * 0.5}, {c.x + r * 1.3, c.y + r * 1.2}, {c.x + r * 0.15, c.y + r * 1.2}});
            m.cut(face);
            if (d.hair == Hair::braids) m.stroke(c.x - r * 0.8, c.y + r * 0.2, c.x - r * 1.0, c.y + r * 2.6, 1.2);
        }
        break;
    case Hair::bun:
        if (front) {
            m.ellipse(c.x - r * 0.15, c.y - r * 0.35, r * 1.0, r * 0.75);
            Mask face = f.mask();
            face.poly({{c.x + r * 0.2, c.y - r * 0.3}, {c.x + r * 1.3, c.y - r * 0.5}, {c.x + r * 1.3, c.y + r * 1.2}, {c.x + r * 0.2, c.y + r * 1.2}});
            m.cut(face);
            // The bun is added after the face is cut out, so it keeps its full round shape behind
            // the crown.
            m.circle(c.x - r * 0.9, c.y - r * 0.7, r * 0.45);
        }
        break;
    }
    f.part(m, d.hairColor, 1);
}

// Called twice like drawHair. Only the two hoods have a part behind the body; the other hats
// return at once when front is false, or they would be painted both behind and in front of the
// head.
void drawHat(Figure& f, const Humanoid& d, const Pose& p, Pt c, double r, bool front) {
    Mask m = f.mask();
    const Rgb hc = d.hatColor;
    switch (d.hat) {
    case Hat::none: return;
    case Hat::hood:
    case Hat::foxHood:
        if (!front) {
            // The hood's fall down the back.
            m.poly({{c.x - r * 1.1, c.y - r * 0.3}, {c.x + r * 0.3, c.y - r * 0.9}, {c.x - r * 0.2, c.y + r * 1.9}, {c.x - r * 1.5, c.y + r * 1.6}});
            f.part(m, shadeRgb(hc, 0.85), 1);
            return;
        }
        m.ellipse(c.x - r * 0.1, c.y - r * 0.1, r * 1.2, r * 1.2);
        {
            // The opening sits forward of the hood's centre so the face shows on the side the head
            // looks to. The fox hood's trim below uses the same ellipse and has to be changed
            // along with this one.
            Mask face = f.mask();
            face.ellipse(c.x + r * 0.55, c.y + r * 0.2, r * 0.75, r * 0.85);
            m.cut(face);
        }
        if (d.hat == Hat::foxHood) {
            // The ears join the mask after the face was cut, so the opening cannot clip them. Each
            // step of k moves an ear 0.7 * r forward.
            for (int k = 0; k < 2; ++k) m.poly({{c.x - r * (0.8 - k * 0.7), c.y - r * 0.9}, {c.x - r * (0.6 - k * 0.7), c.y - r * 1.9}, {c.x - r * (0.1 - k * 0.7), c.y - r * 1.0}});
        }
        f.part(m, hc, 1);
        if (d.hat == Hat::foxHood) {
            Mask trim = f.mask();
            trim.ellipse(c.x + r * 0.5, c.y + r * 0.2, r * 0.9, r * 1.0);
            Mask face = f.mask();
            face.ellipse(c.x + r * 0.55, c.y + r * 0.2, r * 0.75, r * 0.85);
            trim.cut(face);
            Mask hood = f.mask();
            hood.ellipse(c.x - r * 0.1, c.y - r * 0.1, r * 1.2, r * 1.2);
            // The ring is wider than the hood at the front, so it is limited to the hood's own
            // ellipse. That ellipse is built afresh because m now also holds the ears and lacks
            // the face.
            trim.keepOnly(hood);
            f.flat(trim, rgb(0xF0E8D8));
        }
        break;
    case Hat::wizard: {
        if (!front) return;
        // The tip leans 2 back at rest, 4 back at full windup, and stands at 0 on a full strike
        // once the windup is gone, so it trails the body's movement.
        const double lean = -2 - p.windup * 2 + p.strike * 2;
        m.poly({{c.x - r * 1.5, c.y - r * 0.45}, {c.x + r * 1.6, c.y - r * 0.45}, {c.x + r * 1.4, c.y - r * 0.8}, {c.x - r * 1.3, c.y - r * 0.8}});
        m.poly({{c.x - r * 0.9, c.y - r * 0.7}, {c.x + r * 0.9, c.y - r * 0.7}, {c.x + lean - r * 0.6, c.y - r * 2.9}});
        f.part(m, hc, 1);
        f.glowDot(c.x, c.y - r * 1.5, rgb(0xFFE890));
        f.glowDot(c.x - r * 0.4, c.y - r * 1.0, rgb(0xFFE890));
        break;
    }
    case Hat::crown:
    case Hat::kingCrown: {
        if (!front) return;
        const bool king = d.hat == Hat::kingCrown;
        const double h = king ? r * 0.9 : r * 0.6;
        const double y0 = c.y - r * 0.75;
        std::vector<Pt> pts = {{c.x - r * 0.9, y0}};
        const int points = king ? 4 : 3;
        // Even steps are peaks and odd steps are dips, and both ends are peaks. With points at 4
        // the loop makes nine corners and five peaks, and with 3 it makes seven corners and four
        // peaks.
        for (int k = 0; k <= points * 2; ++k) {
            const double x = c.x - r * 0.9 + k * (r * 1.8 / (points * 2));
            pts.push_back({x, k % 2 == 0 ? y0 - h : y0 - h * 0.45});
        }
        pts.push_back({c.x + r * 0.9, y0});
        m.poly(pts);
        // The band covers the straight lower edge of the spikes and gives the gems a row to sit
        // on.
        m.rect(static_cast<int>(c.x - r * 0.9), static_cast<int>(y0 - 1), static_cast<int>(r * 1.8) + 1, 2);
        f.part(m, rgb(0xE8B830), 1);
        f.dot(c.x, y0 - 1, d.gem);
        if (king) {
            f.dot(c.x - r * 0.5, y0 - 1, rgb(0xE03040));
            f.dot(c.x + r * 0.5, y0 - 1, rgb(0x40C060));
            f.glowDot(c.x - r * 0.9, y0 - h - 1, rgb(0xFFF0A0));
        }
        break;
    }
    case Hat::pot: {
        if (!front) return;
        m.rect(static_cast<int>(c.x - r * 1.05), static_cast<int>(c.y - r * 1.5), static_cast<int>(r * 2.1) + 1, static_cast<int>(r * 1.05));
        m.rect(static_cast<int>(c.x - r * 1.25), static_cast<int>(c.y - r * 0.55), static_cast<int>(r * 2.5) + 1, 2);
        f.part(m, rgb(0x8A9098), 1);
        Mask handle = f.mask();
        handle.stroke(c.x + r * 1.2, c.y - r * 1.1, c.x + r * 1.9, c.y - r * 1.1, 0.7);
        handle.stroke(c.x - r * 1.2, c.y - r * 1.1, c.x - r * 1.7, c.y - r * 1.1, 0.7);
        f.part(handle, rgb(0x5A5A60), 1);
        break;
    }
    case Hat::helm:
    case Hat::hornedHelm:
    case Hat::miner: {
        if (!front) return;
        m.ellipse(c.x, c.y - r * 0.35, r * 1.05, r * 0.8);
        Mask low = f.mask();
        low.rect(0, static_cast<int>(c.y - r * 0.15), f.size(), f.size());
        // Cutting off everything below the brow turns the ellipse into a dome. The brim is added
        // afterwards so that the cut does not remove it.
        m.cut(low);
        m.rect(static_cast<int>(c.x - r * 1.1), static_cast<int>(c.y - r * 0.35), static_cast<int>(r * 2.2) + 1, 2);
        const Rgb metal = d.hat == Hat::miner ? rgb(0xC8A040) : d.metal;
        f.part(m, metal, 1);
        if (d.hat == Hat::hornedHelm) {
            for (int k : {0, 1}) {
                Mask horn = f.mask();
                const double hx = c.x - r * 0.9 + k * r * 1.8;
                horn.taper(hx, c.y - r * 0.6, hx + (k ? 2 : -2), c.y - r * 1.8, 1.4, 0.4);
                f.part(horn, rgb(0xE8DCC0), 1);
            }
        }
        if (d.hat == Hat::miner) {
            f.glowDot(c.x + r * 0.9, c.y - r * 0.6, rgb(0xFFF0A0));
            f.glowDot(c.x + r * 0.9, c.y - r * 0.5, rgb(0xFFD060));
        }
        break;
    }
    case Hat::knightHelm: {
        if (!front) return;
        // A great helm: rounded crown, a flat faceplate jutting forward, a
        // dark eye slit and a plume.
        m.ellipse(c.x - r * 0.05, c.y - r * 0.1, r * 1.1, r * 1.15);
        // The faceplate shares the dome's mask so the two are shaded as one piece. It covers the
        // face that drawHead has already painted.
        m.poly({{c.x, c.y - r * 0.6}, {c.x + r * 1.25, c.y - r * 0.45}, {c.x + r * 1.2, c.y + r * 0.9}, {c.x + r * 0.2, c.y + r * 1.15}});
        f.part(m, d.metal);
        Mask ridge = f.mask();
        ridge.stroke(c.x + r * 0.55, c.y - r * 1.15, c.x + r * 1.2, c.y + r * 0.8, 0.5);
        // The ridge starts above the helm, so it is trimmed to the helm's outline to stop a bright
        // line from sticking out.
        ridge.keepOnly(m);
        f.flat(ridge, shadeRgb(d.metal, 1.35));
        Mask slit = f.mask();
        slit.rect(static_cast<int>(c.x + r * 0.05), static_cast<int>(c.y - r * 0.15), static_cast<int>(r * 1.15) + 1, 2);
        f.flat(slit, rgb(0x0A0A10));
        // The helm hides the eyes drawn with the head, so glowing ones are drawn again inside the
        // slit.
        if (d.glowEyes) {
            f.glowDot(c.x + r * 0.4, c.y - r * 0.15, d.eye);
            f.glowDot(c.x + r * 0.9, c.y - r * 0.15, d.eye);
        }
        for (int k = 0; k < 3; ++k) f.dot(c.x + r * (0.55 + k * 0.22), c.y + r * 0.5, shadeRgb(d.metal, 0.5));
        Mask plume = f.mask();
        // The far end of the plume rises and falls with the breath. Its colour comes from the cape
        // setting even when the figure wears no cape.
        plume.taper(c.x - r * 0.1, c.y - r * 1.15, c.x - r * 1.7, c.y - r * 0.7 + p.breath, 1.8, 0.7);
        f.part(plume, d.capeColor, 1);
        break;
    }
    case Hat::cap: {
        if (!front) return;
        m.ellipse(c.x - r * 0.05, c.y - r * 0.55, r * 1.05, r * 0.55);
        m.rect(static_cast<int>(c.x), static_cast<int>(c.y - r * 0.35), static_cast<int>(r * 1.6), 2);
        f.part(m, hc, 1);
        f.dot(c.x + r * 0.1, c.y - r * 0.8, rgb(0xE0C040));
        break;
    }
    case Hat::strawHat: {
        if (!front) return;
        m.rect(static_cast<int>(c.x - r * 1.9), static_cast<int>(c.y - r * 0.8), static_cast<int>(r * 3.8), 2);
        m.ellipse(c.x, c.y - r * 1.15, r * 0.9, r * 0.55);
        f.part(m, hc, 1);
        Mask band = f.mask();
        band.rect(static_cast<int>(c.x - r * 0.9), static_cast<int>(c.y - r * 1.05), static_cast<int>(r * 1.8) + 1, 1);
        f.flat(band, rgb(0x8A2A20));
        break;
    }
    }
}

}  // namespace

// The first eye sits at x and the second gap pixels further on. An open eye is two pixels tall and
// a closed one a flat dash two wide. Closing wins over glowing, so a struck figure's lit eyes go
// out.
void drawEyePair(Figure& f, double x, double y, int gap, Rgb c, bool glow, bool shut) {
    for (int k = 0; k < 2; ++k) {
        const double ex = x + k * gap;
        if (shut) {
            f.dot(ex - 0.5, y, rgb(0x201010));
            f.dot(ex + 0.5, y, rgb(0x201010));
        } else if (glow) {
            f.glowDot(ex, y, c);
            f.glowDot(ex, y + 1, withAlphaRgb(c, 160));
        } else {
            f.dot(ex, y, c);
            f.dot(ex, y + 1, c);
        }
    }
}

void drawChainLinks(Figure& f, Pt from, Pt to, Rgb metal) {
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    // Links are spaced about 2.5 pixels apart, so a length of 20 gives 8 links and 9 dots. The
    // minimum of 1 keeps the division below from dividing by zero when both ends meet.
    const int links = std::max(1, static_cast<int>(len / 2.5));
    for (int k = 0; k <= links; ++k) {
        const double t = static_cast<double>(k) / links;
        const double x = from.x + dx * t, y = from.y + dy * t;
        // Alternating dark and light dots, with a highlight beside each light one, make the line
        // read as separate links.
        f.dot(x, y, k % 2 ? shadeRgb(metal, 0.7) : metal);
        if (k % 2 == 0) f.dot(x + 1, y, shadeRgb(metal, 1.2));
    }
}

// Walks the arc from fromDeg to toDeg and gets brighter along the way, from alpha 90 to 240, so
// toDeg has to be the end the weapon has just reached.
void drawSlashSmear(Figure& f, Pt centre, double radius, double fromDeg, double toDeg, Rgb c) {
    const int steps = 18;
    for (int k = 0; k <= steps; ++k) {
        const double a = lerp(fromDeg, toDeg, static_cast<double>(k) / steps);
        const double fade = static_cast<double>(k) / steps;
        const Pt q = along(centre, a, radius);
        f.glowDot(q.x, q.y, withAlphaRgb(c, static_cast<int>(90 + 150 * fade)));
        // The inner row starts only at the seventh step of eighteen, so the trail is thin at its
        // faint end and two pixels thick near the weapon.
        if (k > steps / 3) f.glowDot(along(centre, a, radius - 1).x, along(centre, a, radius - 1).y, withAlphaRgb(c, static_cast<int>(60 + 100 * fade)));
    }
}

// Works out the joints from the ground up and then paints from back to front: far parts, legs,
// trunk, head, off-hand item, near arm and weapon. Each step covers the ones before it, so moving
// a call changes what hides what.
void drawHumanoid(Figure& f, const Humanoid& d, const Pose& p) {
    const double H = d.height;
    const int G = f.ground();
    // Kneeling shortens the legs to 45 percent, which lowers all that is measured from the hips. A
    // figure 40 high with legs at 1 has 12 pixels of leg standing and 5.4 kneeling.
    const double legLen = H * 0.3 * d.legs * (d.kneel ? 0.45 : 1.0);
    const double r = H * 0.165 * d.headScale;
    const double tw = H * 0.27 * d.build;
    // Breathing lifts the shoulders by one whole pixel instead of sliding them, and only in the
    // idle clip. The hips and feet do not move with it.
    const double rise = p.clip == Clip::idle ? (p.breath > 0.35 ? -1 : 0) : 0;
    // A blow tips the body forward by 3, while gathering and being hit tip it back by 2 and 3.
    // Only the shoulders and head move sideways, since the hips stay at d.x.
    const double lean = d.hunch * H * 0.12 + p.strike * 3 - p.windup * 2 - p.hurt * 3;
    // Added to the hip's y, this lowers the body while the feet stay on the ground, so the legs
    // shorten like bent knees. On a win the dip ends once cheer reaches 0.8.
    const double crouch = p.windup * 1.5 + (p.cheer > 0 && p.cheer < 0.8 ? 1 : 0);
    const double hipX = d.x, hipY = G - legLen + crouch;
    // The shoulders hang off the hips and the head off the shoulders, so crouch, lean and hunch
    // carry through to the arms, the face and the hat.
    const double shoulderX = hipX + lean, shoulderY = hipY - H * 0.27 + rise + d.hunch * H * 0.05;
    const Pt headC = {shoulderX + lean * 0.3 + r * 0.15 + d.hunch * r * 0.6, shoulderY - r * 0.85 + d.hunch * r * 0.5 - p.hurt * 0.5};
    const Grip grip = gripOf(d.weapon);
    const double armLen = H * 0.3 * d.arms;
    // The floor of 1.2 keeps the arms of narrow figures from thinning to nothing.
    const double armR = std::max(1.2, tw * 0.17);
    const Pt backShoulder = {shoulderX - tw * 0.22, shoulderY + 2};
    const Pt frontShoulder = {shoulderX + tw * 0.18, shoulderY + 2};
    const double backDeg = armAngle(grip, p, false), frontDeg = armAngle(grip, p, true);
    const Rgb sleeve = d.outfit == Outfit::armour || d.outfit == Outfit::mail ? d.metal : d.top;

    // Behind everything: wings, tail, cape, the far arm and leg, long hair.
    if (d.wings) {
        // The wings beat once per cycle when idle and twice in other clips. Whole beats bring them
        // back to where they began when the cycle wraps round.
        const double flap = std::sin(p.cycle * 6.2832 * (p.clip == Clip::idle ? 1 : 2)) * 18 - p.windup * 20 + p.cheer * 15;
        for (int k = 0; k < 2; ++k) {
            Mask w = f.mask();
            const Pt root = {shoulderX - tw * 0.3 - k, shoulderY + 3};
            const double span = H * (d.leafWings ? 0.45 : 0.6);
            const double a = -150 + flap + k * 22;
            const Pt tip = along(root, a, span);
            const Pt mid = along(root, a - 35, span * 0.75);
            if (d.leafWings) {
                w.ellipse((root.x + tip.x) / 2, (root.y + tip.y) / 2, span * 0.45, span * 0.22);
                // Leaf wings are filled straight into the body at alpha 190, so they stay
                // see-through.
                f.body.fill(w, withAlphaRgb(k ? shadeRgb(d.wingColor, 0.8) : d.wingColor, 190));
            } else {
                w.poly({root, tip, mid, along(root, a - 60, span * 0.55), {root.x, root.y + 6}});
                f.part(w, k ? shadeRgb(d.wingColor, 0.8) : d.wingColor, 1);
                Mask bone = f.mask();
                bone.stroke(root.x, root.y, tip.x, tip.y, 0.8);
                f.part(bone, shadeRgb(d.wingColor, 1.15), 1);
            }
        }
    }
    if (d.tail) {
        Mask t = f.mask();
        const double sway = std::sin(p.cycle * 6.2832) * 2;
        const Pt a = {hipX - tw * 0.4, hipY - 1}, b = {hipX - tw * 1.1, hipY + 2 + sway}, c = {hipX - tw * 1.5, hipY - 5 + sway};
        t.path({a, b, c}, 0.9);
        t.poly({{c.x - 2, c.y}, {c.x + 1, c.y - 3}, {c.x + 2, c.y + 1}});
        f.part(t, d.tailColor, 1);
    }
    if (d.cape) {
        Mask c = f.mask();
        const double flow = p.strike * 2 + p.hurt * 2 - p.windup + std::sin(p.cycle * 6.2832) * 0.8;
        // Only the rear lower corner moves with flow. The shoulders and the front edge stay put,
        // so the cape swings from where it is fastened.
        c.poly({{shoulderX - tw * 0.45, shoulderY}, {shoulderX + tw * 0.1, shoulderY}, {hipX - tw * 0.1, G - 2.0}, {hipX - tw * 0.9 - flow, G - 1.0}});
        f.part(c, d.capeColor);
    }
    // Hat and hair come here for the parts that hang behind the body, and again after the head for
    // the parts in front.
    drawHat(f, d, p, headC, r, false);
    drawHair(f, d, headC, r, false);
    drawArm(f, d, backShoulder, backDeg, armLen, armR, false, sleeve);
    // Kept for later, because the off-hand item and the chain are drawn only once the trunk is
    // done.
    const Pt backHand = handOf(backShoulder, backDeg, armLen, false);

    // Legs and feet.
    const double stride = p.strike * 3 + p.windup * -1;
    const Pt backHip = {hipX - tw * 0.18, hipY}, frontHip = {hipX + tw * 0.18, hipY};
    const bool robe = d.outfit == Outfit::robe;
    if (!d.kneel) {
        // On a full strike the far foot slides back 1.8 while the near one steps forward 3. The
        // windup pulls the feet slightly together.
        const Pt backFoot = {hipX - tw * 0.35 - stride * 0.6 - p.cheer, static_cast<double>(G)};
        const Pt frontFoot = {hipX + tw * 0.35 + stride + p.cheer * 0.5, static_cast<double>(G)};
        const double legR = std::max(1.2, tw * 0.2);
        for (int k = 0; k < 2; ++k) {
            const Pt hip = k ? frontHip : backHip;
            const Pt foot = k ? frontFoot : backFoot;
            Mask leg = f.mask();
            leg.stroke(hip.x, hip.y, foot.x, foot.y - 2, legR);
            const Rgb lc = d.ribs ? d.skin : d.legsColor;
            // A robe hides the legs, so only the boots are painted.
            if (!robe) f.part(leg, k ? lc : shadeRgb(lc, 0.78), 1);
            Mask boot = f.mask();
            boot.ellipse(foot.x + 1, foot.y - 1.2, legR + 0.8, 1.6);
            boot.rect(static_cast<int>(foot.x - legR), static_cast<int>(foot.y - 3), static_cast<int>(legR * 2), 2);
            f.part(boot, k ? d.boots : shadeRgb(d.boots, 0.8), 1);
        }
    } else {
        // Kneeling: the shins lie along the ground.
        Mask shin = f.mask();
        // The first stroke is the thigh coming down from the hip and the second the shin along the
        // ground. The hips are already low because legLen was shortened.
        shin.stroke(hipX - tw * 0.2, hipY, hipX + tw * 0.6, G - 1.5, std::max(1.5, tw * 0.24));
        shin.stroke(hipX - tw * 0.2, G - 1.5, hipX + tw * 0.6, G - 1.5, std::max(1.5, tw * 0.22));
        f.part(shin, d.legsColor, 1);
    }

    // The trunk.
    Mask torso = f.mask();
    // The trunk, belly, skirt and coat tails all go into one mask before it is painted, so they
    // share one outline and the belt and cloth patterns below can use the whole shape.
    const double hipW = tw * (robe ? 0.55 : 0.48);
    torso.poly({{shoulderX - tw * 0.5, shoulderY + 1}, {shoulderX + tw * 0.5, shoulderY + 1}, {hipX + hipW, hipY + 1}, {hipX - hipW, hipY + 1}});
    torso.ellipse(shoulderX, shoulderY + 2, tw * 0.5, 2.5);
    if (d.belly) torso.ellipse(hipX + tw * 0.2, hipY - H * 0.1, tw * 0.55, H * 0.12);
    if (robe) {
        const double hem = G - 1;
        // The hem follows the stride, moving further at the front than at the back. The robe is
        // painted after the boots and covers whatever part of them it overlaps.
        torso.poly({{hipX - hipW, hipY - 1}, {hipX + hipW, hipY - 1}, {hipX + tw * 0.75 + stride * 0.5, hem}, {hipX - tw * 0.8 - stride * 0.3, hem}});
    }
    if (d.outfit == Outfit::coat || d.outfit == Outfit::straw)
        torso.poly({{hipX - hipW, hipY - 2}, {hipX + hipW, hipY - 2}, {hipX + hipW + 1, hipY + legLen * 0.55}, {hipX - hipW - 2, hipY + legLen * 0.6}});
    if (d.outfit == Outfit::rags)
        torso.poly({{hipX - hipW, hipY - 1}, {hipX + hipW, hipY - 1}, {hipX + hipW, hipY + 3}, {hipX + hipW * 0.3, hipY + 1.5}, {hipX - hipW * 0.2, hipY + 4}, {hipX - hipW, hipY + 2}});
    // The first match wins: metal outfits come before ribs, and ribs before bare skin. A figure
    // with ribs in mail therefore has a metal trunk with the ribs drawn over it.
    const Rgb torsoColor = d.outfit == Outfit::armour || d.outfit == Outfit::mail ? d.metal
                           : d.ribs ? rgb(0x2A2420) : d.outfit == Outfit::bare ? d.skin : d.top;
    f.part(torso, torsoColor, tw > 12 ? 3 : 2);
    switch (d.outfit) {
    case Outfit::mail:
        // This darkens pixels whose x and y are both even, one in four, which reads as rings at
        // this size.
        f.body.pattern(torso, withAlphaRgb(shadeRgb(d.metal, 0.6), 200), [](int x, int y) { return (x + y) % 2 == 0 && y % 2 == 0; });
        break;
    case Outfit::armour: {
        Mask plate = f.mask();
        plate.stroke(shoulderX - tw * 0.1, shoulderY + 4, hipX, hipY - 3, 0.5);
        f.flat(plate, withAlphaRgb(shadeRgb(d.metal, 1.35), 200));
        break;
    }
    case Outfit::fatigues:
        // Halving x and y first makes the blotches 2 by 2 pixels. One block in seven along each
        // row is darkened, and the row term shifts them so that they do not line up in columns.
        f.body.pattern(torso, withAlphaRgb(shadeRgb(d.top, 0.7), 200), [](int x, int y) { return ((x / 2) * 5 + (y / 2) * 3) % 7 == 0; });
        break;
    case Outfit::straw:
        // Loose strands hang 3 pixels below the coat's lower edge. They start from the same 0.55
        // of the leg that shapes the coat above, so the two need to change together.
        for (int k = 0; k < 4; ++k) {
            Mask s = f.mask();
            s.stroke(hipX - hipW + k * 2, hipY + legLen * 0.55, hipX - hipW + k * 2 - 1, hipY + legLen * 0.55 + 3, 0.5);
            f.flat(s, rgb(0xE8C860));
        }
        break;
    case Outfit::uniform: {
        Mask tie = f.mask();
        tie.stroke(shoulderX + tw * 0.2, shoulderY + 3, hipX + tw * 0.22, hipY - 4, 0.6);
        f.flat(tie, rgb(0x1A1E28));
        f.dot(shoulderX - tw * 0.1, shoulderY + 5, rgb(0xE0C040));
        break;
    }
    default: break;
    }
    if (d.ribs) {
        for (int k = 0; k < 4; ++k) {
            Mask rib = f.mask();
            const double y = shoulderY + 3 + k * 2.5;
            rib.stroke(shoulderX - tw * 0.35, y, shoulderX + tw * 0.4, y + 0.5, 0.5);
            f.flat(rib, rgb(0xE0D8C0));
        }
    }
    // Belt.
    if (d.outfit != Outfit::robe && d.outfit != Outfit::bare && !d.ribs) {
        Mask belt = f.mask();
        belt.rect(static_cast<int>(hipX - hipW), static_cast<int>(hipY - 2), static_cast<int>(hipW * 2) + 1, 2);
        // The belt is a plain rectangle wider than a tilted waist may be, so it is trimmed to the
        // trunk.
        belt.keepOnly(torso);
        f.part(belt, d.trim, 0);
    } else if (robe) {
        Mask sash = f.mask();
        sash.rect(static_cast<int>(hipX - hipW), static_cast<int>(hipY - 3), static_cast<int>(hipW * 2) + 1, 1);
        sash.keepOnly(torso);
        f.flat(sash, d.trim);
    }
    // Only the near shoulder gets a plate. The near arm is drawn later and covers the part it
    // overlaps.
    if (d.pauldrons) {
        Mask pd = f.mask();
        pd.ellipse(frontShoulder.x, frontShoulder.y - 0.5, tw * 0.32, tw * 0.24);
        f.part(pd, d.metal, 1);
    }
    if (d.chains > 0) {
        // The far chain hangs from the far hand to the ground but is drawn after the trunk, so it
        // passes in front of the legs.
        drawChainLinks(f, backHand, {backHand.x - 3, static_cast<double>(G - 1)}, d.metal);
    }

    // Head, then the near arm with its weapon.
    drawHead(f, d, p, headC, r);
    // The hair has to follow the head and the hat the hair, or a hat would have hair painted
    // across it.
    drawHair(f, d, headC, r, true);
    drawHat(f, d, p, headC, r, true);
    // Horns come after the hat so that they stand out in front of it.
    if (d.horns && d.head != Head::imp) {
        for (int k = 0; k < 2; ++k) {
            Mask horn = f.mask();
            const double hx = headC.x - r * 0.5 + k * r * 0.7;
            horn.taper(hx, headC.y - r * 0.7, hx - 2 + k, headC.y - r * 1.7, 1.3, 0.3);
            f.part(horn, rgb(0x5A5048), 1);
        }
    }
    // A shield is moved forward by 0.7 of the trunk's width so that it covers the chest instead of
    // hanging at the far hand.
    drawOffHand(f, d, p, {backHand.x + (d.off == OffHand::shield ? tw * 0.7 : 0), backHand.y});

    // The fist's place is worked out before the arm is painted because the bow is drawn first and
    // needs it.
    const Pt hand = handOf(frontShoulder, frontDeg, armLen, true);
    const double wDeg = weaponAngle(grip, p, frontDeg);
    // A bow goes under the fist so the hand closes round it. Other weapons are painted over the
    // fist.
    const bool weaponBehindArm = d.weapon == Weapon::bow;
    if (weaponBehindArm) drawWeapon(f, d, p, hand, wDeg);
    drawArm(f, d, frontShoulder, frontDeg, armLen, armR, true, sleeve);
    if (!weaponBehindArm) drawWeapon(f, d, p, hand, wDeg);
    if (d.chains > 0) drawChainLinks(f, hand, {hand.x + 2, static_cast<double>(G - 1)}, d.metal);
    // The trail appears only as a blow lands, and not for bows or for the staff-like weapons,
    // which show an arrow or a charge instead. It sweeps from 150, above the shoulder, down to 60,
    // so 60 is its bright end.
    if (p.strike > 0.9 && d.weapon != Weapon::bow && d.weapon != Weapon::staff && d.weapon != Weapon::scepter &&
        d.weapon != Weapon::candle && d.weapon != Weapon::boneStaff) {
        drawSlashSmear(f, frontShoulder, armLen + 6 * d.weaponSize, 150, 60, rgb(0xFFF8E0));
    }
    // This has to come last, because it recolours the finished body and whatever was painted into
    // it.
    if (d.ghost) {
        // Moonlit and see-through, but still solid enough to read.
        f.body.tint(rgb(0xB8D8F0), 0.35);
        Raster& b = f.body;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x) {
                const Rgb c = b.at(x, y);
                // Clear pixels are left alone. Giving them alpha 200 too would turn the empty
                // background into a visible block around the figure.
                if (alphaOf(c) > 0) b.put(x, y, withAlphaRgb(c, 200));
            }
    }
}

}  // namespace art
