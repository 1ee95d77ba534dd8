// Item references, the inventory listing, bags, take, drop, use, the teleport scroll
// and the three machines.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "domain/session_fixture.h"

using namespace vorn;
using namespace vorn::testing;

namespace {

using Words = std::vector<std::string>;

// Joins the parts with newlines. An empty part in the middle gives the blank line that listings
// contain, but the first part must have text, because the separator is added only once something
// has been written.
std::string lines(std::initializer_list<const char*> parts) {
    std::string out;
    for (const char* p : parts) {
        if (!out.empty()) out += '\n';
        out += p;
    }
    return out;
}

}  // namespace

// A reference is tried as a 1-based number into the candidate list and otherwise as text against
// names and ids, ignoring letter case. A number outside the list falls back to text: with seven
// candidates, 8 matches nothing, while 99 is found inside the name Locker 99. Text takes the first
// candidate that contains it, so list order decides.
TEST(ItemReference, NumbersNamesIdsAndOrder) {
    TestWorld w;
    w.item(R"({"id": "traveler_knife", "name": "Traveler Knife", "type": "weapon"})")
        .item(R"({"id": "lesser_potion", "name": "Lesser Potion", "type": "potion"})")
        .item(R"({"id": "potion", "name": "Potion", "type": "potion"})")
        .item(R"({"id": "mountain_herb", "name": "Горная Трава", "type": "material"})")
        .item(R"({"id": "old_sword", "name": "Épée Ancienne", "type": "weapon"})")
        .item(R"({"id": "locker_key", "name": "Locker 99", "type": "key"})");
    auto s = w.session();
    // ghost has no record in this world. It can be reached by its number but not by its name, so
    // the numbers stay in step with the list the caller passed in.
    const Words all = {"traveler_knife", "ghost", "lesser_potion", "potion", "mountain_herb", "old_sword", "locker_key"};
    // The same two potions in reverse order, to show that the answer for potion follows the order
    // of the list and not the exactness of the match.
    const Words exactFirst = {"potion", "lesser_potion"};
    struct Case {
        const char* ref;
        const Words* candidates;
        std::optional<std::string> expected;
    };
    // The later rows show that case folding reaches beyond ASCII, for Cyrillic and accented Latin
    // letters, but that accents themselves count: ÉPÉE finds Épée Ancienne and epee does not.
    // Spaces around a reference are ignored, as the knife row shows.
    const Case cases[] = {
        {"1", &all, "traveler_knife"},
        {"2", &all, "ghost"},  // an undefined entry still takes its number
        {"+3", &all, "lesser_potion"},
        {"7", &all, "locker_key"},
        {"0", &all, std::nullopt},
        {"-1", &all, std::nullopt},
        {"8", &all, std::nullopt},
        {"99", &all, "locker_key"},  // past the end: matched as text
        {"1.5", &all, std::nullopt},
        {"potion", &all, "lesser_potion"},  // an earlier partial match beats a later exact one
        {"POTION", &all, "lesser_potion"},
        {"potion", &exactFirst, "potion"},
        {"ghost", &all, std::nullopt},  // undefined entries are skipped by name
        {"TRAVELER_KNIFE", &all, "traveler_knife"},
        {"  knife ", &all, "traveler_knife"},
        {"ГОРНАЯ ТРАВА", &all, "mountain_herb"},
        {"трава", &all, "mountain_herb"},
        {"ÉPÉE", &all, "old_sword"},
        {"épée ancienne", &all, "old_sword"},
        {"epee", &all, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(s->resolveItemRef(c.ref, *c.candidates), c.expected) << "ref '" << c.ref << "'";
    }
}

// The full phrase is tried first, so Red Potion resolves as a whole. With red potion x the phrase
// fails, the first word red already matches Red Cap, and potion x is left as the rest.
TEST(ItemReference, UseSplitsItemFromTrailingWords) {
    TestWorld w;
    w.item(R"({"id": "rope", "name": "Rope", "type": "tool"})")
        .item(R"({"id": "red_cap", "name": "Red Cap", "type": "armor"})")
        .item(R"({"id": "red_potion", "name": "Red Potion", "type": "potion"})")
        .item(R"({"id": "magic_scroll", "name": "Magic Scroll", "type": "scroll"})");
    auto s = w.session();
    // The order of adding fixes the numbers: rope is 1 and red_cap is 2, which the case with the
    // single word 2 depends on.
    for (const char* id : {"rope", "red_cap", "red_potion", "magic_scroll"}) s->invAdd(id);
    struct Case {
        Words words;
        std::optional<std::string> id;
        Words rest;
    };
    const Case cases[] = {
        {{"rope", "north"}, "rope", {"north"}},
        {{"magic_scroll", "forest_entrance"}, "magic_scroll", {"forest_entrance"}},
        {{"Red", "Potion"}, "red_potion", {}},
        // The first word alone is tried before a longer leading run.
        {{"red", "potion", "x"}, "red_cap", {"potion", "x"}},
        {{"2"}, "red_cap", {}},
        {{"lamp", "now"}, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        auto t = s->resolveUseTarget(c.words);
        // A fatal check. Past it both sides agree on whether there is a result, so the expected id
        // can be dereferenced after the continue below.
        ASSERT_EQ(t.has_value(), c.id.has_value()) << c.words.front();
        if (!t) continue;
        EXPECT_EQ(t->itemId, *c.id) << c.words.front();
        EXPECT_EQ(t->rest, c.rest) << c.words.front();
    }
}

// Compares the listing as one block, so that numbering, bonus tags, type labels and stat lines are
// pinned together. An item without an emoji leaves no gap, a single unit shows no x1, and two
// bonuses share one bracket. The ATK and DEF line is not the sum of the tags above it: those would
// give 3 and 2, not 8 and 1.
TEST(InventoryListing, LinesNumbersBonusesAndCompanions) {
    TestWorld w;
    w.item(R"({"id": "bag_starter", "name": "Pouch", "type": "bag", "capacity": 10, "emoji": "👝"})")
        .item(R"({"id": "knife", "name": "Knife", "type": "weapon", "weight": 2, "dmg_bonus": 2, "emoji": "🔪"})")
        .item(R"({"id": "bread", "name": "Bread", "type": "food"})")
        .item(R"({"id": "coin", "name": "Coin", "type": "treasure"})")
        .item(R"({"id": "blade", "name": "Blade", "type": "weapon", "weight": 1})")
        .item(R"({"id": "shield", "name": "Spiked Shield", "type": "armor", "dmg_bonus": 1, "def_bonus": 2})")
        .companion(R"({"id": "ayla", "name": "Ayla", "role": "mage", "hp": 40})");
    auto s = w.session();
    s->invAdd("knife");
    // Written straight into the inventory, as an id the world does not define. Bread, added next,
    // still gets number 2 in the listing.
    s->inventory.set("ghost", 1);  // undefined: not listed, not numbered
    for (int i = 0; i < 3; ++i) s->invAdd("bread");
    s->invAdd("coin");
    s->invAdd("blade");
    s->invAdd("blade");  // a weapon never shows a count
    s->invAdd("shield");
    // Joins the companion by hand instead of through a recruit command, so both the list entry and
    // the recruited flag are set here.
    s->companionList.push_back("ayla");
    s->companions.at("ayla").recruited = true;
    // inventory_companions_header has no template in the test catalogue, so the key itself stands
    // in the expected text.
    EXPECT_EQ(s->processCommand("inv").message, lines({
                                                    "[👝 Pouch] 4/10, 8 units",
                                                    "  (1) 🔪 Knife [ATK+2] (blade-kind)",
                                                    "  (2) Bread x3 (food-kind)",
                                                    "  (3) Coin (treasure-kind)",
                                                    "  (4) Blade (blade-kind)",
                                                    "  (5) Spiked Shield [ATK+1 DEF+2] (armour-kind)",
                                                    "",
                                                    "HP 60/60",
                                                    "ATK 8 DEF 1",
                                                    "gold 30 score 0",
                                                    "inventory_companions_header",
                                                    "- Ayla caster 40/40",
                                                }));
}

// The session still names bag_starter as its worn bag, but this world has no record for it. The
// label then comes from default_bag_label and the capacity falls back to 15. Without companions
// their header is left out as well.
TEST(InventoryListing, EmptyWithoutDefinedBag) {
    auto s = TestWorld().session();
    EXPECT_EQ(s->doInventory(), lines({"[plain sack] 0/15, 0 units", "inventory_empty", "", "HP 60/60", "ATK 0 DEF 0",
                                       "gold 30 score 0"}));
    EXPECT_EQ(s->equippedBagLabel(), "plain sack");
}

// Wearing a bag swaps it with the current one: the new bag leaves the inventory and the old one is
// appended at the end. The swap is refused when the carried weight exceeds the new capacity. It
// earns no points, unlike an ordinary successful use, which gives 2.
TEST(Bags, EquipSwapsRefusesAndKeepsScore) {
    TestWorld w;
    w.item(R"({"id": "bag_starter", "name": "Pouch", "type": "bag", "capacity": 10})")
        .item(R"({"id": "satchel", "name": "Satchel", "type": "bag", "capacity": 0})")
        .item(R"({"id": "purse", "name": "Tiny Purse", "type": "bag", "capacity": 2})")
        .item(R"({"id": "knife", "name": "Knife", "type": "weapon", "weight": 2})")
        .item(R"({"id": "mail", "name": "Mail", "type": "armor", "weight": 3})");
    auto s = w.session();
    // bag_starter is worn from the start without being added here, so it enters the inventory with
    // the first swap.
    for (const char* id : {"knife", "satchel", "purse", "mail"}) s->invAdd(id);

    // Knife 2 and mail 3 make the 5; the two bags add nothing to the sum. A refusal must leave the
    // worn bag as it was.
    EXPECT_EQ(s->processCommand("use purse").message, "carrying 5, Tiny Purse holds 2");
    EXPECT_EQ(s->equippedBag, "bag_starter");
    // A capacity of 0 in the record stands for the default of 15, not for a bag that holds
    // nothing.
    EXPECT_EQ(s->processCommand("use satchel").message, "now wearing Satchel (15)");
    EXPECT_EQ(s->equippedBag, "satchel");
    EXPECT_EQ(s->bagCapacity(), 15);
    EXPECT_EQ(inventoryIds(*s), (Words{"knife", "purse", "mail", "bag_starter"}));
    EXPECT_EQ(s->processCommand("use pouch").message, "now wearing Pouch (10)");
    EXPECT_EQ(inventoryIds(*s), (Words{"knife", "purse", "mail", "satchel"}));
    EXPECT_EQ(s->equipBag("bag_starter"), "Pouch already worn");
    EXPECT_EQ(s->equipBag("knife"), "Knife is no bag");
    // An id without a record is named by the id itself in the reply.
    EXPECT_EQ(s->equipBag("nothing"), "nothing is no bag");
    EXPECT_EQ(s->score, 0);
}

// The keyword is the lower-case all. In capitals the word is an ordinary reference, and here it
// matches the letters inside Small Stone, so that command takes a single item.
TEST(Take, AllTakesWhatFitsAndAllCapsIsAReference) {
    TestWorld w;
    w.item(R"({"id": "bread", "name": "Bread", "type": "food"})")
        .item(R"({"id": "anvil", "name": "Anvil", "type": "weapon", "weight": 20})")
        .item(R"({"id": "statue", "name": "Statue", "takeable": false})")
        .item(R"({"id": "stone", "name": "Small Stone"})")
        .room(R"({"id": "store", "name": "Store", "items": ["bread", "anvil", "statue", "stone", "bread"]})");
    auto s = w.session();
    s->currentRoomId = "store";

    EXPECT_EQ(s->processCommand("take ALL").message, "took Small Stone");
    auto r = s->processCommand("take all");
    EXPECT_EQ(r.message, "took Bread + Bread") << "joined with the catalogue's list separator";
    // There is one event per unit, so two loaves give two events and not one event with a count.
    ASSERT_EQ(r.events.size(), 2u);
    for (const auto& e : r.events) {
        EXPECT_EQ(e.type, GameEventType::itemPicked);
        EXPECT_EQ(e.itemId, "bread");
    }
    EXPECT_EQ(countOf(*s, "bread"), 2);
    // The stone and two loaves at 5 points each.
    EXPECT_EQ(s->score, 15);
    // The anvil weighs 20 against a capacity of 15 and the statue cannot be taken. Both are passed
    // over without a message and keep their order. The next take all answers take_nothing_here
    // although these two still lie in the room.
    EXPECT_EQ(s->room("store").items, (Words{"anvil", "statue"}));
    EXPECT_EQ(s->processCommand("take all").message, "take_nothing_here");
    EXPECT_EQ(s->score, 15);
}

TEST(Take, SingleRefusalsWeightAndHeldItems) {
    TestWorld w;
    w.item(R"({"id": "anvil", "name": "Anvil", "type": "weapon", "weight": 20})")
        .item(R"({"id": "statue", "name": "Statue", "takeable": false})")
        .item(R"({"id": "cup", "name": "Cup"})")
        .room(R"({"id": "store", "name": "Store", "items": ["anvil", "statue", "anvil", "cup"]})");
    auto s = w.session();
    s->currentRoomId = "store";

    EXPECT_EQ(s->processCommand("take").message, "take_what");
    EXPECT_EQ(s->processCommand("take Anvil").message, "too heavy (cap 15)");
    EXPECT_EQ(s->processCommand("take statue").message, "Statue is fixed");
    EXPECT_EQ(s->processCommand("take lamp").message, "no lamp here");
    // Numbers follow the room's order and include units that cannot be taken, so the cup is number
    // 4, behind two anvils and a statue.
    auto byNumber = s->processCommand("take 4");
    EXPECT_EQ(byNumber.message, "took Cup");
    ASSERT_EQ(byNumber.events.size(), 1u);
    EXPECT_EQ(byNumber.events[0].itemId, "cup");

    // A weapon already carried merges without a weight check and still scores.
    s->invAdd("anvil");
    // The score is compared as a difference because the cup has already added points.
    const int before = s->score;
    EXPECT_EQ(s->processCommand("take anvil").message, "took Anvil");
    EXPECT_EQ(s->score, before + 5);
    EXPECT_EQ(countOf(*s, "anvil"), 1);
    // The first of the two anvils is gone, and the other keeps its place behind the statue.
    EXPECT_EQ(s->room("store").items, (Words{"statue", "anvil"}));

    // An anvil lies in the room and another is carried, so both names would resolve. The refusals
    // must therefore come from the combat check.
    s->inCombat = true;
    EXPECT_EQ(s->processCommand("take anvil").message, "combat_cannot_take");
    EXPECT_EQ(s->processCommand("drop anvil").message, "combat_cannot_drop");
}

TEST(Drop, GoesToTheEndOfTheRoomAndKeepsTheBag) {
    TestWorld w;
    w.item(R"({"id": "bag_starter", "name": "Pouch", "type": "bag"})")
        .item(R"({"id": "bread", "name": "Bread", "type": "food"})")
        .item(R"({"id": "cup", "name": "Cup"})")
        .room(R"({"id": "store", "name": "Store", "items": ["cup"]})");
    auto s = w.session();
    s->currentRoomId = "store";
    s->invAdd("bread");
    s->invAdd("bread");
    // Gives the worn bag an inventory entry, so that drop pouch is about something held. A thing
    // that is not held gets the other reply, as lamp shows below.
    s->inventory.set("bag_starter", 1);

    auto r = s->processCommand("drop BREAD");
    EXPECT_EQ(r.message, "dropped Bread");
    // Dropping reports no event, while a successful take reports itemPicked.
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(countOf(*s, "bread"), 1);
    EXPECT_EQ(s->room("store").items, (Words{"cup", "bread"}));
    EXPECT_EQ(s->processCommand("take 2").message, "took Bread");  // the dropped unit has the last number
    EXPECT_EQ(s->processCommand("drop pouch").message, "drop_cannot_drop_bag");
    EXPECT_EQ(s->processCommand("drop lamp").message, "no lamp carried");
    EXPECT_EQ(s->processCommand("drop").message, "drop_what");
}

// Dropping a unit and taking it back must not be a score mill; the units a room began
// with still score once each, also after a drop beside them and across a save.
TEST(Take, AUnitThePlayerDroppedScoresNothingWhenTakenAgain) {
    // The room keeps a count per item id of the units the player dropped there, as the saved
    // dropped entry shows. Taking a unit covered by that count scores nothing, and taking one
    // beyond it scores 5. The count does not say which of several equal units was the dropped one.
    TestWorld w;
    w.item(R"({"id": "knife", "name": "Knife", "type": "weapon"})")
        .item(R"({"id": "bread", "name": "Bread", "type": "food"})")
        .room(R"({"id": "store", "name": "Store", "items": ["bread"], "exits": {"north": "yard"}})")
        .room(R"({"id": "yard", "name": "Yard", "exits": {"south": "store"}})");
    auto s = w.session();
    s->currentRoomId = "store";
    s->invAdd("knife");
    s->invAdd("bread");

    // One round would not show that the count is renewed. After each take the next drop has to be
    // counted again, or the second or third round would score.
    for (int i = 0; i < 3; ++i) {
        s->processCommand("drop knife");
        EXPECT_EQ(s->processCommand("take knife").message, "took Knife");
    }
    EXPECT_EQ(s->score, 0) << "drop and take again, three times";

    // The room's own bread and the one put beside it: one take scores, one does not,
    // whichever order they are picked up in.
    s->processCommand("drop bread");
    // Two loaves lie here, one of them counted as dropped. This take uses up that count and the
    // score stays 0. The next drop raises it to 1 again, so take all then finds one loaf that
    // scores and one that does not, giving 5.
    EXPECT_EQ(s->processCommand("take 2").message, "took Bread");
    EXPECT_EQ(s->score, 0);
    s->processCommand("drop bread");
    s->processCommand("take all");
    EXPECT_EQ(countOf(*s, "bread"), 2);
    EXPECT_EQ(s->score, 5);

    // Left behind, saved and read back: the knife is still the player's own.
    s->processCommand("drop knife");
    // Saved with the knife on the floor and the score at 5. After loading, taking the knife tells
    // whether the count survived: the score stays 5 if it did and becomes 10 if it did not.
    const Json doc = s->toSaveJson();
    EXPECT_EQ(doc["rooms"]["store"]["dropped"], Json::parse(R"({"knife": 1})"));
    EXPECT_FALSE(doc["rooms"]["yard"].contains("dropped")) << "a room with nothing dropped writes no entry";
    // Two kinds of absence are told apart: an empty optional leaves the saved document as it is,
    // while a JSON null asks for the key to be erased. A missing or negative count is read as
    // nothing dropped, and a count above the units present still covers the knife.
    const struct {
        const char* name;
        std::optional<Json> dropped;  // none: the key is left out
        int score;
    } reads[] = {
        {"as saved", std::nullopt, 5},
        {"an older save without the entry", Json(), 10},
        {"more units than lie there", Json::parse(R"({"knife": 4, "bread": 2})"), 5},
        {"a negative count", Json::parse(R"({"knife": -1})"), 10},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.name);
        // A copy, because the edit must not carry over into the next reading.
        Json edited = doc;
        if (r.dropped) {
            if (r.dropped->is_null()) edited["rooms"]["store"].erase("dropped");
            else edited["rooms"]["store"]["dropped"] = *r.dropped;
        }
        // A fresh session of the same world, so that the document is the only thing carrying state
        // across.
        auto back = w.session();
        back->applySaveJson(edited);
        EXPECT_EQ(back->score, 5);
        back->processCommand("take knife");
        EXPECT_EQ(back->score, r.score);
        // Whatever was read, a new drop must be counted. The older save, for example, stays at 10
        // here and does not reach 15.
        back->processCommand("drop knife");
        back->processCommand("take knife");
        EXPECT_EQ(back->score, r.score) << "and dropped once more, it scores nothing";
    }
}

// Runs one use command per row and checks reply, stock and score. A refused use keeps the item and
// scores nothing, while a successful one scores 2. Potions, food and the tome that raises the
// skill maximum are used up; the idol and the script stay. The pill and the script have effects of
// their own and work without a usable flag in their records.
TEST(Use, PipelineBranches) {
    TestWorld w;
    w.item(R"({"id": "stone", "name": "Stone"})")
        .item(R"({"id": "war_horn", "name": "War Horn", "type": "tool", "usable": true, "combat_only": true})")
        .item(R"({"id": "focus", "name": "Focus Draught", "type": "potion", "usable": true, "skill_charges": 1})")
        .item(R"({"id": "tonic", "name": "Tonic", "type": "potion", "usable": true, "heal": 20})")
        .item(R"({"id": "herbal", "name": "Herbal Tea", "type": "potion", "usable": true, "heal": 5,
                  "skill_max_bonus": 1, "use_msg": "Warm."})")
        .item(R"({"id": "crust", "name": "Crust", "type": "food", "usable": true})")
        .item(R"({"id": "idol", "name": "Idol", "usable": true, "use_msg": "The idol smiles."})")
        .item(R"({"id": "tome", "name": "Tome", "type": "book", "usable": true, "skill_max_bonus": 2})")
        .item(R"({"id": "amnesia_pill", "name": "Amnesia Pill", "type": "potion"})")
        .item(R"({"id": "scp_701_script", "name": "Script", "type": "book"})");
    struct Case {
        const char* label;
        const char* held;  // nullptr: nothing held
        const char* command;
        // Runs after the held item is added and before the command. It is left empty where a fresh
        // session's state will do.
        std::function<void(GameSession&)> setup;
        std::string message;
        int countAfter;
        // Also the expected final score, since a fresh session starts at 0.
        int scoreDelta;
        std::function<void(const GameSession&)> check;
    };
    // The focus rows pin the order of checks: outside combat the charges are full too, yet the
    // reply is about combat. The tonic reports its own 20 although HP rises only from 55 to the
    // maximum of 60. The script's 7 points are 5 from its own effect and 2 for the use.
    const Case cases[] = {
        {"nothing named", nullptr, "use Elixir", {}, "no elixir to use", 0, 0, {}},
        {"no words", nullptr, "use", {}, "use_what", 0, 0, {}},
        {"not usable", "stone", "use stone", {}, "cannot use Stone", 1, 0, {}},
        {"combat only", "war_horn", "use horn", {}, "War Horn only in combat", 1, 0, {}},
        {"skill item outside combat, before the full check", "focus", "use focus", {}, "Focus Draught only in combat",
         1, 0, {}},
        {"skill charges full", "focus", "use focus", [](GameSession& s) { s.inCombat = true; },
         "Focus Draught: charges full", 1, 0, {}},
        {"skill restore", "focus", "use focus",
         [](GameSession& s) {
             s.inCombat = true;
             // With 1 of 3 charges left there is something to restore. At 3 of 3 the use would be
             // refused, as in the row before.
             s.playerSkillCharges = 1;
         },
         "charges +1 = 2/3", 0, 2, [](const GameSession& s) { EXPECT_EQ(s.playerSkillCharges, 2); }},
        {"default heal names the item's amount", "tonic", "use tonic", [](GameSession& s) { s.playerHp = 55; },
         "healed 20", 0, 2, [](const GameSession& s) { EXPECT_EQ(s.playerHp, 60); }},
        {"use message and skill maximum", "herbal", "use tea", [](GameSession& s) { s.playerHp = 50; },
         "Warm.\nmax +1 = 4", 0, 2,
         [](const GameSession& s) {
             // The item's own text replaces the line about healing, so this check is what shows
             // that the 5 HP were added.
             EXPECT_EQ(s.playerHp, 55);
             EXPECT_EQ(s.playerSkillChargeMax, 4);
             // Raising the maximum from 3 to 4 does not fill the new charge.
             EXPECT_EQ(s.playerSkillCharges, 3);
         }},
        {"food without effect", "crust", "use crust", {}, "used Crust", 0, 2, {}},
        {"treasure keeps its use message and stays", "idol", "use idol", {}, "The idol smiles.", 1, 2, {}},
        {"skill maximum", "tome", "use tome", {}, "max +2 = 5", 0, 2, {}},
        {"hook text, potion still consumed", "amnesia_pill", "use pill", {}, "item_amnesia_pill_idle", 0, 2, {}},
        {"hook score plus the use points", "scp_701_script", "use script", {}, "item_scp_701_script_use", 1, 7, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new session per row keeps HP, combat state and score from leaking into the next one.
        auto s = w.session();
        if (c.held) s->invAdd(c.held);
        if (c.setup) c.setup(*s);
        auto r = s->processCommand(c.command);
        EXPECT_EQ(r.message, c.message);
        EXPECT_TRUE(r.events.empty());
        if (c.held) {
            EXPECT_EQ(countOf(*s, c.held), c.countAfter);
        }
        EXPECT_EQ(s->score, c.scoreDelta);
        if (c.check) c.check(*s);
    }
}

// Follows one scroll through a listing, two refused destinations and a jump. The listing and the
// refusals leave the scroll and the score untouched; the jump uses the scroll up.
TEST(TeleportScroll, ListsMovesAndRunsTheArrivalHook) {
    TestWorld w;
    w.item(R"({"id": "magic_scroll", "name": "Magic Scroll", "type": "scroll", "usable": true})")
        .room(R"({"id": "market", "name": "Market"})")
        .room(R"({"id": "scp_087_depth", "name": "Depth", "desc": "Down."})")
        .room(R"({"id": "far_hill", "name": "Far Hill"})");
    auto s = w.session();
    s->invAdd("magic_scroll");
    // Marked by hand because the scroll offers visited rooms. far_hill stays unmarked, so it is
    // missing from the list and refused below although the room exists.
    s->room("market").visited = true;
    s->room("scp_087_depth").visited = true;

    // Without a destination the scroll just lists. The numbers can be typed as destinations, which
    // is how 3 leads to scp_087_depth further down.
    EXPECT_EQ(s->processCommand("use scroll").message,
              lines({"scroll_pick_destination", "scroll_usage_hint", "  1. Forest Edge (forest_entrance) <here>",
                     "  2. Market (market)", "  3. Depth (scp_087_depth)"}));
    EXPECT_EQ(s->processCommand("use magic_scroll forest").message, "already in Forest Edge");
    EXPECT_EQ(s->processCommand("use magic_scroll far_hill").message, "scroll_destination_invalid");
    EXPECT_EQ(countOf(*s, "magic_scroll"), 1);
    EXPECT_EQ(s->score, 0);

    auto r = s->processCommand("use magic_scroll 3");
    // The reply has three parts: the move, the room's description and the effect of arriving in
    // scp_087_depth, which costs 3 HP and takes the player from 60 to 57.
    EXPECT_EQ(r.message, "teleported to Depth\n" + s->roomDescription("scp_087_depth") + "\n\n087 hit 3");
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(s->currentRoomId, "scp_087_depth");
    EXPECT_EQ(s->previousRoomId, "forest_entrance");
    EXPECT_EQ(s->playerHp, 57);
    EXPECT_EQ(s->score, 5);  // the scroll's own points, not the use command's
    EXPECT_FALSE(s->hasItem("magic_scroll"));
    // Called directly, so that the method's own ownership check is reached without the use command
    // resolving the item first.
    EXPECT_EQ(s->useTeleportScroll({"market"}).message, "scroll_not_owned");

    s->invAdd("magic_scroll");
    // The scroll is held again and market is a visited room, so the refusal comes from combat and
    // not from the destination.
    s->inCombat = true;
    EXPECT_EQ(s->processCommand("use magic_scroll market").message, "scroll_combat_blocked");
}

TEST(Machine914, OutcomesAndFallbacks) {
    struct Case {
        const char* label;
        // Ids removed from this row's world, which forces the fallbacks.
        std::vector<const char*> undefined;
        double r;
        double s;
        std::string message;
        const char* output;  // nullptr: nothing new
        int scoreDelta;
        int coinAfter;
    };
    const Case cases[] = {
        {"rough destroys", {}, 0.1, 0, "914 rough Coin", nullptr, 0, 0},
        {"one to one", {}, 0.25, 0, "914 same Coin", nullptr, 0, 1},
        {"fine", {}, 0.5, 0, "914 fine Coin -> Greater Potion", "greater_potion", 5, 0},
        {"fine without greater", {"greater_potion"}, 0.7, 0, "914 fine Coin -> Lesser Potion", "lesser_potion", 5, 0},
        {"fine with no potion defined", {"greater_potion", "lesser_potion"}, 0.7, 0, "914 same Coin", nullptr, 0, 1},
        // The answer names the item that went in in every outcome (issue 12).
        {"very fine pill", {}, 0.8, 0.2, "914 very fine Coin -> SCP-500", "scp_500_pill", 15, 0},
        {"very fine core", {}, 0.9, 0.35, "914 very fine Coin -> Anomaly Core", "anomaly_core", 15, 0},
        {"pill missing", {"scp_500_pill"}, 0.9, 0.1, "914 very fine Coin -> Anomaly Core", "anomaly_core", 15, 0},
        {"core missing", {"scp_500_pill", "anomaly_core"}, 0.9, 0.1, "914 very fine Coin -> Diamond", "diamond", 15, 0},
        {"nothing rare defined", {"scp_500_pill", "anomaly_core", "diamond"}, 0.9, 0.1, "914 same Coin", nullptr, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TestWorld w;
        w.item(R"({"id": "coin", "name": "Coin"})")
            .item(R"({"id": "charm", "name": "Charm", "type": "ring"})")
            .item(R"({"id": "sack", "name": "Sack", "type": "bag"})")
            .item(R"({"id": "greater_potion", "name": "Greater Potion", "type": "potion"})")
            .item(R"({"id": "lesser_potion", "name": "Lesser Potion", "type": "potion"})")
            .item(R"({"id": "scp_500_pill", "name": "SCP-500", "type": "potion"})")
            .item(R"({"id": "anomaly_core", "name": "Anomaly Core", "type": "material"})")
            .item(R"({"id": "diamond", "name": "Diamond", "type": "treasure"})")
            .room(R"({"id": "scp_914_chamber", "name": "914"})");
        // Has to happen before session(), because the definition is loaded there and later edits
        // to the world do not reach it.
        for (const char* id : c.undefined) w.withoutItem(id);
        auto s = w.session();
        s->currentRoomId = "scp_914_chamber";
        // The sack comes first, so index 0 would hit it if bags were candidates. The charm comes
        // last and must survive, which shows that the machine takes one item and leaves the rest.
        for (const char* id : {"sack", "coin", "charm"}) s->invAdd(id);
        machines(*s).ints = {0};  // the first candidate: the bag is not one
        // Read in this order: outcome, then prize. Outcomes that need no prize leave the second
        // value unread.
        machines(*s).doubles = {c.r, c.s};
        auto r = s->processCommand("use SCP-914");
        EXPECT_EQ(r.message, c.message);
        EXPECT_TRUE(r.events.empty());
        EXPECT_EQ(s->score, c.scoreDelta);
        EXPECT_EQ(countOf(*s, "coin"), c.coinAfter);
        EXPECT_EQ(countOf(*s, "charm"), 1);
        if (c.output) {
            EXPECT_EQ(countOf(*s, c.output), 1);
        }
        if (c.coinAfter) {
            EXPECT_EQ(inventoryIds(*s).back(), "coin");  // handed back: now last
        }
        // Counts the held ids that have a definition. If the sum equals the inventory size, no
        // undefined id was handed out, which is the point of the rows with missing records.
        std::size_t definedHeld = 0;
        for (const auto& id : inventoryIds(*s)) definedHeld += s->item(id) ? 1 : 0;
        EXPECT_EQ(definedHeld, s->inventory.size());
    }
}

// The room is checked before the inventory. On the first call the player is in the wrong room and
// also has nothing to feed, and the reply is about the room.
TEST(Machine914, NeedsTheChamberAndSomethingToFeed) {
    TestWorld w;
    w.item(R"({"id": "sack", "name": "Sack", "type": "bag"})").room(R"({"id": "scp_914_chamber", "name": "914"})");
    auto s = w.session();
    EXPECT_EQ(s->processCommand("use 914").message, "scp_914_wrong_room");
    s->currentRoomId = "scp_914_chamber";
    s->invAdd("sack");
    // The sack is a spare bag, not the worn one, and still does not count as something to feed.
    EXPECT_EQ(s->processCommand("use scp_914").message, "scp_914_empty");
    EXPECT_EQ(countOf(*s, "sack"), 1);
}

// Issue 12: the machine took any carried item and could turn the only Level 2 keycard
// (or an item a last boss needs) to dust, leaving the game unwinnable. Keys, quest
// items, a boss's counter items and the equipped bag never go in; with nothing else
// carried it answers as for an empty inventory and changes nothing.
TEST(Machine914, NeverTakesKeysQuestItemsOrTheBag) {
    // Covers the different reasons for being left alone: keys and quest items by type, the
    // containment box through the counter_all list of scp_682, and both the worn and the spare
    // bag. rusty_key and magic_gem come with the fixture.
    TestWorld w;
    w.item(R"({"id": "keycard_lvl2", "name": "Level 2 Keycard", "type": "key"})")
        .item(R"({"id": "override_codes", "name": "Override Codes", "type": "quest"})")
        // A tool, but the one counter to a boss: the machine keeps away from it too.
        .item(R"({"id": "containment_box", "name": "Containment Box", "type": "tool"})")
        .monster(R"({"id": "scp_682", "name": "Beast", "hp": 90, "atk": 9, "rank": "boss",
                     "combat_rules": {"counter_all": ["containment_box"], "without_counter": {}, "with_counter": {}}})")
        .item(R"({"id": "bag_starter", "name": "Pouch", "type": "bag", "capacity": 10})")
        .item(R"({"id": "sack", "name": "Sack", "type": "bag"})")
        .item(R"({"id": "bread", "name": "Bread", "type": "food"})")
        .room(R"({"id": "scp_914_chamber", "name": "914"})");
    auto s = w.session();
    s->currentRoomId = "scp_914_chamber";
    for (const char* id :
         {"keycard_lvl2", "rusty_key", "magic_gem", "override_codes", "containment_box", "bag_starter", "sack"}) {
        s->invAdd(id);
    }
    // A full copy, so the comparison below covers entries and counts alike.
    const auto before = s->inventory;
    // If a protected item became a candidate, these draws would pick one and the rough outcome
    // would destroy it. An index past a shorter candidate list answers 0 and so still picks
    // something.
    for (int i = 0; i < 5; ++i) {
        // Assigned and not appended, because a value that was not drawn would otherwise wait in
        // the queue for the next round.
        machines(*s).ints = {i};
        machines(*s).doubles = {0.1};  // a rough outcome would destroy the input
        EXPECT_EQ(s->processCommand("use 914").message, "scp_914_empty");
    }
    EXPECT_EQ(s->inventory, before) << "nothing was taken";
    EXPECT_EQ(s->score, 0);

    // With one ordinary item beside them, that item is the only candidate.
    s->invAdd("bread");
    // One draw for each outcome. This world defines none of the potions or prizes the machine can
    // give, so 0.6 and 0.9 fall back to returning the bread, and 0.1 is the one draw that uses it
    // up.
    for (double r : {0.1, 0.3, 0.6, 0.9}) {
        SCOPED_TRACE(r);
        // Puts the bread back after the rough round, so that there is again exactly one candidate.
        if (!s->hasItem("bread")) s->invAdd("bread");
        machines(*s).ints = {0};
        machines(*s).doubles = {r, 0.5};
        const std::string message = s->processCommand("use 914").message;
        EXPECT_NE(message.find("Bread"), std::string::npos) << "names the input: " << message;
        for (const char* id :
             {"keycard_lvl2", "rusty_key", "magic_gem", "override_codes", "containment_box", "bag_starter", "sack"}) {
            EXPECT_EQ(countOf(*s, id), 1) << id;
        }
    }
}

// Machine names win over carried items: the crate is held, usable and has 294 in its name, yet use
// 294 reaches the machine and its room check.
TEST(Machine294And261, HealAndVend) {
    TestWorld w;
    w.item(R"({"id": "crate", "name": "Crate 294", "usable": true})")
        .item(R"({"id": "bread", "name": "Bread", "type": "food"})")
        .item(R"({"id": "old_coin", "name": "Old Coin"})")
        .room(R"({"id": "scp_294_lounge", "name": "Lounge"})")
        .room(R"({"id": "scp_261_canteen", "name": "Canteen"})");
    auto s = w.session();
    s->invAdd("crate");
    EXPECT_EQ(s->processCommand("use 294").message, "scp_294_wrong_room");  // never the crate
    s->currentRoomId = "scp_294_lounge";
    s->playerHp = 50;
    // The reply names the full amount of 18, while HP stops at the maximum: 50 plus 18 is held to
    // 60.
    EXPECT_EQ(s->processCommand("use 294").message, "294 +18");
    EXPECT_EQ(s->playerHp, 60);
    EXPECT_EQ(s->score, 2);

    EXPECT_EQ(s->processCommand("use 261").message, "scp_261_wrong_room");
    s->currentRoomId = "scp_261_canteen";
    // One short of the price of 5. The refusal comes before payment, so no gold event is reported.
    s->gold = 4;
    auto poor = s->processCommand("use 贩卖机");
    EXPECT_EQ(poor.message, "261 needs 5, have 4");
    EXPECT_TRUE(poor.events.empty());
    s->gold = 5;
    machines(*s).ints = {1};  // of the defined snacks, bread and old coin
    auto vend = s->processCommand("use 261");
    EXPECT_EQ(vend.message, "261 Old Coin for 5");
    ASSERT_EQ(vend.events.size(), 1u);
    // The event carries the change in gold, not the new balance.
    EXPECT_EQ(vend.events[0].goldDelta, -5);
    EXPECT_EQ(s->gold, 0);
    EXPECT_EQ(countOf(*s, "old_coin"), 1);
    // Still the 2 points from the first machine: buying a snack adds none.
    EXPECT_EQ(s->score, 2);
}

// This world defines none of the snacks, so the machine has nothing to give. It charges all the
// same: the starting 30 gold drop to 25, the event reports the loss and the inventory stays empty.
TEST(Machine261, JamsButKeepsTheGold) {
    TestWorld w;
    w.room(R"({"id": "scp_261_canteen", "name": "Canteen"})");
    auto s = w.session();
    s->currentRoomId = "scp_261_canteen";
    auto r = s->processCommand("use scp-261");
    EXPECT_EQ(r.message, "261 jammed (5)");
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_EQ(r.events[0].type, GameEventType::goldChanged);
    EXPECT_EQ(r.events[0].goldDelta, -5);
    EXPECT_EQ(s->gold, 25);
    EXPECT_TRUE(s->inventory.empty());
}

// Every item command takes an item by its whole name in any letter case, in the
// player's language or in English; buying and selling take nothing less.
TEST(ItemNames, EveryItemCommandTakesTheWholeNameInAnyCaseAndEitherLanguage) {
    struct Names {
        const char* language;
        const char* pelt;   // the shown name of the pelt
        const char* shield;
        const char* stone;
        // Each row is one way of typing the three names. The last row for ru and for de uses
        // English names, which must work beside the translated ones.
        std::vector<std::array<const char*, 3>> refs;  // pelt, shield, stone as typed
    };
    // Replies use the shown name whatever was typed: wolf pelt in the ru world is still answered
    // with Волчья шкура.
    const Names languages[] = {
        {"en_US", "Wolf Pelt", "Oak Shield", "Heartstone",
         {{"wolf pelt", "oak shield", "heartstone"},
          {"WOLF PELT", "OAK SHIELD", "HEARTSTONE"},
          {"wOlF pElT", "Oak shield", "HeartStone"}}},
        {"ru", "Волчья шкура", "Дубовый щит", "Сердце-камень",
         {{"волчья шкура", "дубовый щит", "сердце-камень"},
          {"ВОЛЧЬЯ ШКУРА", "ДУБОВЫЙ ЩИТ", "СЕРДЦЕ-КАМЕНЬ"},
          {"вОлЧьЯ Шкура", "Дубовый ЩИТ", "сердце-Камень"},
          {"wolf pelt", "Oak Shield", "HEARTSTONE"}}},
        {"de", "Wolfsfell", "Eichenschild", "Herzstein",
         {{"wolfsfell", "eichenschild", "herzstein"},
          {"WOLFSFELL", "EICHENSCHILD", "HERZSTEIN"},
          {"wolf PELT", "oak shield", "heartStone"}}},
    };
    for (const auto& lang : languages) {
        for (const auto& ref : lang.refs) {
            const std::string where = std::string(lang.language) + " '" + ref[0] + "'";
            // Rebuilt for each spelling, because the steps sell the pelt and change the player's
            // gold and inventory.
            TestWorld w;
            w.item(R"({"id": "wolf_pelt", "name": "Wolf Pelt", "type": "material", "value": 10})")
                .item(R"({"id": "oak_shield", "name": "Oak Shield", "type": "armor", "value": 8})")
                .item(R"({"id": "heartstone", "name": "Heartstone", "type": "treasure", "usable": true})")
                .npc(R"({"id": "mara", "name": "Mara", "type": "merchant", "trade_items": [["oak_shield", 5]],
                         "buys_types": ["material", "armor"]})")
                .room(R"({"id": "shop", "name": "Shop", "npc_id": "mara", "items": ["wolf_pelt"]})");
            w.language = lang.language;
            // The items table already holds the English names, so en_US needs no overlay. In the
            // other languages the overlay supplies the shown names by id.
            if (w.language != "en_US") {
                w.itemOverlay = Json::array({
                    {{"id", "wolf_pelt"}, {"name", lang.pelt}},
                    {{"id", "oak_shield"}, {"name", lang.shield}},
                    {{"id", "heartstone"}, {"name", lang.stone}},
                });
            }
            auto s = w.session();
            s->currentRoomId = "shop";
            s->invAdd("heartstone");
            // Held as strings so that the commands below can be joined with +, which does not work
            // on two character pointers.
            const std::string pelt = ref[0], shield = ref[1], stone = ref[2];
            // The steps depend on one another: the pelt must be taken before it can be dropped,
            // and taken again before it can be sold. Its value of 10 brings 5, while the shield
            // costs the 5 listed in trade_items and not its value of 8. The heartstone is already
            // held and has no use text, so the default reply names it.
            const std::pair<std::string, std::string> steps[] = {
                {"take " + pelt, std::string("took ") + lang.pelt},
                {"drop " + pelt, std::string("dropped ") + lang.pelt},
                {"take " + pelt, std::string("took ") + lang.pelt},
                {"sell " + pelt, std::string("sold ") + lang.pelt + " for 5"},
                {"buy " + shield, std::string("bought ") + lang.shield + " for 5"},
                {"use " + stone, std::string("used ") + lang.stone},
            };
            for (const auto& [command, reply] : steps) {
                EXPECT_EQ(s->processCommand(command).message, reply) << where << ": " << command;
            }
        }
    }
}
