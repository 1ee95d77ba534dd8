// A portrait for every character of assets/data/npcs.json, at its own portrait
// path or the default one: a head-and-shoulders bust on a clear ground, 96
// pixels square so that the dialogue's 192-point square shows it at exactly
// twice its size. Built like the sprites, from a few face and dress parts
// chosen per character from its description.
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "art/figure.h"
#include "art/world_files.h"

namespace art {

namespace {

// Each job turns a Bust record into one square image by painting parts back to front on a Figure,
// so a later part hides what it overlaps. The registrar at the end pairs JSON entries with the
// records from busts() and queues drawPortrait, which calls the part painters in a fixed order,
// then fades, outlines and adds the glow layer. The painters share no state except the Figure and
// agree only through repeated numbers: the centre line x = 48, eye height y = 39 and the half face
// width 17 * faceWidth. Coordinates are literal pixels of this canvas, so a new kSize would not
// scale the drawings.
constexpr int kSize = 96;

enum class Face { human, goblin, imp, ghost, machine, robot };
enum class Hairdo { bald, short_, bun, long_, ponytail, wild, kerchief, braids };
enum class Headgear { none, hood, foxHood, wizard, wimple, miner, goggles, helmVisorUp, cap };

// The defaults here form a complete plain bust. Designs in busts() name just what differs, and an
// id without a design is drawn from a bare Bust{}, so changing a default alters both the plain
// face and the designs that leave that field out.
struct Bust {
    Face face = Face::human;
    Rgb skin = rgb(0xE0AC84);
    Rgb hair = rgb(0x5A3A22);
    Rgb eyes = rgb(0x3A5A3A);
    Rgb clothes = rgb(0x5A6A4A);
    Rgb trim = rgb(0x8A6A3A);
    Hairdo hairdo = Hairdo::short_;
    Headgear gear = Headgear::none;
    // Colours the hoods, the wizard hat, the raised-visor helm and the cap. The kerchief takes it
    // too, although that is a hairdo and its gear stays none. The miner's helmet and the goggles
    // use fixed colours and ignore it.
    Rgb gearColor = rgb(0x5A4A3A);
    int beard = 0;          // 0 none, 1 stubble, 2 full, 3 long, 4 braided
    Rgb beardColor = rgb(0x5A3A22);
    double age = 0;         // 0 young .. 1 old: wrinkles, thin brows
    double width = 1.0;     // shoulders
    // Scales the half width of the head from 17 pixels, so 1.1 gives 18.7. Ears, eyes, cheeks,
    // beard and lenses follow it, while the nose, mouth, neck, hats and hood openings stay the
    // same size.
    double faceWidth = 1.0;
    bool smile = false;
    bool scar = false;
    bool glasses = false;
    bool shades = false;
    bool sleepy = false;
    bool apron = false;
    Rgb apronColor = rgb(0xE8E0D0);
    bool quiver = false;
    bool stick = false;     // a staff or handle over the shoulder
    Rgb stickColor = rgb(0x3A2A20);
    bool stars = false;     // embroidered
    // Speckles the face, and the apron as well when there is one.
    bool soot = false;
    // Takes effect only together with apron, since the speckles are laid on the apron's mask.
    bool flour = false;
    bool bone = false;      // a fish bone in the teeth
    bool quill = false;
    bool blush = false;
    bool smudge = false;
};

// The local static is built on the first call and lives to the end of the program, so the
// reference can be handed to any number of figures. The same object supplies the final outline
// colour.
const Family& portraitLight() {
    static const Family f{rgb(0x120C08), rgb(0x2A2040), rgb(0xFFF0D0), rgb(0xFFE080)};
    return f;
}

// Runs after hairBack, so clothes cover the lower ends of long hair, and before face, whose neck
// then covers part of the collar. The quiver and the stick are painted last here and so lie in
// front of the clothes but behind the face and any hood.
void shoulders(Figure& f, const Bust& b) {
    // Half the shoulder width. The rounded shoulder ends reach 1.02 * w from the centre: width 1.3
    // gives w = 44.2 and a left end near x = 2.9, and from a width of about 1.38 they meet the
    // canvas edge.
    const double w = 34 * b.width;
    Mask m = f.mask();
    m.poly({{48 - w, 96}, {48 - w * 0.92, 76}, {48 - w * 0.55, 68}, {48 + w * 0.55, 68}, {48 + w * 0.92, 76}, {48 + w, 96}});
    m.ellipse(48 - w * 0.7, 78, w * 0.32, 9);
    m.ellipse(48 + w * 0.7, 78, w * 0.32, 9);
    f.part(m, b.clothes, 4);
    // The remainder test picks one pixel in 29 along each row and shifts the start from row to
    // row, which reads as scattered stitches. It uses no random numbers, so the same design gives
    // the same picture on each run.
    if (b.stars)
        f.body.pattern(m, withAlphaRgb(rgb(0xE8D890), 200), [](int x, int y) { return (x * 7 + y * 11) % 29 == 0; });
    if (b.apron) {
        Mask a = f.mask();
        a.poly({{48 - w * 0.45, 96}, {48 - w * 0.4, 74}, {48 + w * 0.4, 74}, {48 + w * 0.45, 96}});
        f.part(a, b.apronColor, 2);
        // The bib stops at y = 74, and the straps carry on from its corners up to the shoulder
        // line at y = 68, leaning inwards. They are a separate mask, so flour and soot, which use
        // the bib's mask, leave them plain.
        Mask strap = f.mask();
        strap.stroke(48 - w * 0.4, 74, 48 - w * 0.25, 68, 1.2);
        strap.stroke(48 + w * 0.4, 74, 48 + w * 0.25, 68, 1.2);
        f.part(strap, b.apronColor, 0);
        if (b.flour) f.body.pattern(a, withAlphaRgb(rgb(0xFFFFFF), 200), [](int x, int y) { return (x * 5 + y * 3) % 17 == 0; });
        if (b.soot) f.body.pattern(a, withAlphaRgb(rgb(0x201A18), 140), [](int x, int y) { return (x * 3 + y * 7) % 11 == 0; });
    }
    // Collar.
    Mask collar = f.mask();
    // The points run down an inner V and back along an outer one about four pixels lower, which
    // leaves a narrow band open at the throat.
    collar.poly({{48 - 10, 66}, {48, 76}, {48 + 10, 66}, {48 + 12, 70}, {48, 80}, {48 - 12, 70}});
    f.part(collar, b.trim, 1);
    if (b.quiver) {
        Mask q = f.mask();
        q.stroke(20, 96, 30, 58, 3.5);
        f.part(q, rgb(0x6A4A2A), 1);
        for (int k = 0; k < 3; ++k) {
            Mask arrow = f.mask();
            arrow.stroke(28 + k * 2, 60, 30 + k * 3, 46, 0.6);
            f.flat(arrow, rgb(0xC8B890));
            Mask fl = f.mask();
            // The 3.0 spacing matches the k * 3 at the arrow's upper end, so each fletching stays
            // on its shaft. The shaft's lower ends are only two pixels apart, which makes the
            // three arrows fan out.
            fl.poly({{29 + k * 3.0, 44}, {32 + k * 3.0, 47}, {30 + k * 3.0, 50}});
            f.flat(fl, k == 1 ? rgb(0xC03A2A) : rgb(0xF0E8D8));
        }
    }
    if (b.stick) {
        Mask s = f.mask();
        s.stroke(74, 96, 84, 30, 2.2);
        f.part(s, b.stickColor, 1);
    }
}

// Paints only the hair that shows behind the head, so it must come before shoulders and face.
// Bald, short and kerchief styles have none and return before anything is painted. The crown,
// strands and fringe come later from hairFront.
void hairBack(Figure& f, const Bust& b) {
    Mask m = f.mask();
    switch (b.hairdo) {
    case Hairdo::long_:
    case Hairdo::braids:
        m.poly({{26, 34}, {70, 34}, {74, 76}, {22, 76}});
        m.ellipse(48, 32, 24, 20);
        break;
    case Hairdo::ponytail:
        m.ellipse(48, 32, 23, 19);
        m.stroke(68, 34, 74, 62, 4.5);
        break;
    case Hairdo::wild:
        m.ellipse(48, 32, 27, 22);
        for (int k = 0; k < 8; ++k) {
            // The eight spikes step by 24 degrees from 95 to 263, each ending 28 pixels from the
            // head's middle. That passes the 27 by 22 ellipse beneath them, so the tips break its
            // outline.
            const Pt t = along({48, 34}, 95 + k * 24, 28);
            m.taper(48, 34, t.x, t.y, 5, 1);
        }
        break;
    case Hairdo::bun:
        m.ellipse(48, 32, 22, 19);
        m.circle(48, 12, 8);
        break;
    default:
        return;
    }
    f.part(m, shadeRgb(b.hair, 0.85), 3);
}

// Paints the neck, then ears, head and features, each over the last. The head must follow the ears
// because it hides their inner ends. Hair, beard, most headgear and glasses are added afterwards
// by other painters.
void face(Figure& f, const Bust& b) {
    const double fw = 17 * b.faceWidth;
    // Neck and ears.
    Mask neck = f.mask();
    neck.rect(40, 54, 16, 16);
    f.part(neck, shadeRgb(b.skin, 0.85), 2);
    Mask ears = f.mask();
    if (b.face == Face::goblin) {
        // The ear roots follow the face width, but the tips are fixed at x = 6 and x = 90, so a
        // wider face gets shorter ears. The imp's work the same way with tips at 18 and 78.
        ears.poly({{48 - fw + 2, 36}, {6, 22}, {48 - fw + 2, 46}});
        ears.poly({{48 + fw - 2, 36}, {90, 22}, {48 + fw - 2, 46}});
    } else if (b.face == Face::imp) {
        ears.poly({{48 - fw + 2, 36}, {18, 28}, {48 - fw + 2, 44}});
        ears.poly({{48 + fw - 2, 36}, {78, 28}, {48 + fw - 2, 44}});
    } else {
        ears.ellipse(48 - fw, 40, 3.5, 5);
        ears.ellipse(48 + fw, 40, 3.5, 5);
    }
    f.part(ears, b.skin, 2);
    if (b.face == Face::goblin) {
        Mask inner = f.mask();
        inner.poly({{48 - fw, 37}, {14, 26}, {48 - fw, 43}});
        inner.poly({{48 + fw, 37}, {82, 26}, {48 + fw, 43}});
        f.flat(inner, withAlphaRgb(rgb(0xC06070), 140));
    }
    Mask head = f.mask();
    head.ellipse(48, 38, fw, 20);
    // Broadens the jaw without lengthening the face: this ellipse ends at y = 46 + 12 = 58,
    // exactly where the main one ends at 38 + 20.
    if (b.face == Face::goblin) head.ellipse(48, 46, fw * 0.95, 12);
    f.part(head, b.skin, 4);
    // Cheek shadow on the right, under-chin shade.
    Mask cheek = f.mask();
    cheek.ellipse(48 + fw * 0.55, 46, fw * 0.4, 7);
    // The shadow reaches 0.95 * fw from the centre, while the head at that height is only about
    // 0.92 * fw wide, so without this clip it would spill onto the background or the hair.
    cheek.keepOnly(head);
    f.flat(cheek, withAlphaRgb(shadeRgb(b.skin, 0.8), 110));
    if (b.blush) {
        for (int s : {-1, 1}) {
            Mask bl = f.mask();
            bl.ellipse(48 + s * fw * 0.55, 46, 3.5, 2);
            f.flat(bl, withAlphaRgb(rgb(0xE07060), 120));
        }
    }
    // Eyes.
    for (int s : {-1, 1}) {
        // extras repeats this 0.42 * fw offset and the height 39 to place the lenses. Change both
        // together, or glasses will sit beside the eyes.
        const double ex = 48 + s * fw * 0.42, ey = 39;
        Mask white = f.mask();
        white.ellipse(ex, ey, 3.5, b.sleepy ? 1.2 : 2.2);
        f.flat(white, b.face == Face::goblin ? rgb(0xF8F0A0) : rgb(0xF4F0E8));
        Mask iris = f.mask();
        iris.ellipse(ex + 0.5, ey, 1.8, b.sleepy ? 1.0 : 2.0);
        f.flat(iris, b.eyes);
        f.dot(ex + 0.5, ey, rgb(0x101010));
        f.dot(ex - 0.5, ey - 1, rgb(0xFFFFFF));
        if (b.sleepy) {
            Mask lid = f.mask();
            lid.rect(static_cast<int>(ex - 4), static_cast<int>(ey - 2), 8, 1);
            f.flat(lid, shadeRgb(b.skin, 0.6));
        }
        Mask brow = f.mask();
        const double lift = b.age > 0.5 ? 0 : -0.5;
        // The s term makes the brows uneven. With age 0 the left one is level at y = 33.5, while
        // the right one rises from 33.5 to 33.
        brow.stroke(ex - 3.5, ey - 5 + lift, ex + 3.5, ey - 5.5 - s * 0.5 + lift, b.age > 0.6 ? 0.6 : 0.9);
        // Old faces without a beard get near-white brows whatever their hair colour. A beard keeps
        // the brows in the hair's shade, so a white-haired bearded elder needs the white set in
        // hair itself.
        f.flat(brow, b.beard > 0 || b.age < 0.6 ? shadeRgb(b.hair, 0.8) : rgb(0xE8E8E8));
        // The comparison is strict: a design with age 0.4 gets no crow's feet, one with 0.45 does.
        // They sit outside the eyes because the offset is multiplied by the side.
        if (b.age > 0.4) {
            Mask wr = f.mask();
            wr.stroke(ex + s * 5, ey + 1, ex + s * 6, ey + 3, 0.5);
            f.flat(wr, shadeRgb(b.skin, 0.72));
        }
    }
    // Nose and mouth.
    Mask nose = f.mask();
    if (b.face == Face::goblin) nose.poly({{46, 38}, {58, 48}, {47, 49}});
    else nose.poly({{47, 40}, {50, 47}, {46, 47}});
    f.part(nose, b.face == Face::goblin ? shadeRgb(b.skin, 0.92) : shadeRgb(b.skin, 0.9), 1);
    Mask mouth = f.mask();
    // A goblin's wide toothy mouth is chosen first, so smile has no effect on that face.
    if (b.face == Face::goblin) {
        mouth.path({{36, 53}, {48, 55}, {60, 52}}, 0.9);
        f.flat(mouth, rgb(0x2A0E0A));
        for (int k = 0; k < 4; ++k) f.dot(40.0 + k * 5, 54.0 + (k == 1 ? 1 : 0), rgb(0xF0E8C0));
    } else if (b.smile) {
        mouth.path({{42, 52}, {45, 54}, {51, 54}, {54, 52}}, 0.8);
        f.flat(mouth, rgb(0x7A2A20));
        Mask teeth = f.mask();
        teeth.rect(45, 53, 6, 1);
        f.flat(teeth, rgb(0xF8F0E8));
    } else {
        mouth.stroke(44, 53, 52, 53, 0.7);
        f.flat(mouth, shadeRgb(b.skin, 0.55));
    }
    if (b.bone) {
        Mask bn = f.mask();
        bn.stroke(54, 53, 66, 50, 0.7);
        f.flat(bn, rgb(0xF0E8D8));
        f.dot(60.0, 49.0, rgb(0xF0E8D8));
        f.dot(63.0, 48.5, rgb(0xF0E8D8));
    }
    if (b.scar) {
        Mask sc = f.mask();
        sc.path({{55, 30}, {57, 38}, {56, 46}}, 0.6);
        f.flat(sc, rgb(0xB05848));
    }
    if (b.smudge) {
        Mask sm = f.mask();
        sm.ellipse(40, 47, 3, 1.5);
        f.flat(sm, withAlphaRgb(rgb(0x4A3A30), 140));
    }
    // Soot is kept to the rows below y = 44, which leaves the eyes and forehead clear.
    if (b.soot) f.body.pattern(head, withAlphaRgb(rgb(0x2A2420), 90), [](int x, int y) { return y > 44 && (x * 7 + y * 3) % 9 == 0; });
}

// Paints the hair that falls over the face, so it has to follow face. Goblins get none whatever
// their hairdo says.
void hairFront(Figure& f, const Bust& b) {
    if (b.hairdo == Hairdo::bald || b.face == Face::goblin) return;
    Mask m = f.mask();
    m.ellipse(48, 28, 19 * b.faceWidth, 12);
    Mask face = f.mask();
    face.rect(0, 31, kSize, kSize);
    // Cuts the crown off at y = 31 to form the hairline. The fringe and side strands are added to
    // the mask after this cut, because they hang lower and would be lost if it came later.
    m.cut(face);
    if (b.hairdo == Hairdo::wild || b.hairdo == Hairdo::short_)
        for (int k = 0; k < 5; ++k) m.taper(34 + k * 7, 24, 32 + k * 7, 34 + (k % 2) * 2, 3, 1);
    if (b.hairdo == Hairdo::long_ || b.hairdo == Hairdo::braids || b.hairdo == Hairdo::bun) {
        m.poly({{29, 28}, {34, 28}, {31, 56}, {27, 52}});
        m.poly({{62, 28}, {67, 28}, {69, 52}, {65, 56}});
    }
    if (b.hairdo == Hairdo::kerchief) {
        Mask k = f.mask();
        k.ellipse(48, 27, 20, 12);
        k.cut(face);
        k.poly({{66, 24}, {78, 20}, {74, 30}});
        f.part(k, b.gearColor, 3);
        // The two tests together leave staggered dots, for example at (0,0), (3,3) and (6,0).
        // Adding 96, a multiple of 6, keeps x - y from going negative on this canvas without
        // moving the dots.
        f.body.pattern(k, withAlphaRgb(rgb(0xF0E8D8), 220), [](int x, int y) { return (x + y) % 6 == 0 && (x - y + 96) % 6 == 0; });
        // The crown mask built above is dropped here, so no front hair is painted under the cloth.
        return;
    }
    f.part(m, b.hair, 3);
    if (b.hairdo == Hairdo::braids) {
        for (int s : {-1, 1}) {
            Mask br = f.mask();
            br.stroke(48 + s * 20, 50, 48 + s * 22, 76, 3);
            f.part(br, b.hair, 2);
        }
    }
}

// Runs after face and hairFront so that the beard lies over the chin, the neck and the collar.
// Stubble is a pattern on the skin and returns early; the fuller kinds share one shape with a
// moustache on top.
void beardOf(Figure& f, const Bust& b) {
    if (b.beard == 0) return;
    Mask m = f.mask();
    const double fw = 17 * b.faceWidth;
    if (b.beard == 1) {
        m.ellipse(48, 50, fw * 0.8, 9);
        // Removes the rows above y = 47, leaving only the jaw part of the ellipse. The
        // checkerboard then colours every other pixel, so skin shows through as stubble.
        Mask up = f.mask();
        up.rect(0, 0, kSize, 47);
        m.cut(up);
        f.body.pattern(m, withAlphaRgb(b.beardColor, 170), [](int x, int y) { return (x + y) % 2 == 0; });
        return;
    }
    // Sets how far the point hangs below y = 50: a full beard ends at y = 64, a long or braided
    // one at y = 80. The side corners sit at 0.6 of that length.
    const double len = b.beard == 2 ? 14 : 30;
    m.poly({{48 - fw, 42}, {48 + fw, 42}, {48 + fw * 0.7, 50 + len * 0.6}, {48, 50 + len}, {48 - fw * 0.7, 50 + len * 0.6}});
    Mask clear = f.mask();
    // Opens the middle of the face from y = 37 to 51, so the nose and inner cheeks stay visible
    // and the beard keeps its sideburns.
    clear.ellipse(48, 44, fw * 0.75, 7);
    Mask mouth = f.mask();
    mouth.ellipse(48, 52, 5, 2);
    m.cut(clear);
    f.part(m, b.beardColor, 3);
    Mask moustache = f.mask();
    moustache.ellipse(44, 50, 5, 2.2);
    moustache.ellipse(52, 50, 5, 2.2);
    f.part(moustache, b.beardColor, 1);
    if (b.beard == 4) {
        for (int s : {-1, 1}) {
            Mask br = f.mask();
            br.stroke(48 + s * 5, 60, 48 + s * 6, 84, 2.6);
            f.part(br, b.beardColor, 2);
            f.dot(48 + s * 6, 80, rgb(0xD0A040));
            f.dot(48 + s * 6 + 1, 80, rgb(0xD0A040));
        }
    }
}

// drawPortrait calls this once per bust, but at different moments: hood, fox hood and wimple
// before the face, which then sits in their opening, and the other kinds after the hair and beard,
// which they cover.
void gear(Figure& f, const Bust& b) {
    Mask m = f.mask();
    switch (b.gear) {
    case Headgear::none: return;
    case Headgear::hood:
    case Headgear::foxHood:
    case Headgear::wimple: {
        m.ellipse(48, 34, 25, 26);
        m.poly({{23, 36}, {73, 36}, {80, 72}, {16, 72}});
        // The same opening and outer ellipse are repeated in drawPortrait for the rim, so a change
        // of shape here has to be made there too.
        Mask opening = f.mask();
        opening.ellipse(48, 40, 17, 20);
        m.cut(opening);
        if (b.gear == Headgear::foxHood) {
            // The fox ears join the mask after the opening is cut and before it is painted, so
            // they are shaded as one piece with the hood.
            m.poly({{26, 20}, {30, 0}, {42, 12}});
            m.poly({{54, 12}, {66, 0}, {70, 20}});
        }
        f.part(m, b.gearColor, 4);
        if (b.gear == Headgear::foxHood) {
            Mask fur = f.mask();
            fur.ellipse(48, 40, 20, 23);
            fur.cut(opening);
            fur.keepOnly(m);
            f.flat(fur, rgb(0xF0E8D8));
            for (int s : {-1, 1}) {
                Mask inner = f.mask();
                inner.poly({{48.0 + s * 16, 16}, {48.0 + s * 18, 5}, {48.0 + s * 10, 12}});
                f.flat(inner, rgb(0x3A2A20));
            }
        }
        if (b.gear == Headgear::wimple) {
            Mask band = f.mask();
            band.ellipse(48, 22, 18, 6);
            band.keepOnly(m);
            f.flat(band, rgb(0xF4F0E8));
        }
        break;
    }
    case Headgear::wizard: {
        m.poly({{20, 24}, {76, 24}, {72, 18}, {24, 18}});
        // The tip lies at y = -4, above the canvas, so the hat's point runs out of the picture.
        m.poly({{30, 20}, {66, 20}, {40, -4}});
        f.part(m, b.gearColor, 3);
        f.body.pattern(m, withAlphaRgb(rgb(0xE8D890), 220), [](int x, int y) { return (x * 5 + y * 7) % 23 == 0; });
        break;
    }
    case Headgear::miner: {
        m.ellipse(48, 24, 21, 14);
        Mask low = f.mask();
        low.rect(0, 25, kSize, kSize);
        // Keeps only the dome above y = 25. The brim is added after the cut, because its lower
        // rows would otherwise be removed with the rest.
        m.cut(low);
        m.rect(24, 23, 48, 4);
        f.part(m, rgb(0xC8A040), 3);
        Mask lamp = f.mask();
        lamp.circle(48, 16, 4);
        f.part(lamp, rgb(0x8A8A90), 1);
        f.glowDot(48, 16, rgb(0xFFFFC0));
        f.glowDot(47, 15, rgb(0xFFFFFF));
        break;
    }
    case Headgear::goggles: {
        m.rect(28, 22, 40, 3);
        f.part(m, rgb(0x4A3A30), 0);
        for (int s : {-1, 1}) {
            Mask g = f.mask();
            g.circle(48 + s * 8, 23, 5.5);
            f.part(g, rgb(0xB08A40), 1);
            Mask lens = f.mask();
            lens.circle(48 + s * 8, 23, 3.5);
            f.flat(lens, rgb(0x60C0A0));
            f.dot(48 + s * 8 - 1, 22, rgb(0xE0FFF0));
        }
        break;
    }
    case Headgear::helmVisorUp: {
        m.ellipse(48, 34, 22, 24);
        Mask opening = f.mask();
        // Half a width of 15 is narrower than the standard face at 17. As the helm is painted
        // after the face, its metal overlaps the cheeks and the head looks enclosed.
        opening.ellipse(48, 42, 15, 16);
        m.cut(opening);
        m.rect(26, 12, 44, 6);
        f.part(m, b.gearColor, 4);
        Mask crest = f.mask();
        crest.taper(48, 10, 30, 2, 3, 1.5);
        f.part(crest, rgb(0x4A6AA0), 1);
        break;
    }
    case Headgear::cap: {
        m.ellipse(48, 24, 20, 10);
        Mask low = f.mask();
        low.rect(0, 26, kSize, kSize);
        m.cut(low);
        m.rect(30, 24, 36, 3);
        f.part(m, b.gearColor, 2);
        break;
    }
    }
}

// Comes after hair, beard and headgear so that glasses and quill stay on top. If both eyewear
// flags are set, the dark glasses win.
void extras(Figure& f, const Bust& b) {
    if (b.glasses || b.shades) {
        for (int s : {-1, 1}) {
            Mask g = f.mask();
            const double ex = 48 + s * 17 * b.faceWidth * 0.42;
            g.ellipse(ex, 39, 5, 3.6);
            Mask in = f.mask();
            in.ellipse(ex, 39, 4, 2.6);
            if (b.shades) {
                f.flat(g, rgb(0x101418));
                f.dot(ex - 2, 38, rgb(0x6A8AA0));
            } else {
                g.cut(in);
                f.flat(g, rgb(0x6A5A40));
            }
        }
        Mask bridge = f.mask();
        // The bridge has a fixed length and relies on the rims reaching it. At faceWidth 1 the
        // left rim ends at about x = 45.9, past the bridge's start at 44; beyond a faceWidth of
        // about 1.26 a gap would open.
        bridge.stroke(44, 38, 52, 38, 0.5);
        f.flat(bridge, b.shades ? rgb(0x101418) : rgb(0x6A5A40));
    }
    if (b.quill) {
        Mask q = f.mask();
        q.taper(62, 30, 78, 8, 1.8, 0.6);
        f.part(q, rgb(0xF0F0E8), 1);
    }
}

void machinePortrait(Figure& f, bool robot, const Pose& p) {
    (void)p;
    if (robot) {
        // a boxy robot with one flickering eye.
        Mask body = f.mask();
        body.rect(20, 64, 56, 32);
        f.part(body, rgb(0x7A8088), 4);
        Mask neck = f.mask();
        neck.rect(42, 54, 12, 12);
        f.part(neck, rgb(0x4A4E56), 2);
        Mask head = f.mask();
        head.rect(26, 14, 44, 42);
        f.part(head, rgb(0x9AA0A8), 4);
        Mask screen = f.mask();
        screen.rect(32, 22, 32, 20);
        f.flat(screen, rgb(0x101418));
        Mask eye = f.mask();
        eye.circle(48, 32, 6);
        f.glowFill(eye, rgb(0x60F060));
        Mask amber = f.mask();
        amber.circle(48, 32, 6);
        // Keeps only the lower half of the second disc, so the eye is green above y = 32 and amber
        // below.
        Mask half = f.mask();
        half.rect(0, 32, kSize, kSize);
        amber.keepOnly(half);
        f.glowFill(amber, rgb(0xF0B030));
        f.glowDot(46, 30, rgb(0xFFFFFF));
        for (int k = 0; k < 4; ++k) {
            Mask g = f.mask();
            g.rect(34 + k * 8, 47, 5, 3);
            f.flat(g, rgb(0x3A3E44));
        }
        Mask ant = f.mask();
        ant.stroke(48, 14, 48, 4, 0.8);
        f.part(ant, rgb(0x5A5E66), 0);
        f.glowDot(48, 3, rgb(0xFF5040));
        for (int k = 0; k < 3; ++k) f.dot(28.0 + k * 6, 74.0, rgb(0xE8C020));
        return;
    }
    // Unit 079: a wall of reel-to-reel cabinets around one screen with a cursor.
    for (int k = 0; k < 3; ++k) {
        // Cabinets are 28 wide at a step of 30, which leaves a two-pixel gap between them and four
        // pixels free at both sides of the picture. The screen painted later is wider than the
        // middle cabinet and overlaps its neighbours.
        Mask cab = f.mask();
        cab.rect(4 + k * 30, 8, 28, 88);
        f.part(cab, rgb(0xB8B0A0), 3);
        for (int r = 0; r < 2; ++r) {
            Mask reel = f.mask();
            reel.circle(12 + k * 30, 20 + r * 14, 5);
            reel.circle(24 + k * 30, 20 + r * 14, 5);
            f.part(reel, rgb(0x3A3A40), 1);
            f.dot(12.0 + k * 30, 20.0 + r * 14, rgb(0xC8C8C8));
            f.dot(24.0 + k * 30, 20.0 + r * 14, rgb(0xC8C8C8));
        }
        for (int l = 0; l < 4; ++l) f.glowDot(8 + k * 30 + l * 5, 86, (k + l) % 2 ? rgb(0xFF5040) : rgb(0x60FF60));
    }
    Mask screen = f.mask();
    screen.rect(30, 46, 36, 28);
    f.part(screen, rgb(0x2A2A30), 2);
    Mask glass = f.mask();
    glass.rect(33, 49, 30, 22);
    f.flat(glass, rgb(0x0A2A14));
    f.body.pattern(glass, withAlphaRgb(rgb(0x40FF80), 60), [](int, int y) { return y % 2 == 0; });
    Mask text = f.mask();
    text.rect(36, 54, 16, 2);
    text.rect(36, 60, 10, 2);
    f.glowFill(text, rgb(0x60FF90));
    Mask cursor = f.mask();
    cursor.rect(48, 59, 3, 4);
    f.glowFill(cursor, rgb(0xC0FFD0));
    Mask speaker = f.mask();
    speaker.circle(48, 84, 6);
    f.part(speaker, rgb(0x4A4A50), 1);
    Mask crack = f.mask();
    crack.path({{44, 80}, {48, 84}, {46, 88}}, 0.5);
    f.flat(crack, rgb(0xE8E8E8));
}

// Keys must equal the ids in npcs.json. Designated initialisers have to follow the order in which
// Bust declares its fields, or the code does not compile, so a new field's place in the struct
// matters here. The two machine ids have no entry because drawPortrait recognises them by id.
std::map<std::string, Bust> busts() {
    std::map<std::string, Bust> m;
    m["village_elder"] = {.skin = rgb(0xE0B898), .hair = rgb(0xE8E8EC), .eyes = rgb(0x2A3A5A), .clothes = rgb(0x3A3040), .trim = rgb(0x6A5A70),
                          .hairdo = Hairdo::bun, .age = 0.9, .width = 0.85, .faceWidth = 0.92, .stick = true};
    m["hunter"] = {.skin = rgb(0xC89070), .hair = rgb(0x6A4020), .eyes = rgb(0x3A5A2A), .clothes = rgb(0x7A5A38), .trim = rgb(0x5A3A22),
                   .hairdo = Hairdo::ponytail, .age = 0.35, .scar = true, .quiver = true};
    m["wandering_merchant"] = {.skin = rgb(0xE8B890), .hair = rgb(0x7A5030), .eyes = rgb(0x5A3A20), .clothes = rgb(0x9A3A5A),
                               .trim = rgb(0xE8C040), .hairdo = Hairdo::short_, .gear = Headgear::cap, .gearColor = rgb(0x3A6A8A),
                               .beard = 1, .beardColor = rgb(0x7A5030), .width = 1.15, .faceWidth = 1.15, .smile = true, .blush = true};
    m["gorm_smith"] = {.skin = rgb(0xD09870), .hair = rgb(0x1A1614), .eyes = rgb(0x3A2A1A), .clothes = rgb(0x6A4A3A), .trim = rgb(0x3A2A20),
                       .hairdo = Hairdo::bald, .beard = 3, .beardColor = rgb(0x1E1A18), .width = 1.3, .faceWidth = 1.1, .apron = true,
                       .apronColor = rgb(0x5A3A22), .soot = true};
    m["sister_amara"] = {.skin = rgb(0xF0C8A8), .hair = rgb(0x5A3A2A), .eyes = rgb(0x4A6A8A), .clothes = rgb(0xA8A4B0), .trim = rgb(0xE8E0C8),
                         .hairdo = Hairdo::bald, .gear = Headgear::wimple, .gearColor = rgb(0xC8C4D0), .age = 0.1, .smile = true,
                         .blush = true};
    m["marta_innkeeper"] = {.skin = rgb(0xE8B090), .hair = rgb(0xB8502A), .eyes = rgb(0x3A5A3A), .clothes = rgb(0x6A8A4A),
                            .trim = rgb(0xE8E0D0), .hairdo = Hairdo::kerchief, .gearColor = rgb(0xC83A3A), .age = 0.45,
                            .width = 1.2, .faceWidth = 1.1, .smile = true, .apron = true, .flour = true, .blush = true};
    m["bram_sellsword"] = {.skin = rgb(0xD09A70), .hair = rgb(0x2A2420), .eyes = rgb(0x4A3A2A), .clothes = rgb(0x7A5A3A),
                           .trim = rgb(0x4A3020), .hairdo = Hairdo::short_, .beard = 1, .beardColor = rgb(0x3A2E26), .age = 0.4,
                           .width = 1.3, .faceWidth = 1.08, .scar = true, .sleepy = true, .stick = true, .stickColor = rgb(0x8A5A32)};
    m["pip_urchin"] = {.skin = rgb(0xE8B890), .hair = rgb(0xD8A040), .eyes = rgb(0x4A7A3A), .clothes = rgb(0x8A6A48), .trim = rgb(0x5A3A22),
                       .hairdo = Hairdo::wild, .width = 0.95, .faceWidth = 0.92, .smudge = true};
    m["fenn_tracker"] = {.skin = rgb(0xE8C0A0), .hair = rgb(0x8A4A20), .eyes = rgb(0x6A5A20), .clothes = rgb(0x4A6A3A),
                         .trim = rgb(0x6A4A2A), .hairdo = Hairdo::short_, .gear = Headgear::foxHood, .gearColor = rgb(0xD8742A), .age = 0.2};
    m["orin_hermit"] = {.skin = rgb(0xE0B898), .hair = rgb(0xE8E8F0), .eyes = rgb(0x4A6A9A), .clothes = rgb(0x2E3A7A), .trim = rgb(0xC8A040),
                        .hairdo = Hairdo::long_, .gear = Headgear::wizard, .gearColor = rgb(0x2A3470), .beard = 3,
                        .beardColor = rgb(0xE8E8F0), .age = 1.0, .stars = true};
    m["seren_priestess"] = {.skin = rgb(0xE8C0A0), .hair = rgb(0x2A2430), .eyes = rgb(0x5A5A7A), .clothes = rgb(0x8A8C98),
                            .trim = rgb(0xE8E0C0), .hairdo = Hairdo::long_, .gear = Headgear::hood, .gearColor = rgb(0x7A7C88),
                            .age = 0.3, .faceWidth = 0.92};
    m["alchemist_vex"] = {.skin = rgb(0xD8B090), .hair = rgb(0x8A3A8A), .eyes = rgb(0x3A6A5A), .clothes = rgb(0x4A4A3A), .trim = rgb(0x6A6A50),
                          .hairdo = Hairdo::wild, .gear = Headgear::goggles, .age = 0.4, .apron = true, .apronColor = rgb(0x8A9A6A)};
    m["snag_goblin"] = {.face = Face::goblin, .skin = rgb(0x7AA83A), .eyes = rgb(0xE0B020), .clothes = rgb(0x6A5A40), .trim = rgb(0x4A3A28),
                        .hairdo = Hairdo::bald, .width = 0.85, .bone = true};
    m["hilde_miner"] = {.skin = rgb(0xE0A880), .hair = rgb(0xC8502A), .eyes = rgb(0x3A5A7A), .clothes = rgb(0x5A6070), .trim = rgb(0x7A4A2A),
                        .hairdo = Hairdo::bald, .gear = Headgear::miner, .beard = 4, .beardColor = rgb(0xC8502A), .age = 0.4,
                        .width = 1.25, .faceWidth = 1.1};
    m["quill_imp"] = {.face = Face::imp, .skin = rgb(0x5A8AD8), .eyes = rgb(0xE8C020), .clothes = rgb(0x6A3A5A), .trim = rgb(0xC8A040),
                      .hairdo = Hairdo::bald, .width = 0.8, .faceWidth = 0.95, .smile = true, .glasses = true, .quill = true};
    m["aldric_ghost"] = {.face = Face::ghost, .skin = rgb(0xC8DCEC), .hair = rgb(0xA8C0D8), .eyes = rgb(0x80E0FF), .clothes = rgb(0xA8B8C8),
                         .trim = rgb(0x6A88B0), .hairdo = Hairdo::bald, .gear = Headgear::helmVisorUp, .gearColor = rgb(0xB8C8D8),
                         .beard = 1, .beardColor = rgb(0x8AA0B8), .age = 0.5, .width = 1.2};
    m["dr_ellis"] = {.skin = rgb(0xE8C0A0), .hair = rgb(0xB0B0B4), .eyes = rgb(0x4A5A6A), .clothes = rgb(0xEAEAE6), .trim = rgb(0x4A6A9A),
                     .hairdo = Hairdo::bun, .age = 0.7, .faceWidth = 0.95, .glasses = true};
    m["agent_nyx"] = {.skin = rgb(0xC89070), .hair = rgb(0x1A1A20), .eyes = rgb(0x2A2A2A), .clothes = rgb(0x4A5A3A), .trim = rgb(0x2A2A24),
                      .hairdo = Hairdo::bun, .age = 0.3, .shades = true};
    return m;
}

QImage drawPortrait(const std::string& id, const Bust& b) {
    Figure f(kSize, portraitLight());
    // These two ids bypass the bust painters, so the record passed for them is ignored.
    if (id == "scp_079" || id == "q_unit") {
        machinePortrait(f, id == "q_unit", Pose{});
    } else {
        hairBack(f, b);
        shoulders(f, b);
        // Hoods go on before the face because their cloth would otherwise lie over the neck and
        // chin.
        if (b.gear == Headgear::hood || b.gear == Headgear::foxHood || b.gear == Headgear::wimple) {
            Bust back = b;
            gear(f, back);
        }
        face(f, b);
        hairFront(f, b);
        beardOf(f, b);
        if (b.gear != Headgear::hood && b.gear != Headgear::foxHood && b.gear != Headgear::wimple) gear(f, b);
        else {
            // The hood's rim goes over the hair at the brow.
            Mask rim = f.mask();
            // Repeats the top of the hood. The head rises to y = 18 and the front hair to y = 16,
            // both above the opening's upper edge at y = 20, so they have painted over the cloth
            // there. Rows from y = 40 down are cut away, leaving the lower face as it was.
            rim.ellipse(48, 34, 25, 26);
            Mask opening = f.mask();
            opening.ellipse(48, 40, 17, 20);
            rim.cut(opening);
            Mask low = f.mask();
            low.rect(0, 40, kSize, kSize);
            rim.cut(low);
            f.part(rim, b.gearColor, 2);
        }
        extras(f, b);
        if (b.face == Face::ghost) {
            // The fade works on the finished body and comes before the outline, so the contour is
            // not thinned along with it. Pixels with zero alpha are skipped, or the empty
            // background would turn into a pale square.
            f.body.tint(rgb(0xB8D8F0), 0.3);
            Raster& r = f.body;
            for (int y = 0; y < r.height(); ++y)
                for (int x = 0; x < r.width(); ++x)
                    if (alphaOf(r.at(x, y)) > 0) r.put(x, y, withAlphaRgb(r.at(x, y), 205));
        }
    }
    f.body.outline(portraitLight().outline);
    // Glow effects are kept in a layer of their own and laid over the body only now, so the
    // outline does not trace around them.
    Raster out = f.body;
    out.draw(f.fx, 0, 0);
    return out.toImage();
}

const pic_gen::DynamicRegistrar kPortraits([] {
    const WorldJson npcs = readWorldFile("npcs.json");
    if (!npcs.is_array()) {
        std::fprintf(stderr, "pic_gen: assets/data/npcs.json is missing or not a JSON array\n");
        // Without a readable list no portrait can be named, so a single job that yields a null
        // image stands in for the whole set.
        pic_gen::addJob("assets/images/portraits/.missing", [] { return QImage(); });
        return;
    }
    static const std::map<std::string, Bust> all = busts();
    for (const auto& npc : npcs) {
        const std::string id = textOf(npc, "id", "");
        // Entries that are not objects or have no id are passed over without a message, and the
        // rest are still queued.
        if (!npc.is_object() || id.empty()) continue;
        const auto found = all.find(id);
        // A character added later still gets a face: a plain villager.
        if (found == all.end() && id != "scp_079" && id != "q_unit")
            std::fprintf(stderr, "pic_gen: no portrait design for %s, drawing a plain one\n", id.c_str());
        const Bust b = found != all.end() ? found->second : Bust{};
        // The job holds its own copies of id and design, since npcs and the loop's variables are
        // gone once this function returns.
        pic_gen::addJob(picturePath(npc, "portrait", "assets/images/portraits"), [id, b] { return drawPortrait(id, b); });
    }
});

}  // namespace

}  // namespace art
