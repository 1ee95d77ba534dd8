// Scripted room-entry and item-use behaviours: locked passages, hazardous rooms, the
// site gate, the gem's win, and the anomalous items.
#include <gtest/gtest.h>

#include "domain/combat/combat_types.h"
#include "domain/session_fixture.h"
#include "domain/world/special_behavior_registry.h"
#include "support/errors.h"

using namespace vorn;
using namespace vorn::testing;

namespace {

// Returned by value, so a test can add, drop or edit entries without touching the world of another
// test. The monsters all have 10 hit points and attack 1, because these tests look at whether they
// live, not at how they fight.
TestWorld behaviourWorld() {
    TestWorld w;
    w.item(R"({"id": "scp_goggles", "name": "Goggles", "type": "tool"})")
        .item(R"({"id": "coin", "name": "Coin"})")
        .item(R"({"id": "health_ring", "name": "Ring", "type": "ring"})")
        .item(R"({"id": "scp_012_score", "name": "Score Sheet", "type": "book"})")
        .item(R"({"id": "scp_035_mask", "name": "Mask", "type": "tool"})")
        .item(R"({"id": "scp_113_rock", "name": "Red Rock", "type": "mineral"})")
        .item(R"({"id": "scp_513_bell", "name": "Bell", "type": "tool"})")
        .item(R"({"id": "scp_1981_tape", "name": "Tape", "type": "tool"})")
        .item(R"({"id": "amnesia_pill", "name": "Amnesia Pill", "type": "tool"})")
        .item(R"({"id": "fishing_rod", "name": "Rod", "type": "tool"})")
        .item(R"({"id": "fish", "name": "Fish", "type": "food"})");
    for (const char* m :
         {"dragon_whelp", "scp_breach_core", "scp_096", "scp_173", "scp_682", "scp_001", "mimic", "goblin_king"}) {
        w.monsters.push_back(Json{{"id", m}, {"name", m}, {"hp", 10}, {"atk", 1}});
    }
    w.room(R"({"id": "forest_entrance", "name": "Forest Edge", "exits": {"north": "ancient_ruins", "east": "scp_087_depth"}})")
        .room(R"({"id": "ancient_ruins", "name": "Ancient Ruins", "exits": {"south": "forest_entrance"}})")
        .room(R"({"id": "haunted_graveyard", "name": "Graveyard", "items": ["coin", "coin"]})")
        .room(R"({"id": "vezaz_ritual", "name": "Ritual Hall"})");
    for (const char* r : {"scp_012_cell", "scp_096_cell", "scp_173_cell", "scp_002_room", "scp_087_depth",
                          "scp_895_cctv", "scp_682_pit", "scp_001_vault", "bandit_hideout", "lake_shore"}) {
        w.rooms.push_back(Json{{"id", r}, {"name", r}});
    }
    // Works on the last room pushed, so lake_shore must stay at the end of the list above. The
    // display name matters because the fishing text repeats it.
    w.rooms.back()["name"] = "Lake Shore";
    return w;
}

// Stands the player in the room and runs its entry hook, as a move or the scroll would.
std::optional<std::string> enter(GameSession& s, const std::string& roomId) {
    // Only the current room is set: no turn passes, no previous room is recorded and no fight
    // starts, which isolates the text and effects of the hook.
    s.currentRoomId = roomId;
    // The hook is copied before the call, so it stays alive even if running it changes the room
    // that holds it. A room without a hook yields no text.
    SessionHook hook = s.room(roomId).onEnter;
    return hook ? hook(s) : std::nullopt;
}

// Goes through the command parser rather than calling the item hook, so short names such as "gem"
// are resolved and the score for using an item is counted.
std::string use(GameSession& s, const std::string& what) { return s.processCommand("use " + what).message; }

// Clears only the alive flag. Hit points stay and no victory is settled, so no reward or follow-up
// text mixes into the checks. The monster must exist, as the pointer is not tested.
void kill(GameSession& s, const std::string& monster) { s.monster(monster)->alive = false; }

// Gives null when there is no such exit. The pointer leads into the room's own exits, so read it
// before anything changes them.
const std::string* exitOf(GameSession& s, const std::string& room, Direction d) { return s.room(room).exits.find(d); }

}  // namespace

TEST(Behaviours, EveryRequiredRoomMustExist) {
    for (const char* id :
         {"ancient_ruins", "vezaz_base", "vezaz_top", "goblin_throne", "haunted_graveyard", "scp_breach_chamber"}) {
        TestWorld w;
        w.withoutRoom(id);
        try {
            w.session();
            // A non-fatal failure, so the loop still reports on the remaining rooms. The error
            // must also name the missing room, or a broken world would be hard to trace.
            ADD_FAILURE() << "built without " << id;
        } catch (const StateError& e) {
            EXPECT_NE(std::string(e.what()).find(id), std::string::npos) << e.what();
        }
    }
}

TEST(Behaviours, RuinsOpenOnceThroughMovement) {
    auto s = behaviourWorld().session();
    // The first visit is made without the key and the second with it. The unlocking text comes
    // once, and a third entry shows the plain description although the key is still carried.
    auto locked = s->processCommand("north");
    EXPECT_EQ(locked.message, s->roomDescription("ancient_ruins") + "\n\nroom_ancient_ruins_locked");
    s->processCommand("south");
    s->invAdd("rusty_key");
    auto opened = s->processCommand("north");
    EXPECT_EQ(opened.message, s->roomDescription("ancient_ruins") + "\n\nroom_ancient_ruins_key_opened");
    EXPECT_NE(opened.message.find("exits: south + north"), std::string::npos);  // described after the hook
    ASSERT_TRUE(exitOf(*s, "ancient_ruins", Direction::north));
    EXPECT_EQ(*exitOf(*s, "ancient_ruins", Direction::north), "hidden_passage");
    EXPECT_TRUE(s->hasFlag("ruins_open"));
    s->processCommand("south");
    EXPECT_EQ(s->processCommand("north").message, s->roomDescription("ancient_ruins"));
    EXPECT_EQ(use(*s, "rusty key"), "The key is cold.");  // the opener has nothing left to say
    EXPECT_TRUE(s->item("rusty_key")->usable);            // a hook makes its item usable
}

TEST(Behaviours, TowerDoorsOpenWithTheirKeys) {
    auto s = behaviourWorld().session();
    EXPECT_EQ(enter(*s, "vezaz_base"), "room_vezaz_base_locked");
    s->invAdd("silver_key");
    // Away from the tower door the silver key only gives its own item text, so the unlocking hook
    // depends on the room the player stands in.
    s->currentRoomId = "forest_entrance";
    EXPECT_EQ(use(*s, "silver key"), "It gleams.");
    s->currentRoomId = "vezaz_base";
    EXPECT_EQ(use(*s, "silver key"), "room_vezaz_base_unlocked");
    EXPECT_EQ(*exitOf(*s, "vezaz_base", Direction::up), "vezaz_foyer");
    EXPECT_EQ(use(*s, "silver key"), "room_vezaz_base_already_open");
    EXPECT_EQ(enter(*s, "vezaz_base"), "room_vezaz_base_already_open");
    // Each use command scores 2, whether it opens anything or not. The silver key was used three
    // times, so the score is 6, and entering rooms added nothing.
    EXPECT_EQ(s->score, 6);

    EXPECT_EQ(enter(*s, "vezaz_ritual"), "room_vezaz_ritual_locked");
    s->invAdd("crystal_key");
    EXPECT_EQ(enter(*s, "vezaz_ritual"), "room_vezaz_ritual_unlocked");
    EXPECT_EQ(*exitOf(*s, "vezaz_ritual", Direction::up), "vezaz_top");
    // Unlike the tower base, which repeats that it is open, the ritual hall falls silent once its
    // way up exists, and the crystal key goes back to its own text.
    EXPECT_EQ(enter(*s, "vezaz_ritual"), std::nullopt);
    EXPECT_EQ(use(*s, "crystal key"), "It hums.");
}

TEST(Behaviours, HookOpensNoExitIntoAMissingRoom) {
    // Three target rooms are removed. A hook must then leave both the exit and its flag unset,
    // even with the right key in hand, because an exit to a room that does not exist would break
    // movement.
    auto s = behaviourWorld().withoutRoom("vezaz_foyer").withoutRoom("scp_site_gate").withoutRoom("scp_001_vault").session();
    s->invAdd("silver_key");
    EXPECT_EQ(enter(*s, "vezaz_base"), "room_vezaz_base_locked");
    EXPECT_FALSE(exitOf(*s, "vezaz_base", Direction::up));
    EXPECT_FALSE(s->hasFlag("vezaz_unlocked"));
    s->invAdd("magic_gem");
    EXPECT_EQ(enter(*s, "haunted_graveyard"), std::nullopt);
    EXPECT_FALSE(exitOf(*s, "haunted_graveyard", Direction::east));
    kill(*s, "scp_682");
    enter(*s, "scp_682_pit");
    EXPECT_FALSE(exitOf(*s, "scp_682_pit", Direction::east));
}

TEST(Behaviours, RoomTextsByMonsterAndItemState) {
    struct Case {
        const char* room;
        std::vector<const char*> dead;
        bool goggles;
        // No value means the room must say nothing, which is different from an empty text.
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"vezaz_top", {}, false, "room_vezaz_top_dragon_alive"},
        {"vezaz_top", {"dragon_whelp"}, false, "room_vezaz_top_dragon_dead"},
        {"goblin_throne", {}, false, "room_goblin_throne_enter"},
        {"goblin_throne", {"goblin_king"}, false, std::nullopt},
        {"scp_012_cell", {}, false, "room_scp_012_cell_enter"},
        {"scp_096_cell", {}, false, "room_scp_096_warning"},
        {"scp_096_cell", {}, true, "room_scp_096_goggles"},
        {"scp_096_cell", {"scp_096"}, true, "room_scp_096_empty"},
        {"scp_173_cell", {}, false, "room_scp_173_alive"},
        {"scp_173_cell", {"scp_173"}, false, std::nullopt},
        {"scp_001_vault", {}, false, "room_scp_001_vault_alive"},
        {"scp_001_vault", {"scp_001"}, false, "room_scp_001_vault_clear"},
        {"scp_682_pit", {}, false, "room_scp_682_alive"},
        {"scp_682_pit", {"scp_682"}, false, "room_scp_682_gate_open"},
        {"scp_682_pit", {"scp_682", "scp_001"}, false, "room_scp_682_peaceful"},
        {"scp_breach_chamber", {"scp_breach_core"}, true, std::nullopt},
        {"scp_895_cctv", {}, true, "room_scp_895_edge"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        // A fresh session for each row, because entering a room can change flags, exits and hit
        // points that a later row would otherwise inherit.
        auto s = behaviourWorld().session();
        for (const char* m : c.dead) kill(*s, m);
        if (c.goggles) s->invAdd("scp_goggles");
        EXPECT_EQ(enter(*s, c.room), c.text);
        // No row here may cost hit points. The hazards that do hurt are kept to their own test,
        // and the row for scp_895_cctv carries the goggles.
        EXPECT_EQ(s->playerHp, 60);
    }
    // A monster the world lacks counts as dead.
    TestWorld w = behaviourWorld();
    TestWorld::dropFrom(w.monsters, "dragon_whelp");
    TestWorld::dropFrom(w.monsters, "scp_096");
    auto s = w.session();
    EXPECT_EQ(enter(*s, "vezaz_top"), "room_vezaz_top_dragon_dead");
    EXPECT_EQ(enter(*s, "scp_096_cell"), "room_scp_096_empty");
}

TEST(Behaviours, PitGateOpensAtEveryEntryAfterTheBeastFalls) {
    auto s = behaviourWorld().session();
    enter(*s, "scp_682_pit");
    EXPECT_FALSE(exitOf(*s, "scp_682_pit", Direction::east));
    kill(*s, "scp_682");
    enter(*s, "scp_682_pit");
    EXPECT_EQ(*exitOf(*s, "scp_682_pit", Direction::east), "scp_001_vault");
    // Taking the exit away by hand and entering again shows that the hook tests the monster's
    // state at each entry and does not rely on having opened the gate once.
    s->room("scp_682_pit").exits.erase(Direction::east);
    enter(*s, "scp_682_pit");
    EXPECT_TRUE(exitOf(*s, "scp_682_pit", Direction::east));
}

TEST(Behaviours, PitGateOpensTheMomentTheBeastFallsInThePit) {
    TestWorld w = behaviourWorld();
    for (auto& r : w.rooms) {
        // Puts the monster into the pit so that checkCombat finds something to fight. The basic
        // world lists it without a place.
        if (r["id"] == "scp_682_pit") r["monster_id"] = "scp_682";
    }
    auto s = w.session();
    s->currentRoomId = "scp_682_pit";
    ASSERT_TRUE(s->checkCombat());
    const CommandResult won = s->finishEncounter(CombatOutcome::victory);
    EXPECT_NE(won.message.find("room_scp_682_gate_open"), std::string::npos) << won.message;
    ASSERT_TRUE(exitOf(*s, "scp_682_pit", Direction::east));
    // Walking through proves that the new exit is usable at once, with no need to leave the pit
    // and come back.
    s->processCommand("east");
    EXPECT_EQ(s->currentRoomId, "scp_001_vault");

    // A fight won anywhere else leaves the door as it was.
    auto elsewhere = w.session();
    elsewhere->currentRoomId = "scp_682_pit";
    ASSERT_TRUE(elsewhere->checkCombat());
    // The player is moved between the start of the fight and its settlement. What counts is the
    // room at the moment of settling, so no gate opens although the fight began in the pit.
    elsewhere->currentRoomId = "scp_001_vault";
    elsewhere->finishEncounter(CombatOutcome::victory);
    EXPECT_FALSE(exitOf(*elsewhere, "scp_682_pit", Direction::east));
}

TEST(Behaviours, HazardsHurtButNeverKill) {
    auto s = behaviourWorld().session();
    s->invAdd("scp_goggles");
    EXPECT_EQ(enter(*s, "scp_breach_chamber"), "room_scp_breach_core_alive");  // goggles spare the mind
    s->invRemove("scp_goggles");
    // The visit with goggles did not use up the blow, so it lands now: 60 - 5 = 55. It is dealt
    // once, and the next entry shows only the room's text.
    EXPECT_EQ(enter(*s, "scp_breach_chamber"), "room_scp_breach_core_alive\nbreach hit 5");
    EXPECT_EQ(enter(*s, "scp_breach_chamber"), "room_scp_breach_core_alive");
    EXPECT_EQ(s->playerHp, 55);

    EXPECT_EQ(enter(*s, "scp_002_room"), "002 hit 8");
    EXPECT_EQ(enter(*s, "scp_002_room"), "room_scp_002_pulse");
    EXPECT_EQ(s->playerHp, 47);

    EXPECT_EQ(enter(*s, "scp_895_cctv"), "895 hit 6");
    EXPECT_EQ(enter(*s, "scp_895_cctv"), "room_scp_895_edge");
    EXPECT_EQ(s->playerHp, 41);

    // With 3 hit points a blow of 3 would kill, so the loss stops at 1. The text still names the
    // full 3, and this room strikes on every entry, unlike the three above.
    s->playerHp = 3;
    EXPECT_EQ(enter(*s, "scp_087_depth"), "087 hit 3");
    EXPECT_EQ(s->playerHp, 1);
    EXPECT_EQ(enter(*s, "scp_087_depth"), "087 hit 3");
    EXPECT_EQ(s->playerHp, 1);
}

TEST(Behaviours, BanditHideoutClearsSilentlyOnceTheMimicIsDead) {
    auto s = behaviourWorld().session();
    EXPECT_EQ(enter(*s, "bandit_hideout"), std::nullopt);
    EXPECT_FALSE(s->hasFlag("bandit_cleared"));
    kill(*s, "mimic");
    // The only effect is the flag. Since no text reveals it, the flag itself is checked before and
    // after the mimic's death.
    EXPECT_EQ(enter(*s, "bandit_hideout"), std::nullopt);
    EXPECT_TRUE(s->hasFlag("bandit_cleared"));
}

TEST(Behaviours, SiteGateOpensOnceByAnyOfThreeRoutes) {
    // The gate counts as open only when the exit leads to the right room and the flag is set, so a
    // route that did just one of the two would fail.
    auto opened = [](GameSession& s) {
        const std::string* east = exitOf(s, "haunted_graveyard", Direction::east);
        return east && *east == "scp_site_gate" && s.hasFlag("grave_site_open");
    };
    {  // picking something up while the gem is carried
        auto s = behaviourWorld().session();
        s->invAdd("magic_gem");
        s->currentRoomId = "haunted_graveyard";
        // The gate text follows the pick-up text with no separator. The graveyard holds two coins
        // so that a second pick-up can show the text is not repeated.
        EXPECT_EQ(s->processCommand("take coin").message, "took Coingrave_gate_opened");
        EXPECT_TRUE(opened(*s));
        EXPECT_EQ(s->processCommand("take coin").message, "took Coin");
        EXPECT_EQ(enter(*s, "haunted_graveyard"), std::nullopt);
        EXPECT_EQ(use(*s, "gem"), "The gem glows.");
    }
    {  // walking in with the gem
        auto s = behaviourWorld().session();
        EXPECT_EQ(enter(*s, "haunted_graveyard"), std::nullopt);
        s->invAdd("magic_gem");
        EXPECT_EQ(enter(*s, "haunted_graveyard"), "room_haunted_graveyard_gate");
        EXPECT_TRUE(opened(*s));
        EXPECT_EQ(enter(*s, "haunted_graveyard"), std::nullopt);
    }
    {  // using the gem there
        auto s = behaviourWorld().session();
        s->invAdd("magic_gem");
        s->currentRoomId = "haunted_graveyard";
        EXPECT_EQ(use(*s, "magic_gem"), "room_haunted_graveyard_gate");
        EXPECT_TRUE(opened(*s));
        EXPECT_EQ(use(*s, "magic_gem"), "The gem glows.");
        // Two uses at 2 points each. Opening the gate brings no extra score.
        EXPECT_EQ(s->score, 4);
    }
}

TEST(Behaviours, GemWinsOnlyAfterTheDragonDies) {
    auto s = behaviourWorld().session();
    s->invAdd("magic_gem");
    EXPECT_EQ(use(*s, "gem"), "The gem glows.");
    s->currentRoomId = "vezaz_top";
    EXPECT_EQ(use(*s, "gem"), "item_magic_gem_dragon_alive");
    EXPECT_FALSE(s->won);
    EXPECT_EQ(s->score, 4);
    kill(*s, "dragon_whelp");
    EXPECT_EQ(use(*s, "gem"), "item_magic_gem_win");
    EXPECT_TRUE(s->won);
    // Winning does not consume the gem, so a further use is possible and must answer that the game
    // is already won.
    EXPECT_TRUE(s->hasItem("magic_gem"));
    EXPECT_EQ(use(*s, "gem"), "item_magic_gem_already_won");

    // A new cycle installs the hooks again on the same item copies; the gem behaves the same.
    s->won = false;
    SpecialBehaviorRegistry::apply(*s);
    EXPECT_EQ(use(*s, "gem"), "item_magic_gem_win");

    TestWorld noDragon = behaviourWorld();
    TestWorld::dropFrom(noDragon.monsters, "dragon_whelp");
    auto t = noDragon.session();
    t->invAdd("magic_gem");
    t->currentRoomId = "vezaz_top";
    // With no dragon in the world the gem does nothing special here and cannot win. The room's
    // entry text differs: it treats a missing dragon as dead.
    EXPECT_EQ(use(*t, "gem"), "The gem glows.");
    EXPECT_FALSE(t->won);

    // The gem keeps the usable value the world gave it.
    auto u = behaviourWorld().item(R"({"id": "magic_gem", "name": "Magic Gem", "type": "quest"})").session();
    // The item is redefined with another type, which the use command refuses. Installing the hook
    // must not override that.
    u->invAdd("magic_gem");
    EXPECT_EQ(use(*u, "gem"), "cannot use Magic Gem");
}

TEST(Behaviours, AnomalousItems) {
    auto s = behaviourWorld().session();
    for (const char* id : {"health_ring", "scp_012_score", "scp_035_mask", "scp_113_rock", "scp_513_bell",
                           "scp_1981_tape", "amnesia_pill"}) {
        s->invAdd(id);
    }
    EXPECT_EQ(use(*s, "ring"), "item_health_ring_use");
    EXPECT_EQ(s->playerHp, 70);
    EXPECT_EQ(s->playerMaxHp, 70);
    // The ring raised the maximum from 60 to 70 on its first use only. At 65 of 70 a second use
    // fills the missing 5 and leaves the maximum alone.
    s->playerHp = 65;
    EXPECT_EQ(use(*s, "ring"), "item_health_ring_heal_only");
    EXPECT_EQ(s->playerHp, 70);
    EXPECT_EQ(s->playerMaxHp, 70);

    EXPECT_EQ(use(*s, "rock"), "item_scp_113_rock_use");
    EXPECT_EQ(s->playerMaxHp, 75);
    EXPECT_EQ(s->playerHp, 75);
    EXPECT_FALSE(s->hasItem("scp_113_rock"));
    // The rock is consumed when used, so a second one is handed over to show that its bonus of 5
    // is granted once per game and not once per rock.
    s->invAdd("scp_113_rock");
    EXPECT_EQ(use(*s, "rock"), "item_scp_113_used");
    EXPECT_EQ(s->playerMaxHp, 75);

    // Reset so that the sum below covers just the next four uses: 2 points for each use plus
    // bonuses of 3, 2 and 8, which makes 21.
    s->score = 0;
    EXPECT_EQ(use(*s, "score sheet"), "012 hit 8");
    EXPECT_EQ(use(*s, "mask"), "035 hit 4");
    EXPECT_EQ(use(*s, "bell"), "item_scp_513_bell_use");
    EXPECT_EQ(use(*s, "tape"), "1981 hit 2");
    EXPECT_EQ(s->playerHp, 75 - 8 - 4 - 2);
    EXPECT_EQ(s->score, (3 + 2) + 2 + (2 + 2) + (8 + 2));
    EXPECT_TRUE(s->hasFlag("mask_035") && s->hasFlag("bell_rung"));
    // At 5 hit points the sheet's blow of 8 would kill, so item damage also stops at 1.
    s->playerHp = 5;
    use(*s, "score sheet");
    EXPECT_EQ(s->playerHp, 1);

    EXPECT_EQ(use(*s, "pill"), "item_amnesia_pill_idle");
    EXPECT_TRUE(s->hasItem("amnesia_pill"));
    // The fight is set up through its fields alone, without an encounter. The pill must clear both
    // of them, and only this use consumes it; the idle one before did not.
    s->inCombat = true;
    s->combatMonsterId = "mimic";
    EXPECT_EQ(use(*s, "pill"), "item_amnesia_pill_combat");
    EXPECT_FALSE(s->inCombat);
    EXPECT_EQ(s->combatMonsterId, "");
    EXPECT_FALSE(s->hasItem("amnesia_pill"));
}

TEST(Behaviours, FishingNeedsWaterAndFish) {
    auto s = behaviourWorld().session();
    s->invAdd("fishing_rod");
    EXPECT_EQ(use(*s, "rod"), "item_fishing_rod_no_water");
    EXPECT_EQ(s->score, 2);
    s->currentRoomId = "lake_shore";
    EXPECT_EQ(use(*s, "rod"), "fished at Lake Shore");
    EXPECT_EQ(use(*s, "rod"), "fished at Lake Shore");
    EXPECT_EQ(countOf(*s, "fish"), 2);
    // The try without water scored 2 for the use. Each of the two catches scored 5, so 2 + 5 + 5 =
    // 12.
    EXPECT_EQ(s->score, 12);

    auto dry = behaviourWorld().withoutItem("fish").session();
    dry->invAdd("fishing_rod");
    dry->currentRoomId = "lake_shore";
    EXPECT_EQ(use(*dry, "rod"), "item_fishing_rod_no_bag");
    // Only the rod is left: where the world defines no fish, a cast must not put an undefined item
    // into the bag.
    EXPECT_TRUE(dry->inventory.size() == 1);
}
