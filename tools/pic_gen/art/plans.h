#pragma once
// The body plans every combatant is built from. Each plan is one drawing
// routine with a parameter record; a creature is a plan plus its own parts,
// colours and gear, chosen in the design tables. All plans draw facing right.
#include <vector>

#include "art/figure.h"

namespace art {

// --- Humanoids: people, goblins, imps, the walking dead, suits of armour -----

enum class Head { human, goblin, skull, imp, fog, hollow, pumpkin, clay, gaunt, beast };
enum class Hair { none, cropped, messy, long_, bun, braids, wild };
enum class Hat { none, hood, wizard, crown, kingCrown, pot, helm, knightHelm, cap, strawHat, hornedHelm, foxHood, miner };
enum class Outfit { tunic, robe, armour, coat, rags, mail, uniform, fatigues, straw, bare };
enum class Weapon { none, knife, sword, axe, greatAxe, spear, bow, staff, boneStaff, club, cleaver, whip, baton, pickaxe, scepter, claws, candle, prod };
enum class OffHand { none, shield, horn, keys, lantern, radio, book };

struct Humanoid {
    int height = 40;
    double build = 1.0;      // width of the trunk
    double headScale = 1.0;
    double hunch = 0;        // 0 upright .. 1 bent forward
    double arms = 1.0;       // arm length
    double legs = 1.0;       // leg length
    int x = 30;              // where the hips stand
    Rgb skin = rgb(0xE0AC84);
    Rgb eye = rgb(0x201810);
    Rgb hairColor = rgb(0x5A3A22);
    Rgb top = rgb(0x4E7A46);
    Rgb trim = rgb(0x6E4A2A);
    Rgb legsColor = rgb(0x4A4038);
    Rgb boots = rgb(0x3A2A1E);
    Rgb metal = rgb(0xA8AEB8);
    Rgb wood = rgb(0x8A5A32);
    Rgb hatColor = rgb(0x5A4A3A);
    Rgb gem = rgb(0x60D0FF);
    Head head = Head::human;
    Hair hair = Hair::cropped;
    Hat hat = Hat::none;
    Outfit outfit = Outfit::tunic;
    Weapon weapon = Weapon::none;
    double weaponSize = 1.0;
    OffHand off = OffHand::none;
    Rgb offColor = rgb(0x8A6A3A);
    bool cape = false;
    Rgb capeColor = rgb(0x6A2A2A);
    int beard = 0;  // 0 none, 1 short, 2 long, 3 braided
    Rgb beardColor = rgb(0x6A4A2A);
    bool glowEyes = false;
    bool wings = false;
    Rgb wingColor = rgb(0x707070);
    bool leafWings = false;
    bool tail = false;
    Rgb tailColor = rgb(0xA03020);
    bool horns = false;
    bool scar = false;
    bool ghost = false;      // translucent, moonlit
    bool shades = false;     // dark glasses
    bool pauldrons = false;
    bool belly = false;      // a round gut
    bool ribs = false;       // bones showing through
    bool longEars = false;   // goblin ears even under a hat
    bool teeth = false;
    bool kneel = false;
    bool noFace = false;
    int chains = 0;          // links hanging from the wrists
};
void drawHumanoid(Figure& f, const Humanoid& d, const Pose& p);

// --- Beasts on four legs, and crawlers on many ------------------------------

enum class Snout { boar, wolf, rat, lizard, hulk };
struct Beast {
    int length = 38;   // nose to rump
    int height = 26;   // ground to back
    int x = 30;        // centre of the body
    Snout snout = Snout::wolf;
    Rgb fur = rgb(0x8A8A8A);
    Rgb belly = rgb(0xC8C0B0);
    Rgb eye = rgb(0xF0D040);
    Rgb accent = rgb(0xF0E8D0);  // tusks, claws, teeth
    bool tusks = false;
    bool mane = false;
    bool bristles = false;
    bool longTail = false;
    bool armour = false;   // plates along the back
    int extraJaws = 0;
    bool chains = false;
    Rgb chainColor = rgb(0x8A8A90);
    double legThickness = 1.0;
};
void drawBeast(Figure& f, const Beast& d, const Pose& p);

enum class Shell { spider, scorpion, beetle, crate, masonry };
struct Crawler {
    int width = 36;
    int x = 30;
    Shell shell = Shell::spider;
    int legsPerSide = 4;
    Rgb body = rgb(0x3A3040);
    Rgb shellColor = rgb(0x504050);
    Rgb legColor = rgb(0x2A2030);
    Rgb eye = rgb(0xE04040);
    int eyes = 6;
    bool pincers = false;
    bool stinger = false;
    bool web = false;
    Rgb mark = rgb(0xC04040);
};
void drawCrawler(Figure& f, const Crawler& d, const Pose& p);

// --- Wings: bats and birds --------------------------------------------------

enum class Flyer { bat, crow };
struct Winged {
    Flyer kind = Flyer::bat;
    int span = 40;
    int count = 1;  // a swarm draws several
    Rgb body = rgb(0x4A3A40);
    Rgb wing = rgb(0x6A4A50);
    Rgb eye = rgb(0xF04040);
    Rgb beak = rgb(0xC0A040);
};
void drawWinged(Figure& f, const Winged& d, const Pose& p);

// --- Serpents, eels, leeches and creepers -----------------------------------

enum class Serpentine { eel, leech, vine };
struct Serpent {
    Serpentine kind = Serpentine::eel;
    int length = 44;
    double thickness = 5;
    int x = 30;
    Rgb body = rgb(0x8A9A6A);
    Rgb belly = rgb(0xC8C8A0);
    Rgb eye = rgb(0xF0E040);
    Rgb accent = rgb(0xF0F0E0);
    bool blind = false;
    bool fins = false;
    bool thorns = false;
    bool leaves = false;
    Rgb leaf = rgb(0x5A9A3A);
    Rgb flower = rgb(0xD04060);
};
void drawSerpent(Figure& f, const Serpent& d, const Pose& p);

// --- Heaps: oozes, fungus and coral -----------------------------------------

enum class Heap { slime, fungus, coral };
struct Blob {
    Heap kind = Heap::slime;
    int width = 34;
    int height = 26;
    int x = 30;
    Rgb body = rgb(0x60B060);
    Rgb accent = rgb(0xE0E0A0);
    Rgb eye = rgb(0x202020);
    bool eyes = true;
    bool rootFeet = false;
    bool spores = false;
};
void drawBlob(Figure& f, const Blob& d, const Pose& p);

// --- Dragons ----------------------------------------------------------------

struct Dragon {
    int size = 56;
    Rgb scales = rgb(0xC03A2A);
    Rgb belly = rgb(0xF0B050);
    Rgb wing = rgb(0x8A2A2A);
    Rgb horn = rgb(0xF0E0C0);
    Rgb eye = rgb(0xFFE040);
    Rgb breath = rgb(0xFF9020);
    bool wings = true;
    int extraJaws = 0;
    bool armour = false;
    bool chains = false;
};
void drawDragon(Figure& f, const Dragon& d, const Pose& p);

// --- Spirits: fog, eyes, wraiths, holes and cores ---------------------------

enum class Wraithlike { wisp, wraith, eye, paper, hole, core, stalker, statics };
struct Spirit {
    Wraithlike kind = Wraithlike::wisp;
    int size = 30;
    int x = 31;
    int y = 34;        // centre of the floating body
    Rgb body = rgb(0xB8C8D8);
    Rgb core = rgb(0x80E0FF);
    Rgb eye = rgb(0xFFFFFF);
    Rgb accent = rgb(0x8A6A3A);
    bool frame = false;  // a picture frame it peels out of
};
void drawSpirit(Figure& f, const Spirit& d, const Pose& p);

// --- Constructs -------------------------------------------------------------

enum class Made { chest, golem, broom, shieldStack, drone, turret, statue, gate, scarecrow };
struct Construct {
    Made kind = Made::golem;
    int size = 44;
    int x = 31;
    Rgb main = rgb(0x8A8A8A);
    Rgb second = rgb(0x5A5A5A);
    Rgb accent = rgb(0xE0C040);
    Rgb eye = rgb(0xFF4030);
    Rgb glow = rgb(0x80E0FF);
};
void drawConstruct(Figure& f, const Construct& d, const Pose& p);

// Shared pieces the plans and the designs reuse.
void drawEyePair(Figure& f, double x, double y, int gap, Rgb c, bool glow, bool shut);
void drawChainLinks(Figure& f, Pt from, Pt to, Rgb metal);
void drawSlashSmear(Figure& f, Pt centre, double radius, double fromDeg, double toDeg, Rgb c);

}  // namespace art
