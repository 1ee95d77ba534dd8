// The hero and the companions, each dressed for the role it plays in a fight:
// warriors broad and heavily armed, rogues small with knives, the scouts with
// bows or gear, the mage robed with a staff, the healer in grey with a lamp.
#include "art/designs.h"
#include "art/plans.h"

namespace art {

namespace {

// Wraps a filled-in Humanoid as the draw function the table stores. The lambda takes h by value
// because it is called after this function has returned; a reference capture would dangle.
DrawFn humanoid(Humanoid h) {
    return [h](Figure& f, const Pose& p) { drawHumanoid(f, h, p); };
}

}  // namespace

// Fills the table by key, so an id assigned twice, or already in the table, keeps just the later
// design. Each entry is a designated initialiser: its fields must follow the order in which
// Humanoid declares them or the code will not compile, and a field left out keeps that struct's
// default. For instance player gives no build, while bram sets 1.3.
void addPartyDesigns(DesignTable& t) {
    // A young traveller from the fog: patched grey cloak, green tunic, a sword.
    t["player"] = humanoid({.height = 44, .hairColor = rgb(0x6A4024), .top = rgb(0x3E7A4A), .trim = rgb(0x7A5030),
                            .legsColor = rgb(0x5A4A3A), .hair = Hair::messy, .weapon = Weapon::sword, .cape = true,
                            .capeColor = rgb(0x7A7A80)});
    t["bram"] = humanoid({.height = 45, .build = 1.3, .skin = rgb(0xD09A70), .hairColor = rgb(0x2A2420), .top = rgb(0x7A5A3A),
                          .trim = rgb(0x4A3020), .legsColor = rgb(0x4A4038), .metal = rgb(0x8A8E98), .hair = Hair::cropped,
                          .weapon = Weapon::greatAxe, .beard = 1, .beardColor = rgb(0x3A2E26), .scar = true, .pauldrons = true});
    // The three smallest heights, 34 here, 36 for snag and 38 for hilde, come with a headScale
    // above 1 (1.15, 1.15 and 1.05), which none of the taller designs sets. Look at both fields
    // when changing a height.
    t["pip"] = humanoid({.height = 34, .build = 1.05, .headScale = 1.15, .hairColor = rgb(0xC8903A), .top = rgb(0x8A6A48),
                         .trim = rgb(0x5A3A22), .legsColor = rgb(0x4A4A5A), .hair = Hair::wild, .outfit = Outfit::coat,
                         .weapon = Weapon::knife});
    t["fenn"] = humanoid({.height = 44, .build = 0.95, .hairColor = rgb(0x8A4A20), .top = rgb(0x4A6A3A), .trim = rgb(0x6A4A2A),
                          .legsColor = rgb(0x5A4A38), .hatColor = rgb(0xD8742A), .hat = Hat::foxHood, .weapon = Weapon::bow});
    // hair is none, so no hairColor is given; the beard has a colour field of its own, as hilde's
    // does.
    t["orin"] = humanoid({.height = 46, .hunch = 0.25, .skin = rgb(0xE0B898), .top = rgb(0x2E3A7A), .trim = rgb(0xC8A040),
                          .hatColor = rgb(0x2A3470), .gem = rgb(0xFF9A40), .hair = Hair::none, .hat = Hat::wizard,
                          .outfit = Outfit::robe, .weapon = Weapon::staff, .beard = 2, .beardColor = rgb(0xE8E8F0)});
    t["seren"] = humanoid({.height = 46, .build = 0.9, .skin = rgb(0xE8C0A0), .hairColor = rgb(0x2A2430), .top = rgb(0x9A9CA8),
                           .trim = rgb(0xE8E0C0), .gem = rgb(0xF0F8FF), .hair = Hair::long_, .outfit = Outfit::robe,
                           .weapon = Weapon::staff, .off = OffHand::lantern});
    t["snag"] = humanoid({.height = 36, .build = 0.9, .headScale = 1.15, .hunch = 0.3, .skin = rgb(0x7AA83A), .eye = rgb(0xFFE040),
                          .top = rgb(0x6A5A40), .trim = rgb(0x4A3A28), .legsColor = rgb(0x5A4A3A), .head = Head::goblin,
                          .outfit = Outfit::rags, .weapon = Weapon::knife, .glowEyes = true, .teeth = true});
    t["hilde"] = humanoid({.height = 38, .build = 1.45, .headScale = 1.05, .skin = rgb(0xE0A880), .top = rgb(0x7A4A2A),
                           .trim = rgb(0x4A3020), .metal = rgb(0x8A8E98), .hair = Hair::none, .hat = Hat::miner,
                           .outfit = Outfit::mail, .weapon = Weapon::pickaxe, .weaponSize = 1.2, .beard = 3,
                           .beardColor = rgb(0xC8502A)});
    // The one entry that names neither top nor trim: its look comes from metal, eye, offColor and
    // the ghost flag, so a new default for top or trim in Humanoid may reach this design alone.
    t["aldric"] = humanoid({.height = 46, .build = 1.15, .eye = rgb(0xC0F0FF), .metal = rgb(0xC8D4E0), .hat = Hat::knightHelm,
                            .outfit = Outfit::armour, .weapon = Weapon::sword, .weaponSize = 1.0, .off = OffHand::shield,
                            .offColor = rgb(0x5A7AB0), .capeColor = rgb(0x4A6AA0), .glowEyes = true, .ghost = true,
                            .pauldrons = true});
    t["nyx"] = humanoid({.height = 45, .skin = rgb(0xC89070), .hairColor = rgb(0x1A1A20), .top = rgb(0x4A5A3A),
                         .trim = rgb(0x2A2A24), .legsColor = rgb(0x3A4230), .boots = rgb(0x1A1A1A), .hair = Hair::bun,
                         .outfit = Outfit::fatigues, .weapon = Weapon::baton, .off = OffHand::radio, .shades = true});
}

}  // namespace art
