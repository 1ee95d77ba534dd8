// One icon per item of assets/data/items.json, at the item's own icon path or
// the default one. Icons are 28 pixels square: the inventory rows show them at
// 28, the item popup at 56, so both stay whole multiples. Each item gets a
// drawing of what its name says; an item added later without one falls back
// to a picture of its type, so no inventory row ever shows an emoji.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "art/figure.h"
#include "art/plans.h"
#include "art/world_files.h"

namespace art {

namespace {

// Side of the icon frame in pixels. The drawings below use literal coordinates for a 28 pixel
// square with y growing downward, so changing this number resizes the canvas without rescaling
// them; apart from the canvas, just the clipping rectangles read it.
constexpr int kIcon = 28;
using Icon = std::function<void(Figure&)>;

// One light for all the icons, so their ramps and outlines match. The static is built on the first
// call and lives until exit, which makes returning a reference sound. The initialiser is
// positional: outline, shadow, light, glow.
const Family& iconLight() {
    static const Family f{rgb(0x140E0A), rgb(0x2A2040), rgb(0xFFF0D0), rgb(0xFFE080)};
    return f;
}

// A highlight of two pixels, full white and a fainter one down and to the right. Both go to the
// light layer, so they get no outline and end up above the body whatever is painted after this
// call.
void shine(Figure& f, double x, double y) {
    f.glowDot(x, y, rgb(0xFFFFFF));
    f.glowDot(x + 1, y + 1, withAlphaRgb(rgb(0xFFFFFF), 120));
}

// --- Shapes shared by several items -------------------------------------------

void blade(Figure& f, Rgb steel, Rgb grip, Rgb guard, double length, double width, bool curved = false) {
    // Diagonal from the lower left (grip) to the upper right (point).
    const Pt hilt = {7, 21}, g = {9.5, 18.5};
    // 0.7071 is the cosine of 45 degrees, so length is measured along the diagonal from the guard,
    // and y is subtracted because up is smaller. Length 16 moves 11.3 each way and puts the point
    // near (20.8, 7.2); length 10 stops near (16.6, 11.4).
    const Pt tip = {g.x + length * 0.7071, g.y - length * 0.7071};
    Mask b = f.mask();
    if (curved) b.poly({g, {tip.x - 1, tip.y + 3}, tip, {g.x + width, g.y + 1}});
    else b.taper(g.x, g.y, tip.x, tip.y, width, 0.6);
    f.part(b, steel, 1);
    Mask edge = f.mask();
    // The lit edge starts and stops one diagonal step inside the blade, so the bright line does
    // not run past the point or into the guard.
    edge.stroke(g.x + 1, g.y - 1, tip.x - 1, tip.y + 1, 0.5);
    f.flat(edge, withAlphaRgb(shadeRgb(steel, 1.4), 200));
    Mask cross = f.mask();
    // Runs along (1, 1), at right angles to the blade's (1, -1). It is painted after the blade so
    // that it covers the blade's root.
    cross.stroke(g.x - 3, g.y - 3, g.x + 3, g.y + 3, 1.0);
    f.part(cross, guard, 0);
    Mask handle = f.mask();
    // Continues the blade's own diagonal backward, from (8.5, 19.5) down to (5, 23). The pommel
    // comes last and sits over the far end of it.
    handle.stroke(hilt.x - 2, hilt.y + 2, g.x - 1, g.y + 1, 1.1);
    f.part(handle, grip, 0);
    Mask pommel = f.mask();
    pommel.circle(hilt.x - 2.5, hilt.y + 2.5, 1.4);
    f.part(pommel, guard, 0);
}

// Builds a container from the outside in: glass, then liquid cut to the inside of the glass, the
// bright surface row, the neck and the cork. Keep shape within 0 to 3: the switch draws any other
// value as a jar, but the cork and the highlight test for 3 itself.
void bottle(Figure& f, Rgb liquid, Rgb glass, int shape) {
    // 0 round flask, 1 tall bottle, 2 small vial, 3 jar
    Mask body = f.mask();
    Mask neck = f.mask();
    double liquidTop = 14;
    // Each case sets the outline, the neck and the row where the liquid starts. The neck reaches
    // or overlaps the top of the body, so the two read as one vessel: the round flask begins at y
    // 9.5 and its neck fills rows 5 to 10.
    switch (shape) {
    case 0:
        body.circle(14, 17, 7.5);
        neck.rect(12, 5, 4, 6);
        liquidTop = 14;
        break;
    case 1:
        body.rect(9, 11, 10, 14);
        body.ellipse(14, 11, 5, 2.5);
        neck.rect(12, 4, 4, 6);
        liquidTop = 14;
        break;
    case 2:
        body.rect(10, 8, 8, 16);
        body.ellipse(14, 24, 4, 1.5);
        neck.rect(11, 5, 6, 3);
        liquidTop = 12;
        break;
    default:
        body.rect(7, 10, 14, 14);
        body.ellipse(14, 24, 7, 1.5);
        neck.rect(8, 7, 12, 3);
        liquidTop = 13;
        break;
    }
    f.part(body, glass, 1);
    // The liquid begins as a copy of the body and loses the rows above liquidTop. With a level of
    // 14, rows 0 to 13 go and row 14 is the first wet one.
    Mask fill = body;
    Mask above = f.mask();
    above.rect(0, 0, kIcon, static_cast<int>(liquidTop));
    fill.cut(above);
    // A pixel survives both shifts only if its left and right neighbours belong to the body, which
    // leaves one column of glass showing on each side. In the straight part of the vial the body
    // spans columns 10 to 17 and the liquid 11 to 16. Nothing is trimmed at the bottom.
    Mask inset = body.shifted(1, 0);
    inset.keepOnly(body.shifted(-1, 0));
    fill.keepOnly(inset);
    f.part(fill, liquid, 1);
    Mask surface = f.mask();
    surface.rect(0, static_cast<int>(liquidTop), kIcon, 1);
    // Clipped to the finished liquid mask, so this must follow the trimming above; otherwise the
    // bright row would cross the glass and the empty frame beside it.
    surface.keepOnly(fill);
    f.flat(surface, shadeRgb(liquid, 1.4));
    f.part(neck, shadeRgb(glass, 0.9), 0);
    Mask cork = f.mask();
    // The cork has to move with the neck: on the flask it fills rows 2 to 4 and the neck starts at
    // 5, on the jar it fills rows 5 to 7 and the neck starts at 7. A neck placed lower would leave
    // a gap.
    if (shape == 3) cork.rect(7, 5, 14, 3);
    else cork.rect(12, shape == 2 ? 3 : 2, 4, 3);
    f.part(cork, rgb(0xA07040), 0);
    shine(f, shape == 3 ? 9 : 10, shape == 2 ? 11 : 13);
}

// The shaft, teeth and bow are gathered into one mask and painted once, so the key is shaded as a
// single piece of metal with no seam where the parts meet.
void keyShape(Figure& f, Rgb metal, int bow) {
    // bow: 0 ring, 1 stag, 2 sigil, 3 crude loop
    Mask k = f.mask();
    k.stroke(11, 14, 24, 14, 1.1);
    k.rect(20, 14, 2, 5);
    k.rect(23, 14, 2, 4);
    Mask ring = f.mask();
    // The bow reaches x 12, or 11.5 for the crude loop, and the shaft starts at 11, so the two
    // overlap. The crude loop also has a larger hole, which leaves its band 1.7 thick instead of
    // 2.8.
    ring.circle(7, 14, bow == 3 ? 4.5 : 5);
    Mask hole = f.mask();
    hole.circle(7, 14, bow == 3 ? 2.8 : 2.2);
    // The hole is cut before the antlers, the peak and the shaft are added, so it can take nothing
    // away from them.
    ring.cut(hole);
    if (bow == 1) {
        ring.stroke(4, 9, 2, 5, 0.6);
        ring.stroke(9, 9, 11, 5, 0.6);
        ring.stroke(3, 6, 1, 6, 0.5);
        ring.stroke(10, 6, 12, 6, 0.5);
    }
    if (bow == 2) ring.poly({{5, 8}, {7, 5}, {9, 8}});
    k.unite(ring);
    f.part(k, metal, 1);
    // The string is a flat colour laid on after the metal, so it crosses the loop and does not
    // take part in its shading.
    if (bow == 3) {
        Mask str = f.mask();
        str.path({{4, 18}, {2, 23}, {6, 25}, {9, 19}}, 0.5);
        f.flat(str, rgb(0xC8B890));
    }
}

void card(Figure& f, Rgb stripe) {
    Mask c = f.mask();
    c.rect(4, 8, 20, 13);
    f.part(c, rgb(0xE8E8E0), 1);
    Mask s = f.mask();
    s.rect(4, 10, 20, 3);
    f.flat(s, stripe);
    Mask photo = f.mask();
    photo.rect(6, 14, 5, 5);
    f.flat(photo, rgb(0x8A8A90));
    for (int k = 0; k < 3; ++k) {
        Mask line = f.mask();
        // The lines start at the same column and shrink as they go down: 8, 6 and 4 pixels wide on
        // rows 15, 17 and 19.
        line.rect(13, 15 + k * 2, 8 - k * 2, 1);
        f.flat(line, rgb(0x5A5A60));
    }
    // Covers rows 14 and 15 and is painted after the text, so it hides the right end of the first
    // line, which reaches column 20.
    Mask chip = f.mask();
    chip.rect(18, 14, 3, 2);
    f.flat(chip, rgb(0xD8B040));
}

void book(Figure& f, Rgb cover, Rgb trim, bool open = false) {
    if (open) {
        Mask l = f.mask();
        l.poly({{3, 8}, {14, 10}, {14, 23}, {3, 21}});
        Mask r = f.mask();
        r.poly({{14, 10}, {25, 8}, {25, 21}, {14, 23}});
        f.part(l, rgb(0xF0E4C8), 1);
        f.part(r, rgb(0xE8DCC0), 1);
        for (int k = 0; k < 4; ++k) {
            Mask line = f.mask();
            line.stroke(5, 12 + k * 2.5, 12, 13.5 + k * 2.5, 0.5);
            line.stroke(16, 13.5 + k * 2.5, 23, 12 + k * 2.5, 0.5);
            f.flat(line, rgb(0x6A5A48));
        }
        Mask spine = f.mask();
        spine.poly({{2, 21}, {14, 24}, {26, 21}, {26, 22}, {14, 25}, {2, 22}});
        f.part(spine, cover, 0);
        return;
    }
    // The pages sit two pixels right of the cover and one below it, and are painted first. The
    // cover then hides all but columns 21 and 22 and row 23, which read as the page edges of a
    // closed book.
    Mask pages = f.mask();
    pages.rect(8, 6, 15, 18);
    f.part(pages, rgb(0xF0E4C8), 0);
    Mask c = f.mask();
    c.rect(6, 5, 15, 18);
    f.part(c, cover, 1);
    Mask spine = f.mask();
    // The spine is a darker copy of the cover colour over its first three columns, so a caller
    // picks one cover colour and gets both.
    spine.rect(6, 5, 3, 18);
    f.part(spine, shadeRgb(cover, 0.75), 0);
    Mask t = f.mask();
    t.rect(11, 9, 7, 4);
    f.flat(t, trim);
}

// Picks an outline by cut, shades it, then adds facet lines unless the stone is a cabochon. Any
// cut other than 0 or 1 gives the brilliant.
void gem(Figure& f, Rgb c, int cut) {
    Mask g = f.mask();
    if (cut == 0) g.poly({{14, 4}, {23, 12}, {14, 25}, {5, 12}});               // diamond
    else if (cut == 1) g.ellipse(14, 15, 8, 9);                                  // cabochon
    else g.poly({{9, 5}, {19, 5}, {24, 12}, {14, 25}, {4, 12}});                 // brilliant
    f.part(g, c, 2);
    if (cut != 1) {
        Mask facet = f.mask();
        facet.path({{5, 12}, {24, 12}}, 0.5);
        facet.path({{9, 5}, {11, 12}, {14, 25}}, 0.5);
        facet.path({{19, 5}, {17, 12}, {14, 25}}, 0.5);
        // One set of facet lines serves both angular cuts. It is drawn for the brilliant, whose
        // corners include (9, 5); that point lies outside the diamond, so without this clip the
        // lines would stick out past its sloping sides.
        facet.keepOnly(g);
        f.flat(facet, withAlphaRgb(shadeRgb(c, 1.5), 180));
    }
    // This one spot falls inside all three outlines. The tightest is the diamond, whose left edge
    // at y 8 is at x 9.5, so moving the highlight further left would put it off the stone.
    shine(f, 10, 8);
}

void ringShape(Figure& f, Rgb band, Rgb stone) {
    Mask r = f.mask();
    r.ellipse(14, 17, 8, 7);
    Mask hole = f.mask();
    // The hole is centred half a pixel lower than the band and is flatter, which makes the band 3
    // thick at the top under the stone, but 2 at the bottom and 2.5 at the sides.
    hole.ellipse(14, 17.5, 5.5, 4.5);
    r.cut(hole);
    f.part(r, band, 1);
    Mask s = f.mask();
    // The stone spans y 6 to 12 and the band starts at y 10, so the stone must be painted second
    // to look set into it.
    s.ellipse(14, 9, 3.5, 3);
    f.part(s, stone, 1);
    shine(f, 13, 8);
}

// Each style paints its own layers from back to front, and a style other than 0, 1 or 2 gives the
// purse. The mask b is filled by the chosen branch, so it is empty until then.
void bag(Figure& f, Rgb c, int style) {
    // 0 satchel, 1 backpack, 2 sack, 3 drawstring purse
    Mask b = f.mask();
    if (style == 0) {
        b.rect(5, 11, 18, 13);
        Mask strap = f.mask();
        // The strap ends at y 12, one row inside the satchel, and is painted before it, so the bag
        // hides the ends and the strap seems to come from behind.
        strap.path({{6, 12}, {10, 3}, {18, 3}, {22, 12}}, 1.0);
        f.part(strap, shadeRgb(c, 0.8), 0);
        f.part(b, c, 2);
        Mask flap = f.mask();
        flap.poly({{5, 11}, {23, 11}, {21, 17}, {7, 17}});
        f.part(flap, shadeRgb(c, 1.1), 1);
        f.dot(14, 16, rgb(0xC8A040));
        Mask crack = f.mask();
        crack.path({{9, 5}, {10, 6}, {9, 7}}, 0.5);
        f.flat(crack, rgb(0x3A2010));
    } else if (style == 1) {
        b.rect(6, 6, 16, 19);
        b.ellipse(14, 7, 8, 4);
        f.part(b, c, 2);
        Mask pocket = f.mask();
        pocket.rect(9, 15, 10, 7);
        f.part(pocket, shadeRgb(c, 0.85), 1);
        Mask frame = f.mask();
        // The two poles stand at the left and right edges of the pack and are painted after the
        // pack and pocket, so the pack's shading does not cover them.
        frame.stroke(6, 5, 6, 25, 0.7);
        frame.stroke(22, 5, 22, 25, 0.7);
        f.part(frame, rgb(0xB08858), 0);
        Mask roll = f.mask();
        roll.ellipse(14, 4, 7, 2);
        f.part(roll, rgb(0x5A6A4A), 0);
    } else if (style == 2) {
        b.ellipse(14, 17, 10, 8);
        b.poly({{10, 10}, {18, 10}, {20, 5}, {8, 5}});
        f.part(b, c, 2);
        // Specks plus two seams, one along column 11 and one along row 19. A pixel such as (14,
        // 15) is a speck because 42 + 75 = 117 is a multiple of 13. The colour is derived from the
        // sack's, so it follows c.
        f.body.pattern(b, withAlphaRgb(shadeRgb(c, 0.65), 200), [](int x, int y) { return (x * 3 + y * 5) % 13 == 0 || x == 11 || y == 19; });
        Mask tie = f.mask();
        // Sits on rows 9 and 10, where the flared mouth ends and the round part begins, and so
        // hides the join between the two shapes.
        tie.rect(8, 9, 12, 2);
        f.flat(tie, rgb(0x6A5030));
    } else {
        b.ellipse(14, 18, 9, 7);
        b.poly({{11, 11}, {17, 11}, {20, 5}, {8, 5}});
        f.part(b, c, 2);
        Mask tie = f.mask();
        tie.rect(10, 10, 8, 2);
        f.flat(tie, rgb(0xE8C040));
        // Four sparks in a zigzag, at x 10, 13, 16 and 19 with y going 16, 19, 16, 19. They belong
        // to the light layer, so the outline ignores them.
        for (int k = 0; k < 4; ++k) f.glowDot(10 + k * 3, 16 + (k % 2) * 3, rgb(0xFFF4C0));
    }
}

// A disc with a darker groove just inside its edge. The groove lies between r - 2.5 and r - 1.5,
// so radius 10 gives a ring from 7.5 to 8.5. Keep r above 2.5, or the inner circle gets a negative
// radius.
void coin(Figure& f, Rgb c, double x, double y, double r) {
    Mask m = f.mask();
    m.circle(x, y, r);
    f.part(m, c, 1);
    Mask rim = f.mask();
    rim.circle(x, y, r - 1.5);
    Mask in = f.mask();
    in.circle(x, y, r - 2.5);
    rim.cut(in);
    f.flat(rim, withAlphaRgb(shadeRgb(c, 0.7), 200));
}

void amulet(Figure& f, Rgb chain, Rgb stone, int style) {
    Mask c = f.mask();
    // The two halves of the chain mirror each other about x 14 and stop beside the top of the
    // pendant. The stone is painted later, so the round one, which starts at y 11.5, covers their
    // ends.
    c.path({{6, 3}, {8, 10}, {12, 14}}, 0.5);
    c.path({{22, 3}, {20, 10}, {16, 14}}, 0.5);
    f.flat(c, chain);
    Mask s = f.mask();
    if (style == 0) s.circle(14, 18, 6.5);
    else s.poly({{14, 12}, {18, 18}, {14, 26}, {10, 18}});
    f.part(s, stone, 1);
    if (style == 0) {
        Mask eye = f.mask();
        eye.ellipse(14, 18, 4, 2);
        f.flat(eye, rgb(0xF0F0F0));
        Mask pupil = f.mask();
        pupil.circle(14, 18, 1.4);
        f.flat(pupil, rgb(0x2050A0));
        Mask lid = f.mask();
        // Painted last of the eye parts, as one dark row across the middle of both the white and
        // the pupil.
        lid.rect(10, 18, 9, 1);
        f.flat(lid, rgb(0x303848));
    } else {
        shine(f, 13, 15);
    }
}

// Two thick strokes that share the point (14, 13). The second is painted over the first, so b wins
// wherever their ends overlap, and swapping the two calls would move the seam.
void pill(Figure& f, Rgb a, Rgb b) {
    Mask l = f.mask();
    l.stroke(8, 19, 14, 13, 4);
    Mask r = f.mask();
    r.stroke(14, 13, 20, 7, 4);
    f.part(l, a, 1);
    f.part(r, b, 1);
    shine(f, 9, 16);
}

// --- Every item's own picture ---------------------------------------------------

std::map<std::string, Icon> itemIcons() {
    // Keyed by item id, spelled exactly as in the data file: the lookup does not change case.
    // Assigning a key twice keeps the later drawing. The lambdas capture nothing, so they can be
    // copied and called at any later time.
    std::map<std::string, Icon> m;
    // Weapons.
    m["traveler_knife"] = [](Figure& f) { blade(f, rgb(0xB8BCC4), rgb(0x6A4A2A), rgb(0x8A6A4A), 10, 1.6); };
    m["iron_sword"] = [](Figure& f) { blade(f, rgb(0xC8CCD4), rgb(0x5A3A2A), rgb(0xB08A40), 16, 1.8); };
    m["goblin_cleaver"] = [](Figure& f) {
        Mask b = f.mask();
        b.poly({{9, 4}, {22, 4}, {22, 17}, {12, 17}, {9, 12}});
        f.part(b, rgb(0x9A9890), 1);
        // The specks repeat every 11 columns and move two columns left with each row down, since 7
        // * -2 + 3 = -11. That gives an even scatter with no random numbers, so the picture is the
        // same on each run.
        f.body.pattern(b, withAlphaRgb(rgb(0x7A4A2A), 200), [](int x, int y) { return (x * 7 + y * 3) % 11 == 0; });
        for (int k = 0; k < 3; ++k) f.dot(19.0, 7.0 + k * 4, rgb(0x3A3A3A));
        Mask h = f.mask();
        h.stroke(15, 17, 15, 25, 1.4);
        f.part(h, rgb(0xE8DCC0), 0);
    };
    m["crystal_blade"] = [](Figure& f) {
        blade(f, rgb(0x70C8F0), rgb(0x4A5A7A), rgb(0xA8E8F8), 16, 2.0);
        // Both sparks sit on the blade's axis, where x + y = 28, one about halfway up and one at
        // the point. They have to be moved by hand if the length of 16 changes.
        f.glowDot(17, 11, rgb(0xFFFFFF));
        f.glowDot(21, 7, rgb(0xC8F8FF));
    };
    m["dragonbane_spear"] = [](Figure& f) {
        Mask s = f.mask();
        s.stroke(4, 24, 19, 9, 0.9);
        f.part(s, rgb(0x6A4A30), 0);
        Mask h = f.mask();
        // Three polygons share the corner (18, 10) and go into one mask, so the head is shaded as
        // one piece. It is painted after the shaft and covers the shaft's end at (19, 9).
        h.poly({{18, 10}, {25, 3}, {21, 12}});
        h.poly({{18, 10}, {16, 7}, {17, 11}});
        h.poly({{18, 10}, {21, 12}, {19, 13}});
        f.part(h, rgb(0x4A4A58), 1);
        f.glowDot(23, 5, rgb(0xE0E0F0));
    };
    m["stun_baton"] = [](Figure& f) {
        Mask b = f.mask();
        b.stroke(6, 22, 20, 8, 1.8);
        f.part(b, rgb(0x30343C), 1);
        Mask grip = f.mask();
        grip.stroke(5, 23, 9, 19, 2.0);
        f.part(grip, rgb(0x1A1A1E), 0);
        for (int k = 0; k < 6; ++k) {
            // Six sparks round the tip, 60 degrees apart and alternating between 3 and 4.5 pixels
            // out. The first, at 15 degrees, is almost straight down, since 0 points down: it
            // works out at (21.8, 9.9) and lights pixel (21, 9).
            const Pt s = along({21, 7}, k * 60 + 15, 3 + (k % 2) * 1.5);
            f.glowDot(s.x, s.y, rgb(0x90E0FF));
        }
    };
    m["woodcutter_axe"] = [](Figure& f) {
        Mask h = f.mask();
        h.stroke(7, 24, 18, 6, 1.1);
        f.part(h, rgb(0x8A5A32), 0);
        Mask head = f.mask();
        head.poly({{14, 8}, {20, 4}, {25, 9}, {23, 15}, {17, 13}});
        f.part(head, rgb(0xB0B4BC), 1);
        Mask edge = f.mask();
        // Retraces three corners of the head polygon above, so a change to the blade's outline has
        // to be made in both places.
        edge.path({{20, 4}, {25, 9}, {23, 15}}, 0.5);
        f.flat(edge, rgb(0xF0F4F8));
    };
    // Armour.
    m["patched_cloak"] = [](Figure& f) {
        Mask c = f.mask();
        c.poly({{10, 4}, {18, 4}, {24, 24}, {4, 24}});
        f.part(c, rgb(0x7A7A80), 2);
        Mask hood = f.mask();
        hood.ellipse(14, 6, 5, 3);
        f.part(hood, rgb(0x6A6A70), 1);
        Mask p1 = f.mask();
        // The patches use part, not flat, so each is shaded as a piece of cloth of its own instead
        // of lying on the cloak like a printed mark.
        p1.rect(8, 14, 4, 4);
        f.part(p1, rgb(0x8A6A4A), 0);
        Mask p2 = f.mask();
        p2.rect(16, 18, 4, 3);
        f.part(p2, rgb(0x5A6A7A), 0);
        f.dot(14.0, 9.0, rgb(0xC8A040));
    };
    m["leather_jerkin"] = [](Figure& f) {
        Mask v = f.mask();
        v.poly({{8, 5}, {12, 5}, {14, 9}, {16, 5}, {20, 5}, {23, 10}, {21, 24}, {7, 24}, {5, 10}});
        f.part(v, rgb(0x8A5A32), 2);
        Mask lace = f.mask();
        // Starts one pixel below the bottom of the neckline, which the outline above puts at (14,
        // 9).
        lace.stroke(14, 10, 14, 22, 0.5);
        f.flat(lace, rgb(0x3A2010));
        for (int k = 0; k < 3; ++k) f.dot(13.0, 12.0 + k * 3, rgb(0xD8B878));
    };
    m["riot_vest"] = [](Figure& f) {
        Mask v = f.mask();
        v.poly({{8, 4}, {12, 4}, {14, 8}, {16, 4}, {20, 4}, {23, 9}, {22, 24}, {6, 24}, {5, 9}});
        f.part(v, rgb(0x2A3040), 2);
        Mask plate = f.mask();
        plate.rect(8, 11, 12, 9);
        f.part(plate, rgb(0x3A4254), 1);
        Mask label = f.mask();
        label.rect(9, 14, 10, 2);
        f.flat(label, rgb(0xE8E8E0));
    };
    m["oak_shield"] = [](Figure& f) {
        Mask s = f.mask();
        s.circle(14, 14, 10);
        f.part(s, rgb(0x9A6A3A), 2);
        // Darkens columns 5, 10, 15 and 20 of the disc as gaps between planks. The metal rim is
        // painted after this and covers the ends of the lines.
        f.body.pattern(s, withAlphaRgb(rgb(0x6A4020), 200), [](int x, int) { return x % 5 == 0; });
        Mask rim = f.mask();
        rim.circle(14, 14, 10);
        Mask in = f.mask();
        in.circle(14, 14, 8.6);
        // Cutting a circle of 8.6 from one of 10 leaves a rim 1.4 wide. The outer radius repeats
        // the shield's own, so change both together.
        rim.cut(in);
        f.part(rim, rgb(0x8A8E98), 0);
        // The village's stag.
        Mask stag = f.mask();
        stag.ellipse(14, 16, 3, 2);
        stag.stroke(16, 15, 17, 11, 0.6);
        stag.path({{17, 11}, {15, 8}}, 0.5);
        stag.path({{17, 11}, {20, 8}}, 0.5);
        f.flat(stag, rgb(0xF0E0B0));
    };
    m["silk_mantle"] = [](Figure& f) {
        Mask c = f.mask();
        c.poly({{9, 4}, {19, 4}, {25, 22}, {14, 25}, {3, 22}});
        f.part(c, rgb(0xD8D8E0), 2);
        // Two sets of diagonals, each six pixels apart, cross into a lattice. The 28 keeps the
        // second sum above zero inside the frame and also shifts that set, as it is not a multiple
        // of 6: (14, 12) is lit because 14 - 12 + 28 = 30.
        f.body.pattern(c, withAlphaRgb(rgb(0x9A9AB0), 200), [](int x, int y) { return (x + y) % 6 == 0 || (x - y + 28) % 6 == 0; });
    };
    m["dwarven_mail"] = [](Figure& f) {
        Mask v = f.mask();
        v.poly({{7, 4}, {21, 4}, {25, 10}, {22, 12}, {21, 24}, {7, 24}, {6, 12}, {3, 10}});
        f.part(v, rgb(0x5A6070), 2);
        // Lights every second pixel on even rows and moves by one from one such row to the next:
        // row 4 takes even columns, row 6 odd ones. The stagger is what makes it look like linked
        // rings instead of stripes.
        f.body.pattern(v, withAlphaRgb(rgb(0x9AA0B0), 220), [](int x, int y) { return (x + (y / 2) % 2) % 2 == 0 && y % 2 == 0; });
        f.glowDot(14, 9, rgb(0x80D0FF));
    };
    m["knight_plate"] = [](Figure& f) {
        Mask h = f.mask();
        h.ellipse(14, 14, 9, 10);
        Mask low = f.mask();
        // The ellipse would reach down to y 24; removing everything from row 22 gives the helmet a
        // flat lower edge.
        low.rect(0, 22, kIcon, 6);
        h.cut(low);
        f.part(h, rgb(0xB8C0CC), 2);
        Mask slit = f.mask();
        slit.rect(7, 13, 14, 2);
        f.flat(slit, rgb(0x101018));
        Mask dent = f.mask();
        dent.stroke(16, 7, 18, 9, 0.5);
        f.flat(dent, rgb(0x7A808A));
        Mask plume = f.mask();
        plume.taper(14, 4, 20, 2, 1.6, 0.6);
        f.part(plume, rgb(0x4A6AA0), 0);
    };
    // Potions and tonics.
    m["lesser_potion"] = [](Figure& f) { bottle(f, rgb(0xD03030), rgb(0xC8D8E0), 0); };
    m["greater_potion"] = [](Figure& f) {
        bottle(f, rgb(0xE02850), rgb(0xD0E0E8), 0);
        f.glowDot(16, 18, rgb(0xFFB0C0));
        f.glowDot(12, 20, rgb(0xFFB0C0));
    };
    m["focus_draught"] = [](Figure& f) { bottle(f, rgb(0x60A8E8), rgb(0xD0E0E8), 2); };
    m["antidote"] = [](Figure& f) { bottle(f, rgb(0x50B040), rgb(0xC8D8C8), 1); };
    m["war_tonic"] = [](Figure& f) {
        bottle(f, rgb(0xE04020), rgb(0xD8D0C8), 1);
        // Bubbles at (12, 16), (15, 18), (12, 20) and (15, 22), all below row 14, where this
        // bottle's liquid begins.
        for (int k = 0; k < 4; ++k) f.glowDot(12.0 + (k % 2) * 3, 16.0 + k * 2, rgb(0xFFD0A0));
    };
    m["stoneskin_salve"] = [](Figure& f) {
        bottle(f, rgb(0x8A8A88), rgb(0x9A8A70), 3);
    };
    m["scp_500_pill"] = [](Figure& f) {
        pill(f, rgb(0xD8E0E8), rgb(0xC02A2A));
        // The sparks climb along the pill's own diagonal, at (9, 17), (11, 15) and (13, 13), and
        // so stay on the first, pale half.
        for (int k = 0; k < 3; ++k) f.glowDot(9.0 + k * 2, 17.0 - k * 2, rgb(0xF0F0FF));
    };
    // Food.
    m["bread"] = [](Figure& f) {
        Mask b = f.mask();
        b.ellipse(14, 16, 11, 7);
        f.part(b, rgb(0xC8883A), 2);
        for (int k = 0; k < 3; ++k) {
            Mask s = f.mask();
            s.stroke(8 + k * 5, 13, 10 + k * 5, 17, 0.6);
            f.flat(s, rgb(0xF0C878));
        }
        Mask cut = f.mask();
        // A pale, narrow ellipse over the right end, where the loaf reaches x 25, so that end
        // looks sliced. It comes after the crust and its scores because it must cover them.
        cut.ellipse(24, 16, 1.8, 5);
        f.flat(cut, rgb(0xF8E8C0));
    };
    m["honey_cake"] = [](Figure& f) {
        Mask c = f.mask();
        c.rect(5, 11, 18, 12);
        f.part(c, rgb(0xD8A050), 2);
        Mask top = f.mask();
        top.rect(5, 9, 18, 4);
        // The honey layer fills rows 9 to 12. These circles are centred below it and differ in
        // size, so they hang down as uneven drips, the longest to about y 15.8, and being in one
        // mask they share its shading.
        top.circle(8, 13, 1.5);
        top.circle(15, 14, 1.8);
        top.circle(21, 13, 1.4);
        f.part(top, rgb(0xF0B828), 1);
        shine(f, 9, 10);
    };
    m["honey_mead"] = [](Figure& f) {
        Mask b = f.mask();
        b.ellipse(14, 17, 8, 8);
        b.rect(11, 5, 6, 7);
        f.part(b, rgb(0xA86A40), 2);
        Mask wax = f.mask();
        wax.rect(10, 3, 8, 4);
        f.part(wax, rgb(0xC83030), 0);
        Mask label = f.mask();
        label.rect(9, 15, 10, 5);
        f.flat(label, rgb(0xF0E0B0));
        f.dot(14.0, 17.0, rgb(0x8A5A30));
    };
    m["fish"] = [](Figure& f) {
        Mask b = f.mask();
        b.ellipse(13, 14, 9, 5);
        b.poly({{20, 14}, {26, 8}, {26, 20}});
        f.part(b, rgb(0x9AB0C0), 2);
        // The limit at x 20 keeps the scales on the body, as the tail fin starts there. The eye is
        // dotted afterwards, so no scale can cover it.
        f.body.pattern(b, withAlphaRgb(rgb(0xD8E8F0), 200), [](int x, int y) { return (x + y) % 3 == 0 && x < 20; });
        f.dot(8.0, 12.0, rgb(0x101010));
        Mask fin = f.mask();
        fin.poly({{11, 9}, {16, 6}, {16, 10}});
        f.part(fin, rgb(0x7A90A0), 0);
    };
    m["glow_mushroom"] = [](Figure& f) {
        Mask stem = f.mask();
        stem.rect(12, 13, 5, 11);
        f.part(stem, rgb(0xE0E0D0), 1);
        Mask cap = f.mask();
        cap.ellipse(14, 12, 10, 6);
        Mask low = f.mask();
        // Takes away the lower half of the ellipse from row 14 down, leaving a dome. The stem
        // begins at row 13 and is painted first, so the cap overlaps it by a row and no gap shows.
        low.rect(0, 14, kIcon, 14);
        cap.cut(low);
        f.part(cap, rgb(0x60B0F0), 2);
        for (int k = 0; k < 5; ++k) f.glowDot(7.0 + k * 3.5, 9.0 + (k % 2) * 2, rgb(0xC0F0FF));
    };
    m["site_ration"] = [](Figure& f) {
        Mask p = f.mask();
        p.rect(5, 6, 18, 17);
        f.part(p, rgb(0xB8BCC0), 2);
        Mask label = f.mask();
        label.rect(7, 10, 14, 5);
        f.flat(label, rgb(0xE8E0C0));
        Mask text = f.mask();
        text.rect(8, 12, 12, 1);
        f.flat(text, rgb(0x3A3A3A));
        // The sad face in marker.
        f.dot(11.0, 17.0, rgb(0x202020));
        f.dot(16.0, 17.0, rgb(0x202020));
        Mask frown = f.mask();
        // The middle points are one row higher than the ends. As y grows downward, that turns the
        // mouth down.
        frown.path({{11, 21}, {13, 20}, {15, 20}, {17, 21}}, 0.5);
        f.flat(frown, rgb(0x202020));
    };
    m["scp_261_snack"] = [](Figure& f) {
        Mask w = f.mask();
        // The body and its two twisted ends meet along x 8 and x 20 in one mask, so the stripes
        // run across all three without a break.
        w.rect(8, 10, 12, 8);
        w.poly({{8, 10}, {3, 7}, {3, 21}, {8, 18}});
        w.poly({{20, 10}, {25, 7}, {25, 21}, {20, 18}});
        f.part(w, rgb(0xE050A0), 1);
        f.body.pattern(w, withAlphaRgb(rgb(0x50D0F0), 230), [](int x, int y) { return (x + y) % 4 == 0; });
        shine(f, 10, 11);
    };
    // Bags.
    m["bag_starter"] = [](Figure& f) { bag(f, rgb(0x8A5A32), 0); };
    m["traveler_pack"] = [](Figure& f) { bag(f, rgb(0x9A8A5A), 1); };
    m["goblin_sack"] = [](Figure& f) { bag(f, rgb(0x8A7A4A), 2); };
    m["bag_of_holding"] = [](Figure& f) { bag(f, rgb(0x6A3A9A), 3); };
    // Rings and amulets.
    m["health_ring"] = [](Figure& f) { ringShape(f, rgb(0xE0A090), rgb(0xE84060)); };
    m["ember_ring"] = [](Figure& f) {
        ringShape(f, rgb(0xC89840), rgb(0xFF6020));
        // Three sparks on rows 4 and 5, just above the stone, whose top is at y 6. Lower ones
        // would disappear into its bright colour.
        f.glowDot(14, 5, rgb(0xFFC040));
        f.glowDot(12, 4, rgb(0xFF9020));
        f.glowDot(16, 4, rgb(0xFF9020));
    };
    m["ward_amulet"] = [](Figure& f) { amulet(f, rgb(0x9A8A70), rgb(0x6A7A8A), 0); };
    m["frost_charm"] = [](Figure& f) {
        amulet(f, rgb(0xD0D8E8), rgb(0xB0E8FF), 1);
        f.glowDot(20, 20, rgb(0xE0F8FF));
        f.glowDot(8, 22, rgb(0xE0F8FF));
    };
    m["scp_035_mask"] = [](Figure& f) {
        Mask mask = f.mask();
        mask.ellipse(14, 14, 9, 11);
        f.part(mask, rgb(0xC02A2A), 2);
        Mask mouth = f.mask();
        // The same kind of curve as the ration's face, but with its middle two rows below the
        // ends, so this mouth smiles.
        mouth.path({{9, 19}, {12, 21}, {16, 21}, {19, 19}}, 0.6);
        f.flat(mouth, rgb(0x3A0A0A));
        Mask brow = f.mask();
        brow.stroke(8, 10, 12, 11, 0.5);
        brow.stroke(16, 11, 20, 10, 0.5);
        f.flat(brow, rgb(0x5A0A0A));
        shine(f, 10, 6);
    };
    // Scrolls, runes, books.
    m["focus_rune"] = [](Figure& f) {
        Mask t = f.mask();
        t.poly({{6, 5}, {22, 4}, {23, 23}, {5, 24}});
        f.part(t, rgb(0x5A6070), 2);
        Mask r = f.mask();
        r.path({{14, 8}, {14, 20}}, 0.6);
        r.path({{10, 11}, {14, 14}, {18, 11}}, 0.6);
        r.path({{11, 19}, {17, 17}}, 0.5);
        // The rune is light and not paint: it goes to the second layer, gets no ramp and no
        // outline, and lies over the stone's shading.
        f.glowFill(r, rgb(0x80E0FF));
    };
    m["magic_scroll"] = [](Figure& f) {
        Mask s = f.mask();
        s.rect(7, 6, 14, 16);
        f.part(s, rgb(0xE8D8B0), 1);
        for (int k = 0; k < 2; ++k) {
            Mask roll = f.mask();
            // k picks the end: the first roll is centred on row 6 and the second on row 22, the
            // top and bottom of the sheet. Both are a little wider than the paper and painted
            // after it, so they cover its cut edges.
            roll.ellipse(14, k ? 22 : 6, 8, 2.2);
            f.part(roll, rgb(0xD0B888), 1);
        }
        for (int k = 0; k < 3; ++k) {
            Mask l = f.mask();
            l.rect(9, 10 + k * 3, 10, 1);
            f.flat(l, rgb(0x8A7A60));
        }
        Mask seal = f.mask();
        // The seal overlaps the lower roll and the area of the last text line, so it is painted
        // after both.
        seal.circle(18, 19, 2.5);
        f.part(seal, rgb(0x3A9A4A), 0);
    };
    m["tome_of_focus"] = [](Figure& f) { book(f, rgb(0x3A6AB0), rgb(0xE8E0C0)); };
    m["elder_chronicle"] = [](Figure& f) { book(f, rgb(0x7A5A38), rgb(0xC8A040)); };
    m["scp_701_script"] = [](Figure& f) { book(f, rgb(0xA02A2A), rgb(0xF0E8D8)); };
    m["village_notice"] = [](Figure& f) {
        Mask post = f.mask();
        post.rect(13, 18, 3, 8);
        f.part(post, rgb(0x6A4A2A), 0);
        Mask board = f.mask();
        // The board covers rows 4 to 18 and is painted after the post, which starts at row 18, so
        // the post comes out from behind it.
        board.rect(3, 4, 22, 15);
        f.part(board, rgb(0x9A6A3A), 1);
        const Rgb papers[] = {rgb(0xF0E8D0), rgb(0xE8D8A0), rgb(0xD8E0E8)};
        // The bound must match the number of papers. Sheets begin at columns 5, 11 and 17 with the
        // middle one two rows lower, and each pin lands on the centre column of its sheet, 7 for
        // the first.
        for (int k = 0; k < 3; ++k) {
            Mask p = f.mask();
            p.rect(5 + k * 6, 6 + (k % 2) * 2, 5, 7);
            f.part(p, papers[k], 0);
            f.dot(7.0 + k * 6, 6.0 + (k % 2) * 2, rgb(0x3A3A3A));
        }
    };
    m["weathered_tablet"] = [](Figure& f) {
        Mask t = f.mask();
        t.rect(6, 8, 16, 17);
        t.ellipse(14, 8, 8, 5);
        f.part(t, rgb(0x8A8C80), 2);
        // The test on y keeps the moss to the rows from 20 down, clear of the carved lines on rows
        // 9, 12 and 15.
        f.body.pattern(t, withAlphaRgb(rgb(0x5A7A3A), 220), [](int x, int y) { return y > 19 && (x * 3 + y) % 4 == 0; });
        for (int k = 0; k < 3; ++k) {
            Mask l = f.mask();
            l.rect(9, 9 + k * 3, 10, 1);
            f.flat(l, rgb(0x4A4C44));
        }
    };
    m["scp_012_score"] = [](Figure& f) {
        Mask g = f.mask();
        g.rect(4, 5, 20, 18);
        // Fills the pane directly with a colour of alpha 150 instead of going through part, so the
        // glass has no shading bands.
        f.body.fill(g, withAlphaRgb(rgb(0xC8E8F0), 150));
        Mask edge = f.mask();
        edge.rect(4, 5, 20, 18);
        Mask in = f.mask();
        in.rect(5, 6, 18, 16);
        // The same rectangle minus one inset by a pixel on each side leaves a border one pixel
        // wide. Both sets of numbers follow the pane above.
        edge.cut(in);
        f.flat(edge, rgb(0xE8F8FF));
        for (int k = 0; k < 3; ++k) {
            Mask staff = f.mask();
            staff.rect(6, 9 + k * 5, 16, 1);
            f.flat(staff, rgb(0x3A4A58));
            // Each staff row gets one mark just above it and one just below. For the first, on row
            // 9, they are on rows 8 and 10, and both drift to the right on later rows.
            f.dot(9.0 + k * 4, 8.0 + k * 5, rgb(0xA02020));
            f.dot(14.0 + k * 2, 10.0 + k * 5, rgb(0xA02020));
        }
    };
    // Treasure.
    m["old_coin"] = [](Figure& f) {
        coin(f, rgb(0xD8A838), 14, 14, 10);
        Mask face = f.mask();
        face.ellipse(14, 14, 3.5, 4.5);
        f.flat(face, withAlphaRgb(rgb(0x8A6A20), 220));
        shine(f, 9, 8);
    };
    m["gilded_tooth"] = [](Figure& f) {
        Mask t = f.mask();
        // The point (14, 14) is a notch between the two lower tips at y 25, which splits the tooth
        // into two roots.
        t.poly({{9, 4}, {19, 4}, {20, 10}, {16, 25}, {14, 14}, {12, 25}, {8, 10}});
        f.part(t, rgb(0xE8C040), 2);
        shine(f, 11, 6);
    };
    m["goblin_crown"] = [](Figure& f) {
        Mask c = f.mask();
        c.poly({{4, 22}, {4, 9}, {9, 15}, {14, 6}, {19, 15}, {24, 9}, {24, 22}});
        f.part(c, rgb(0xC8C8D0), 2);
        f.body.pattern(c, withAlphaRgb(rgb(0x8A8A94), 220), [](int x, int y) { return (x * 5 + y * 3) % 7 == 0; });
        // The jewels come after the speckling, which would otherwise be able to discolour these
        // single pixels.
        f.dot(9.0, 19.0, rgb(0xE03040));
        f.dot(14.0, 18.0, rgb(0x40A0E0));
        f.dot(19.0, 19.0, rgb(0x40C060));
    };
    m["dragon_scale"] = [](Figure& f) {
        Mask s = f.mask();
        s.poly({{14, 3}, {23, 10}, {21, 20}, {14, 25}, {7, 20}, {5, 10}});
        f.part(s, rgb(0xD0402A), 2);
        Mask ridge = f.mask();
        ridge.path({{14, 5}, {14, 22}}, 0.6);
        f.flat(ridge, rgb(0xF0B040));
        shine(f, 9, 9);
    };
    // Materials.
    m["wolf_pelt"] = [](Figure& f) {
        Mask p = f.mask();
        p.poly({{8, 4}, {20, 4}, {24, 9}, {21, 14}, {25, 22}, {17, 20}, {14, 25}, {11, 20}, {3, 22}, {7, 14}, {4, 9}});
        f.part(p, rgb(0x8A8E92), 2);
        f.body.pattern(p, withAlphaRgb(rgb(0xB8BCC0), 200), [](int x, int y) { return (x * 3 + y * 7) % 9 == 0; });
    };
    m["boar_tusk"] = [](Figure& f) {
        Mask t = f.mask();
        t.path({{5, 23}, {10, 20}, {16, 15}, {20, 9}, {21, 4}}, 2.0);
        // Added to the same mask as the curve, so the tusk runs on past (21, 4) to a fine point at
        // (22, 3) and is shaded as one piece.
        t.taper(20, 9, 22, 3, 1.6, 0.4);
        f.part(t, rgb(0xE8DCB0), 1);
        Mask base = f.mask();
        base.circle(5, 23, 2.4);
        f.part(base, rgb(0xB89A70), 0);
    };
    m["magic_herb"] = [](Figure& f) {
        Mask stem = f.mask();
        stem.path({{14, 25}, {14, 10}}, 0.6);
        f.part(stem, rgb(0x4A7A3A), 0);
        for (int k = 0; k < 4; ++k) {
            Mask leaf = f.mask();
            const double y = 18 - k * 4;
            // Leaves alternate sides as they climb: even k on the left at x 10, odd k on the right
            // at x 18, four rows apart. The glow below uses the same centre, so keep the two
            // expressions equal.
            leaf.ellipse(k % 2 ? 18 : 10, y, 4, 2);
            f.part(leaf, rgb(0x88B898), 1);
            f.glowDot(k % 2 ? 18 : 10, y, rgb(0xE8F8F0));
        }
    };
    m["acid_vial"] = [](Figure& f) {
        bottle(f, rgb(0xA0E030), rgb(0xC8D8C0), 2);
        // Fumes on rows 1 and 2, above the vial's cork, which starts at row 3.
        f.glowDot(14, 2, rgb(0xC8FF60));
        f.glowDot(17, 1, rgb(0xC8FF60));
    };
    m["radio_battery"] = [](Figure& f) {
        Mask b = f.mask();
        b.rect(5, 7, 18, 16);
        f.part(b, rgb(0x3A4038), 2);
        Mask t = f.mask();
        t.rect(8, 4, 4, 3);
        t.rect(16, 4, 4, 3);
        f.part(t, rgb(0xC8A040), 0);
        Mask tag = f.mask();
        tag.rect(8, 12, 12, 6);
        f.flat(tag, rgb(0xE8C020));
        Mask bolt = f.mask();
        // The zigzag stays within rows 12 to 18 to match the yellow tag behind it, and is painted
        // after the tag.
        bolt.path({{15, 12}, {12, 15}, {16, 15}, {13, 18}}, 0.5);
        f.flat(bolt, rgb(0x202020));
    };
    m["scp_447_slime"] = [](Figure& f) {
        bottle(f, rgb(0x40E060), rgb(0xD0E0D0), 3);
        f.glowDot(12, 18, rgb(0xC0FFC0));
        f.glowDot(16, 20, rgb(0xC0FFC0));
    };
    // Minerals.
    m["moonstone"] = [](Figure& f) {
        gem(f, rgb(0xD8E0F0), 1);
        f.glowDot(16, 17, rgb(0xB0C8FF));
    };
    m["diamond"] = [](Figure& f) { gem(f, rgb(0xC8F0FF), 2); };
    m["anomaly_core"] = [](Figure& f) {
        Mask halo = f.mask();
        halo.circle(14, 14, 11);
        // The halo is wider than the sphere and on the light layer, so it has no hard outline.
        // That layer is laid over the body, so the halo also covers the sphere; its low alpha of
        // 60 is what leaves the sphere visible.
        f.glowFill(halo, withAlphaRgb(rgb(0x9A70FF), 60));
        Mask s = f.mask();
        s.circle(14, 14, 7);
        f.part(s, rgb(0x6A4AC0), 2);
        Mask swirl = f.mask();
        swirl.path({{14, 14}, {17, 12}, {18, 16}, {14, 19}, {10, 16}, {10, 11}, {14, 8}}, 0.5);
        // Goes into the same layer as the halo, and after it, so that the swirl is not covered by
        // it.
        f.glowFill(swirl, rgb(0xE0D0FF));
    };
    m["scp_113_rock"] = [](Figure& f) {
        Mask s = f.mask();
        s.ellipse(14, 15, 9, 8);
        f.part(s, rgb(0xB02A30), 2);
        f.body.pattern(s, withAlphaRgb(rgb(0xF08080), 200), [](int x, int y) { return (x + y * 2) % 6 == 0; });
        shine(f, 10, 11);
    };
    // Keys.
    m["rusty_key"] = [](Figure& f) { keyShape(f, rgb(0xB0602A), 1); };
    m["silver_key"] = [](Figure& f) { keyShape(f, rgb(0xD0D4DC), 2); };
    m["crystal_key"] = [](Figure& f) {
        keyShape(f, rgb(0x80D8F8), 0);
        // Three pixels above the centre of the bow, which is on the metal: the hole ends at 2.2
        // and the ring at 5.
        f.glowDot(7, 11, rgb(0xFFFFFF));
    };
    m["cage_key"] = [](Figure& f) { keyShape(f, rgb(0x7A7068), 3); };
    m["keycard_lvl2"] = [](Figure& f) { card(f, rgb(0x3A70D0)); };
    m["keycard_lvl3"] = [](Figure& f) { card(f, rgb(0xD03A30)); };
    // Lights.
    m["lantern"] = [](Figure& f) {
        Mask handle = f.mask();
        handle.path({{10, 6}, {14, 2}, {18, 6}}, 0.6);
        f.part(handle, rgb(0x8A6A30), 0);
        Mask glass = f.mask();
        glass.rect(9, 9, 10, 12);
        f.body.fill(glass, rgb(0xFFD870));
        Mask glow = f.mask();
        glow.ellipse(14, 15, 3, 4);
        // The flame is drawn before the frame but is composited after it. It spans x 11 to 17 and
        // y 11 to 19, inside the glass, so it does not spill over the bars.
        f.glowFill(glow, rgb(0xFFFFC0));
        Mask frame = f.mask();
        // Four bars fitted round the glass, which fills columns 9 to 18 and rows 9 to 20. They
        // touch it without overlapping, so resizing the glass means moving them too.
        frame.rect(8, 6, 12, 3);
        frame.rect(7, 21, 14, 3);
        frame.rect(8, 9, 1, 12);
        frame.rect(19, 9, 1, 12);
        f.part(frame, rgb(0xB08A40), 1);
    };
    m["site_flashlight"] = [](Figure& f) {
        Mask beam = f.mask();
        beam.poly({{16, 10}, {27, 4}, {27, 18}});
        // Being light, the beam gets no outline and lies over the torch's head where they overlap,
        // although it is drawn first. The alpha of 90 keeps the head visible under it.
        f.glowFill(beam, withAlphaRgb(rgb(0xFFF8C0), 90));
        Mask b = f.mask();
        b.stroke(3, 18, 14, 12, 2.4);
        f.part(b, rgb(0x30343C), 1);
        Mask head = f.mask();
        head.poly({{13, 9}, {17, 8}, {19, 14}, {15, 16}});
        f.part(head, rgb(0x50545C), 1);
        f.glowDot(18, 11, rgb(0xFFFFE0));
    };
    // Quest things.
    m["magic_gem"] = [](Figure& f) {
        Mask halo = f.mask();
        halo.circle(14, 14, 12);
        // As with the other halo, this is laid over the gem as well as round it, so its alpha has
        // to stay low.
        f.glowFill(halo, withAlphaRgb(rgb(0xFF8040), 50));
        gem(f, rgb(0xE84A6A), 0);
        f.glowDot(14, 15, rgb(0xFFD0A0));
    };
    m["carved_whistle"] = [](Figure& f) {
        Mask w = f.mask();
        w.ellipse(12, 16, 8, 5);
        w.poly({{18, 13}, {25, 12}, {25, 17}, {18, 19}});
        f.part(w, rgb(0xE8DCC0), 2);
        Mask ears = f.mask();
        // The ears meet at (10, 12) and their bases lie inside the body's ellipse, which starts at
        // y 11, so no gap opens between ear and head.
        ears.poly({{6, 13}, {7, 8}, {10, 12}});
        ears.poly({{10, 12}, {12, 8}, {13, 12}});
        f.part(ears, rgb(0xD8CCB0), 0);
        f.dot(7.0, 15.0, rgb(0x3A2A20));
        f.dot(16.0, 15.0, rgb(0x3A2A20));
        Mask tail = f.mask();
        tail.path({{6, 19}, {9, 21}, {14, 21}}, 0.8);
        f.part(tail, rgb(0xD8742A), 0);
    };
    m["grave_lily"] = [](Figure& f) {
        Mask stem = f.mask();
        stem.path({{14, 26}, {14, 14}}, 0.6);
        stem.ellipse(18, 21, 3, 1.5);
        f.part(stem, rgb(0x4A8A3A), 0);
        for (int k = 0; k < 5; ++k) {
            Mask p = f.mask();
            // Five petals fan from 100 to 260 degrees in steps of 40. The third is at 180, which
            // is straight up, and ends at (14, 4). The open part of the circle points down and
            // leaves room for the stem.
            const Pt t = along({14, 11}, 100 + k * 40, 7);
            p.taper(14, 11, t.x, t.y, 2.4, 1.0);
            f.part(p, rgb(0xF4F0EC), 1);
        }
        f.glowDot(14, 11, rgb(0xF0D040));
    };
    m["lost_pickaxe"] = [](Figure& f) {
        Mask h = f.mask();
        h.stroke(6, 25, 18, 7, 1.1);
        f.part(h, rgb(0x8A5A32), 0);
        Mask head = f.mask();
        head.path({{7, 8}, {13, 4}, {19, 5}, {24, 10}}, 1.3);
        f.part(head, rgb(0x8A8E98), 1);
        // The gold pixels lie exactly on the handle, which climbs 3 rows for each 2 columns: (10,
        // 19), (12, 16) and (14, 13).
        for (int k = 0; k < 3; ++k) f.dot(10.0 + k * 2, 19.0 - k * 3, rgb(0xE8C060));
    };
    m["knights_crest"] = [](Figure& f) {
        Mask s = f.mask();
        s.poly({{6, 5}, {22, 5}, {22, 14}, {14, 24}, {6, 14}});
        f.part(s, rgb(0x4A6AA0), 2);
        Mask moon = f.mask();
        moon.circle(14, 12, 4);
        Mask bite = f.mask();
        bite.circle(16, 11, 3.5);
        // Cutting out a slightly smaller circle, moved right and up, leaves a crescent whose thick
        // side is at the lower left.
        moon.cut(bite);
        f.flat(moon, rgb(0xE8E0C0));
        Mask rim = f.mask();
        rim.poly({{6, 5}, {22, 5}, {22, 6}, {6, 6}});
        f.part(rim, rgb(0xC8A040), 0);
    };
    m["research_notes"] = [](Figure& f) {
        Mask b = f.mask();
        b.rect(5, 4, 18, 21);
        f.part(b, rgb(0x3A5A8A), 2);
        Mask pages = f.mask();
        pages.rect(8, 5, 14, 19);
        f.part(pages, rgb(0xE8E4D8), 0);
        for (int k = 0; k < 3; ++k) {
            Mask ring = f.mask();
            // The rings are centred at x 7, just left of the pages at x 8, and overlap both cover
            // and paper, so they have to be painted after the two.
            ring.circle(7, 8 + k * 6, 1.5);
            f.part(ring, rgb(0xB8BCC4), 0);
        }
        for (int k = 0; k < 5; ++k) {
            Mask l = f.mask();
            l.rect(10, 8 + k * 3, 10 - (k % 2) * 3, 1);
            f.flat(l, rgb(0x6A6A70));
        }
        // The stain comes after the writing and is limited to the page mask, so it speckles text
        // and paper alike but spares the blue cover.
        f.body.pattern(pages, withAlphaRgb(rgb(0x8A7A50), 120), [](int x, int y) { return (x * 7 + y * 3) % 13 == 0; });
    };
    m["data_drive"] = [](Figure& f) {
        Mask c = f.mask();
        c.rect(4, 6, 20, 16);
        f.part(c, rgb(0x3A3E44), 2);
        Mask label = f.mask();
        label.rect(7, 9, 14, 5);
        f.flat(label, rgb(0xE8E0C8));
        Mask text = f.mask();
        text.rect(8, 11, 9, 1);
        f.flat(text, rgb(0xC02A2A));
        f.glowDot(20, 18, rgb(0x40FF60));
    };
    m["override_codes"] = [](Figure& f) {
        Mask p = f.mask();
        p.poly({{7, 3}, {21, 3}, {21, 23}, {18, 25}, {15, 23}, {12, 25}, {9, 23}, {7, 25}});
        f.part(p, rgb(0xE8E8E0), 1);
        for (int k = 0; k < 6; ++k) {
            Mask l = f.mask();
            // Uneven line lengths from a formula: 10, 7, 9, 6, 8 and 10 pixels for k from 0 to 5.
            // The line with k = 2 is the green one.
            l.rect(9, 6 + k * 3, 10 - (k * 3) % 5, 1);
            f.flat(l, k == 2 ? rgb(0x20A040) : rgb(0x404048));
        }
        for (int y = 5; y < 23; y += 2) {
            // Dots on every second row just beside the paper. They belong to the body, so the
            // icon's outline takes them in with the sheet.
            f.dot(6.0, static_cast<double>(y), rgb(0xB8B8B0));
            f.dot(22.0, static_cast<double>(y), rgb(0xB8B8B0));
        }
    };
    // Tools.
    m["fishing_rod"] = [](Figure& f) {
        Mask r = f.mask();
        r.taper(4, 25, 23, 3, 1.3, 0.5);
        f.part(r, rgb(0xB89060), 0);
        Mask reel = f.mask();
        reel.circle(8, 20, 2);
        f.part(reel, rgb(0x8A8A90), 0);
        Mask line = f.mask();
        // The line starts at the rod's tip (23, 3) and the hook starts where the line ends, (25,
        // 18). Moving one of these means moving the next.
        line.path({{23, 3}, {25, 10}, {25, 18}}, 0.5);
        f.flat(line, rgb(0xE8E8E0));
        Mask hook = f.mask();
        hook.path({{25, 18}, {25, 21}, {23, 21}}, 0.5);
        f.flat(hook, rgb(0xC8C8D0));
    };
    m["scp_goggles"] = [](Figure& f) {
        Mask strap = f.mask();
        strap.rect(2, 13, 24, 3);
        f.part(strap, rgb(0x3A3A40), 0);
        for (int k = 0; k < 2; ++k) {
            Mask lens = f.mask();
            // Each eyepiece is three circles on one centre, at x 9 and x 19, painted from the
            // largest to the smallest. In the opposite order the rim would hide the glass.
            lens.circle(9 + k * 10, 14, 5);
            f.part(lens, rgb(0x6A6A70), 1);
            Mask glass = f.mask();
            glass.circle(9 + k * 10, 14, 3.2);
            f.flat(glass, rgb(0x40C8A0));
            Mask inner = f.mask();
            inner.circle(9 + k * 10, 14, 1.6);
            f.flat(inner, rgb(0xA0F0D0));
            shine(f, 7 + k * 10, 12);
        }
    };
    m["containment_box"] = [](Figure& f) {
        Mask top = f.mask();
        top.poly({{4, 9}, {14, 4}, {24, 9}, {14, 14}});
        f.part(top, rgb(0xA8ACB0), 1);
        Mask left = f.mask();
        left.poly({{4, 9}, {14, 14}, {14, 25}, {4, 20}});
        f.part(left, rgb(0x7A7E84), 1);
        Mask right = f.mask();
        right.poly({{14, 14}, {24, 9}, {24, 20}, {14, 25}});
        f.part(right, rgb(0x5A5E64), 1);
        Mask seal = f.mask();
        // Runs five pixels below the top edge of both front faces, with corners at the same x as
        // the box, so the glowing band bends round it.
        seal.path({{4, 14}, {14, 19}, {24, 14}}, 0.5);
        f.glowFill(seal, rgb(0x60E0FF));
    };
    m["amnesia_pill"] = [](Figure& f) {
        Mask foil = f.mask();
        foil.rect(4, 7, 20, 14);
        f.part(foil, rgb(0xC8CCD4), 1);
        // Only the foil is patterned, and before the pill is painted, so the texture does not show
        // on the pill.
        f.body.pattern(foil, withAlphaRgb(rgb(0xE8ECF4), 200), [](int x, int y) { return (x * 2 + y) % 5 == 0; });
        Mask p = f.mask();
        p.circle(14, 14, 4.5);
        f.part(p, rgb(0xF4F4F0), 1);
        Mask line = f.mask();
        line.rect(10, 14, 9, 1);
        f.flat(line, rgb(0xC8C8C0));
    };
    m["scp_513_bell"] = [](Figure& f) {
        Mask ribbon = f.mask();
        // The path comes back to its first point and closes the bow. The bell is painted after it,
        // over a flat row 9 that lies just under the knot.
        ribbon.path({{14, 3}, {10, 6}, {14, 8}, {18, 6}, {14, 3}}, 0.8);
        f.part(ribbon, rgb(0xB86A7A), 0);
        Mask b = f.mask();
        b.poly({{10, 9}, {18, 9}, {20, 19}, {23, 21}, {5, 21}, {8, 19}});
        b.ellipse(14, 10, 4, 2.5);
        f.part(b, rgb(0xA8ACB0), 2);
        Mask clap = f.mask();
        clap.circle(14, 23, 1.8);
        f.part(clap, rgb(0x6A6A70), 0);
        shine(f, 11, 12);
    };
    m["scp_1981_tape"] = [](Figure& f) {
        Mask c = f.mask();
        c.rect(3, 7, 22, 15);
        f.part(c, rgb(0x2A2A30), 2);
        Mask label = f.mask();
        label.rect(5, 9, 18, 6);
        f.flat(label, rgb(0xE8E0C0));
        Mask pen = f.mask();
        pen.path({{7, 12}, {9, 11}, {11, 13}, {14, 11}, {17, 12}}, 0.5);
        f.flat(pen, rgb(0x3A3A80));
        for (int k = 0; k < 2; ++k) {
            Mask reel = f.mask();
            reel.circle(10 + k * 8, 18, 2);
            f.flat(reel, rgb(0xC8C8C8));
            f.dot(10.0 + k * 8, 18.0, rgb(0x202020));
        }
    };
    return m;
}

// What an item without its own drawing shows: a picture of its kind.
Icon typeIcon(const std::string& type) {
    // Compares against lower-case names, so the caller has to convert the type first. The first
    // match returns, and a name that matches nothing, such as treasure, falls through to the coins
    // at the end.
    if (type == "weapon") return [](Figure& f) { blade(f, rgb(0xC0C4CC), rgb(0x6A4A2A), rgb(0x9A7A40), 14, 1.7); };
    if (type == "armor") return [](Figure& f) {
        Mask s = f.mask();
        s.poly({{6, 5}, {22, 5}, {22, 14}, {14, 24}, {6, 14}});
        f.part(s, rgb(0x8A8E98), 2);
    };
    if (type == "potion") return [](Figure& f) { bottle(f, rgb(0xC04080), rgb(0xD0E0E8), 0); };
    if (type == "food") return [](Figure& f) {
        Mask a = f.mask();
        a.circle(14, 16, 8);
        f.part(a, rgb(0xC83A2A), 2);
        Mask s = f.mask();
        s.stroke(14, 8, 16, 4, 0.6);
        f.part(s, rgb(0x5A3A20), 0);
    };
    if (type == "bag") return [](Figure& f) { bag(f, rgb(0x8A6A40), 2); };
    if (type == "ring") return [](Figure& f) { ringShape(f, rgb(0xD8B040), rgb(0x60A0E0)); };
    if (type == "amulet") return [](Figure& f) { amulet(f, rgb(0xC8C8D0), rgb(0x60A0E0), 1); };
    if (type == "key") return [](Figure& f) { keyShape(f, rgb(0xC8A040), 0); };
    if (type == "book" || type == "scroll") return [](Figure& f) { book(f, rgb(0x6A4A8A), rgb(0xE8D8A0)); };
    if (type == "mineral") return [](Figure& f) { gem(f, rgb(0x9AC0E0), 0); };
    if (type == "light") return [](Figure& f) { bottle(f, rgb(0xFFE080), rgb(0xE8E0C8), 3); };
    return [](Figure& f) {
        coin(f, rgb(0xD8A838), 11, 16, 7);
        // The centres are about 7.2 pixels apart and both radii are 7, so the coins overlap and
        // this lighter one, painted second, lies in front.
        coin(f, rgb(0xE8B848), 17, 12, 7);
    };
}

QImage drawIcon(const Icon& icon) {
    Figure f(kIcon, iconLight());
    icon(f);
    // Only the body is outlined, and before the light layer is added. Merging the layers first
    // would put a dark ring round each spark and halo.
    f.body.outline(iconLight().outline);
    // The light is drawn onto a copy of the body. Both layers have the same size and no padding,
    // so an offset of 0, 0 lines them up.
    Raster out = f.body;
    out.draw(f.fx, 0, 0);
    return out.toImage();
}

// Reads the item list and registers one drawing job for each usable entry. Nothing is painted
// here: the jobs hold the chosen drawing and call drawIcon when they are run.
const pic_gen::DynamicRegistrar kIcons([] {
    const WorldJson items = readWorldFile("items.json");
    if (!items.is_array()) {
        std::fprintf(stderr, "pic_gen: assets/data/items.json is missing or not a JSON array\n");
        // With no list there are no items to loop over, so a single job whose function returns a
        // null image is registered in their place, under a path that names the gap.
        pic_gen::addJob("assets/images/items/.missing", [] { return QImage(); });
        return;
    }
    // Static, so the table is built once even if this callback runs again, and the iterators taken
    // from it below stay valid.
    static const std::map<std::string, Icon> own = itemIcons();
    for (const auto& item : items) {
        // Entries that are not objects, or that have no id, get no picture. The test for an object
        // comes first, so textOf is not asked to read a field from a number or a string.
        if (!item.is_object() || textOf(item, "id", "").empty()) continue;
        std::string type = textOf(item, "type", "treasure");
        // Turns a type such as Weapon into the weapon that typeIcon expects. The cast to unsigned
        // char matters because tolower is undefined for negative values, which a plain char can
        // hold for bytes outside ASCII.
        for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const auto found = own.find(textOf(item, "id", ""));
        // An item's own drawing wins over the one for its type. The result is a copy, and the job
        // below captures it by value, because icon and type are gone once this pass of the loop
        // ends.
        const Icon icon = found != own.end() ? found->second : typeIcon(type);
        pic_gen::addJob(picturePath(item, "icon", "assets/images/items"), [icon] { return drawIcon(icon); });
    }
});

}  // namespace

}  // namespace art
