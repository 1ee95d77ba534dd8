// Every monster of the world as a body plan with its own parts, colours and
// gear, chosen from its record: what it is called, what its description says
// it looks like and how dangerous it is. Bosses stand taller and wear more.
#include <cmath>

#include "art/designs.h"
#include "art/plans.h"

namespace art {

namespace {

// Binds one spec to the function that draws it. Spec is deduced from both arguments, so pairing,
// say, drawBeast with a Serpent spec does not compile. Every entry therefore gets a matching pair
// without a cast.
template <class Spec>
DrawFn plan(void (*draw)(Figure&, const Spec&, const Pose&), Spec spec) {
    // The function pointer and the spec are captured by value because the spec parameter dies when
    // plan returns, while the closure lives on in the table. A capture by reference would dangle
    // on the first drawing.
    return [draw, spec](Figure& f, const Pose& p) { draw(f, spec, p); };
}

// A plan with something of its own drawn over it.
template <class Spec, class Extra>
DrawFn planPlus(void (*draw)(Figure&, const Spec&, const Pose&), Spec spec, Extra extra) {
    // The extra is held by value for the same reason as the spec. It receives only the figure and
    // the pose, not the spec, so an extra that needs a position on the body has to carry its own
    // numbers.
    return [draw, spec, extra](Figure& f, const Pose& p) {
        // The body comes first and the extra second. Besides covering the body, this order matters
        // to staticSnow and cracks, which change only pixels that already have some alpha and
        // would find none of the plan's pixels if they ran earlier.
        draw(f, spec, p);
        extra(f, p);
    };
}

// TV snow over the whole figure, different every frame.
void staticSnow(Figure& f, const Pose& p) {
    // Works on the finished pixels of the body and not on its shapes, so it follows any pose
    // without knowing where the limbs are.
    Raster& b = f.body;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            const Rgb c = b.at(x, y);
            // Empty pixels stay empty, which keeps the noise inside the silhouette and leaves the
            // background clear.
            if (alphaOf(c) == 0) continue;
            // A hash of position, frame and clip instead of a random generator, so drawing the
            // same frame again gives the same snow. The products are unsigned and may wrap without
            // harm. Frame and clip fold into one seed, frame + 7 * clip: frame 2 of clip value 1
            // gives 9. Neighbouring clip values share no seed while frames stay within 0 to 6.
            const unsigned h = static_cast<unsigned>(x * 73856093u) ^ static_cast<unsigned>(y * 19349663u) ^ static_cast<unsigned>((p.frame + 7 * static_cast<int>(p.clip)) * 83492791u);
            // The grey lies in 70 to 229, and every third row is 40 darker for a scanline look, so
            // 30 to 189 there. The range must stay within 0 to 255: the next line multiplies by
            // 0x010101 to copy the value into all three channels, as 100 (0x64) becomes 0x646464,
            // and a larger value would carry into the next channel.
            const int v = static_cast<int>((h >> 8) % 160) + 70 - (y % 3 == 0 ? 40 : 0);
            // The mix keeps part of the old colour, so the figure still shows through the noise.
            // The pixel's own alpha is put back afterwards, so soft edges stay soft.
            b.put(x, y, withAlphaRgb(mixRgb(c, rgb(static_cast<Rgb>(v * 0x010101)), 0.7), alphaOf(c)));
        }
}

// Draws eight separate puffs in a ring around (cx, cy). It keeps no state between frames: the
// whole ring is worked out again from p.cycle, so frames can be drawn in any order.
void fogAround(Figure& f, const Pose& p, double cx, double cy, double r) {
    for (int k = 0; k < 8; ++k) {
        Mask m = f.mask();
        // The puffs stand 45 apart, even ones at 0.6 r and odd ones at 0.9 r; for r = 18 that is
        // 10.8 and 16.2. One full cycle turns the ring by 90, which is two places. Puff 0 then
        // lands where puff 2 began, at the same distance, so the centres line up again when the
        // cycle restarts. A turn of 45 would swap near and far puffs.
        const Pt c = along({cx, cy}, k * 45 + p.cycle * 90, r * (0.6 + 0.3 * (k % 2)));
        // Radii run 3, 4, 5 and repeat, out of step with the two distances, so the ring looks less
        // regular.
        m.circle(c.x, c.y, 3 + (k % 3));
        f.glowFill(m, withAlphaRgb(rgb(0xD0D4E0), 60));
    }
}

// Two sets of slanted lines, picked by remainders of x and y, darken roughly one body pixel in
// thirteen. The pattern depends only on the canvas position, so it is the same in every frame and
// does not travel with a moving body. The second sum can go negative for large y, but a multiple
// of 29 still leaves remainder 0, so the test holds. Unlike staticSnow, this writes the colour as
// given and does not restore the pixel's old alpha.
void cracks(Figure& f, Rgb c) {
    Raster& b = f.body;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (alphaOf(b.at(x, y)) > 0 && ((x * 5 + y * 3) % 23 == 0 || (x * 3 - y * 2 + 64) % 29 == 0)) b.put(x, y, c);
}

// Something lives behind the vending machine: tentacles out of the dark
// beside it, grabbing on the blow.
void vendingLurker(Figure& f, const Pose& p) {
    // Everything below is measured up from the ground line, so the machine and its tentacles move
    // together if that line changes. Only the tentacles and the eyes react to the pose; the
    // machine stands still.
    const int G = f.ground();
    // A full strike pushes forward by 10 and a full windup pulls back by 3, so the blow is
    // preceded by a small retreat.
    const double lunge = p.strike * 10 - p.windup * 3;
    // The tentacles are painted before the machine. They start at x = 24, inside the box that
    // spans 8 to 28, so the box hides their roots and they seem to come from behind it. Drawn
    // later, they would sprout from its front.
    for (int k = 0; k < 4; ++k) {
        Mask t = f.mask();
        const double y0 = G - 8 - k * 7;
        // 6.2832 is a full turn, so the sway ends a cycle where it began and the loop has no jump.
        // The 1.4 per tentacle keeps them out of step with each other.
        const double wave = std::sin(p.cycle * 6.2832 + k * 1.4) * 3;
        // Tentacle 1 does the grabbing, with double the share of the lunge. At rest it reaches 14,
        // and at full strike 14 + 10 * 1.2 = 26, putting its tip at x = 50. Tentacle 0 goes only
        // from 12 to 18. At full windup tentacle 1 still reaches 10.4, which leaves its tip
        // outside the box.
        const double reach = 12 + k * 2 + lunge * (k == 1 ? 1.2 : 0.6) + p.cheer * 4;
        // The two middle points take the wave with opposite signs, which bends the arm into an S.
        // The root has no wave, so it stays fixed behind the machine, and cheering lifts only the
        // tip.
        std::vector<Pt> pts = {{24, y0}, {24 + reach * 0.4, y0 - 3 + wave}, {24 + reach * 0.75, y0 + 2 - wave}, {24 + reach, y0 - 2 + wave * 0.5 - p.cheer * 6}};
        // Three segments thin out from 2.8 at the root to 0.8 at the tip: 2.8 to 2.2, 2.1 to 1.5,
        // 1.4 to 0.8. Each starts close to the width where the last ended, so the joints do not
        // show. With more points the widths would fall to zero and below, and the 0.7 step would
        // need to shrink.
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) t.taper(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, 2.8 - i * 0.7, 2.2 - i * 0.7);
        f.part(t, k % 2 ? rgb(0x9A4A8A) : rgb(0x8A3A7A), 1);
        // Suckers go only on the two middle points: the root is hidden by the machine and the tip
        // is too thin to carry one.
        for (int s = 1; s < 3; ++s) f.dot(pts[s].x, pts[s].y + 1.5, rgb(0xF0B0E0));
    }
    // The machine.
    Mask box = f.mask();
    // Its right edge at x = 28 is what the tentacle roots and the eyes below are placed against,
    // so moving or widening the box means moving those too.
    box.rect(8, G - 44, 20, 44);
    f.part(box, rgb(0xB03030), 3);
    Mask glass = f.mask();
    glass.rect(11, G - 40, 11, 24);
    f.flat(glass, rgb(0x1A2A38));
    // Four rows 6 apart from G - 38 to G - 20 and three columns 3.5 apart from x = 12 fit the
    // glass, which covers x 11 to 21 and y G - 40 to G - 17. Another row or column would spill
    // onto the red casing.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            // Using row plus column shifts the three colours by one place per row, so they form
            // diagonals instead of plain stripes.
            const Rgb snack = (r + c) % 3 == 0 ? rgb(0xE8C030) : ((r + c) % 3 == 1 ? rgb(0x40B0E0) : rgb(0x60D060));
            f.dot(12 + c * 3.5, G - 38 + r * 6, snack);
            f.dot(13 + c * 3.5, G - 38 + r * 6, snack);
        }
    // The reflection comes after the snacks so that its streaks cross them, and the glass mask
    // keeps it off the casing.
    f.body.pattern(glass, withAlphaRgb(rgb(0xC8E8FF), 80), [](int x, int y) { return (x + y) % 7 == 0; });
    Mask slot = f.mask();
    slot.rect(11, G - 12, 11, 4);
    f.flat(slot, rgb(0x101010));
    Mask panel = f.mask();
    panel.rect(23, G - 40, 3, 12);
    f.flat(panel, rgb(0x3A3A40));
    f.glowDot(24, G - 38, rgb(0x60FF60));
    f.glowDot(24, G - 34, rgb(0xFF4040));
    // Eyes in the dark gap beside it.
    if (p.hurt < 0.5) {
        // The eyes sit at x = 29, just past the box's right edge, and are drawn last so that no
        // tentacle covers them. They vanish once hurt reaches 0.5, as if the thing shut them.
        f.glowDot(29, G - 30, rgb(0xFFE040));
        f.glowDot(29, G - 26, rgb(0xFFE040));
    }
}

}  // namespace

// Each assignment adds or replaces one key and leaves the others alone, so this can fill a table
// that already holds the party, and a repeated id would silently keep only the last design. Fields
// left out of a spec keep the struct's defaults, so editing a default changes every monster that
// does not name that field. Named fields must follow the order in which the struct declares them.
void addMonsterDesigns(DesignTable& t) {
    // --- Forest and village ---------------------------------------------------
    t["mist_wisp"] = plan(drawSpirit, Spirit{.kind = Wraithlike::wisp, .size = 26, .body = rgb(0xC8D4E0), .core = rgb(0x60C8FF)});
    t["wild_boar"] = plan(drawBeast, Beast{.length = 46, .height = 30, .snout = Snout::boar, .fur = rgb(0x6A4A32), .belly = rgb(0x9A7A5A),
                                           .eye = rgb(0xFF3020), .accent = rgb(0xF0E8C8), .tusks = true, .bristles = true});
    t["thorn_sprite"] = plan(drawHumanoid, Humanoid{.height = 32, .build = 0.75, .headScale = 1.2, .x = 30, .skin = rgb(0x9A8A4A),
                                                     .eye = rgb(0xFFE060), .hairColor = rgb(0x4A9A2A), .top = rgb(0x6A5030),
                                                     .trim = rgb(0x4A3020), .legsColor = rgb(0x7A6A3A), .boots = rgb(0x4A3A20),
                                                     .hair = Hair::wild, .outfit = Outfit::bare, .weapon = Weapon::spear,
                                                     .weaponSize = 0.8, .glowEyes = true, .wings = true, .wingColor = rgb(0xB8F0A0),
                                                     .leafWings = true});
    t["bramble_creeper"] = plan(drawSerpent, Serpent{.kind = Serpentine::vine, .length = 46, .thickness = 4, .body = rgb(0x5A6A2A),
                                                      .belly = rgb(0x8A9A4A), .eye = rgb(0xFFD040), .accent = rgb(0xE8D8A0),
                                                      .thorns = true, .leaves = true, .leaf = rgb(0x6AAA3A), .flower = rgb(0xD04070)});
    t["forest_wolf"] = plan(drawBeast, Beast{.length = 44, .height = 30, .snout = Snout::wolf, .fur = rgb(0x8A8E92), .belly = rgb(0xC8C8C0),
                                             .eye = rgb(0xFFD040), .accent = rgb(0xF0F0E8), .mane = true});
    // Blind serpents, this one and river_eel, name no eye colour, so one has to be chosen if blind
    // is ever removed.
    t["marsh_leech"] = plan(drawSerpent, Serpent{.kind = Serpentine::leech, .length = 40, .thickness = 5, .body = rgb(0x4A5A3A),
                                                  .belly = rgb(0x8A8A5A), .accent = rgb(0xF0E8D0), .blind = true});
    t["ruin_crawler"] = plan(drawCrawler, Crawler{.width = 38, .shell = Shell::masonry, .body = rgb(0x6A6258), .shellColor = rgb(0x9A9080),
                                                   .legColor = rgb(0x4A4440), .eye = rgb(0xFF8030), .eyes = 2, .pincers = true,
                                                   .stinger = true, .mark = rgb(0xC04030)});
    t["carrion_crows"] = plan(drawWinged, Winged{.kind = Flyer::crow, .span = 30, .count = 4, .body = rgb(0x2E2E38), .wing = rgb(0x40404E),
                                                  .eye = rgb(0xFF4030), .beak = rgb(0xC8A040)});
    // Hood and cape share 0x4E4E60 so that they read as one garment; change both together.
    t["bandit_thug"] = plan(drawHumanoid, Humanoid{.height = 47, .build = 1.35, .skin = rgb(0xD8A078), .hairColor = rgb(0x3A2A1A),
                                                    .top = rgb(0x7A4A3A), .trim = rgb(0x3A2A1A), .legsColor = rgb(0x4A4038),
                                                    .hatColor = rgb(0x4E4E60), .hat = Hat::hood, .weapon = Weapon::club,
                                                    .weaponSize = 1.0, .cape = true, .capeColor = rgb(0x4E4E60), .beard = 1,
                                                    .beardColor = rgb(0x3A2A1A), .scar = true});
    t["mimic"] = plan(drawConstruct, Construct{.kind = Made::chest, .size = 48, .main = rgb(0x8A5A2A), .second = rgb(0x5A3A1A),
                                                .accent = rgb(0xE8B830), .eye = rgb(0xFFE040)});
    t["bandit_lookout"] = plan(drawHumanoid, Humanoid{.height = 46, .build = 0.85, .skin = rgb(0xE0B090), .top = rgb(0x5A6A4A),
                                                       .trim = rgb(0x4A3A28), .legsColor = rgb(0x4A4A40), .hatColor = rgb(0x3A4A3A),
                                                       .hat = Hat::hood, .weapon = Weapon::bow});
    t["old_scarecrow"] = plan(drawConstruct, Construct{.kind = Made::scarecrow, .size = 52, .main = rgb(0x5A6A8A), .second = rgb(0x7A5A3A),
                                                        .accent = rgb(0xE0C060)});
    // Legs and boots have the same colour, so the feet look bare. offColor is set although no off
    // hand is named, as in every entry with Weapon::claws, so do not drop it as a leftover without
    // checking the claws.
    t["grave_ghoul"] = plan(drawHumanoid, Humanoid{.height = 50, .build = 0.95, .hunch = 0.8, .arms = 1.4, .skin = rgb(0x8A948A),
                                                    .eye = rgb(0xD0FF80), .top = rgb(0x4A4A40), .trim = rgb(0x3A3A30),
                                                    .legsColor = rgb(0x5A5E54), .boots = rgb(0x5A5E54), .hair = Hair::none,
                                                    .outfit = Outfit::rags, .weapon = Weapon::claws, .offColor = rgb(0xE8E0C8),
                                                    .glowEyes = true, .teeth = true});
    t["restless_skeleton"] = plan(drawHumanoid, Humanoid{.height = 48, .build = 0.85, .skin = rgb(0xE6DEC4), .eye = rgb(0x80E0FF),
                                                          .trim = rgb(0x5A3A2A), .legsColor = rgb(0xD8D0B8), .boots = rgb(0xC8C0A8),
                                                          .metal = rgb(0x9A6A4A), .head = Head::skull, .hair = Hair::none,
                                                          .outfit = Outfit::mail, .weapon = Weapon::sword, .off = OffHand::shield,
                                                          .offColor = rgb(0x6A5A48)});
    t["quarry_rat"] = plan(drawBeast, Beast{.length = 38, .height = 22, .snout = Snout::rat, .fur = rgb(0x8A8680), .belly = rgb(0xB8B0A8),
                                            .eye = rgb(0xFF3030), .accent = rgb(0xF0E0C0), .longTail = true});

    // --- Caves -----------------------------------------------------------------
    t["cave_bat"] = plan(drawWinged, Winged{.kind = Flyer::bat, .span = 52, .body = rgb(0x4A3A44), .wing = rgb(0x6A4A5A), .eye = rgb(0xFF5040)});
    t["goblin_scout"] = plan(drawHumanoid, Humanoid{.height = 40, .build = 0.85, .headScale = 1.1, .hunch = 0.2, .skin = rgb(0x7AA040),
                                                     .eye = rgb(0xFFD040), .top = rgb(0x6A5A3A), .head = Head::goblin,
                                                     .outfit = Outfit::rags, .weapon = Weapon::spear, .off = OffHand::horn});
    t["spore_shambler"] = plan(drawBlob, Blob{.kind = Heap::fungus, .width = 38, .height = 42, .body = rgb(0x9A4A8A), .accent = rgb(0xF0E0F8),
                                              .eye = rgb(0x201020), .rootFeet = true, .spores = true});
    t["giant_spider"] = plan(drawCrawler, Crawler{.width = 42, .body = rgb(0x54445A), .legColor = rgb(0x463A4C), .eye = rgb(0xE8F0FF),
                                                   .eyes = 6, .mark = rgb(0xB03A3A)});
    t["spider_broodling"] = plan(drawCrawler, Crawler{.width = 32, .body = rgb(0x6A5A6A), .legColor = rgb(0x4A3A4A), .eye = rgb(0xFF6060),
                                                       .eyes = 4, .web = true, .mark = rgb(0xE0C0D0)});
    t["rock_crawler"] = plan(drawCrawler, Crawler{.width = 40, .shell = Shell::beetle, .legsPerSide = 3, .body = rgb(0x5A4E44),
                                                   .shellColor = rgb(0x8A7A68), .legColor = rgb(0x3A3028), .eye = rgb(0xFFB040), .eyes = 2});
    t["river_eel"] = plan(drawSerpent, Serpent{.kind = Serpentine::eel, .length = 40, .thickness = 5.5, .body = rgb(0xC8C8B8),
                                                .belly = rgb(0xE8E8D8), .accent = rgb(0xFFFFFF), .blind = true, .fins = true});
    t["crystal_golem"] = plan(drawConstruct, Construct{.kind = Made::golem, .size = 44, .main = rgb(0x4A98C0), .second = rgb(0xA8E8F8),
                                                        .eye = rgb(0xFFFFFF), .glow = rgb(0x80F0FF)});
    t["shrine_wight"] = plan(drawHumanoid, Humanoid{.height = 48, .hunch = 0.3, .skin = rgb(0x8A9AA0), .eye = rgb(0x80F0FF),
                                                     .legsColor = rgb(0x4A4A50), .metal = rgb(0x7A5A40), .hat = Hat::miner,
                                                     .outfit = Outfit::mail, .weapon = Weapon::pickaxe, .glowEyes = true});
    t["goblin_raider"] = plan(drawHumanoid, Humanoid{.height = 42, .headScale = 1.05, .skin = rgb(0x6A9A38), .eye = rgb(0xFFC030),
                                                      .top = rgb(0x7A6A50), .trim = rgb(0x5A3A20), .metal = rgb(0x9A8A70),
                                                      .head = Head::goblin, .hat = Hat::helm, .outfit = Outfit::armour,
                                                      .weapon = Weapon::sword, .pauldrons = true, .longEars = true, .teeth = true});
    t["goblin_shaman"] = plan(drawHumanoid, Humanoid{.height = 40, .headScale = 1.1, .hunch = 0.6, .skin = rgb(0x7A9A48),
                                                      .eye = rgb(0xC080FF), .top = rgb(0x5A3A5A), .trim = rgb(0xC8A040),
                                                      .head = Head::goblin, .outfit = Outfit::robe, .weapon = Weapon::boneStaff,
                                                      .glowEyes = true});
    // The widest build in the table, 1.6, goes with a head scaled down to 0.85, which makes the
    // body look heavier without making the goblin much taller.
    t["goblin_brute"] = plan(drawHumanoid, Humanoid{.height = 48, .build = 1.6, .headScale = 0.85, .skin = rgb(0x5A8A32),
                                                     .eye = rgb(0xFF5030), .top = rgb(0x6A4A30), .trim = rgb(0x3A2A1A),
                                                     .legsColor = rgb(0x5A4A3A), .head = Head::goblin, .outfit = Outfit::bare,
                                                     .weapon = Weapon::cleaver, .weaponSize = 1.1, .scar = true, .belly = true,
                                                     .teeth = true});
    t["goblin_jailer"] = plan(drawHumanoid, Humanoid{.height = 44, .build = 1.45, .skin = rgb(0x7A9A40), .eye = rgb(0xFFD040),
                                                      .top = rgb(0x5A4A3A), .trim = rgb(0x3A2A1A), .head = Head::goblin,
                                                      .weapon = Weapon::whip, .off = OffHand::keys, .belly = true});
    // The body is an ordinary humanoid, and the key is added on top because the plan has no field
    // for it. The key's position is set by hand, so a change to the king's height, build or stance
    // means checking it again.
    t["goblin_king"] = planPlus(drawHumanoid,
                                Humanoid{.height = 50, .build = 1.35, .headScale = 0.95, .skin = rgb(0x6A9A38), .eye = rgb(0xFFE040),
                                         .top = rgb(0x8A2A3A), .trim = rgb(0xE8B830), .legsColor = rgb(0x4A3A5A), .gem = rgb(0x70F0FF),
                                         .head = Head::goblin, .hat = Hat::kingCrown, .weapon = Weapon::scepter, .weaponSize = 1.0,
                                         .cape = true, .capeColor = rgb(0xA02A40), .belly = true, .teeth = true},
                                [](Figure& f, const Pose& p) {
                                    // The crystal key on his chest.
                                    const double x = 33 + p.strike * 3 - p.windup * 2 - p.hurt * 3, y = 34 + p.windup * 1.5;
                                    // The extra cannot ask where the chest went, so the offsets
                                    // above imitate the body's movement. At rest the key hangs at
                                    // (33, 34), at full strike at (36, 34), at full windup at (31,
                                    // 35.5) and when fully hurt at (30, 34). The chain uses the
                                    // same x and y, so it stays attached.
                                    drawChainLinks(f, {x - 3, y - 6}, {x, y - 1}, rgb(0xE8C040));
                                    Mask key = f.mask();
                                    // The casts drop the fraction, so the key snaps to whole
                                    // pixels: y = 35.5 puts its top at 35. Starting one pixel left
                                    // of x centres the three-pixel width.
                                    key.rect(static_cast<int>(x) - 1, static_cast<int>(y), 3, 5);
                                    f.glowFill(key, rgb(0x90F8FF));
                                    f.glowDot(x, y + 1, rgb(0xFFFFFF));
                                });
    t["goblin_guard"] = plan(drawHumanoid, Humanoid{.height = 42, .skin = rgb(0x7AA048), .eye = rgb(0xFFD040), .top = rgb(0x8A6A3A),
                                                     .trim = rgb(0x4A3A28), .head = Head::goblin, .hat = Hat::pot,
                                                     .weapon = Weapon::spear, .off = OffHand::shield, .offColor = rgb(0x6A5030),
                                                     .longEars = true});

    // --- The tower --------------------------------------------------------------
    t["animated_armor"] = plan(drawHumanoid, Humanoid{.height = 48, .build = 1.2, .skin = rgb(0x8A90A0), .eye = rgb(0xE070FF),
                                                       .legsColor = rgb(0x8A90A0), .boots = rgb(0x6A7080), .metal = rgb(0x9AA0B0),
                                                       .hat = Hat::knightHelm, .outfit = Outfit::armour, .weapon = Weapon::sword,
                                                       .weaponSize = 1.1, .capeColor = rgb(0x7A3A9A), .glowEyes = true,
                                                       .pauldrons = true, .noFace = true});
    t["haunted_broom"] = plan(drawConstruct, Construct{.kind = Made::broom, .size = 48, .main = rgb(0x8A6A3A), .second = rgb(0xC8A860),
                                                        .accent = rgb(0x6A3A8A), .eye = rgb(0xFFFFFF), .glow = rgb(0xC8A0FF)});
    t["ember_imp"] = planPlus(drawHumanoid,
                              Humanoid{.height = 36, .build = 0.9, .headScale = 1.2, .skin = rgb(0xD83A20), .eye = rgb(0xFFE040),
                                       .legsColor = rgb(0xB83018), .boots = rgb(0x5A1A10), .head = Head::imp, .hair = Hair::none,
                                       .outfit = Outfit::bare, .weapon = Weapon::claws, .offColor = rgb(0xFFC040), .glowEyes = true,
                                       .tail = true, .tailColor = rgb(0xB02A18)},
                              [](Figure& f, const Pose& p) {
                                  // It is still a kitchen fire: flames lick off its head and hands.
                                  for (int k = 0; k < 6; ++k) {
                                      // Six flames from x = 28 to 38 in three heights, each
                                      // hopping one pixel on alternate frames. In frame 0 their
                                      // rows are 22, 19, 18, 21, 20 and 17, and in frame 1 the
                                      // other half are raised. The strike term carries them up to
                                      // 4 pixels forward with the lunging head.
                                      const double x = 28 + k * 2 + p.strike * 4, y = 22 - (k % 3) * 2 - (p.frame + k) % 2;
                                      f.glowDot(x, y, k % 2 ? rgb(0xFFB030) : rgb(0xFFF080));
                                  }
                                  // The burst appears only in the second half of the strike, so it
                                  // marks the hit and not the approach. Ten dots run from x = 44
                                  // to 54.8 in a ripple 3 pixels either way around row 38. No
                                  // frame number enters, so its shape holds still while it shows.
                                  if (p.strike > 0.5)
                                      for (int k = 0; k < 10; ++k) f.glowDot(44 + k * 1.2, 38 + std::sin(k * 1.7) * 3, k % 3 ? rgb(0xFF8020) : rgb(0xFFE060));
                              });
    t["portrait_wraith"] = plan(drawSpirit, Spirit{.kind = Wraithlike::wraith, .size = 40, .body = rgb(0x4A3A5A), .eye = rgb(0xFFD0F0),
                                                    .accent = rgb(0xC8A040), .frame = true});
    // Uses the same Head::imp as ember_imp, so a change to that head shows on both.
    t["stone_gargoyle"] = plan(drawHumanoid, Humanoid{.height = 48, .build = 1.3, .headScale = 1.05, .hunch = 0.6, .skin = rgb(0x8A8A94),
                                                       .eye = rgb(0xFF6040), .legsColor = rgb(0x7A7A84), .boots = rgb(0x6A6A74),
                                                       .head = Head::imp, .hair = Hair::none, .outfit = Outfit::bare,
                                                       .weapon = Weapon::claws, .offColor = rgb(0xD0D0D8), .glowEyes = true,
                                                       .wings = true, .wingColor = rgb(0x7A7A88), .tail = true, .tailColor = rgb(0x7A7A84)});
    // The eye colour is the one animated_armor has, which ties the two enchanted suits together.
    t["armory_sentinel"] = plan(drawConstruct, Construct{.kind = Made::shieldStack, .size = 44, .main = rgb(0x7A3A3A), .second = rgb(0x8A6A40),
                                                          .accent = rgb(0xC8C8D0), .eye = rgb(0xE070FF)});
    t["astral_eye"] = plan(drawSpirit, Spirit{.kind = Wraithlike::eye, .size = 40, .body = rgb(0xE8E0E8), .core = rgb(0x4A60E0),
                                              .accent = rgb(0x7A4A9A)});
    t["chained_horror"] = plan(drawBeast, Beast{.length = 50, .height = 40, .snout = Snout::hulk, .fur = rgb(0x5A4A5A), .belly = rgb(0x8A7A8A),
                                                .eye = rgb(0xFF4060), .accent = rgb(0xE8E0D0), .extraJaws = 1, .chains = true,
                                                .legThickness = 1.4});
    t["vezaz_acolyte"] = plan(drawHumanoid, Humanoid{.height = 50, .build = 0.95, .eye = rgb(0xE0D8F0), .top = rgb(0x4A2A5A),
                                                      .trim = rgb(0xC8A040), .hatColor = rgb(0x4A2A5A), .head = Head::fog,
                                                      .hat = Hat::hood, .outfit = Outfit::robe, .weapon = Weapon::candle});
    // Only the size is given, so this dragon is entirely the Dragon struct's defaults, and editing
    // them repaints it. scp_682 names its own colours and is less affected.
    t["dragon_whelp"] = plan(drawDragon, Dragon{.size = 52});
    // The fog is centred on the body at (30, 40) and painted after it, so puffs drift across the
    // coat as well as around it. With r = 18 the outermost puff ends 21.2 from that centre.
    t["fog_stalker"] = planPlus(drawHumanoid,
                                Humanoid{.height = 56, .build = 0.7, .arms = 1.3, .legs = 1.15, .eye = rgb(0xE0E8FF), .top = rgb(0x5A5A6A),
                                         .trim = rgb(0x3A3A48), .legsColor = rgb(0x4A4A58), .boots = rgb(0x3A3A44),
                                         .hatColor = rgb(0x6A6A7A), .head = Head::fog, .hat = Hat::hood, .outfit = Outfit::coat,
                                         .weapon = Weapon::claws, .offColor = rgb(0xC8C8D8)},
                                [](Figure& f, const Pose& p) { fogAround(f, p, 30, 40, 18); });

    // --- The Site ---------------------------------------------------------------
    t["security_drone"] = plan(drawConstruct, Construct{.kind = Made::drone, .size = 38, .main = rgb(0xA8B0B8), .second = rgb(0x4A5058),
                                                         .accent = rgb(0xE8C020), .eye = rgb(0xFF3030), .glow = rgb(0x80D0FF)});
    // A plain function with the signature the table expects, so it needs no spec or wrapper; its
    // colours and measures are changed in the function itself.
    t["vending_lurker"] = vendingLurker;
    t["crate_crawler"] = plan(drawCrawler, Crawler{.width = 36, .shell = Shell::crate, .body = rgb(0x9A7444), .legColor = rgb(0x3A3038),
                                                    .eye = rgb(0xFF4040)});
    t["paper_wraith"] = plan(drawSpirit, Spirit{.kind = Wraithlike::paper, .size = 40, .body = rgb(0xD8D4C8)});
    t["hollow_guard"] = plan(drawHumanoid, Humanoid{.height = 52, .build = 1.15, .skin = rgb(0x3A3E48), .top = rgb(0x2A3A5A),
                                                     .trim = rgb(0x1A1A1A), .legsColor = rgb(0x222A3A), .boots = rgb(0x101014),
                                                     .hatColor = rgb(0x2A3A5A), .head = Head::hollow, .hat = Hat::cap,
                                                     .outfit = Outfit::uniform, .weapon = Weapon::baton, .off = OffHand::keys});
    // Accent and eye match security_drone, so the two read as equipment of the same kind.
    t["turret_drone"] = plan(drawConstruct, Construct{.kind = Made::turret, .size = 40, .main = rgb(0x8A9098), .second = rgb(0x3A3E44),
                                                       .accent = rgb(0xE8C020), .eye = rgb(0xFF3030)});
    t["depth_voice"] = plan(drawSpirit, Spirit{.kind = Wraithlike::hole, .size = 42, .body = rgb(0x2A2632), .core = rgb(0xFFFFFF),
                                               .eye = rgb(0xE8E0C0), .accent = rgb(0x6A6870)});
    // The snow reads whatever the plan has painted, so height, build or stance can change here
    // without adjusting it, unlike the king's key.
    t["static_shade"] = planPlus(drawHumanoid,
                                 Humanoid{.height = 50, .build = 0.9, .skin = rgb(0x9AA0A8), .top = rgb(0x8A9098), .legsColor = rgb(0x8A9098),
                                          .boots = rgb(0x6A7078), .hair = Hair::none, .outfit = Outfit::bare, .weapon = Weapon::claws,
                                          .offColor = rgb(0xE8E8F0), .noFace = true},
                                 [](Figure& f, const Pose& p) { staticSnow(f, p); });
    t["escaped_subject"] = plan(drawHumanoid, Humanoid{.height = 50, .build = 1.2, .hunch = 0.7, .arms = 1.5, .skin = rgb(0xB0A0A0),
                                                        .eye = rgb(0xFF4040), .hairColor = rgb(0x8A8A8A), .top = rgb(0xD87A2A),
                                                        .trim = rgb(0x8A4A1A), .legsColor = rgb(0xC86A20), .boots = rgb(0x5A5A5A),
                                                        .hair = Hair::wild, .outfit = Outfit::rags, .weapon = Weapon::claws,
                                                        .offColor = rgb(0xF0E8E0), .glowEyes = true});
    // Skin, top, legs and boots go down in small steps from 0xD8D8D4 to 0xB8B8B4. The body looks
    // unclothed, yet its parts stay distinguishable; scp_173 does the same in clay tones.
    t["scp_096"] = plan(drawHumanoid, Humanoid{.height = 52, .build = 0.72, .hunch = 0.5, .arms = 1.4, .legs = 1.15, .skin = rgb(0xD8D8D4),
                                               .top = rgb(0xD0D0CC), .legsColor = rgb(0xC8C8C4), .boots = rgb(0xB8B8B4),
                                               .head = Head::gaunt, .hair = Hair::none, .outfit = Outfit::bare,
                                               .weapon = Weapon::claws, .offColor = rgb(0xF0F0E8), .ribs = true});
    // The pose is left unnamed because the cracks do not depend on it. They are far darker than
    // all four body tones, which keeps them visible on every part.
    t["scp_173"] = planPlus(drawHumanoid,
                            Humanoid{.height = 48, .build = 1.1, .skin = rgb(0xC0A07C), .top = rgb(0xB08E6A), .legsColor = rgb(0xA88664),
                                     .boots = rgb(0x98785A), .head = Head::clay, .hair = Hair::none, .outfit = Outfit::bare,
                                     .kneel = true},
                            [](Figure& f, const Pose&) { cracks(f, rgb(0x5A4630)); });
    t["flesh_growth"] = plan(drawBlob, Blob{.kind = Heap::coral, .width = 46, .height = 44, .body = rgb(0xC83A3A), .accent = rgb(0xFF9080)});
    // The only spirit here that sets its own x and y, so a change to the default position in
    // Spirit will not move it.
    t["scp_breach_core"] = plan(drawSpirit, Spirit{.kind = Wraithlike::core, .size = 50, .x = 32, .y = 30, .body = rgb(0xA0C0FF),
                                                   .core = rgb(0xE8F0FF), .accent = rgb(0xFF60C0)});
    // Shares drawDragon and the size of 52 with dragon_whelp, so work on that plan must be checked
    // on both: one with the default wings, the other with wings off, extra jaws, armour and
    // chains.
    t["scp_682"] = plan(drawDragon, Dragon{.size = 52, .scales = rgb(0x6A7A4A), .belly = rgb(0xA8A070), .horn = rgb(0xE8E0C0),
                                           .eye = rgb(0xFFD040), .breath = rgb(0x9AFF40), .wings = false, .extraJaws = 2,
                                           .armour = true, .chains = true});
    // At 58 this is the largest size or height in the table, so it is the first to check when the
    // canvas or the ground line changes.
    t["scp_001"] = plan(drawConstruct, Construct{.kind = Made::gate, .size = 58, .main = rgb(0x5A5A64), .second = rgb(0x3A3A44),
                                                  .accent = rgb(0xC080FF), .eye = rgb(0xFFFFFF), .glow = rgb(0x9A50FF)});
}

}  // namespace art
