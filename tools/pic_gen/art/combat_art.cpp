// The pictures of the fight itself: the timing meter's bar, needle and strike
// button, the encounter banner and the victory picture. The meter's parts are
// drawn a little dark because the screen brightens them through its colour
// matrices; the big pictures are drawn small and enlarged by whole pixels so
// they stay pixel art when fitted into their boxes.
#include <cmath>
#include <string>

#include "art/designs.h"
#include "art/plans.h"
#include "picture_registry.h"

namespace art {

namespace {

// The track the needle sweeps: a groove from cold to hot inside a bronze frame,
// ticks over the needle's range (7 % to 93 % of the width) and studs in the ends.
QImage chargeBar() {
    const int w = 160, h = 20;
    Raster r(w, h);
    Mask frame(w, h);
    frame.rect(h / 2, 0, w - h, h);
    frame.circle(h / 2.0, h / 2.0, h / 2.0 - 0.3);
    frame.circle(w - h / 2.0, h / 2.0, h / 2.0 - 0.3);
    r.paint(frame, rampOf(rgb(0x8A6420)), 2);
    Mask groove(w, h);
    groove.rect(10, 5, w - 20, h - 10);
    groove.circle(10.5, h / 2.0, h / 2.0 - 5);
    groove.circle(w - 10.5, h / 2.0, h / 2.0 - 5);
    for (int x = 0; x < w; ++x) {
        const double t = static_cast<double>(x) / (w - 1);
        const Rgb c = mixRgb(mixRgb(rgb(0x1A2A44), rgb(0x5A3A1A), std::min(1.0, t * 1.3)), rgb(0x8A5A10), std::max(0.0, t - 0.75) * 4);
        for (int y = 0; y < h; ++y)
            if (groove.at(x, y)) r.put(x, y, y < 7 ? shadeRgb(c, 0.7) : (y > h - 8 ? shadeRgb(c, 1.15) : c));
    }
    const int x0 = static_cast<int>(std::lround(0.07 * w)), x1 = static_cast<int>(std::lround(0.93 * w));
    for (int k = 0; k <= 10; ++k) {
        const int x = x0 + (x1 - x0) * k / 10;
        const int len = k % 5 == 0 ? 4 : 2;
        for (int y = 0; y < len; ++y) {
            r.put(x, 5 + y, rgb(0xC8A060));
            r.put(x, h - 6 - y, rgb(0x6A4A20));
        }
    }
    for (int cx : {5, w - 6}) {
        Mask stud(w, h);
        stud.circle(cx + 0.5, h / 2.0, 2.2);
        r.paint(stud, rampOf(rgb(0xD8B050)), 1);
    }
    r.outline(rgb(0x140C06));
    return r.toImage();
}

// The needle: a jewel on a pointed blade, pointing down at the track.
QImage chargeNeedle() {
    const int w = 12, h = 32;
    Raster r(w, h);
    Mask blade(w, h);
    blade.poly({{3.5, 8}, {8.5, 8}, {6, 31}});
    r.paint(blade, rampOf(rgb(0xB08A3A)), 1);
    Mask spine(w, h);
    spine.stroke(6, 9, 6, 28, 0.5);
    r.fill(spine, rgb(0xE8D090));
    Mask jewel(w, h);
    jewel.poly({{6, 0.5}, {11, 5}, {6, 10}, {1, 5}});
    r.paint(jewel, rampOf(rgb(0xC05020)), 1);
    r.put(5, 3, rgb(0xFFF0C0));
    Mask guard(w, h);
    guard.rect(2, 9, 8, 2);
    r.paint(guard, rampOf(rgb(0xA07830)), 0);
    r.outline(rgb(0x140C06));
    return r.toImage();
}

// The strike button: a bevelled ember plate in a bronze frame, its middle
// kept calm for the label.
QImage chargeConfirm() {
    const int w = 72, h = 24;
    Raster r(w, h);
    Mask frame(w, h);
    frame.rect(1, 0, w - 2, h);
    frame.rect(0, 1, w, h - 2);
    r.paint(frame, rampOf(rgb(0x8A6420)), 1);
    Mask plate(w, h);
    plate.rect(3, 3, w - 6, h - 6);
    for (int y = 3; y < h - 3; ++y) {
        const double t = static_cast<double>(y - 3) / (h - 7);
        const Rgb c = mixRgb(rgb(0x7A2A14), rgb(0x3A1208), t);
        for (int x = 3; x < w - 3; ++x) r.put(x, y, c);
    }
    for (int x = 3; x < w - 3; ++x) {
        r.put(x, 3, rgb(0xB04A24));
        r.put(x, h - 4, rgb(0x2A0C06));
    }
    for (int cx : {5, w - 6})
        for (int cy : {5, h - 6}) {
            r.put(cx, cy, rgb(0xE8C060));
            r.put(cx + 1, cy, rgb(0xA07830));
        }
    // A glint of heat along the plate's lower edge.
    for (int x = 6; x < w - 6; x += 3) r.put(x, h - 5, rgb(0xA0401C));
    r.outline(rgb(0x140C06));
    return r.toImage();
}

// A 5 by 7 alphabet for the few words the pictures spell.
const char* glyph(char c) {
    switch (c) {
    case 'E': return "11111" "10000" "10000" "11110" "10000" "10000" "11111";
    case 'N': return "10001" "11001" "10101" "10011" "10001" "10001" "10001";
    case 'C': return "01110" "10001" "10000" "10000" "10000" "10001" "01110";
    case 'O': return "01110" "10001" "10001" "10001" "10001" "10001" "01110";
    case 'U': return "10001" "10001" "10001" "10001" "10001" "10001" "01110";
    case 'T': return "11111" "00100" "00100" "00100" "00100" "00100" "00100";
    case 'R': return "11110" "10001" "10001" "11110" "10100" "10010" "10001";
    case '!': return "00100" "00100" "00100" "00100" "00100" "00000" "00100";
    default: return "00000" "00000" "00000" "00000" "00000" "00000" "00000";
    }
}

// Bold letters: every glyph pixel is a block of `px`, shaded top to bottom.
void lettering(Raster& r, const std::string& text, int x, int y, int px, Rgb top, Rgb bottom) {
    Mask m(r.width(), r.height());
    int cx = x;
    for (char c : text) {
        const char* g = glyph(c);
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (g[row * 5 + col] == '1') m.rect(cx + col * px, y + row * px, px, px);
        cx += 6 * px;
    }
    for (int yy = 0; yy < r.height(); ++yy) {
        const Rgb c = mixRgb(top, bottom, std::max(0.0, std::min(1.0, static_cast<double>(yy - y) / (7 * px))));
        for (int xx = 0; xx < r.width(); ++xx)
            if (m.at(xx, yy)) r.put(xx, yy, m.at(xx, yy - 1) ? c : shadeRgb(c, 1.25));
    }
    // A drop shadow one block down, then a dark rim.
    Raster shadow(r.width(), r.height());
    for (int yy = 0; yy < r.height(); ++yy)
        for (int xx = 0; xx < r.width(); ++xx)
            if (m.at(xx, yy - px / 2) && !m.at(xx, yy)) shadow.put(xx, yy, rgb(0x3A1A08));
    r.draw(shadow, 0, 0);
}

QImage encounterBanner() {
    const int w = 200, h = 60, scale = 3;
    Raster r(w, h);
    // Crossed swords behind the ribbon.
    for (int s : {-1, 1}) {
        Mask blade(w, h);
        blade.taper(100 - s * 36, 56, 100 + s * 30, 3, 2.4, 1.0);
        r.paint(blade, rampOf(rgb(0xB8BCC8)), 1);
        Mask guard(w, h);
        guard.stroke(100 - s * 36 - 7, 46, 100 - s * 36 + 5, 52, 1.2);
        r.paint(guard, rampOf(rgb(0xC89A40)), 0);
        Mask grip(w, h);
        grip.stroke(100 - s * 40, 58, 100 - s * 36, 52, 1.4);
        r.paint(grip, rampOf(rgb(0x5A3A22)), 0);
    }
    // The ribbon: a wide band with folded tails.
    Mask tails(w, h);
    tails.poly({{4, 20}, {26, 20}, {26, 44}, {4, 44}, {12, 32}});
    tails.poly({{w - 4.0, 20}, {w - 26.0, 20}, {w - 26.0, 44}, {w - 4.0, 44}, {w - 12.0, 32}});
    r.paint(tails, rampOf(rgb(0x7A1E1A)), 2);
    Mask band(w, h);
    band.poly({{18, 14}, {w - 18.0, 14}, {w - 18.0, 40}, {w / 2.0, 44}, {18, 40}});
    r.paint(band, rampOf(rgb(0xB02A22)), 3);
    Mask trim(w, h);
    trim.rect(20, 16, w - 40, 1);
    trim.poly({{20, 37}, {w - 20.0, 37}, {w - 20.0, 38}, {w / 2.0, 42}, {20, 38}});
    r.fill(trim, rgb(0xE8B840));
    lettering(r, "ENCOUNTER!", 41, 19, 2, rgb(0xFFF4D0), rgb(0xF0C050));
    // Sparks at the sword tips.
    for (int s : {-1, 1})
        for (int k = 0; k < 4; ++k) {
            const Pt p = along({100.0 + s * 30, 4}, k * 90 + 45, 3);
            r.blend(static_cast<int>(p.x), static_cast<int>(p.y), rgb(0xFFF0A0));
        }
    r.outline(rgb(0x140C06));
    return r.scaled(scale).toImage();
}

// The hero on a hilltop at dawn, sword raised, the fog parting below.
QImage victoryPicture() {
    const int w = 120, h = 160, scale = 4;
    Raster r(w, h);
    for (int y = 0; y < h; ++y) {
        const double t = static_cast<double>(y) / (h - 1);
        const Rgb sky = t < 0.55 ? mixRgb(rgb(0x1E2450), rgb(0xC8784A), t / 0.55) : mixRgb(rgb(0xC8784A), rgb(0xF0C070), (t - 0.55) / 0.45);
        for (int x = 0; x < w; ++x) r.put(x, y, sky);
    }
    // Sun and its rays, in stepped bands.
    const Pt sun = {60, 96};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = x + 0.5 - sun.x, dy = y + 0.5 - sun.y;
            const double d = std::sqrt(dx * dx + dy * dy);
            const double a = std::atan2(dy, dx) * 180 / 3.14159265;
            if (d < 14) r.put(x, y, rgb(0xFFF4C0));
            else if (d < 17) r.put(x, y, rgb(0xFFDC8A));
            else if (static_cast<int>(std::floor((a + 360) / 12)) % 2 == 0 && d < 90) r.blend(x, y, withAlphaRgb(rgb(0xFFE8A0), 40));
        }
    for (int k = 0; k < 24; ++k) {
        const int x = (k * 53) % w, y = (k * 31) % 60;
        r.put(x, y, rgb(0xF0E8FF));
    }
    // Far hills and the fog lying in the valley.
    Mask far(w, h);
    far.poly({{0, 104}, {20, 96}, {44, 102}, {70, 92}, {96, 100}, {120, 94}, {120, 160}, {0, 160}});
    r.fill(far, rgb(0x4A3A5A));
    for (int y = 106; y < 122; y += 3)
        for (int x = 0; x < w; ++x)
            if ((x + y * 3) % 7 < 4) r.blend(x, y, withAlphaRgb(rgb(0xF0E0E0), 70));
    Mask hill(w, h);
    hill.poly({{0, 160}, {0, 134}, {30, 124}, {60, 120}, {92, 126}, {120, 136}, {120, 160}});
    r.paint(hill, rampOf(rgb(0x3A5A34)), 3);
    for (int k = 0; k < 40; ++k) {
        const int x = (k * 37) % w, y = 128 + (k * 17) % 30;
        if (hill.at(x, y)) r.put(x, y, rgb(0x6A8A4A));
    }
    // A planted banner.
    Mask pole(w, h);
    pole.stroke(95, 128, 95, 86, 0.6);
    r.paint(pole, rampOf(rgb(0x6A4A2A)), 0);
    Mask flag(w, h);
    flag.poly({{96, 87}, {112, 90}, {106, 95}, {112, 100}, {96, 98}});
    r.paint(flag, rampOf(rgb(0xA02A2A)), 1);
    r.put(101, 93, rgb(0xFFE070));
    // Spoils at the hero's feet.
    for (int k = 0; k < 7; ++k) {
        Mask c(w, h);
        c.circle(30 + k * 2.5 + (k % 2), 126 + (k % 3), 1.6);
        r.paint(c, rampOf(rgb(0xE0B040)), 0);
    }
    // The hero: the game's own sprite in its moment of victory.
    DesignTable party;
    addPartyDesigns(party);
    Figure hero(64, familyForLayer(""));
    Pose pose = poseFor(Clip::victory, 2, 6);
    pose.lift = 0;
    party["player"](hero, pose);
    hero.body.outline(rgb(0x1A100A));
    Raster heroOut = hero.body;
    heroOut.draw(hero.fx, 0, 0);
    r.draw(heroOut, 30, 123 - 60);
    // Glints in the air.
    for (int k = 0; k < 10; ++k) {
        const int x = 20 + (k * 29) % 80, y = 40 + (k * 23) % 60;
        r.blend(x, y, rgb(0xFFFFE0));
        r.blend(x - 1, y, withAlphaRgb(rgb(0xFFFFE0), 120));
        r.blend(x + 1, y, withAlphaRgb(rgb(0xFFFFE0), 120));
        r.blend(x, y - 1, withAlphaRgb(rgb(0xFFFFE0), 120));
        r.blend(x, y + 1, withAlphaRgb(rgb(0xFFFFE0), 120));
    }
    return r.scaled(scale).toImage();
}

const pic_gen::Registrar kBar("assets/images/ui/combat/charge_bar.png", chargeBar);
const pic_gen::Registrar kNeedle("assets/images/ui/combat/charge_needle.png", chargeNeedle);
const pic_gen::Registrar kConfirm("assets/images/ui/combat/charge_confirm.png", chargeConfirm);
const pic_gen::Registrar kBanner("assets/images/fx/encounter_banner.png", encounterBanner);
const pic_gen::Registrar kVictory("assets/images/fx/combat_victory.jpg", victoryPicture);

}  // namespace

}  // namespace art
