// The fight's records and the factory that builds them from the session's state.
#include <gtest/gtest.h>

#include "combat_test_world.h"
#include "domain/combat/combat_encounter_factory.h"
#include "domain/combat/combat_reward.h"

using namespace vorn;
using namespace vorn::testing;

namespace {

// Builds a saved companion, not a fighter; the factory tests compare what goes in here with the
// actor that comes out. Attack 5 and defense 2 are the same for each role, so differences between
// the built actors come from the role. Charges sit at 1 of 2, so a copy that emptied or filled
// them would show.
CompanionState companionRecord(const std::string& id, CompanionRole role, int hp, bool recruited = true) {
    CompanionState c;
    c.id = id;
    c.name = "N-" + id;
    c.emoji = "e" + id;
    c.role = role;
    c.maxHp = 50;
    c.hp = hp;
    c.atk = 5;
    c.defense = 2;
    c.speed = 7;
    c.recruited = recruited;
    c.skillChargeMax = 2;
    c.skillCharges = 1;
    return c;
}

// Hit points, maximum, attack and defense all differ, so a mix-up of these fields in the factory
// shows in the asserts. Tests change single fields on the returned copy.
CombatEncounterInput heroInput() {
    CombatEncounterInput in;
    in.heroHp = 35;
    in.heroMaxHp = 60;
    in.heroAttack = 11;
    in.heroDefense = 4;
    in.heroSkillChargeMax = 3;
    in.heroSkillCharges = 3;
    return in;
}

}  // namespace

// Pins the numeric values, which depend on the order of the enumerators. Inserting or moving one
// shifts those after it, and code that indexes by the number then reads the wrong entry.
TEST(CombatEnumerations, IndexOrderIsTheScreenContract) {
    EXPECT_EQ(static_cast<int>(CombatActionKind::miss), 7);
    EXPECT_EQ(static_cast<int>(CombatActionKind::death), 8);
    EXPECT_EQ(static_cast<int>(CombatActionKind::actionSkipped), 13);
    // actionSkipped must stay the last kind: 13 + 1 = 14 has to equal the count. A kind added at
    // the end changes both the constant and this check.
    EXPECT_EQ(static_cast<std::size_t>(CombatActionKind::actionSkipped) + 1, kCombatActionKindCount);
    EXPECT_EQ(static_cast<int>(CombatCommandType::flee), 4);
    EXPECT_EQ(static_cast<int>(CombatPhase::finished), 2);
    EXPECT_EQ(static_cast<int>(CombatOutcome::fled), 2);
    EXPECT_EQ(name(CombatActionKind::statusResist), "statusResist");
}

TEST(CombatActorModel, ChargesAndConstructionClamps) {
    // The constructor takes the maximum before the current hit points, so 25 against a maximum of
    // 10 is cut to 10.
    CombatActor a("a#0", "a", CombatSide::ally, "A", 10, 25, 3, {.skillChargeMax = 3, .skillCharges = 2});
    EXPECT_EQ(a.hp, 10) << "hit points never above the maximum";
    EXPECT_TRUE(a.canUseSkill());
    // 2 + 2 would be 4, but the refill stops at the maximum of 3. That is why three of the four
    // spends below succeed.
    a.restoreSkillCharges(2);
    EXPECT_EQ(a.skillCharges, 3);
    EXPECT_TRUE(a.trySpendSkillCharge());
    EXPECT_TRUE(a.trySpendSkillCharge());
    EXPECT_TRUE(a.trySpendSkillCharge());
    EXPECT_FALSE(a.trySpendSkillCharge());
    EXPECT_EQ(a.skillCharges, 0);
    EXPECT_FALSE(a.canUseSkill());
    // Zero and negative refills are ignored, so a bad amount cannot push the count below 0.
    a.restoreSkillCharges(0);
    a.restoreSkillCharges(-4);
    EXPECT_EQ(a.skillCharges, 0);
    a.restoreSkillCharges(std::numeric_limits<int>::max());
    EXPECT_EQ(a.skillCharges, 3) << "a huge refill must not wrap";

    // A negative maximum becomes 0 and then caps the 3 current hit points at 0 too. With no
    // charges allowed, a refill has nothing to fill.
    CombatActor none("b#0", "b", CombatSide::ally, "B", -5, 3, 1, {.skillChargeMax = 0});
    EXPECT_EQ(none.maxHp, 0);
    EXPECT_EQ(none.hp, 0);
    none.restoreSkillCharges(2);
    EXPECT_EQ(none.skillCharges, 0);

    // The 4 charges are cut against the corrected maximum of 0, not against -2, so the count does
    // not go negative.
    CombatActor badData("c#0", "c", CombatSide::ally, "C", 5, 5, 1, {.skillChargeMax = -2, .skillCharges = 4});
    EXPECT_EQ(badData.skillChargeMax, 0) << "a negative maximum counts as none";
    EXPECT_EQ(badData.skillCharges, 0);

    CombatActor foe("e#0", "e", CombatSide::enemy, "E", 5, 5, 1, {.skillChargeMax = 2});
    EXPECT_FALSE(foe.canUseSkill()) << "only allies use skills";
}

TEST(CombatEncounterModel, Queries) {
    CombatWorld w;
    // The companions are listed against their command order: b comes second with order 2, a comes
    // third with order 1.
    std::vector<CombatActor> allies = {heroActor(7, 10, 2, 40),
                                       companionActor("b", CompanionRole::rogue, 10, 5, 1, 6, 2),
                                       companionActor("a", CompanionRole::mage, 10, 5, 1, 6, 1)};
    CombatEncounter e(allies, {enemyActor(w.monsters, "rat"), enemyActor(w.monsters, "rat", 1)}, {"silver"});
    EXPECT_EQ(e.phase, CombatPhase::command);
    EXPECT_EQ(e.round, 1);
    EXPECT_EQ(e.allActors().size(), 5u);
    // Allies come first in allActors(), so after three allies index 3 is the first enemy.
    EXPECT_EQ(e.allActors()[3]->instanceId, "rat#0");
    EXPECT_EQ(e.actorById("rat#1")->side, CombatSide::enemy);
    // An unknown id gives null, not an error, so callers must check the pointer.
    EXPECT_EQ(e.actorById("nobody"), nullptr);

    // 7 × 4 = 28 < 40
    EXPECT_FALSE(e.canUseMelee());
    EXPECT_TRUE(e.shouldStopMelee());
    // 10 × 4 = 40 equals the maximum and melee is allowed again: exactly a quarter still counts as
    // enough.
    e.hero()->hp = 10;
    EXPECT_TRUE(e.canUseMelee());

    // The next ally to command goes by commandOrder, not list position.
    EXPECT_EQ(e.nextAllyNeedingCommand()->instanceId, "player#0");
    e.allyCommands.set("player#0", CombatCommand::defend());
    EXPECT_EQ(e.nextAllyNeedingCommand()->instanceId, "a#0");
    // A fallen ally is passed over even though it has no order, so b is asked next.
    e.allies[2].alive = false;
    EXPECT_EQ(e.nextAllyNeedingCommand()->instanceId, "b#0");
    e.allyCommands.set("b#0", CombatCommand::defend());
    EXPECT_EQ(e.nextAllyNeedingCommand(), nullptr);
    EXPECT_TRUE(e.allAlliesCommanded());

    // A stance and an enemy order are set by hand so that clearRoundCommands() has both to clear,
    // besides the ally orders stored above.
    e.allies[0].defending = true;
    e.enemyCommands.set("rat#0", CombatCommand::defend());
    e.clearRoundCommands();
    EXPECT_TRUE(e.allyCommands.empty());
    EXPECT_TRUE(e.enemyCommands.empty());
    EXPECT_FALSE(e.allies[0].defending);

    // The hero still has the 10 hit points that passed the quarter check above, so melee is
    // refused here because nobody is alive. A null from nextAllyNeedingCommand() therefore does
    // not prove that the round can start; allAlliesCommanded() tells the two cases apart.
    for (auto& a : e.allies) a.alive = false;
    EXPECT_EQ(e.nextAllyNeedingCommand(), nullptr);
    EXPECT_FALSE(e.allAlliesCommanded()) << "nobody standing is not 'everyone commanded'";
    EXPECT_FALSE(e.canUseMelee());

    // The ids are in reverse and both rats are still marked alive. defeatedEnemies() takes its
    // members from this id list and their order from the enemy list.
    e.defeatedEnemyIds = {"rat#1", "rat#0"};
    auto defeated = e.defeatedEnemies();
    ASSERT_EQ(defeated.size(), 2u);
    EXPECT_EQ(defeated[0]->instanceId, "rat#0") << "in enemy order";

    // With a lone companion hero() returns that companion; with no allies at all it returns null,
    // so callers must allow for null.
    CombatEncounter noHeroFlag({companionActor("x", CompanionRole::scout, 5, 1, 0, 5, 1)}, {}, {});
    EXPECT_EQ(noHeroFlag.hero()->instanceId, "x#0");
    CombatEncounter empty({}, {}, {});
    EXPECT_EQ(empty.hero(), nullptr);
}

TEST(CombatEncounterFactoryBuild, HeroAndParty) {
    CombatEncounterInput in = heroInput();
    in.heroSkillCharges = 5;
    // The first record has 0 hit points and the second is not recruited. Of the other four, three
    // fill the places and the scout is left out. Unfit records must be dropped before places are
    // counted, or they would use up two of the three.
    in.party = {companionRecord("fallen", CompanionRole::warrior, 0),
                companionRecord("stranger", CompanionRole::warrior, 40, false),
                companionRecord("w", CompanionRole::warrior, 40), companionRecord("m", CompanionRole::mage, 40),
                companionRecord("h", CompanionRole::healer, 40), companionRecord("late", CompanionRole::scout, 40)};
    in.monsters = {combatMonsters().at("rat")};
    CombatEncounter e = CombatEncounterFactory::build(in, *combatMessages());

    ASSERT_EQ(e.allies.size(), 4u) << "the hero and three companions";
    const CombatActor& hero = e.allies[0];
    EXPECT_EQ(hero.instanceId, "player#0");
    EXPECT_EQ(hero.baseId, "player");
    // heroInput() sets no name, emoji or speed, so these are the values a build gives when the
    // caller says nothing about them.
    EXPECT_EQ(hero.name, "Hero");
    EXPECT_EQ(hero.emoji, "\u2694\uFE0F");
    EXPECT_TRUE(hero.isHero);
    EXPECT_EQ(hero.speed, 6);
    EXPECT_EQ(hero.hp, 35);
    EXPECT_EQ(hero.maxHp, 60);
    EXPECT_EQ(hero.attack, 11);
    EXPECT_EQ(hero.defense, 4);
    EXPECT_EQ(hero.skillCharges, 3) << "charges clamp to the maximum";
    EXPECT_EQ(hero.commandOrder, 0);

    struct Want {
        const char* id;
        int order, attack, defense;
        CompanionRole role;
    };
    // The role adjusts the record's attack 5 and defense 2: warrior 5 + 3 and 2 + 2, mage 5 + 5
    // and 2 - 1, healer 5 + 0 and 2 + 1.
    const Want want[] = {{"w#0", 1, 8, 4, CompanionRole::warrior},
                         {"m#0", 2, 10, 1, CompanionRole::mage},
                         {"h#0", 3, 5, 3, CompanionRole::healer}};
    for (std::size_t i = 0; i < 3; ++i) {
        const CombatActor& a = e.allies[i + 1];
        EXPECT_EQ(a.instanceId, want[i].id);
        EXPECT_EQ(a.commandOrder, want[i].order) << a.instanceId << ": skipped companions use no number";
        EXPECT_EQ(a.attack, want[i].attack) << a.instanceId;
        EXPECT_EQ(a.defense, want[i].defense) << a.instanceId;
        EXPECT_EQ(a.role, want[i].role);
        // The role leaves speed and charges alone: 7, 2 and 1 are the record's own values.
        EXPECT_EQ(a.speed, 7);
        EXPECT_EQ(a.skillChargeMax, 2);
        EXPECT_EQ(a.skillCharges, 1);
        EXPECT_FALSE(a.isHero);
    }
}

TEST(CombatEncounterFactoryBuild, EnemiesOrdinalsCapAndCounterRules) {
    const MonsterTable monsters = combatMonsters();
    CombatEncounterInput in = heroInput();
    // The copy is changed, not the table, so the other rat in the list comes in with its usual hit
    // points.
    MonsterState hurtRat = monsters.at("rat");
    hurtRat.hp = 9;
    in.monsters = {hurtRat, monsters.at("wolf"), monsters.at("rat"), monsters.at("wraith"), monsters.at("ogre")};
    CombatEncounter e = CombatEncounterFactory::build(in, *combatMessages());

    ASSERT_EQ(e.enemies.size(), 4u) << "a fifth monster stays out";
    // Ordinals count per monster id, not per place in the list: the second rat is rat#1 although
    // it stands third, and the wraith after it starts at #0. commandOrder repeats the ordinal.
    const char* ids[] = {"rat#0", "wolf#0", "rat#1", "wraith#0"};
    const int orders[] = {0, 0, 1, 0};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(e.enemies[i].instanceId, ids[i]);
        EXPECT_EQ(e.enemies[i].commandOrder, orders[i]) << ids[i];
        EXPECT_EQ(e.enemies[i].side, CombatSide::enemy);
        EXPECT_EQ(e.enemies[i].skillChargeMax, 0);
    }
    EXPECT_EQ(e.enemies[0].hp, 9) << "current hit points carry over";
    EXPECT_EQ(e.enemies[0].maxHp, 20);
    EXPECT_EQ(e.enemies[1].emoji, "W");
    EXPECT_EQ(e.enemies[1].speed, 7);
    // Without the counter item the wraith gets its extras; the rat keeps its own numbers.
    EXPECT_EQ(e.enemies[3].attack, 11);
    EXPECT_EQ(e.enemies[3].defense, 3);
    EXPECT_EQ(e.enemies[2].attack, 5);
    EXPECT_EQ(e.enemies[2].defense, 1);

    // The same input plus the counter item: the wraith goes from 11 to 9 attack and from 3 to 0
    // defense, so its extras are 2 and 3. The owned items also travel into the encounter, where
    // regeneration depends on them.
    in.ownedItemIds = {"silver"};
    CombatEncounter countered = CombatEncounterFactory::build(in, *combatMessages());
    EXPECT_EQ(countered.enemies[3].attack, 9);
    EXPECT_EQ(countered.enemies[3].defense, 0);
    EXPECT_TRUE(countered.ownedItemIds.count("silver"));
}

TEST(CombatEncounterFactorySync, CopiesAlliesBackIncludingTheFallen) {
    CombatEncounterInput in = heroInput();
    in.party = {companionRecord("w", CompanionRole::warrior, 40), companionRecord("m", CompanionRole::mage, 40)};
    CombatEncounter e = CombatEncounterFactory::build(in, *combatMessages());
    e.allies[0].hp = 12;
    e.allies[0].skillCharges = 1;
    // The warrior falls with its one charge unspent, so the sync has to bring back 0 hit points
    // and 1 charge together.
    e.allies[1].hp = 0;
    e.allies[1].alive = false;
    e.allies[2].skillCharges = 0;

    CompanionTable table;
    // The table still has the warrior at 40 hit points, as before the fight, so the 0 read below
    // must come from the sync.
    table.set("w", companionRecord("w", CompanionRole::warrior, 40));
    // "m" has left the table: nothing to write for it.
    HeroCombatState hero{99, 99, 99};
    // All three 99s are overwritten: 12 hit points, 1 charge, and the maximum of 3 that came from
    // heroInput().
    CombatEncounterFactory::syncAllyHpToSession(e, hero, table);
    EXPECT_EQ(hero, (HeroCombatState{12, 1, 3}));
    EXPECT_EQ(table.at("w").hp, 0);
    EXPECT_EQ(table.at("w").skillCharges, 1);
    // A companion missing from the table must not be added to it as a new entry.
    EXPECT_EQ(table.size(), 1u);
}

// A default reward has no loot, while one holding a potion and amounts does. The banter line is
// the constructor's last argument.
TEST(CombatRewardModel, HasLoot) {
    CombatReward none;
    EXPECT_FALSE(none.hasLoot());
    CombatReward some({"W Wolf"}, {"Potion"}, 5, 12, {}, "[Mira] Nice");
    EXPECT_TRUE(some.hasLoot());
    EXPECT_EQ(some.banter, "[Mira] Nice");
}
