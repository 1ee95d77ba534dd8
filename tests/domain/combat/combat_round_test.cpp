// Resolving whole rounds: the order of actions and of draws, flight, deaths and
// outcomes, end-of-round ticks and regeneration, accepting orders, the automatic
// melee and the turn-order preview.
#include <gtest/gtest.h>

#include "combat_test_world.h"
#include "support/errors.h"

using namespace vorn;
using namespace vorn::testing;

namespace {

// Takes and returns a copy, so an actor can be built and changed in one expression. The tests pass
// lowHpTarget, which picks its target without drawing a number, so no real has to be queued for
// that enemy's choice.
CombatActor withAi(CombatActor a, EnemyAiType ai) {
    a.aiType = ai;
    return a;
}

// Speed ranks first in the turn order, so this moves an actor before or after the hero without
// touching its other numbers.
CombatActor withSpeed(CombatActor a, int speed) {
    a.speed = speed;
    return a;
}

// One round is enough to cost the actor its action in the coming round; the status then runs out
// in the ticks at the end. It keeps an enemy quiet without dice for a blow.
CombatActor stunned(CombatActor a) {
    a.statuses.push_back({"stun", 1, 1});
    return a;
}

}  // namespace

TEST(CombatRound, FullRoundDrawsInTheFixedOrder) {
    CombatWorld w;
    // The rogue's command order of 1 puts it after the hero, although its order is submitted first
    // below.
    CombatEncounter e({heroActor(40, 10, 2), companionActor("kit", CompanionRole::rogue, 30, 6, 1, 6, 1)},
                      {enemyActor(w.monsters, "wolf"), enemyActor(w.monsters, "ogre", 0, 30)}, {});
    // Given in the "wrong" order: the queue order does not decide who acts first.
    ASSERT_TRUE(w.engine.submitAllyCommand(e, "kit#0", CombatCommand::skill("ogre#0")).stored);
    ASSERT_TRUE(w.engine.submitAllyCommand(e, "player#0", CombatCommand::attack("wolf#0")).stored);

    // Reals and dice wait in separate queues, so each list follows its own order of use. Both
    // enemies choose first, in list order; then the actions draw in turn order: wolf, hero, rogue,
    // ogre. The hero has no real here because the 4 on its d4 crits without one.
    w.random->queueReals({
        0.3, 0.9,  // wolf (normal): below 0.5, then index floor(0.9 × 2) = the rogue
        0.6,       // ogre (boss, 30 of 100 hp): no defence
        0.5,       // wolf's blow: no crit
        0.5,       // wolf's poison (chance 0.5): lands on a draw equal to it
        0.2,       // rogue: bonus
        0.7,       // rogue's poison: resisted
        0.9,       // rogue: no crit
        0.11,      // ogre: crit
    });
    // 2 is the wolf's d4, 4 the hero's, 3 the rogue's d6 for the skill, and 1 the ogre's d4.
    w.random->queueDice({2, 4, 3, 1});

    CombatRoundResult r = w.engine.resolveRound(e);

    // The sequence of draws is part of the tested behaviour. Moving or adding one draw hands each
    // later number to another use, so the same random source would give a different fight.
    EXPECT_EQ(w.random->log(), (std::vector<std::string>{"real", "real", "real", "d4", "real", "real", "d4", "d6",
                                                         "real", "real", "real", "d4", "real"}));
    EXPECT_TRUE(w.random->drained());
    // A plain blow reports its damage before the status it applies, but the skill reports the
    // resisted poison before its own step.
    EXPECT_EQ(kindNames(r.steps), (std::vector<std::string>{"attack", "statusApply", "attack", "statusResist",
                                                             "skill", "attack", "statusTick"}));
    EXPECT_EQ(messagesOf(r.steps), (std::vector<std::string>{
                                       "Wolf hits kit for 8",
                                       "kit gains PPoison",
                                       "Hero crits Wolf for 15",
                                       "Ogre resists Poison",
                                       "kit blasts Ogre for 13",
                                       "Ogre crits Hero for 15",
                                       "kit takes 2 from PPoison",
                                   }));
    // For an applied or resisted status the actor inflicts it and the target receives it. A tick
    // instead names the sufferer as its actor, as step 6 shows.
    EXPECT_EQ(r.steps[1].actorId, "wolf#0");
    EXPECT_EQ(r.steps[1].targetId, "kit#0");
    EXPECT_EQ(r.steps[3].actorId, "kit#0");
    EXPECT_EQ(r.steps[3].targetId, "ogre#0");
    EXPECT_EQ(r.steps[6].actorId, "kit#0");
    EXPECT_FALSE(r.outcome.has_value());
    EXPECT_FALSE(r.fled);

    // 40 - 15 = 25 for the hero; 30 - 8 - 2 = 20 for the rogue, who took the wolf's blow and then
    // the poison tick; 30 - 13 = 17 for the ogre.
    EXPECT_EQ(e.allies[0].hp, 25);
    EXPECT_EQ(e.allies[1].hp, 20);
    EXPECT_EQ(e.enemies[0].hp, 15);
    EXPECT_EQ(e.enemies[1].hp, 17);
    // With no outcome the encounter is made ready for the next round: the number goes up, the
    // phase returns to command and both order maps are emptied.
    EXPECT_EQ(e.round, 2);
    EXPECT_EQ(e.phase, CombatPhase::command);
    EXPECT_TRUE(e.allyCommands.empty());
    EXPECT_TRUE(e.enemyCommands.empty());
    // The poison lands with 3 rounds, and the tick at the end of this same round takes one,
    // leaving 2.
    EXPECT_EQ(e.allies[1].statuses, (std::vector<ActiveStatusEffect>{{"poison", 2, 1}})) << "statuses outlive rounds";
    for (const auto& s : r.steps) EXPECT_NE(s.kind, CombatActionKind::miss);
}

TEST(CombatRound, TurnOrderTiesHeroAndCommandOrderThenEnemyListOrder) {
    CombatWorld w;
    // Speed and ordinal can be chosen freely, so ties can be built at will. The ordinal goes into
    // both the id and commandOrder, as it does for enemies from the factory.
    auto foe = [](const std::string& monster, int ordinal, int speed) {
        return CombatActor(monster + "#" + std::to_string(ordinal), monster, CombatSide::enemy, "F-" + monster, 10,
                           10, 3,
                           {.emoji = "f", .speed = speed, .aiType = EnemyAiType::lowHpTarget, .commandOrder = ordinal});
    };
    CombatEncounter e({heroActor(), companionActor("a", CompanionRole::warrior, 30, 5, 1, 6, 1),
                       companionActor("b", CompanionRole::warrior, 30, 5, 1, 6, 2),
                       companionActor("c", CompanionRole::scout, 30, 5, 1, 8, 3)},
                      {foe("x", 0, 6), foe("x", 1, 6), foe("y", 0, 6), foe("z", 0, 9)}, {});
    // The submission order differs from the turn order expected below, so it cannot be what
    // decides.
    for (const char* id : {"b#0", "player#0", "c#0", "a#0"}) {
        w.engine.submitAllyCommand(e, id, CombatCommand::defend());
    }
    // This order aims at an id that is not in the fight, so it cannot be mistaken for a forecast.
    // The preview puts forecast enemy orders in its result but must leave this stored one as it
    // was.
    e.enemyCommands.set("y#0", CombatCommand::attack("nobody"));
    const CombatCommandMap before = e.enemyCommands;

    auto order = w.engine.previewTurnOrder(e);
    std::vector<std::string> ids;
    for (const auto& t : order) ids.push_back(t.actorId);
    // Speed ranks first, so z at 9 and c at 8 lead. At speed 6 allies go before enemies, then the
    // lower commandOrder goes first, then the earlier place in the list. That puts y#0 ahead of
    // x#1, which stands before it in the list but has ordinal 1.
    EXPECT_EQ(ids, (std::vector<std::string>{"z#0", "c#0", "player#0", "a#0", "b#0", "x#0", "y#0", "x#1"}));
    EXPECT_EQ(order[0].baseId, "z");
    EXPECT_EQ(order[0].name, "F-z");
    EXPECT_EQ(order[0].emoji, "f");
    EXPECT_EQ(order[0].speed, 9);
    // The three companions tie at 30 hit points, and the first of them is chosen.
    EXPECT_EQ(order[0].command, CombatCommand::attack("a#0")) << "the forecast enemy order: the weakest ally";
    EXPECT_EQ(order[2].command, CombatCommand::defend());
    EXPECT_TRUE(e.enemyCommands == before) << "the stored enemy orders come back";
    EXPECT_EQ(e.phase, CombatPhase::command);
}

TEST(CombatRound, PreviewDrawsLikeARoundOrNotAtAll) {
    CombatWorld w;
    CombatEncounter e({heroActor(), companionActor("a", CompanionRole::warrior, 30, 5, 1, 6, 1)},
                      {enemyActor(w.monsters, "rat")}, {});
    w.engine.submitAllyCommand(e, "player#0", CombatCommand::defend());
    EXPECT_TRUE(w.engine.previewTurnOrder(e).empty()) << "an ally still lacks an order";
    EXPECT_TRUE(w.random->log().empty());

    w.engine.submitAllyCommand(e, "a#0", CombatCommand::flee());
    // The rat's choice: 0.1 is below 0.5, then floor(0.99 × 2) = 1 names the second ally. Nothing
    // is drawn for the flee order, since a preview does not try the flight.
    w.random->queueReals({0.1, 0.99});
    auto order = w.engine.previewTurnOrder(e);
    ASSERT_EQ(order.size(), 2u) << "flee orders never act";
    EXPECT_EQ(order[1].command, CombatCommand::attack("a#0"));
    EXPECT_TRUE(w.random->drained());
    // The forecast is not kept. A round resolved later draws the enemy's choice again, so a
    // preview uses up numbers and the real target may differ from the one shown.
    EXPECT_TRUE(e.enemyCommands.empty());
}

TEST(CombatRound, FlightSucceedsBelowHalfAndEndsTheRoundThere) {
    CombatWorld w;
    CombatActor hero = heroActor();
    hero.statuses = {{"poison", 3, 1}};
    CombatEncounter e({hero, companionActor("a", CompanionRole::warrior, 30, 5, 1, 6, 1)},
                      {enemyActor(w.monsters, "rat")}, {});
    w.engine.submitAllyCommand(e, "player#0", CombatCommand::flee());
    w.engine.submitAllyCommand(e, "a#0", CombatCommand::attack("rat#0"));
    // Set by hand, since no defend order runs here: a fight that ends in flight has to drop the
    // stance too.
    e.allies[1].defending = true;
    // The flight draw comes before the enemies choose, and a value below 0.5 succeeds. This one
    // number is all the round uses.
    w.random->queueReals({0.4999});

    CombatRoundResult r = w.engine.resolveRound(e);
    EXPECT_EQ(kindNames(r.steps), (std::vector<std::string>{"fleeAttempt", "fleeSuccess"}));
    EXPECT_EQ(messagesOf(r.steps), (std::vector<std::string>{"You try to run", "You got away"}));
    EXPECT_EQ(r.steps[0].actorId, "player#0");
    EXPECT_EQ(r.outcome, CombatOutcome::fled);
    EXPECT_TRUE(r.fled);
    EXPECT_EQ(e.phase, CombatPhase::finished);
    // The round number does not advance, because no further round follows.
    EXPECT_EQ(e.round, 1);
    EXPECT_TRUE(e.allies[0].statuses.empty());
    EXPECT_TRUE(e.allyCommands.empty());
    EXPECT_FALSE(e.allies[1].defending);
    EXPECT_EQ(w.random->log().size(), 1u) << "no enemy decides anything";
}

TEST(CombatRound, FailedFlightAtHalfCostsOnlyTheFleeingAllyItsAction) {
    CombatWorld w;
    CombatEncounter e({heroActor(), companionActor("a", CompanionRole::warrior, 10, 5, 1, 6, 1)},
                      {withAi(enemyActor(w.monsters, "rat"), EnemyAiType::lowHpTarget)}, {});
    w.engine.submitAllyCommand(e, "a#0", CombatCommand::flee());
    w.engine.submitAllyCommand(e, "player#0", CombatCommand::attack("rat#0"));
    // 0.5 fails the flight, since the draw must lie below it. The other two reals keep the hero's
    // and the rat's blows from being crits, and 2 and 1 are the dice for those blows.
    w.random->queueReals({0.5, 0.5, 0.5}).queueDice({2, 1});

    CombatRoundResult r = w.engine.resolveRound(e);
    // The companion leaves no step of its own: its flee order took the place of an action, while
    // the hero's attack goes ahead as ordered.
    EXPECT_EQ(kindNames(r.steps), (std::vector<std::string>{"fleeAttempt", "fleeFail", "attack", "attack"}));
    EXPECT_EQ(r.steps[0].actorId, "player#0") << "the attempt is made in the hero's name";
    EXPECT_EQ(r.steps[1].message, "No way out");
    EXPECT_EQ(r.steps[2].actorId, "player#0");
    EXPECT_EQ(r.steps[3].actorId, "rat#0");
    EXPECT_EQ(r.steps[3].targetId, "a#0");
    EXPECT_FALSE(r.outcome.has_value());
    EXPECT_TRUE(w.random->drained());
}

TEST(CombatRound, LastEnemyFallingEndsTheRoundAtOnce) {
    CombatWorld w;
    CombatActor mage = companionActor("m", CompanionRole::mage, 30, 5, 1, 4, 1);
    // When the rat dies, a mage still has to act and a regeneration still has to tick. Neither may
    // leave a step or draw a number once the fight is decided.
    mage.statuses = {{"regen", 2, 1}};
    CombatActor rat = withAi(enemyActor(w.monsters, "rat", 0, 3), EnemyAiType::lowHpTarget);
    CombatEncounter e({heroActor(), mage}, {rat}, {});
    w.engine.submitAllyCommand(e, "player#0", CombatCommand::attack("rat#0"));
    w.engine.submitAllyCommand(e, "m#0", CombatCommand::skill("rat#0"));
    w.random->queueDice({2}).queueReals({0.5});

    CombatRoundResult r = w.engine.resolveRound(e);
    EXPECT_EQ(kindNames(r.steps), (std::vector<std::string>{"attack", "death"}));
    EXPECT_EQ(r.steps[1].actorId, "rat#0");
    EXPECT_EQ(r.steps[1].message, "Rat falls");
    EXPECT_EQ(r.outcome, CombatOutcome::victory);
    EXPECT_FALSE(r.fled);
    EXPECT_EQ(e.phase, CombatPhase::finished);
    EXPECT_EQ(e.round, 1);
    EXPECT_TRUE(e.allies[1].statuses.empty());
    EXPECT_TRUE(e.allyCommands.empty());
    // A fallen enemy stays in the enemy list, marked dead and at 0 hit points. Its id is also
    // noted here, and defeatedEnemies() works from these ids.
    EXPECT_EQ(e.defeatedEnemyIds, (std::vector<std::string>{"rat#0"}));
    EXPECT_FALSE(e.enemies[0].alive);
    EXPECT_EQ(e.enemies[0].hp, 0);
    EXPECT_TRUE(w.random->drained());
}

TEST(CombatRound, HeroFallingLosesTheFightWhileCompanionsStand) {
    CombatWorld w;
    CombatEncounter e({heroActor(1), companionActor("a", CompanionRole::warrior, 30, 5, 1, 6, 1),
                       companionActor("b", CompanionRole::warrior, 30, 5, 1, 6, 2)},
                      {enemyActor(w.monsters, "wolf")}, {});
    // The wolf acts before these orders come up, so no stance protects the hero from the blow.
    for (const char* id : {"player#0", "a#0", "b#0"}) w.engine.submitAllyCommand(e, id, CombatCommand::defend());
    // wolf: hero; no crit; its poison lands on the fallen hero anyway.
    w.random->queueReals({0.6, 0.5, 0.1}).queueDice({1});

    CombatRoundResult r = w.engine.resolveRound(e);
    // The death step comes after the status the same blow applied. The round stops there, so none
    // of the three defend orders leaves a step.
    EXPECT_EQ(kindNames(r.steps), (std::vector<std::string>{"attack", "statusApply", "death"}));
    EXPECT_EQ(r.steps[2].actorId, "player#0");
    EXPECT_EQ(r.outcome, CombatOutcome::defeat);
    EXPECT_TRUE(e.allies[0].statuses.empty()) << "every status goes when the fight ends";
    // A fallen ally is not noted here; the list is for enemies.
    EXPECT_TRUE(e.defeatedEnemyIds.empty());
}

TEST(CombatRound, FallenActorsLoseTheirTurnWithoutAStep) {
    CombatWorld w;
    // The rat dies before its turn, while the stalker, slowed to 4 and stunned, keeps the fight
    // from being won. The dice and the real below are for the hero's blow alone.
    CombatEncounter e({heroActor()},
                      {withAi(enemyActor(w.monsters, "rat", 0, 3), EnemyAiType::lowHpTarget),
                       stunned(withSpeed(enemyActor(w.monsters, "stalker"), 4))},
                      {});
    w.engine.submitAllyCommand(e, "player#0", CombatCommand::attack("rat#0"));
    w.random->queueDice({2}).queueReals({0.5});

    CombatRoundResult r = w.engine.resolveRound(e);
    // Two ways to lose a turn: the dead rat leaves no step for it, while the stunned stalker gets
    // actionSkipped. Its stun then expires in the ticks of the same round.
    EXPECT_EQ(kindNames(r.steps), (std::vector<std::string>{"attack", "death", "actionSkipped", "statusExpire"}));
    EXPECT_EQ(r.steps[2].message, "Stalker is stunned");
    EXPECT_EQ(r.steps[3].message, "SStun fades from Stalker");
    EXPECT_EQ(e.defeatedEnemyIds, (std::vector<std::string>{"rat#0"}));
    EXPECT_FALSE(r.outcome.has_value());
    EXPECT_TRUE(w.random->drained());
}

TEST(CombatRound, StunLandingMidRoundTakesTheVictimsTurn) {
    CombatWorld w;
    CombatEncounter e({heroActor()}, {enemyActor(w.monsters, "basilisk")}, {});
    w.engine.submitAllyCommand(e, "player#0", CombatCommand::attack("basilisk#0"));
    // basilisk AI, its blow (no crit); neither the sure stun nor the unknown status draws.
    w.random->queueReals({0.7, 0.5}).queueDice({1});

    CombatRoundResult r = w.engine.resolveRound(e);
    // Stun is checked when an actor's turn comes, not when the round starts, so the hero's stored
    // attack is lost and the basilisk stays at 40. The tick of the same round uses the stun up, so
    // it costs this one action. The unknown status leaves no step.
    EXPECT_EQ(kindNames(r.steps), (std::vector<std::string>{"attack", "statusApply", "actionSkipped", "statusExpire"}));
    EXPECT_EQ(r.steps[2].actorId, "player#0");
    EXPECT_EQ(e.enemies[0].hp, 40);
    EXPECT_TRUE(e.allies[0].statuses.empty());
    EXPECT_TRUE(w.random->drained());
}

TEST(CombatRound, DefendingProtectsOnlyAgainstLaterHits) {
    CombatWorld w;
    // The first rat, at speed 7, acts before the hero and the second one after, so the stance
    // begins between the two blows.
    CombatEncounter e({heroActor(40, 10, 2)},
                      {withSpeed(withAi(enemyActor(w.monsters, "rat"), EnemyAiType::lowHpTarget), 7),
                       withAi(enemyActor(w.monsters, "rat", 1), EnemyAiType::lowHpTarget)},
                      {});
    w.engine.submitAllyCommand(e, "player#0", CombatCommand::defend());
    w.random->queueDice({2, 2}).queueReals({0.5, 0.5});

    CombatRoundResult r = w.engine.resolveRound(e);
    EXPECT_EQ(kindNames(r.steps), (std::vector<std::string>{"attack", "defend", "attack"}));
    // Both rats roll a 2 without a crit, so the stance is the only difference: 4 before it and
    // half of that, 2, after it.
    EXPECT_EQ(r.steps[0].amount, 4);
    EXPECT_EQ(r.steps[1].message, "Hero defends");
    EXPECT_EQ(r.steps[2].amount, 2);
    EXPECT_FALSE(e.allies[0].defending) << "the stance ends with the round";
}

TEST(CombatRound, StatusTickFellingTheLastAllyStopsTheLaterTicks) {
    CombatWorld w;
    // One poison tick takes 2 hit points, so the hero gets through the actions and falls only in
    // the ticks.
    CombatActor hero = heroActor(2);
    hero.statuses = {{"poison", 3, 1}};
    CombatActor rat = stunned(withAi(enemyActor(w.monsters, "rat", 0, 10), EnemyAiType::lowHpTarget));
    rat.statuses.push_back({"regen", 2, 1});
    CombatEncounter e({hero}, {rat}, {});
    w.engine.submitAllyCommand(e, "player#0", CombatCommand::defend());

    CombatRoundResult r = w.engine.resolveRound(e);
    // Allies tick before enemies. The hero's death decides the fight at once, so neither the end
    // of the rat's stun nor its regeneration shows up as a step.
    EXPECT_EQ(kindNames(r.steps), (std::vector<std::string>{"defend", "actionSkipped", "statusTick", "death"}));
    EXPECT_EQ(r.outcome, CombatOutcome::defeat);
    EXPECT_EQ(e.enemies[0].hp, 10) << "the rat never ticked";
    // These statuses are gone through the cleanup at the end of the fight, not through ticking.
    EXPECT_TRUE(e.enemies[0].statuses.empty());
}

TEST(CombatRound, RegenerationFromCombatRules) {
    struct Case {
        int hp;
        bool countered;
        int healed;
    };
    // The wraith has at most 60 hit points and regrows up to 4: 60 stays, 50 becomes 54, and 58
    // gains just 2. With the counter item held, 50 stays 50.
    const Case cases[] = {{60, false, 0}, {50, false, 4}, {58, false, 2}, {50, true, 0}};
    for (const auto& c : cases) {
        CombatWorld w;
        // Its own record decides whether it regenerates, through the counter rules.
        CombatEncounter e({heroActor()}, {stunned(enemyActor(w.monsters, "wraith", 0, c.hp))},
                          c.countered ? HeldItemIds{"silver"} : HeldItemIds{});
        w.engine.submitAllyCommand(e, "player#0", CombatCommand::defend());
        w.random->queueReals({0.6});
        CombatRoundResult r = w.engine.resolveRound(e);
        // The heal comes after the status ticks. It is left out when nothing was regained, so for
        // a full or countered wraith the expiring stun is the last step.
        std::vector<std::string> want = {"defend", "actionSkipped", "statusExpire"};
        if (c.healed > 0) want.push_back("heal");
        EXPECT_EQ(kindNames(r.steps), want) << c.hp;
        if (c.healed > 0) {
            EXPECT_EQ(r.steps.back().amount, c.healed);
            EXPECT_EQ(r.steps.back().message, "Wraith regrows " + std::to_string(c.healed));
            EXPECT_EQ(r.steps.back().actorId, "wraith#0");
            // The monster heals itself but is named only as the actor, so code that reads heal
            // steps must cope with a missing target.
            EXPECT_FALSE(r.steps.back().targetId.has_value());
        }
        EXPECT_EQ(e.enemies[0].hp, c.hp + c.healed);
    }
}

TEST(CombatRound, NegativeRegenerationNeverHurts) {
    CombatWorld w;
    auto m = MonsterState::fromJson(Json::parse(R"({"id": "husk", "name": "Husk", "hp": 30, "atk": 1,
        "combat_rules": {"with_counter": {"regen_per_round": -3}}})"));
    // enemyActor() looks the monster up by id, so the record has to be in the table before the
    // encounter is built.
    w.monsters.set(m.id, m);
    CombatEncounter e({heroActor()}, {stunned(withAi(enemyActor(w.monsters, "husk", 0, 20), EnemyAiType::lowHpTarget))},
                      {});
    w.engine.submitAllyCommand(e, "player#0", CombatCommand::defend());
    CombatRoundResult r = w.engine.resolveRound(e);
    // The -3 in the record costs no hit points and writes no step: the husk stays at 20.
    EXPECT_EQ(kindNames(r.steps), (std::vector<std::string>{"defend", "actionSkipped", "statusExpire"}));
    EXPECT_EQ(e.enemies[0].hp, 20);
}

TEST(CombatRound, FallenActorsKeepTheirStatusesWithoutTicking) {
    CombatWorld w;
    CombatEncounter e({heroActor(), companionActor("a", CompanionRole::warrior, 1, 5, 0, 5, 1)},
                      {enemyActor(w.monsters, "wolf")}, {});
    w.engine.submitAllyCommand(e, "player#0", CombatCommand::defend());
    w.engine.submitAllyCommand(e, "a#0", CombatCommand::defend());
    // wolf: 0.2 then index 1 (the companion); no crit; poison lands on the falling companion.
    w.random->queueReals({0.2, 0.9, 0.5, 0.3}).queueDice({1});
    CombatRoundResult r = w.engine.resolveRound(e);
    // A companion's death is no defeat: the round goes on and the hero still defends, while the
    // companion's own defend order is dropped without a step.
    EXPECT_EQ(kindNames(r.steps), (std::vector<std::string>{"attack", "statusApply", "death", "defend"}));
    EXPECT_FALSE(r.outcome.has_value());
    EXPECT_EQ(e.allies[1].statuses.size(), 1u) << "kept until the fight ends, but never ticked";
    // A living victim would be at 2 after this round's tick; the fallen companion keeps the full
    // 3.
    EXPECT_EQ(e.allies[1].statuses[0].remainingRounds, 3);
}

TEST(CombatRound, ResolvingBeforeEveryAllyHasAnOrderChangesNothing) {
    CombatWorld w;
    CombatEncounter e({heroActor(), companionActor("a", CompanionRole::warrior, 30, 5, 1, 6, 1)},
                      {enemyActor(w.monsters, "rat")}, {});
    w.engine.submitAllyCommand(e, "player#0", CombatCommand::attack("rat#0"));
    try {
        w.engine.resolveRound(e);
        FAIL() << "expected a state error";
    } catch (const StateError& err) {
        EXPECT_STREQ(err.what(), "Not all allies have submitted commands");
    }
    // The check comes before anything is changed or drawn, so a caller can catch the error,
    // collect the missing order and resolve the same encounter again.
    EXPECT_EQ(e.phase, CombatPhase::command);
    EXPECT_EQ(e.allyCommands.size(), 1u);
    EXPECT_TRUE(w.random->log().empty());

    e.allies[1].alive = false;
    // The hero's order from before the failed call is still stored and is used now. 0.9 sends the
    // rat at the hero, the two 0.5s rule out crits, and 2 and 1 are the dice of the two blows.
    w.random->queueReals({0.9, 0.5, 0.5}).queueDice({2, 1});
    EXPECT_NO_THROW(w.engine.resolveRound(e)) << "a fallen ally needs no order";
}

TEST(CombatOrders, OnlyLivingAlliesInTheCommandPhase) {
    CombatWorld w;
    CombatEncounter e({heroActor(), companionActor("a", CompanionRole::warrior, 0, 5, 1, 6, 1)},
                      {enemyActor(w.monsters, "rat")}, {});
    e.allies[1].alive = false;
    struct Case {
        const char* id;
        CombatPhase phase;
        bool stored;
    };
    // The refusals cover an enemy, a fallen ally, an unknown id and the two later phases. The last
    // row has the same hero accepted in the command phase, so the two rows before it fail because
    // of the phase.
    const Case cases[] = {
        {"rat#0", CombatPhase::command, false},    {"a#0", CombatPhase::command, false},
        {"ghost#0", CombatPhase::command, false},  {"player#0", CombatPhase::resolving, false},
        {"player#0", CombatPhase::finished, false}, {"player#0", CombatPhase::command, true},
    };
    for (const auto& c : cases) {
        // Each case starts with an empty queue; an order left over from an earlier one would be
        // reported as replaced and upset the size check.
        e.allyCommands.clear();
        e.phase = c.phase;
        EXPECT_EQ(w.engine.acceptsAllyCommand(e, c.id), c.stored) << c.id;
        // A refused order is not an error: submitting returns with stored false and leaves the
        // queue alone. acceptsAllyCommand() must give the same answer without storing anything.
        const AllyCommandSubmission s = w.engine.submitAllyCommand(e, c.id, CombatCommand::defend());
        EXPECT_EQ(s.stored, c.stored) << c.id;
        EXPECT_FALSE(s.replaced.has_value());
        EXPECT_EQ(e.allyCommands.size(), c.stored ? 1u : 0u) << c.id;
    }
}

TEST(CombatOrders, ReplacingAnOrderReportsTheOldOneAndKeepsItsPlace) {
    CombatWorld w;
    CombatEncounter e({heroActor(), companionActor("a", CompanionRole::warrior, 30, 5, 1, 6, 1)},
                      {enemyActor(w.monsters, "rat")}, {});
    w.engine.submitAllyCommand(e, "player#0", CombatCommand::item("potion"));
    w.engine.submitAllyCommand(e, "a#0", CombatCommand::defend());
    const AllyCommandSubmission s = w.engine.submitAllyCommand(e, "player#0", CombatCommand::skill("rat#0", 0.5));
    EXPECT_TRUE(s.stored);
    // The displaced order comes back whole, so the caller can see what the ally was about to do,
    // here using a potion.
    EXPECT_EQ(s.replaced, CombatCommand::item("potion"));
    // The map keeps the order in which keys were first set, and overwriting a key does not move it
    // to the end.
    EXPECT_EQ(e.allyCommands.keys(), (std::vector<std::string>{"player#0", "a#0"}));
    EXPECT_EQ(e.allyCommands.at("player#0"), CombatCommand::skill("rat#0", 0.5));
}

TEST(CombatMelee, EveryLivingAllyAttacksADrawnEnemy) {
    CombatWorld w;
    CombatEncounter e({heroActor(), companionActor("a", CompanionRole::warrior, 30, 5, 1, 6, 1),
                       companionActor("b", CompanionRole::warrior, 0, 5, 1, 6, 2)},
                      {enemyActor(w.monsters, "rat"), enemyActor(w.monsters, "rat", 1)}, {});
    e.allies[2].alive = false;
    // A manual order does not survive: filling in the melee orders overwrites it with an attack.
    e.allyCommands.set("player#0", CombatCommand::item("potion"));
    // Each living ally takes one draw, turned into an index over the living enemies: floor(0.5 ×
    // 2) = 1 and floor(0.49 × 2) = 0. The fallen third ally gets no order and uses no number.
    w.random->queueReals({0.5, 0.49});
    EXPECT_TRUE(w.engine.fillMeleeAllyCommands(e));
    EXPECT_EQ(e.allyCommands.size(), 2u);
    EXPECT_EQ(e.allyCommands.at("player#0"), CombatCommand::attack("rat#1"));
    EXPECT_EQ(e.allyCommands.at("a#0"), CombatCommand::attack("rat#0"));
    EXPECT_TRUE(w.random->drained());

    e.enemies[1].alive = false;
    // With one rat left, floor(0.99 × 1) = 0, so even a high draw stays inside the list.
    w.random->queueReals({0.99, 0.99});
    EXPECT_TRUE(w.engine.fillMeleeAllyCommands(e));
    EXPECT_EQ(e.allyCommands.at("player#0"), CombatCommand::attack("rat#0")) << "only living enemies are drawn";

    e.enemies[0].alive = false;
    // With no enemy alive there is no target to draw. The old orders remain, so the caller must
    // look at the result and not take them for fresh ones.
    EXPECT_FALSE(w.engine.fillMeleeAllyCommands(e));
    EXPECT_EQ(e.allyCommands.size(), 2u) << "the queue stays as it was";
}
