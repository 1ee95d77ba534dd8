// The session's side of a fight: starting it on arrival, orders and their refunds,
// items offered in combat, the automatic melee, rounds, the flee verb, settling
// victory, defeat and flight, the roll-back, and score and new game plus.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/combat/combat_engine.h"
#include "domain/combat/combat_reward.h"
#include "fixtures/combat_world.h"

using namespace vorn;
using namespace vorn::testing;

namespace {

using Strings = std::vector<std::string>;

// Turns events into short strings so that a test can compare their kind, order and payload in one
// line. The payload fields are read without a check, so an event must carry the ones its type
// implies. The switch has no default: an event type missing from it would vanish from the result
// without a trace.
Strings describe(const std::vector<GameEvent>& events) {
    Strings out;
    for (const auto& e : events) {
        switch (e.type) {
            case GameEventType::battleRequested: out.push_back("battle:" + *e.monsterId + "@" + *e.roomId); break;
            case GameEventType::battleEnded: out.push_back("battleEnded"); break;
            case GameEventType::gameOver: out.push_back("gameOver"); break;
            case GameEventType::newVisit: out.push_back("newVisit:" + *e.roomId); break;
            case GameEventType::returnToTitle: out.push_back("returnToTitle"); break;
            case GameEventType::itemPicked: out.push_back("picked:" + *e.itemId); break;
            case GameEventType::goldChanged: out.push_back("gold:" + std::to_string(*e.goldDelta)); break;
        }
    }
    return out;
}

// An item that was never held has no entry and counts as 0, so callers need not tell a missing
// entry from an empty one.
int countOf(const GameSession& s, const std::string& id) {
    const int* n = s.inventory.find(id);
    return n ? *n : 0;
}

// Every enemy falls at once; for settlements that do not need a round played out.
void defeatEnemies(GameSession& s) {
    for (auto& e : s.encounter->enemies) {
        e.hp = 0;
        e.alive = false;
        // Records the instance id, not the monster id, so two rats in one room are two separate
        // defeats.
        s.encounter->defeatedEnemyIds.push_back(e.instanceId);
    }
    s.encounter->phase = CombatPhase::finished;
}

// Every way out of a fight has to clear the checkpoint together with the fight itself. A
// checkpoint left behind could later move the player or reset hit points for a fight that is over.
void expectNoFight(const GameSession& s) {
    EXPECT_FALSE(s.inCombat);
    EXPECT_EQ(s.combatMonsterId, "");
    EXPECT_EQ(s.encounter, nullptr);
    EXPECT_FALSE(s.combatCheckpointRoomId.has_value());
    EXPECT_FALSE(s.combatCheckpointHp.has_value());
    EXPECT_FALSE(s.combatCheckpointCompanionHp.has_value());
}

class SessionCombat : public ::testing::Test {
protected:
    // Declared before the session on purpose: members are initialised in order, and the session
    // below takes this source. Both hold a share, so the test can queue draws after the session
    // exists.
    std::shared_ptr<ScriptedCombatRandom> random = std::make_shared<ScriptedCombatRandom>();
    std::unique_ptr<GameSession> s = combatSession(random);

    // Starts the fight of a room without walking there.
    void fightIn(const char* roomId) {
        s->currentRoomId = roomId;
        // An ASSERT in a helper leaves only the helper. A test that goes on after a failed start
        // would meet a null encounter.
        ASSERT_TRUE(s->checkCombat()) << roomId;
    }
    // A reference into the running encounter, so assigning to it changes the fight directly and
    // passes by the session's own copy of the value. It needs an encounter to exist.
    CombatActor& hero() { return actor(*s, "player#0"); }
    // Null when the actor has no order yet. Tests that dereference the result rely on an order
    // they have just queued.
    const CombatCommand* queued(const std::string& id) const { return s->encounter->allyCommands.find(id); }

    // A leftover draw means the code drew fewer numbers than the test foresaw, which would
    // otherwise go unnoticed. Tests that build a source of their own have to make this check
    // themselves.
    void TearDown() override { EXPECT_TRUE(random->drained()) << "scripted draws were left unused"; }
};

// --- starting a fight -----------------------------------------------------------------

TEST_F(SessionCombat, ArrivingAmongHostileMonstersStartsAFightWithACheckpointBeforeIt) {
    recruit(*s, {"ayla"});
    // Both values are off their maximum, so the checkpoint can be told apart from a reset to full
    // health.
    s->companions.at("ayla").hp = 33;
    s->playerHp = 47;

    const CommandResult r = s->processCommand("east");

    EXPECT_EQ(describe(r.events), (Strings{"newVisit:den", "battle:rat@den"}));
    // Only the end is compared, because the description of the room comes first in the message.
    // The escape is the ideographic comma that separates the names.
    EXPECT_TRUE(r.message.ends_with("\n\nenemies: Rat\u3001Rat")) << r.message;
    ASSERT_NE(s->encounter, nullptr);
    EXPECT_TRUE(s->inCombat);
    EXPECT_EQ(s->combatMonsterId, "rat");
    ASSERT_EQ(s->encounter->enemies.size(), 2u);
    EXPECT_EQ(s->encounter->enemies[1].instanceId, "rat#1");
    EXPECT_EQ(s->encounter->allies.size(), 2u);

    // The checkpoint names the room the player came from, not the den, so that going back to it
    // does not land among the same monsters.
    EXPECT_EQ(s->combatCheckpointRoomId, "forest_entrance");
    EXPECT_EQ(s->combatCheckpointHp, 47);
    ASSERT_TRUE(s->combatCheckpointCompanionHp.has_value());
    EXPECT_EQ(s->combatCheckpointCompanionHp->keys(), (Strings{"ayla", "bron"}));  // recruited or not
    EXPECT_EQ(s->combatCheckpointCompanionHp->at("ayla"), 33);
    EXPECT_EQ(s->combatCheckpointCompanionHp->at("bron"), 50);

    // A running fight is not started again.
    const auto running = s->encounter;
    // An empty result means that no fight was started. The encounter pointer is compared as well,
    // to show that it was not quietly replaced.
    EXPECT_FALSE(s->checkCombat());
    EXPECT_EQ(s->encounter, running);
}

TEST_F(SessionCombat, AppearanceTextAddsEachMonstersCounterHint) {
    struct Case {
        const char* name;
        Strings held;
        const char* text;
    };
    const Case cases[] = {
        // The same hint twice; the rat has no combat rules and adds no line.
        {"no counter held", {}, "enemies: Wraith\u3001Rat\u3001Ghoul\nshared missing\nshared missing"},
        {"charm held", {"silver_charm"}, "enemies: Wraith\u3001Rat\u3001Ghoul\nwraith open\nshared missing"},
        // An empty hint text still takes its line.
        {"both held", {"silver_charm", "holy_water"}, "enemies: Wraith\u3001Rat\u3001Ghoul\nwraith open\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = combatSession(random);
        for (const auto& id : c.held) session->invAdd(id);
        // The order of this list fixes both the order of the names and the order of the hint
        // lines, so the expected texts depend on it.
        session->room("crypt").monsterIds = {"wraith", "rat", "ghoul"};
        session->currentRoomId = "crypt";
        EXPECT_EQ(session->checkCombat(), std::optional<std::string>(c.text));
    }
}

TEST_F(SessionCombat, DeadPeacefulOrMissingMonstersStartNoFight) {
    struct Case {
        const char* name;
        const char* direction;
        const char* room;
        std::function<void(GameSession&)> setup;
    };
    const Case cases[] = {
        {"not hostile", "west", "shrine", [](GameSession&) {}},
        {"dead", "east", "den", [](GameSession& g) { g.monsters.at("rat").alive = false; }},
        {"no such record", "east", "den", [](GameSession& g) { g.monsters.erase("rat"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = combatSession(random);
        c.setup(*session);
        const CommandResult r = session->processCommand(c.direction);
        // The visit itself is still reported. Only the battle event and the appearance text are
        // missing when there is nothing to fight.
        EXPECT_EQ(describe(r.events), (Strings{std::string("newVisit:") + c.room}));
        EXPECT_EQ(r.message.find("enemies:"), std::string::npos) << r.message;
        expectNoFight(*session);
    }
}

TEST_F(SessionCombat, CheckpointRoomIsThePreviousRoomOnlyWhenItExists) {
    struct Case {
        std::optional<std::string> previous;
        const char* checkpoint;
    };
    // With no previous room, or one the world does not have, the checkpoint falls back to the room
    // of the fight, so it names an existing room in all three cases.
    const Case cases[] = {{"crypt", "crypt"}, {std::nullopt, "den"}, {"nowhere", "den"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.previous.value_or("(unset)"));
        auto session = combatSession(random);
        session->previousRoomId = c.previous;
        session->currentRoomId = "den";
        ASSERT_TRUE(session->checkCombat());
        EXPECT_EQ(session->combatCheckpointRoomId, c.checkpoint);
    }
}

TEST_F(SessionCombat, FightStartsWithEveryChargeRefilled) {
    recruit(*s, {"ayla", "bron"});
    s->playerSkillCharges = 1;
    s->companions.at("ayla").skillCharges = 0;
    s->companions.at("bron").skillCharges = 1;
    // Bron has no hit points left, so he is not among the allies: the two that are counted below
    // are the hero and Ayla.
    s->companions.at("bron").hp = 0;
    s->invAdd("silver_charm");

    fightIn("den");

    EXPECT_EQ(s->playerSkillCharges, 3);
    // The charges live twice, on the session's records and on the fight's actors. Both must start
    // equal, or later orders would spend from different amounts.
    EXPECT_EQ(hero().skillCharges, 3);
    EXPECT_EQ(hero().attack, s->totalAtk());
    EXPECT_EQ(actor(*s, "ayla#0").skillCharges, 2);
    EXPECT_EQ(s->companions.at("ayla").skillCharges, 2);
    EXPECT_EQ(s->companions.at("bron").skillCharges, 3);  // refilled, though a fallen one stays out
    EXPECT_EQ(s->encounter->allies.size(), 2u);
    EXPECT_TRUE(s->encounter->ownedItemIds.count("silver_charm"));
}

// --- orders -----------------------------------------------------------------------------

TEST_F(SessionCombat, SkillOrderSpendsItsChargeAndTakingItBackReturnsIt) {
    fightIn("den");
    // Changes the actor only, while the session still says 3. After the order both say 1, so the
    // session takes over the actor's count instead of lowering its own from 3 to 2.
    hero().skillCharges = 2;

    EXPECT_TRUE(s->submitCombatCommand("player#0", CombatCommand::skill("rat#0")));
    EXPECT_EQ(hero().skillCharges, 1);
    EXPECT_EQ(s->playerSkillCharges, 1);

    s->clearPendingAllyCommands();
    EXPECT_EQ(hero().skillCharges, 2);
    EXPECT_EQ(s->playerSkillCharges, 2);
    EXPECT_TRUE(s->encounter->allyCommands.empty());

    // With no charge left the skill order is refused outright. The count must not go below zero
    // and nothing may stay queued.
    hero().skillCharges = 0;
    EXPECT_FALSE(s->submitCombatCommand("player#0", CombatCommand::skill("rat#0")));
    EXPECT_EQ(hero().skillCharges, 0);
    EXPECT_TRUE(s->encounter->allyCommands.empty());
}

TEST_F(SessionCombat, RefusedOrderSpendsNothingAndReturnsItsItem) {
    struct Case {
        const char* name;
        const char* actorId;
        std::function<void(GameSession&)> setup;
    };
    const Case cases[] = {
        {"fallen ally", "ayla#0", [](GameSession& g) { actor(g, "ayla#0").alive = false; }},
        {"enemy", "rat#0", [](GameSession&) {}},
        {"unknown actor", "nobody#0", [](GameSession&) {}},
        {"fight finished", "player#0", [](GameSession& g) { g.encounter->phase = CombatPhase::finished; }},
        {"no encounter", "player#0", [](GameSession& g) { g.encounter.reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = combatSession(random);
        recruit(*session, {"ayla"});
        session->invAdd("bread");
        session->invAdd("bread");
        session->currentRoomId = "den";
        ASSERT_TRUE(session->checkCombat());
        c.setup(*session);

        // An item leaves the inventory before its order is submitted. A refused order therefore
        // has to put it back, or it would be lost: 2 loaves, then 1, then 2 again.
        session->consumeCombatItem("bread");
        ASSERT_EQ(countOf(*session, "bread"), 1);
        EXPECT_FALSE(session->submitCombatCommand(c.actorId, CombatCommand::item("bread")));
        EXPECT_EQ(countOf(*session, "bread"), 2);

        EXPECT_FALSE(session->submitCombatCommand(c.actorId, CombatCommand::skill("rat#0")));
        // The case without an encounter has no actors or orders to look at. The others must still
        // show the full charges, 3 for the hero and 2 for Ayla.
        if (!session->encounter) continue;
        EXPECT_TRUE(session->encounter->allyCommands.empty());
        EXPECT_EQ(actor(*session, "player#0").skillCharges, 3);
        EXPECT_EQ(actor(*session, "ayla#0").skillCharges, 2);
    }
}

TEST_F(SessionCombat, ReplacedOrderGivesBackItsItemAndCharge) {
    s->invAdd("bread");
    s->invAdd("bread");
    fightIn("den");

    // One loaf is out for the item order. Replacing that with a skill returns the loaf (back to 2)
    // and spends a charge (3 to 2), and replacing the skill with an attack returns the charge
    // (back to 3).
    s->consumeCombatItem("bread");
    ASSERT_TRUE(s->submitCombatCommand("player#0", CombatCommand::item("bread")));
    EXPECT_EQ(countOf(*s, "bread"), 1);

    EXPECT_TRUE(s->submitCombatCommand("player#0", CombatCommand::skill("rat#0")));
    EXPECT_EQ(countOf(*s, "bread"), 2);
    EXPECT_EQ(hero().skillCharges, 2);

    EXPECT_TRUE(s->submitCombatCommand("player#0", CombatCommand::attack("rat#1")));
    EXPECT_EQ(hero().skillCharges, 3);
    EXPECT_EQ(s->playerSkillCharges, 3);
    EXPECT_EQ(*queued("player#0"), CombatCommand::attack("rat#1"));

    // The last charge can be aimed again: the new skill takes over the queued one's charge.
    hero().skillCharges = 1;
    ASSERT_TRUE(s->submitCombatCommand("player#0", CombatCommand::skill("rat#0")));
    EXPECT_EQ(hero().skillCharges, 0);
    EXPECT_TRUE(s->submitCombatCommand("player#0", CombatCommand::skill("rat#1")));
    EXPECT_EQ(hero().skillCharges, 0);
    EXPECT_EQ(queued("player#0")->targetId, "rat#1");
    s->clearPendingAllyCommands();
    EXPECT_EQ(hero().skillCharges, 1);
}

TEST_F(SessionCombat, TakingOrdersBackReturnsItemsAndChargesButLeavesEnemyOrders) {
    recruit(*s, {"ayla"});
    s->invAdd("tonic");
    fightIn("den");

    s->consumeCombatItem("tonic");
    ASSERT_FALSE(s->hasItem("tonic"));
    ASSERT_TRUE(s->submitCombatCommand("player#0", CombatCommand::item("tonic")));
    ASSERT_TRUE(s->submitCombatCommand("ayla#0", CombatCommand::skill("rat#0")));
    ASSERT_EQ(actor(*s, "ayla#0").skillCharges, 1);
    // An enemy order is planted by hand, because clearing has to touch the allies' orders only.
    s->encounter->enemyCommands.set("rat#0", CombatCommand::defend());

    // Not while the melee runs.
    s->encounter->meleeActive = true;
    s->clearPendingAllyCommands();
    EXPECT_EQ(s->encounter->allyCommands.size(), 2u);
    s->encounter->meleeActive = false;

    s->clearPendingAllyCommands();
    EXPECT_EQ(countOf(*s, "tonic"), 1);
    EXPECT_EQ(actor(*s, "ayla#0").skillCharges, 2);
    EXPECT_TRUE(s->encounter->allyCommands.empty());
    EXPECT_TRUE(s->encounter->enemyCommands.contains("rat#0"));
}

// --- items in combat ------------------------------------------------------------------

TEST_F(SessionCombat, UsableItemsListHealsHintsAndSkillRestoreOnlyWhenNeeded) {
    for (const char* id : {"plain_potion", "tonic", "focus_draught", "smoke_bomb", "bread", "bread", "rope"}) {
        s->invAdd(id);
    }
    CombatEffectApplication blind;  // the world has no statuses to name, so it is set here
    blind.effectId = "blind";
    // The hint column falls back on the effect's id here, since no status supplies a name for it.
    s->item("smoke_bomb")->combatEffects = {blind};
    s->inventory.set("mystery", 1);  // no definition
    // An entry with a count of zero must not be offered, and neither must one without a
    // definition. The rope is defined but has no use in a fight, so it is missing from the rows
    // too.
    s->inventory.set("wolf_fang", 0);
    auto rows = [&] {
        Strings out;
        for (const auto& r : s->combatUsableItems()) {
            out.push_back(r.id + " x" + std::to_string(r.count) + " heal " + std::to_string(r.heal) + " [" +
                          r.effectHint + "] " + r.label);
        }
        return out;
    };
    const std::string focus = "focus_draught x1 heal 0 [Skill+1] Focus Draught";
    // The rows follow the order in which the items were picked up, and the two loaves share one
    // row with a count of 2.
    const Strings full = {
        "plain_potion x1 heal 10 [] Plain Potion",
        "tonic x1 heal 25 [HP+25 \u00B7 cleanse] 🧪 Tonic",
        "smoke_bomb x1 heal 0 [blind] Smoke Bomb",
        "bread x2 heal 5 [HP+5] Bread",
    };
    Strings needing = full;
    // Third place, because the draught was picked up between the tonic and the smoke bomb.
    needing.insert(needing.begin() + 2, focus);

    // Without a fight the hero's own charges decide.
    s->playerSkillCharges = 2;
    EXPECT_EQ(rows(), needing);

    fightIn("den");  // refills every charge
    EXPECT_EQ(rows(), full);

    // Spending one charge brings the hero from 3 to 2, so there is something to restore and the
    // draught is offered again.
    ASSERT_TRUE(s->submitCombatCommand("player#0", CombatCommand::skill("rat#0")));
    EXPECT_EQ(rows(), needing);
}

TEST_F(SessionCombat, SkillRestoreNeedsALivingAllyBelowItsMaximum) {
    recruit(*s, {"ayla"});
    fightIn("den");
    // Puts Ayla at 1 of 2 charges, which makes her the one valid target. Each refusal below breaks
    // a single condition: full charges, an item that restores none, an unknown item, an enemy, or
    // a fallen ally.
    actor(*s, "ayla#0").skillCharges = 1;
    actor(*s, "rat#0").skillChargeMax = 2;  // an enemy below a maximum still does not count

    EXPECT_TRUE(s->canRestoreSkillChargesOn("focus_draught", actor(*s, "ayla#0")));
    EXPECT_FALSE(s->canRestoreSkillChargesOn("focus_draught", hero()));  // full
    EXPECT_FALSE(s->canRestoreSkillChargesOn("bread", actor(*s, "ayla#0")));
    EXPECT_FALSE(s->canRestoreSkillChargesOn("nothing", actor(*s, "ayla#0")));
    EXPECT_FALSE(s->canRestoreSkillChargesOn("focus_draught", actor(*s, "rat#0")));
    actor(*s, "ayla#0").alive = false;
    EXPECT_FALSE(s->canRestoreSkillChargesOn("focus_draught", actor(*s, "ayla#0")));
}

// --- the automatic melee --------------------------------------------------------------

TEST_F(SessionCombat, MeleeGivesBackQueuedOrdersThenEveryoneAttacks) {
    recruit(*s, {"ayla"});
    s->invAdd("bread");
    fightIn("den");
    s->consumeCombatItem("bread");
    ASSERT_TRUE(s->submitCombatCommand("player#0", CombatCommand::item("bread")));
    ASSERT_TRUE(s->submitCombatCommand("ayla#0", CombatCommand::skill("rat#0")));

    // Below a quarter of the hero's hit points the melee is refused and nothing changes.
    hero().hp = 14;  // of 60
    EXPECT_FALSE(s->beginMelee());
    EXPECT_FALSE(s->hasItem("bread"));
    EXPECT_EQ(s->encounter->allyCommands.size(), 2u);
    // 15 is exactly a quarter of 60 and is enough; 14 was not. The limit itself still counts as
    // fit to fight.
    hero().hp = 15;

    random->queueReals({0.1, 0.9});  // one target draw per living ally
    EXPECT_TRUE(s->beginMelee());
    // The orders queued by hand are undone before the attacks replace them, so the loaf and Ayla's
    // charge return instead of being overwritten. With two rats standing, the draw 0.1 picks the
    // first and 0.9 the second.
    EXPECT_EQ(countOf(*s, "bread"), 1);
    EXPECT_EQ(actor(*s, "ayla#0").skillCharges, 2);
    EXPECT_TRUE(s->encounter->meleeActive);
    EXPECT_EQ(*queued("player#0"), CombatCommand::attack("rat#0"));
    EXPECT_EQ(*queued("ayla#0"), CombatCommand::attack("rat#1"));
}

TEST_F(SessionCombat, MeleeStopsOnceTheHeroFallsBelowAQuarter) {
    struct Case {
        int hpAfterRound;
        bool goesOn;
    };
    for (const Case c : {Case{9, false}, Case{10, true}}) {
        SCOPED_TRACE(c.hpAfterRound);
        auto rng = std::make_shared<ScriptedCombatRandom>();
        auto session = combatSession(rng);
        // A quarter of 40 is 10. The hero starts at 12, which allows the melee to begin, and one
        // blow then takes him to 9, below the limit, or to 10, right on it.
        session->playerMaxHp = 40;
        session->playerHp = 12;
        // Chooses the attack so that the single blow lands exactly on the wanted value: 12 - 9 = 3
        // damage for the first case and 12 - 10 = 2 for the second.
        session->monsters.at("brute").attack = 12 - c.hpAfterRound;  // a d4 of 1 adds nothing
        session->currentRoomId = "lair";
        ASSERT_TRUE(session->checkCombat());
        rng->queueReals({0.0});
        ASSERT_TRUE(session->beginMelee());

        rng->queueDice({2, 1}).queueReals({0.9, 0.9});  // hero's blow, then the brute's
        const auto round = session->resolveCombatRound();
        ASSERT_TRUE(round);
        EXPECT_FALSE(round->outcome);
        EXPECT_EQ(session->playerHp, c.hpAfterRound);
        EXPECT_EQ(session->encounter->meleeActive, c.goesOn);

        // Only a melee that goes on draws a new target. The drained check at the end of the loop
        // shows that a stopped one draws nothing.
        if (c.goesOn) rng->queueReals({0.0});
        EXPECT_EQ(session->prepareNextMeleeRound(), c.goesOn);
        EXPECT_EQ(session->encounter->meleeActive, c.goesOn);
        EXPECT_TRUE(rng->drained());
    }
}

TEST_F(SessionCombat, StopRequestTakesEffectAtTheNextMeleeRound) {
    fightIn("lair");
    random->queueReals({0.0});
    ASSERT_TRUE(s->beginMelee());

    // The request only raises a flag. The order already queued stays in place, so the round under
    // way can still be played to its end.
    s->requestCancelMelee();
    EXPECT_TRUE(s->encounter->meleeStopRequested);
    EXPECT_TRUE(s->encounter->meleeActive);
    EXPECT_EQ(s->encounter->allyCommands.size(), 1u);

    EXPECT_FALSE(s->prepareNextMeleeRound());  // no draw
    EXPECT_FALSE(s->encounter->meleeActive);
    EXPECT_FALSE(s->encounter->meleeStopRequested);
    EXPECT_TRUE(s->encounter->allyCommands.empty());

    // With no melee running the request must leave no flag behind, or the next melee would stop
    // before its second round.
    s->requestCancelMelee();  // nothing runs
    EXPECT_FALSE(s->encounter->meleeStopRequested);

    random->queueReals({0.0});
    ASSERT_TRUE(s->beginMelee());
    // The direct stop, in contrast to the request, ends the melee and drops the queued attack at
    // once.
    s->stopMelee();
    EXPECT_FALSE(s->encounter->meleeActive);
    EXPECT_TRUE(s->encounter->allyCommands.empty());
}

// --- rounds -----------------------------------------------------------------------------

TEST_F(SessionCombat, RoundWaitsForEveryLivingAlly) {
    recruit(*s, {"ayla"});
    fightIn("den");
    ASSERT_TRUE(s->submitCombatCommand("player#0", CombatCommand::attack("rat#0")));

    // Ayla has no order yet, so nothing may move: phase, round, orders, the rats' hit points and
    // the random source are all checked to be untouched.
    EXPECT_FALSE(s->resolveCombatRound());
    EXPECT_TRUE(s->previewCombatTurnOrder().empty());
    EXPECT_EQ(s->encounter->phase, CombatPhase::command);
    EXPECT_EQ(s->encounter->round, 1);
    EXPECT_EQ(s->encounter->allyCommands.size(), 1u);
    EXPECT_EQ(actor(*s, "rat#0").hp, 10);
    EXPECT_TRUE(random->log().empty());

    ASSERT_TRUE(s->submitCombatCommand("ayla#0", CombatCommand::defend()));
    // Once every living ally has an order the preview can be made. It needs orders for the rats as
    // well, which it makes up for itself and must not leave in the encounter.
    Strings order;
    for (const auto& e : s->previewCombatTurnOrder()) order.push_back(e.actorId);
    EXPECT_EQ(order, (Strings{"player#0", "ayla#0", "rat#0", "rat#1"}));
    EXPECT_TRUE(s->encounter->enemyCommands.empty());  // the preview's orders are put back
}

// --- victory ----------------------------------------------------------------------------

TEST_F(SessionCombat, VictoryOverAMonsterListedTwiceCountsItTwice) {
    recruit(*s, {"ayla"});
    s->playerAtkBonus = 20;
    s->processCommand("east");
    // Read after the walk, so that anything the move itself adds does not count as part of the
    // reward.
    const int gold = s->gold;
    const int score = s->score;
    ASSERT_TRUE(s->submitCombatCommand("player#0", CombatCommand::attack("rat#0")));
    ASSERT_TRUE(s->submitCombatCommand("ayla#0", CombatCommand::attack("rat#1")));
    // One die and one critical draw for each ally's strike. Both rats fall before their turn, so
    // nothing is queued for them.
    random->queueDice({2, 2}).queueReals({0.9, 0.9});
    const auto round = s->resolveCombatRound();
    ASSERT_TRUE(round);
    ASSERT_EQ(round->outcome, CombatOutcome::victory);
    EXPECT_TRUE(s->inCombat);  // settled only when the outcome is handed in

    const CommandResult r = s->finishEncounter(CombatOutcome::victory);

    // One rat record stands behind both enemies, yet its reward is paid for each of them: 3 + 3
    // gold and 5 + 5 experience, with the loot given twice.
    EXPECT_EQ(r.message,
              "Rat defeated\nloot Wolf Fang\nRat defeated\nloot Wolf Fang\n+6g +10xp\n\n[🔮 Ayla] more fire next time");
    EXPECT_EQ(describe(r.events), (Strings{"gold:6", "battleEnded"}));
    EXPECT_EQ(s->gold, gold + 6);
    EXPECT_EQ(s->score, score + 10);
    EXPECT_EQ(countOf(*s, "wolf_fang"), 2);
    EXPECT_FALSE(s->monsters.at("rat").alive);
    EXPECT_EQ(s->monsters.at("rat").hp, 0);
    expectNoFight(*s);
    ASSERT_NE(s->lastCombatReward, nullptr);
    const CombatReward& reward = *s->lastCombatReward;
    // The reward keeps the names with their icons for display, while the message above uses the
    // plain ones.
    EXPECT_EQ(reward.defeated, (Strings{"🐀 Rat", "🐀 Rat"}));
    EXPECT_EQ(reward.loot, (Strings{"🦷 Wolf Fang", "🦷 Wolf Fang"}));
    EXPECT_EQ(reward.gold, 6);
    EXPECT_EQ(reward.exp, 10);
    EXPECT_TRUE(reward.bossLines.empty());
    EXPECT_EQ(reward.banter, "[🔮 Ayla] more fire next time");  // she struck with her staff, not a spell
}

TEST_F(SessionCombat, VictoryLootSkipsUnknownItemsAndOnlyAFighterSpeaks) {
    recruit(*s, {"ayla", "bron"});
    s->companions.at("ayla").hp = 0;  // fallen before: she sits this fight out
    // The second id has no item definition. It must appear neither in the message nor in the
    // reward.
    s->monsters.at("rat").loot = {"old_amulet", "vanished"};
    s->invAdd("old_amulet");
    fightIn("den");
    defeatEnemies(*s);

    const CommandResult r = s->finishEncounter(CombatOutcome::victory);

    EXPECT_EQ(r.message, "Rat defeated\nloot Old Amulet\nRat defeated\nloot Old Amulet\n+6g +10xp\n\n[Bron] good fight");
    // One amulet was carried already and two more dropped, but the count stays at 1. The message
    // and the reward still list both drops.
    EXPECT_EQ(countOf(*s, "old_amulet"), 1);  // does not stack
    EXPECT_EQ(s->lastCombatReward->loot, (Strings{"Old Amulet", "Old Amulet"}));
}

// Who speaks after a win and which of their lines turns with the journey, so a run
// of fights does not repeat one line; a companion who fell in the fight is silent,
// and a line the catalogue lacks is skipped. Her spell struck in every fight here,
// so each of the mage's lines is true; the warrior never fought alone at the
// hero's side, so his second line never is.
TEST_F(SessionCombat, VictoryLinesTurnAmongTheCompanionsStillStanding) {
    recruit(*s, {"ayla", "bron"});
    struct Case {
        int turns;
        bool aylaFalls;
        std::optional<std::string> banter;
    };
    // With both companions standing, even turns go to Ayla and odd turns to Bron. Her two usable
    // lines alternate over her own turns, at 0, 2 and 4. In the last row she has fallen, so only
    // Bron can speak.
    const Case cases[] = {
        {0, false, "[🔮 Ayla] sparks fly"},
        {1, false, "[Bron] good fight"},
        {2, false, "[🔮 Ayla] more fire next time"},  // the mage's second line is missing here
        {3, false, "[Bron] good fight"},
        {4, false, "[🔮 Ayla] sparks fly"},
        {5, true, "[Bron] good fight"},
    };
    for (const auto& c : cases) {
        // All rows share one session, and the victory of the row before left the rat dead. Without
        // reviving it no further fight would start.
        s->monsters.at("rat").alive = true;
        s->monsters.at("rat").hp = 10;
        fightIn("den");
        s->turns = c.turns;
        // Set by hand because no round is played here. Without it her line about sparks would not
        // be true of the fight and would be passed over.
        actor(*s, "ayla#0").skillStruck = true;
        if (c.aylaFalls) {
            actor(*s, "ayla#0").hp = 0;
            actor(*s, "ayla#0").alive = false;
        }
        defeatEnemies(*s);
        s->finishEncounter(CombatOutcome::victory);
        ASSERT_NE(s->lastCombatReward, nullptr);
        EXPECT_EQ(s->lastCombatReward->banter, c.banter) << "turns " << c.turns;
        // Gives her health back after a row in which she fell, since a companion without hit
        // points would be left out of the next fight.
        s->companions.at("ayla").hp = 40;
    }
}

// A line after a win is true of the fight it follows: the warrior's "both of us"
// only when he and the hero fought alone, the mage's lines about her spell only
// when her own spell struck (the hero's skill is not hers). The fight is played for
// real: one round, every rat down to 1 hit point, the hero on the first rat, the
// mage (or else the warrior) on the second, a warrior beside her defends.
TEST_F(SessionCombat, VictoryLinesAreTrueOfThePartyAndTheFight) {
    enum class Fight { plainHits, heroSkill, aylaSpell };
    struct Case {
        const char* name;
        std::vector<const char*> party;
        Fight fight;
        int turns;
        const char* banter;
    };
    const Case cases[] = {
        {"two of us, both-of-us line", {"bron"}, Fight::plainHits, 1, "[Bron] well struck"},
        {"two of us, missing third line skipped", {"bron"}, Fight::plainHits, 2, "[Bron] good fight"},
        {"three of us, never both of us", {"ayla", "bron"}, Fight::plainHits, 3, "[Bron] good fight"},
        {"plain hits, no scorch marks", {"ayla"}, Fight::plainHits, 0, "[🔮 Ayla] more fire next time"},
        {"the hero's skill is not her spell", {"ayla"}, Fight::heroSkill, 0, "[🔮 Ayla] more fire next time"},
        {"her spell struck", {"ayla"}, Fight::aylaSpell, 0, "[🔮 Ayla] sparks fly"},
        {"her spell struck, her next line", {"ayla"}, Fight::aylaSpell, 1, "[🔮 Ayla] more fire next time"},
        {"her spell in a party of three", {"ayla", "bron"}, Fight::aylaSpell, 0, "[🔮 Ayla] sparks fly"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = combatSession(random);
        for (const char* id : c.party) recruit(*session, {id});
        // With a single hit point every strike is sure to kill, so the fight lasts one round and
        // the rats never act or draw.
        session->monsters.at("rat").hp = 1;
        session->currentRoomId = "den";
        ASSERT_TRUE(session->checkCombat());
        const bool withAyla = session->encounter->actorById("ayla#0") != nullptr;
        const bool withBron = session->encounter->actorById("bron#0") != nullptr;

        int dice = 0, reals = 0;
        // Submits an order and counts the random draws it will need. For example, a hero's skill
        // with an attack by Ayla needs two dice but only one critical draw.
        auto order = [&](const char* who, const CombatCommand& command) {
            ASSERT_TRUE(session->submitCombatCommand(who, command)) << who;
            ++dice;  // every strike throws one die
            const bool heroSkill = std::string(who) == "player#0" && command.type == CombatCommandType::skill;
            if (!heroSkill) ++reals;  // and all but the hero's skill draw for a critical hit
        };
        order("player#0", c.fight == Fight::heroSkill ? CombatCommand::skill("rat#0") : CombatCommand::attack("rat#0"));
        if (withAyla) {
            order("ayla#0", c.fight == Fight::aylaSpell ? CombatCommand::skill("rat#1") : CombatCommand::attack("rat#1"));
            if (withBron) {
                // Submitted directly and not through the helper, because defending throws no die
                // and must not be counted. The order is still needed, as a round waits for every
                // living ally.
                ASSERT_TRUE(session->submitCombatCommand("bron#0", CombatCommand::defend()));
            }
        } else {
            order("bron#0", CombatCommand::attack("rat#1"));
        }
        for (int i = 0; i < dice; ++i) random->queueDice({2});
        for (int i = 0; i < reals; ++i) random->queueReals({0.9});
        const auto round = session->resolveCombatRound();
        ASSERT_TRUE(round);
        ASSERT_EQ(round->outcome, CombatOutcome::victory);

        // Set after the round has been played, so the value that picks the line is the one from
        // the table.
        session->turns = c.turns;
        session->finishEncounter(CombatOutcome::victory);
        ASSERT_NE(session->lastCombatReward, nullptr);
        EXPECT_EQ(session->lastCombatReward->banter, std::optional<std::string>(c.banter));
    }
}

TEST_F(SessionCombat, VictoryWithoutAnEncounterFallsBackToTheFightsMonster) {
    struct Case {
        const char* monsterId;
        const char* message;
        Strings events;
    };
    const Case cases[] = {
        {"rat", "Rat defeated\nloot Wolf Fang\n+3g +5xp", {"gold:3", "battleEnded"}},
        {"gone", "victory", {"battleEnded"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.monsterId);
        auto session = combatSession(random);
        session->inCombat = true;
        // With no encounter the settlement knows only this id. It pays for a single rat, and an
        // unknown id gives the bare victory text without any gold event.
        session->combatMonsterId = c.monsterId;
        const CommandResult r = session->finishEncounter(CombatOutcome::victory);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(describe(r.events), c.events);
        expectNoFight(*session);
    }
}

TEST_F(SessionCombat, BossVictoriesGiveTheirBonusOnce) {
    struct Case {
        const char* room;
        bool box;
        int bonus;
        bool siteWon;
        const char* message;
        Strings bossLines;
    };
    // The vault gives 100 points and marks the site as won. The core room gives its 50 only with
    // the containment box in the bag, and the box alone does nothing in an ordinary room.
    const Case cases[] = {
        {"vault", false, 100, true, "Gate Warden defeated\n\nsite suppressed\n\nboss Gate Warden down",
         {"site suppressed", "boss Gate Warden down"}},
        {"core_room", true, 50, false, "Breach Core defeated\n\ncontained", {"contained"}},
        {"core_room", false, 0, false, "Breach Core defeated", {}},
        {"lair", true, 0, false, "Brute defeated", {}},  // no gold or experience: no reward line
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.room) + (c.box ? " with box" : ""));
        auto session = combatSession(random);
        if (c.box) session->invAdd("containment_box");
        session->currentRoomId = c.room;
        ASSERT_TRUE(session->checkCombat());
        defeatEnemies(*session);
        const CommandResult r = session->finishEncounter(CombatOutcome::victory);
        EXPECT_EQ(r.message, c.message);
        // None of these monsters carries gold, so no gold event may be sent, not even one with a
        // change of zero.
        EXPECT_EQ(describe(r.events), (Strings{"battleEnded"}));
        EXPECT_EQ(session->score, c.bonus);
        EXPECT_EQ(session->siteWon, c.siteWon);
        EXPECT_EQ(session->lastCombatReward->bossLines, c.bossLines);

        // A later ordinary victory adds no bonus and no boss line.
        session->currentRoomId = "lair";
        // The lair row has already killed the brute, so it is revived for the second fight. The
        // other rows meet it alive anyway.
        session->monsters.at("brute").alive = true;
        ASSERT_TRUE(session->checkCombat());
        defeatEnemies(*session);
        session->finishEncounter(CombatOutcome::victory);
        EXPECT_EQ(session->score, c.bonus);
        EXPECT_TRUE(session->lastCombatReward->bossLines.empty());
    }
}

// --- defeat -----------------------------------------------------------------------------

TEST_F(SessionCombat, DefeatHintsOnceThenRevivesWithThePenalty) {
    struct Case {
        int score;
        std::optional<std::string> previous;
        int scoreAfter;
        const char* wakeRoom;
    };
    // The penalty is 100 points but the score stops at 0, so 60 gives 0 and 250 gives 150. The
    // hero wakes in the previous room if it exists and otherwise in the forest entrance.
    const Case cases[] = {
        {60, "den", 0, "den"},
        {250, std::nullopt, 150, "forest_entrance"},
        {120, "nowhere", 20, "forest_entrance"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        auto session = combatSession(random);
        recruit(*session, {"ayla"});
        session->previousRoomId = c.previous;
        session->currentRoomId = "crypt";
        ASSERT_TRUE(session->checkCombat());
        // Set after the fight has begun, so that starting it cannot alter the values the
        // settlement works from.
        session->score = c.score;
        session->playerHp = 0;
        session->companions.at("ayla").hp = 7;
        session->gameOver = true;

        const CommandResult r = session->finishEncounter(CombatOutcome::defeat);

        // Wraith and ghoul share one missing-counter hint.
        EXPECT_EQ(r.message, "\ndefeat -100\nshared missing");
        EXPECT_EQ(describe(r.events), (Strings{"gameOver", "battleEnded"}));
        EXPECT_EQ(session->score, c.scoreAfter);
        EXPECT_EQ(session->currentRoomId, c.wakeRoom);
        // Only the hero is healed in full and freed from the game over. Ayla keeps her 7 hit
        // points, and the previous room is left as it was, even when it names no real room.
        EXPECT_EQ(session->playerHp, session->playerMaxHp);
        EXPECT_FALSE(session->gameOver);
        EXPECT_EQ(session->previousRoomId, c.previous);
        EXPECT_EQ(session->companions.at("ayla").hp, 7);
        expectNoFight(*session);
    }
}

// --- the flee verb ----------------------------------------------------------------------

TEST_F(SessionCombat, FleeOutsideAFightSaysSo) {
    const CommandResult r = s->processCommand("flee");
    EXPECT_EQ(r.message, "no fight to flee");
    EXPECT_TRUE(r.events.empty());
}

TEST_F(SessionCombat, SuccessfulFlightLeavesThePlayerWithTheMonstersAlive) {
    s->processCommand("east");
    // A single draw is enough: 0.2 lets the flight succeed, and the rats then get no turn that
    // would need more. The words after the verb are ignored.
    random->queueReals({0.2});

    const CommandResult r = s->processCommand("flee right now");

    EXPECT_EQ(r.message, "fled");
    EXPECT_EQ(describe(r.events), (Strings{"battleEnded"}));
    EXPECT_EQ(s->currentRoomId, "den");
    EXPECT_TRUE(s->monsters.at("rat").alive);
    EXPECT_EQ(s->monsters.at("rat").hp, 10);
    expectNoFight(*s);

    // Going out and back starts the fight anew, because the rat is still alive. There is no
    // newVisit event this time, as the den has been seen before.
    s->processCommand("west");
    EXPECT_EQ(describe(s->processCommand("east").events), (Strings{"battle:rat@den"}));
}

TEST_F(SessionCombat, FailedFlightPlaysTheRoundAndTheFightGoesOn) {
    s->processCommand("east");
    random->queueReals({0.7, 0.9, 0.9}).queueDice({1, 1});  // flight fails, then both rats bite for 2

    const CommandResult r = s->processCommand("flee");

    EXPECT_EQ(r.message, "could not flee");
    EXPECT_TRUE(r.events.empty());
    EXPECT_TRUE(s->inCombat);
    EXPECT_EQ(s->encounter->round, 2);
    // The hero starts at 60 and each of the two rats bites for 2, so 60 - 4 = 56 remain after the
    // failed attempt.
    EXPECT_EQ(s->playerHp, 56);
}

TEST_F(SessionCombat, FleeWaitsForTheOtherAlliesOrders) {
    recruit(*s, {"ayla"});
    s->processCommand("east");

    const CommandResult r = s->processCommand("flee");

    EXPECT_EQ(r.message, "others still need orders");
    EXPECT_TRUE(r.events.empty());
    // The hero's order stays queued while the party waits, so only Ayla's is still to be given. No
    // draw has been made, which means the flight has not been tried yet.
    EXPECT_EQ(queued("player#0")->type, CombatCommandType::flee);
    EXPECT_EQ(queued("ayla#0"), nullptr);
    EXPECT_TRUE(random->log().empty());
}

TEST_F(SessionCombat, FleeRoundThatDecidesTheFightSettlesIt) {
    // Flight fails and the brute kills the hero.
    {
        auto rng = std::make_shared<ScriptedCombatRandom>();
        auto session = combatSession(rng);
        // High enough to kill the hero from full health in one blow, so the round after the failed
        // flight decides the fight.
        session->monsters.at("brute").attack = 100;
        session->processCommand("south");
        rng->queueReals({0.7, 0.9}).queueDice({1});
        const CommandResult r = session->processCommand("flee");
        EXPECT_EQ(r.message, "\ndefeat -100");
        EXPECT_EQ(describe(r.events), (Strings{"gameOver", "battleEnded"}));
        EXPECT_EQ(session->currentRoomId, "forest_entrance");
        // The defeat is settled within the same command: the player is already back at the
        // entrance with full health when the reply arrives.
        EXPECT_EQ(session->playerHp, 60);
        expectNoFight(*session);
        EXPECT_TRUE(rng->drained());
    }
    // Flight fails but the companion finishes the brute.
    {
        auto rng = std::make_shared<ScriptedCombatRandom>();
        auto session = combatSession(rng);
        recruit(*session, {"ayla"});
        // The maximum is lowered along with the current value to keep the record consistent.
        // Ayla's one strike then kills the brute before it acts, which is why a single die is
        // queued.
        session->monsters.at("brute").maxHp = session->monsters.at("brute").hp = 5;
        session->processCommand("south");
        ASSERT_TRUE(session->submitCombatCommand("ayla#0", CombatCommand::attack("brute#0")));
        rng->queueReals({0.7, 0.9}).queueDice({2});
        const CommandResult r = session->processCommand("flee");
        EXPECT_EQ(r.message, "Brute defeated\n\n[🔮 Ayla] more fire next time");
        EXPECT_EQ(describe(r.events), (Strings{"battleEnded"}));
        EXPECT_FALSE(session->monsters.at("brute").alive);
        ASSERT_NE(session->lastCombatReward, nullptr);
        EXPECT_EQ(session->lastCombatReward->defeated, (Strings{"Brute"}));
        expectNoFight(*session);
        EXPECT_TRUE(rng->drained());
    }
}

TEST_F(SessionCombat, FleeWithoutAnEncounterIsACoinToss) {
    struct Case {
        double draw;
        const char* monsterId;
        const char* message;
        bool fled;
    };
    const Case cases[] = {
        {0.4, "rat", "fled", true},
        {0.6, "rat", "Rat blocks the way", false},
        {0.6, "gone", "something blocks the way", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto session = combatSession(random);
        // This path uses the session's separate flee source and not the combat one. The cast is
        // unchecked and holds only because the fixture installs a ScriptedRandom there.
        static_cast<ScriptedRandom&>(*session->randomness.flee).doubles = {c.draw};
        session->inCombat = true;
        session->combatMonsterId = c.monsterId;
        const CommandResult r = session->processCommand("flee");
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(describe(r.events), c.fled ? Strings{"battleEnded"} : Strings{});
        // A failed toss leaves the fight on, and since there is no encounter, no round is played
        // and no draws are needed for one.
        EXPECT_EQ(session->inCombat, !c.fled);
    }
}

// --- abandoning a fight -----------------------------------------------------------------

TEST_F(SessionCombat, AbandonedFightRestoresTheCheckpoint) {
    for (const bool switchedOff : {false, true}) {
        SCOPED_TRACE(switchedOff ? "fight switched off by a script" : "fight running");
        auto session = combatSession(random);
        recruit(*session, {"ayla"});
        session->playerHp = 50;
        session->companions.at("ayla").hp = 30;
        session->processCommand("east");
        // These values stand for losses during the fight. The checkpoint taken on arrival holds 50
        // and 30, and those must come back.
        session->playerHp = 12;
        session->companions.at("ayla").hp = 4;
        session->playerSkillCharges = 1;
        if (switchedOff) {
            // Clearing these two fields alone leaves the encounter and the checkpoint in place.
            // The roll-back must still happen, so it cannot depend on inCombat only.
            session->inCombat = false;
            session->combatMonsterId.clear();
        }

        session->abortUnresolvedCombat();

        EXPECT_EQ(session->currentRoomId, "forest_entrance");
        EXPECT_EQ(session->playerHp, 50);
        EXPECT_EQ(session->companions.at("ayla").hp, 30);
        EXPECT_EQ(session->playerSkillCharges, 1);  // not rolled back
        expectNoFight(*session);
    }

    // Without a fight only a stale checkpoint goes.
    s->combatCheckpointRoomId = "den";
    // No encounter exists here, so the 5 must be dropped and not applied. Otherwise an old
    // checkpoint would move the player and cut the hit points to 5.
    s->combatCheckpointHp = 5;
    s->abortUnresolvedCombat();
    EXPECT_EQ(s->currentRoomId, "forest_entrance");
    EXPECT_EQ(s->playerHp, 60);
    expectNoFight(*s);
}

TEST_F(SessionCombat, SaveDuringAFightStandsBeforeIt) {
    recruit(*s, {"ayla"});
    s->playerHp = 50;
    s->companions.at("ayla").hp = 30;
    s->processCommand("east");
    s->playerHp = 12;
    s->companions.at("ayla").hp = 4;

    const Json doc = s->toSaveJson();

    // The save takes room and hit points from the checkpoint, so loading it puts the player before
    // the fight and not into the middle of one that is not stored.
    EXPECT_EQ(doc["currentRoomId"], "forest_entrance");
    EXPECT_EQ(doc["playerHp"], 50);
    EXPECT_EQ(doc["companions"]["ayla"]["hp"], 30);
}

// --- score and new game plus ------------------------------------------------------------

TEST(SessionScore, ReportShowsCycleAndClears) {
    struct Case {
        int cycle;
        bool won;
        bool siteWon;
        const char* parts;
    };
    const Case cases[] = {
        {0, false, false, "[] []"},
        {1, true, false, "[cycle 1] [cleared main]"},
        {2, true, true, "[cycle 2] [cleared main+site]"},
        {0, false, true, "[] [cleared site]"},
    };
    auto random = std::make_shared<ScriptedCombatRandom>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parts);
        auto s = combatSession(random);
        recruit(*s, {"ayla"});  // a mage: attack +5, defence -1
        s->score = 7;
        s->turns = 3;
        s->playerHp = 50;
        s->playerAtkBonus = 6;
        s->playerDefBonus = 3;
        s->ngCycle = c.cycle;
        s->won = c.won;
        s->siteWon = c.siteWon;
        // The totals include the companion: attack 6 + 5 = 11 and defence 3 - 1 = 2. In cycle 0
        // and without a win the bracketed parts are present but empty.
        EXPECT_EQ(s->doScore(), std::string("score 7 turns 3 ") + c.parts + " hp 50/60 atk 11 def 2 gold 30");
    }
}

class NewGamePlus : public ::testing::Test {
protected:
    std::shared_ptr<ScriptedCombatRandom> random = std::make_shared<ScriptedCombatRandom>();
    // The function is called on the spot to extend the combat world with three monsters made for
    // the scaling checks. The ogre tests rounding near a half, the imp an attack of zero, and the
    // husk an extreme negative attack.
    std::unique_ptr<GameSession> s = combatSession(random, [] {
        TestWorld w = combatWorld();
        w.monster(R"({"id": "ogre", "name": "Ogre", "hp": 50, "atk": 5, "defense": 3, "exp": 40})")
            .monster(R"({"id": "imp", "name": "Imp", "hp": 10, "atk": 0})")
            .monster(R"({"id": "husk", "name": "Husk", "hp": 3, "atk": -2000000000})");
        return w;
    }());
};

TEST_F(NewGamePlus, IsLockedUntilAWin) {
    s->score = 5;
    const CommandResult r = s->processCommand("ng+");
    EXPECT_EQ(r.message, "ng+ locked");
    EXPECT_EQ(s->ngCycle, 0);
    EXPECT_EQ(s->score, 5);
    // A refused request must leave no trace, not even the ng_cycle flag that an accepted one sets.
    EXPECT_TRUE(s->flags.empty());
}

TEST_F(NewGamePlus, KeepsProgressAndRebuildsTheWorld) {
    recruit(*s, {"ayla", "bron"});
    s->won = true;
    s->score = 120;
    s->gold = 250;
    s->playerMaxHp = 110;
    // Below the maximum of 110, so that the new cycle's full healing is visible.
    s->playerHp = 95;
    s->playerAtkBonus = 4;
    s->playerDefBonus = 2;
    s->invAdd("bread");
    s->invAdd("bread");
    s->invAdd("tonic");
    s->equippedBag = "rope";
    s->playerSkillChargeMax = 4;
    s->setFlag("main_win_announced");
    s->processCommand("east");  // a fight runs in the den
    // Put back after the walk, which may have changed it, so that the exact value can be compared
    // later.
    s->score = 120;
    s->playerSkillCharges = 1;
    s->companions.at("ayla").hp = 3;
    s->companions.at("ayla").skillCharges = 0;
    s->companions.at("bron").hp = 10;
    s->monsters.at("ogre").alive = false;
    s->monsters.at("ogre").hp = 0;
    s->room("forest_entrance").items.push_back("rope");
    s->previousRoomId = "crypt";
    // A distinct object, compared by pointer afterwards, shows that the last reward survives the
    // new cycle and is not rebuilt.
    auto reward = s->lastCombatReward = std::make_shared<CombatReward>();

    const CommandResult r = s->processCommand("ng+");

    EXPECT_EQ(r.message, "cycle 1 begins");
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(s->score, 120);
    EXPECT_EQ(s->gold, 250);
    EXPECT_EQ(s->playerHp, 110);
    EXPECT_EQ(s->playerMaxHp, 110);
    EXPECT_EQ(s->playerAtkBonus, 4);
    EXPECT_EQ(s->playerDefBonus, 2);
    EXPECT_EQ(s->inventory.keys(), (Strings{"bread", "tonic"}));
    EXPECT_EQ(countOf(*s, "bread"), 2);
    EXPECT_EQ(s->equippedBag, "rope");
    EXPECT_EQ(s->companionList, (Strings{"ayla", "bron"}));
    // Companions stay recruited and come back with full health and full charges. The hero's own
    // charges are left at 1, which is checked right after.
    for (const auto& [id, charges] : {std::pair{"ayla", 2}, std::pair{"bron", 3}}) {
        const CompanionState& c = s->companions.at(id);
        EXPECT_TRUE(c.recruited) << id;
        EXPECT_EQ(c.hp, c.maxHp) << id;
        EXPECT_EQ(c.skillCharges, charges) << id;
    }
    EXPECT_EQ(s->playerSkillCharges, 1);  // not refilled
    EXPECT_EQ(s->playerSkillChargeMax, 4);
    EXPECT_EQ(s->ngCycle, 1);
    // All other flags are wiped, including main_win_announced, so that the events of the story can
    // happen again. What remains is the cycle number.
    EXPECT_EQ(s->flags.keys(), (Strings{"ng_cycle"}));
    EXPECT_EQ(s->flags.at("ng_cycle"), 1);
    EXPECT_FALSE(s->won || s->siteWon || s->gameOver);
    expectNoFight(*s);
    EXPECT_EQ(s->currentRoomId, "forest_entrance");
    EXPECT_EQ(s->turns, 0);
    EXPECT_EQ(s->visitOrder, (Strings{"forest_entrance"}));
    // The den was visited before the restart and must be forgotten, so that only the starting room
    // counts as seen. The rope dropped there is gone too, because rooms return to their first
    // state.
    EXPECT_EQ(s->visitedRoomIds(), (Strings{"forest_entrance"}));
    EXPECT_TRUE(s->room("forest_entrance").items.empty());
    EXPECT_EQ(s->previousRoomId, "crypt");
    EXPECT_EQ(s->lastCombatReward, reward);
    EXPECT_TRUE(s->monsters.at("ogre").alive);

    // The engine fights the new cycle's monsters.
    s->processCommand("east");
    ASSERT_NE(s->encounter, nullptr);
    // A rat has 10 hit points in the data. The first cycle makes 10 x 1.15 = 11.5, rounded to 12,
    // so the fight was built from the scaled records.
    EXPECT_EQ(s->encounter->enemies[0].maxHp, 12);
}

TEST_F(NewGamePlus, MonstersScaleFromTheirBaseValuesEachCycle) {
    struct Row {
        const char* id;
        int hp1, atk1, hp2, atk2;
    };
    // In the second cycle hit points use 1.3 and attack 1.2, both on the original data: the ogre
    // has 50 x 1.3 = 65. Scaling the first cycle's result again by 1.15 would give 66 instead. The
    // husk goes from 3.45, rounded to 3, to 3.9, rounded to 4.
    const Row rows[] = {
        {"ogre", 57, 6, 65, 6},  // 50 x 1.15 is just below 57.5; 5 x 1.1 rounds up, 5 x 1.2 is 6
        {"imp", 12, 1, 13, 1},   // 10 x 1.15 = 11.5 rounds up; attack 0 is lifted to 1
        {"husk", 3, 1, 4, 1},    // never below 1, however low the data
    };
    s->won = true;
    ASSERT_EQ(s->doNewGamePlus(), "cycle 1 begins");
    for (const auto& row : rows) {
        const MonsterState& m = s->monsters.at(row.id);
        EXPECT_EQ(m.maxHp, row.hp1) << row.id;
        EXPECT_EQ(m.hp, row.hp1) << row.id;
        EXPECT_EQ(m.attack, row.atk1) << row.id;
    }
    // Defence and experience stay as the data gives them. Only hit points and attack grow.
    EXPECT_EQ(s->monsters.at("ogre").defense, 3);
    EXPECT_EQ(s->monsters.at("ogre").exp, 40);

    EXPECT_EQ(s->doNewGamePlus(), "ng+ locked");  // a further cycle needs a further win
    // Winning the site alone is enough to unlock the next cycle. The first restart cleared both
    // wins, which is why the call just before was refused.
    s->siteWon = true;
    ASSERT_EQ(s->doNewGamePlus(), "cycle 2 begins");
    for (const auto& row : rows) {
        const MonsterState& m = s->monsters.at(row.id);
        EXPECT_EQ(m.maxHp, row.hp2) << row.id;
        EXPECT_EQ(m.attack, row.atk2) << row.id;
    }
    EXPECT_EQ(s->flags.at("ng_cycle"), 2);
}

}  // namespace
