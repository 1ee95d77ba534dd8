// What one attack, skill or item does: the damage pipeline with its clamps, misses,
// critical hits, combat-rule multipliers, the role skills, the hero's timed strike
// and items. Each case is one ally acting on an enemy that is stunned, so the only
// draws are those of the action itself.
#include <gtest/gtest.h>

#include "combat_test_world.h"
#include "domain/combat/combat_encounter_factory.h"

using namespace vorn;
using namespace vorn::testing;

namespace {

// One ally against one enemy; the enemy's turn is a skipped one.
struct Duel {
    CombatWorld w;
    // Empty until setup runs, because the actors are built from the monster table in w, which must
    // exist first. The accessors and act dereference it, so setup has to come before them.
    std::optional<CombatEncounter> e;

    void setup(CombatActor ally, CombatActor enemy) {
        // The two changes together keep the enemy from using up scripted draws. The stun lasts for
        // one round, so a test that calls act a second time has to add it again.
        enemy.aiType = EnemyAiType::lowHpTarget;
        enemy.statuses.push_back({"stun", 1, 1});
        e.emplace(std::vector<CombatActor>{std::move(ally)}, std::vector<CombatActor>{std::move(enemy)},
                  HeldItemIds{});
    }
    CombatActor& ally() { return e->allies[0]; }
    CombatActor& enemy() { return e->enemies[0]; }

    // Steps of the ally's action alone.
    std::vector<CombatActionStep> act(CombatCommand command) {
        // Submitting only stores the command; resolveRound then plays the whole round, including
        // the enemy's turn and the ticking of statuses. Actors read after act therefore show the
        // end of the round, not the moment after the action.
        EXPECT_TRUE(w.engine.submitAllyCommand(*e, ally().instanceId, std::move(command)).stored);
        auto result = w.engine.resolveRound(*e);
        std::vector<CombatActionStep> out;
        for (auto& s : result.steps) {
            // The enemy's skipped turn marks the end of the ally's part, and a death ends it too.
            // Later steps, such as statuses running out, are left out of the result although their
            // effects on the actors have already happened.
            if (s.kind == CombatActionKind::actionSkipped || s.kind == CombatActionKind::death) break;
            out.push_back(std::move(s));
        }
        // Leftover draws would mean that the action rolled less often than the case claims, for
        // example that it missed or left out the critical draw.
        EXPECT_TRUE(w.random->drained()) << "every scripted draw is used";
        return out;
    }

    // The monster must be in the table before setup is called, since enemyActor looks it up there
    // by id.
    void addMonster(const std::string& json) {
        auto m = MonsterState::fromJson(Json::parse(json));
        w.monsters.set(m.id, m);
    }
};

// With 5000 health even the largest blow here, 1498, does not kill, so no death step cuts the
// result short and the health lost equals the damage.
CombatActor sturdy(const MonsterTable& t, const std::string& id, int defense) {
    CombatActor a = enemyActor(t, id);
    a.maxHp = a.hp = 5000;
    a.defense = defense;
    return a;
}

}  // namespace

// Damage is attack plus half the die, rounded down, minus defence, held between 1 and 999. Plain:
// 10 + 1 - 4 = 7. A critical hit then multiplies by 1.5 and truncates: 7 gives 10, and a die of 4
// gives 10 + 2 - 4 = 8, so 12. With attack 2000 the clamp comes first, and 999 × 1.5 = 1498.
// Defending halves 7 to 3, and the result does not drop below 1.
TEST(CombatWeaponAttack, DamagePipeline) {
    struct Case {
        const char* what;
        int attack, defense;
        bool defending;
        int d4;
        std::initializer_list<double> reals;
        int damage;
        bool crit;
    };
    const Case cases[] = {
        {"plain", 10, 4, false, 3, {0.5}, 7, false},
        {"critical by draw", 10, 4, false, 3, {0.1199}, 10, true},
        {"draw of exactly 0.12 is no crit", 10, 4, false, 3, {0.12}, 7, false},
        {"top face crits without a draw", 10, 4, false, 4, {}, 12, true},
        {"defence above attack", 1, 10, false, 1, {0.5}, 1, false},
        {"defence above attack, defending", 1, 10, true, 1, {0.5}, 1, false},
        {"defending halves, truncated", 6, 0, true, 2, {0.5}, 3, false},
        {"clamped at 999, the crit goes past it", 2000, 0, false, 4, {}, 1498, true},
        {"negative attack", -50, 0, false, 2, {0.5}, 1, false},
    };
    for (const auto& c : cases) {
        Duel d;
        d.setup(heroActor(40, c.attack), sturdy(d.w.monsters, "rat", c.defense));
        // Set on the actor inside the encounter, since setup has already moved the one it was
        // given.
        d.enemy().defending = c.defending;
        // Dice and reals are queued apart. A rolled 4 is critical by itself, so those cases queue
        // no real at all.
        d.w.random->queueDice({c.d4}).queueReals(c.reals);
        auto steps = d.act(CombatCommand::attack("rat#0"));
        ASSERT_EQ(steps.size(), 1u) << c.what;
        const CombatActionStep& s = steps[0];
        EXPECT_EQ(s.kind, CombatActionKind::attack) << c.what;
        EXPECT_EQ(s.amount, c.damage) << c.what;
        EXPECT_EQ(s.isCrit, c.crit) << c.what;
        EXPECT_EQ(s.multiplier, c.crit ? 1.5 : 1.0) << c.what;
        EXPECT_EQ(d.enemy().hp, 5000 - c.damage) << c.what;
        EXPECT_EQ(s.message, std::string("Hero ") + (c.crit ? "crits" : "hits") + " Rat for " +
                                 std::to_string(c.damage))
            << c.what;
        // The die is rolled before the critical draw, which is why its face can make that draw
        // unnecessary.
        EXPECT_EQ(d.w.random->log().front(), "d4");
    }
}

// Korean joins a creature with 에게 and a thing with 에; the monster's record says
// which it is, and the fight's log line follows it from the record on.
TEST(CombatWeaponAttack, TheLogJoinsAThingAndACreatureAsTheirGrammarWants) {
    const struct {
        const char* record;
        const char* line;
    } cases[] = {
        {R"({"id": "gate", "name": "지하의 문", "hp": 5000, "atk": 1, "thing": true})", "Hero의 공격! 지하의 문에 7의 피해."},
        {R"({"id": "wolf", "name": "회색 늑대", "hp": 5000, "atk": 1})", "Hero의 공격! 회색 늑대에게 7의 피해."},
    };
    for (const auto& c : cases) {
        Duel d;
        // The table holds just the one line this test needs. The particle after the target is
        // written in its creature form, so the gate's line comes out right only if the engine
        // changes it.
        d.w.engine.setMessages(std::make_shared<const GameMessages>(GameMessages::Table{
            {"combat_attack", "{attacker}의 공격! {target}에게 {damage}의 피해."}}));
        CombatEncounterInput in;
        in.heroHp = in.heroMaxHp = 40;
        in.heroAttack = 10;
        in.monsters = {MonsterState::fromJson(Json::parse(c.record))};
        // Defence 4 against attack 10 with a die of 3 gives 10 + 1 - 4 = 7, the number in both
        // lines.
        in.monsters[0].defense = 4;
        const CombatEncounter built = CombatEncounterFactory::build(in, *d.w.messages);
        // The enemy goes from record to factory to duel, so the thing flag has to survive each
        // step. It is then placed through setup to get the usual stun.
        d.setup(heroActor(40, 10), built.enemies.at(0));
        d.w.random->queueDice({3}).queueReals({0.5});
        const auto steps = d.act(CombatCommand::attack(built.enemies.at(0).instanceId));
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_EQ(steps[0].message, c.line);
    }
}

// The multiplier works on the finished blow, and the result is truncated and held between 1 and
// 999. Attack 6 with a die of 2 gives 7: times 0.5 is 3, times 2 is 14, and 0.1, 0 and -3 all end
// at 1. A critical 1498 times 1.5 is cut to 999, but at exactly 1.0 it stays 1498, so a neutral
// multiplier brings no second clamp.
TEST(CombatWeaponAttack, PlayerDamageMultiplierClamps) {
    struct Case {
        double mult;
        int attack, d4;
        std::initializer_list<double> reals;
        int damage;
    };
    const Case cases[] = {
        {0.5, 6, 2, {0.5}, 3},  {0.1, 6, 2, {0.5}, 1}, {0.0, 6, 2, {0.5}, 1},   {2.0, 6, 2, {0.5}, 14},
        {1.5, 2000, 4, {}, 999}, {1.0, 2000, 4, {}, 1498}, {-3.0, 6, 2, {0.5}, 1},
    };
    for (const auto& c : cases) {
        Duel d;
        // Nobody in the duel holds silver, since setup passes an empty set of held items, so the
        // without_counter values are in force.
        d.addMonster(R"({"id": "golem", "name": "Golem", "hp": 5000, "atk": 1, "combat_rules":
            {"counter_any": ["silver"], "without_counter": {"player_damage_mult": )" +
                     std::to_string(c.mult) + "}}}");
        d.setup(heroActor(40, c.attack), sturdy(d.w.monsters, "golem", 0));
        d.w.random->queueDice({c.d4}).queueReals(c.reals);
        auto steps = d.act(CombatCommand::attack("golem#0"));
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_EQ(steps[0].amount, c.damage) << "multiplier " << c.mult;
    }
}

TEST(CombatWeaponAttack, EnemyIncomingMultiplierOnlyForItsOwnHits) {
    Duel d;
    d.addMonster(R"({"id": "brute", "name": "Brute", "hp": 50, "atk": 8, "ai": "low_hp", "combat_rules":
        {"counter_any": ["silver"], "without_counter": {"enemy_incoming_mult": 1.5}}})");
    CombatActor hero = heroActor(40, 10, 2);
    hero.statuses.push_back({"stun", 1, 1});
    // Built by hand because setup would stun the enemy, and here the enemy is the one that has to
    // act.
    d.e.emplace(std::vector<CombatActor>{hero}, std::vector<CombatActor>{enemyActor(d.w.monsters, "brute")},
                HeldItemIds{});
    // The stun swallows this attack, so it uses no draws.
    d.w.engine.submitAllyCommand(*d.e, "player#0", CombatCommand::attack("brute#0"));
    // Both draws belong to the brute's blow: a die of 2 adds 1, and 0.5 is no critical hit.
    d.w.random->queueDice({2}).queueReals({0.5});
    auto result = d.w.engine.resolveRound(*d.e);
    // The hero is stunned; the brute: 8 + 1 - 2 = 7, times 1.5 = 10.
    ASSERT_GE(result.steps.size(), 2u);
    EXPECT_EQ(result.steps[0].kind, CombatActionKind::actionSkipped);
    EXPECT_EQ(result.steps[1].amount, 10);
    EXPECT_EQ(d.e->allies[0].hp, 30);
}

// A miss needs a draw strictly below the chance: 0.5 against 0.5 hits and 0.4999 misses. A chance
// of 1.0 misses even on 0.9999.
TEST(CombatMiss, StrictlyBelowTheTargetsChance) {
    struct Case {
        double chance, draw;
        bool miss;
    };
    const Case cases[] = {{0.5, 0.5, false}, {0.5, 0.4999, true}, {1.0, 0.9999, true}, {1.0, 0.0, true}};
    for (const auto& c : cases) {
        Duel d;
        d.addMonster(R"({"id": "shade", "name": "Shade", "hp": 50, "atk": 1, "combat_rules":
            {"counter_any": ["silver"], "without_counter": {"player_miss_chance": )" +
                     std::to_string(c.chance) + "}}}");
        d.setup(heroActor(40, 10), enemyActor(d.w.monsters, "shade"));
        d.w.random->queueReals({c.draw});
        // The miss draw comes first in the queue of reals. Only a hit goes on to the die and the
        // critical draw, so after a miss nothing more is queued, and act would complain about
        // leftovers.
        if (!c.miss) d.w.random->queueDice({2}).queueReals({0.5});
        auto steps = d.act(CombatCommand::attack("shade#0"));
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_EQ(steps[0].kind, CombatActionKind::attack);
        if (c.miss) {
            EXPECT_EQ(steps[0].amount, 0);
            EXPECT_EQ(steps[0].message, "Hero misses Shade");
            EXPECT_EQ(d.enemy().hp, 50);
        } else {
            // 10 + 1 for the die of 2, with nothing taken off for defence.
            EXPECT_EQ(steps[0].amount, 11);
        }
    }
}

TEST(CombatMiss, SkillsMissAsAttackStepsButTheHealerNeverMisses) {
    Duel d;
    d.addMonster(R"({"id": "shade", "name": "Shade", "hp": 50, "atk": 1, "combat_rules":
        {"counter_any": ["silver"], "without_counter": {"player_miss_chance": 1.0}}})");
    d.setup(heroActor(40, 10), enemyActor(d.w.monsters, "shade"));
    // Even 0.99 is below a chance of 1.0. No die is queued, because a missed skill stops there,
    // just as a missed attack does.
    d.w.random->queueReals({0.99});
    auto hero = d.act(CombatCommand::skill("shade#0", 1.0));
    ASSERT_EQ(hero.size(), 1u);
    EXPECT_EQ(hero[0].kind, CombatActionKind::attack);
    EXPECT_EQ(hero[0].amount, 0);

    Duel h;
    h.addMonster(R"({"id": "shade", "name": "Shade", "hp": 50, "atk": 1, "combat_rules":
        {"counter_any": ["silver"], "without_counter": {"player_miss_chance": 1.0}}})");
    // The shade starts at 40 of its 50 health, so the 7 healed fits and is reported in full.
    CombatActor shade = enemyActor(h.w.monsters, "shade", 0, 40);
    h.setup(companionActor("hea", CompanionRole::healer, 30, 4, 1, 6, 1), shade);
    // No real is queued: the healer's skill does not ask for a miss draw even where the chance is
    // 1.0.
    h.w.random->queueDice({7});
    auto heal = h.act(CombatCommand::skill("shade#0"));
    ASSERT_EQ(heal.size(), 2u) << "the healer heals whoever it is aimed at";
    EXPECT_EQ(heal[0].kind, CombatActionKind::heal);
    EXPECT_EQ(heal[0].amount, 7);
}

// The multiplier applies to attack minus defence, and the die is added last, in full. At 0.92 or
// above it is 4: (12 - 2) × 4 + 3 = 43. Below that, or with no power given, it is 2: 10 × 2 + 3 =
// 23. Defending halves the blow before the die: 40 / 2 + 1 = 21. A power of -4 counts as a poor
// strike, not as an error.
TEST(CombatHeroSkill, TimingMeterBandsThenADie) {
    struct Case {
        std::optional<double> power;
        bool defending;
        int d4;
        int damage;
        bool perfect;
    };
    const Case cases[] = {
        {0.92, false, 3, 43, true},  {0.919, false, 3, 23, false}, {std::nullopt, false, 3, 23, false},
        {1.0, true, 1, 21, true},    {-4.0, false, 4, 24, false},
    };
    for (const auto& c : cases) {
        Duel d;
        d.setup(heroActor(40, 12), sturdy(d.w.monsters, "rat", 2));
        d.enemy().defending = c.defending;
        // For this skill the timing alone decides the critical flag. The last case rolls a 4 and
        // is still not critical, unlike a weapon attack.
        d.w.random->queueDice({c.d4});  // and nothing else: no crit draw
        auto steps = d.act(CombatCommand::skill("rat#0", c.power));
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_EQ(steps[0].kind, CombatActionKind::skill);
        EXPECT_EQ(steps[0].amount, c.damage) << c.power.value_or(-1);
        EXPECT_EQ(steps[0].isCrit, c.perfect);
        EXPECT_EQ(steps[0].multiplier, c.perfect ? 4.0 : 2.0);
        EXPECT_EQ(steps[0].message,
                  std::string("Hero ") + (c.perfect ? "crits" : "blasts") + " Rat for " + std::to_string(c.damage));
    }
    Duel big;
    big.setup(heroActor(40, 900), sturdy(big.w.monsters, "rat", 0));
    // 900 × 4 = 3600 is already above the limit, so the largest die adds nothing.
    big.w.random->queueDice({4});
    EXPECT_EQ(big.act(CombatCommand::skill("rat#0", 1.0)).at(0).amount, 999) << "the die cannot pass 999";
}

// Companions add the whole d6, not half of it. A 6 is the top face and crits by itself, so the
// warrior's case queues no real.
TEST(CombatCompanionSkill, WarriorAndScoutSixCritsWithoutADraw) {
    Duel d;
    d.setup(companionActor("war", CompanionRole::warrior, 30, 8, 1, 6, 1), sturdy(d.w.monsters, "rat", 2));
    d.w.random->queueDice({6});
    auto steps = d.act(CombatCommand::skill("rat#0"));
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].amount, 18);  // 8 + 6 - 2 = 12, × 1.5
    EXPECT_TRUE(steps[0].isCrit);
    EXPECT_EQ(steps[0].multiplier, 1.5);

    Duel s;
    s.setup(companionActor("sco", CompanionRole::scout, 30, 8, 1, 6, 1), sturdy(s.w.monsters, "rat", 2));
    // Below the top face a critical draw follows. At 0.5 it fails, which leaves 8 + 3 - 2 = 9.
    s.w.random->queueDice({3}).queueReals({0.5});
    auto plain = s.act(CombatCommand::skill("rat#0"));
    EXPECT_EQ(plain.at(0).amount, 9);
    EXPECT_EQ(plain.at(0).message, "sco blasts Rat for 9");
}

TEST(CombatCompanionSkill, MageBuffsItselfAfterComputingTheBlow) {
    Duel d;
    d.setup(companionActor("mag", CompanionRole::mage, 30, 8, 1, 6, 1), sturdy(d.w.monsters, "rat", 1));
    // The single real is the critical draw; the buff is applied without one.
    d.w.random->queueDice({2}).queueReals({0.5});
    auto steps = d.act(CombatCommand::skill("rat#0"));
    // The buff is reported ahead of the blow, although the blow's damage does not include it.
    EXPECT_EQ(kindNames(steps), (std::vector<std::string>{"statusApply", "skill"}));
    EXPECT_EQ(steps[0].actorId, "mag#0");
    EXPECT_EQ(steps[0].targetId, "mag#0");
    EXPECT_EQ(steps[0].statusId, "attackUp");
    EXPECT_EQ(steps[1].amount, 12) << "8 + 2 + 3 - 1: the new buff does not count yet";
    ASSERT_EQ(d.ally().statuses.size(), 1u);
    EXPECT_EQ(d.ally().statuses[0], (ActiveStatusEffect{"attackUp", 1, 1})) << "2 rounds, one ticked";
}

// The first real must be strictly below 0.4 for the bonus, and only then is a poison chance drawn;
// the last real is the critical draw. The bonus multiplies attack plus die before defence comes
// off: 6 + 3 = 9, × 1.5 = 13 truncated, - 1 = 12. At exactly 0.4 there is no bonus and no poison
// draw, so the damage is 9 - 1 = 8.
TEST(CombatCompanionSkill, RogueBonusAndPoisonBelowPoint4) {
    struct Case {
        std::initializer_list<double> reals;  // rogue draw, poison chance (when reached), crit
        int damage;
        std::vector<std::string> kinds;
        bool poisoned;
    };
    const Case cases[] = {
        {{0.4, 0.5}, 8, {"skill"}, false},
        {{0.3999, 0.5, 0.5}, 12, {"statusApply", "skill"}, true},
        {{0.1, 0.7, 0.5}, 12, {"statusResist", "skill"}, false},
    };
    for (const auto& c : cases) {
        Duel d;
        // Defence 1 is taken off last in both branches, whether or not the bonus applied.
        d.setup(companionActor("rog", CompanionRole::rogue, 30, 6, 1, 6, 1), sturdy(d.w.monsters, "rat", 1));
        d.w.random->queueDice({3}).queueReals(c.reals);
        auto steps = d.act(CombatCommand::skill("rat#0"));
        EXPECT_EQ(kindNames(steps), c.kinds);
        EXPECT_EQ(steps.back().amount, c.damage);  // 9, or 9 × 1.5 = 13; minus 1 defence
        EXPECT_EQ(d.enemy().status("poison") != nullptr, c.poisoned);
        EXPECT_EQ(d.w.random->log().front(), "d6");
        // One die plus the listed reals. Extra draws would fail here as surely as missing ones do
        // in act.
        EXPECT_EQ(d.w.random->log().size(), c.reals.size() + 1);
    }
}

// A skill without a target falls on the healer. The health of 30 checked after the round is 20 + 7
// from the skill + 3 from the first tick of regen, though act returns only the heal and the status
// step.
TEST(CombatCompanionSkill, HealerHealsTargetOrItselfThenRegen) {
    Duel d;
    CombatActor healer = companionActor("hea", CompanionRole::healer, 20, 4, 1, 6, 1);
    d.setup(healer, enemyActor(d.w.monsters, "rat"));
    // The queued value is the total of both dice, 7, and is logged as a single 2d6 roll.
    d.w.random->queueDice({7});
    auto steps = d.act(CombatCommand::skill());
    EXPECT_EQ(kindNames(steps), (std::vector<std::string>{"heal", "statusApply"}));
    EXPECT_EQ(steps[0].targetId, "hea#0");
    EXPECT_EQ(steps[0].amount, 7);
    EXPECT_EQ(steps[0].message, "hea heals hea by 7");
    EXPECT_EQ(d.w.random->log(), (std::vector<std::string>{"2d6"}));
    // regen: 2 rounds, the first already ticked (+3).
    EXPECT_EQ(d.ally().hp, 30);
    EXPECT_EQ(d.ally().statuses.at(0), (ActiveStatusEffect{"regen", 1, 1}));

    Duel full;
    full.setup(companionActor("hea", CompanionRole::healer, 30, 4, 1, 6, 1), enemyActor(full.w.monsters, "rat"));
    // The roll is 12, but the step reports health really gained, which is 0 at full health. Regen
    // is still given.
    full.w.random->queueDice({12});
    auto atFull = full.act(CombatCommand::skill("hea#0"));
    EXPECT_EQ(kindNames(atFull), (std::vector<std::string>{"heal", "statusApply"}));
    EXPECT_EQ(atFull[0].amount, 0);
}

// For the tonic the heal step counts charges, not health: 1 + 2 = 3. An item that heals health
// shows its step even when nothing was gained, while an item with heal 0 adds none.
TEST(CombatItems, HealingChargesAndEffects) {
    Duel d;
    CombatActor hero = heroActor(40, 10, 2, 40);
    hero.skillCharges = 1;
    d.setup(hero, enemyActor(d.w.monsters, "rat"));
    auto tonic = d.act(CombatCommand::item("tonic"));
    EXPECT_EQ(kindNames(tonic), (std::vector<std::string>{"heal"})) << "no heal step for heal 0";
    EXPECT_EQ(tonic[0].amount, 2);
    EXPECT_EQ(tonic[0].message, "Hero restores Hero: +2 (3/3)");
    EXPECT_EQ(d.ally().skillCharges, 3);

    Duel p;
    p.setup(heroActor(40), enemyActor(p.w.monsters, "rat"));
    auto potion = p.act(CombatCommand::item("potion", "player#0"));
    ASSERT_EQ(potion.size(), 1u);
    EXPECT_EQ(potion[0].amount, 0) << "a potion at full health still shows its step";
    EXPECT_EQ(potion[0].message, "Hero uses Potion on Hero: +0");

    Duel a;
    CombatActor sick = heroActor(10);
    sick.statuses = {{"poison", 3, 2}};
    a.setup(sick, enemyActor(a.w.monsters, "rat"));
    // This draw is for the guard effect. Removing the poison needs none, and it comes first, so
    // guard ends up as the first status in the list.
    a.w.random->queueReals({0.5});
    auto antidote = a.act(CombatCommand::item("antidote"));
    EXPECT_EQ(kindNames(antidote), (std::vector<std::string>{"statusExpire", "statusApply"}));
    EXPECT_EQ(a.ally().statuses.at(0).statusId, "guard");

    Duel onEnemy;
    CombatActor caster = enemyActor(onEnemy.w.monsters, "rat", 0, 5);
    // With 0 of 2 charges there is room to gain some, so the unchanged 0 below means that the
    // tonic refused an enemy and not that it was already full.
    caster.skillChargeMax = 2;
    caster.skillCharges = 0;
    onEnemy.setup(heroActor(40), caster);
    auto enemyTonic = onEnemy.act(CombatCommand::item("tonic", "rat#0"));
    EXPECT_TRUE(enemyTonic.empty()) << "charges go to allies only";
    EXPECT_EQ(onEnemy.enemy().skillCharges, 0);
    // The stun from setup ran out in the first round. Without a new one the rat would act in the
    // second and could ask for draws that are not scripted.
    onEnemy.enemy().statuses.push_back({"stun", 1, 1});
    auto enemyPotion = onEnemy.act(CombatCommand::item("potion", "rat#0"));
    EXPECT_EQ(enemyPotion.at(0).amount, 15) << "aimed at an enemy, it heals the enemy";
}

// Ids without an item record are matched by the text they contain. greater_potion also contains
// potion, so the longer name must be tested first to give 30 and not 15. The match is case
// sensitive, so Greater_Potion falls through to the general 10, as pebble does.
TEST(CombatItems, UndefinedItemsHealByTheirId) {
    struct Case {
        const char* id;
        int heal;
    };
    const Case cases[] = {{"greater_potion", 30}, {"potion_of_luck", 15}, {"dried_meat", 8},
                          {"stale_bread", 8},     {"pebble", 10},         {"Greater_Potion", 10}};
    for (const auto& c : cases) {
        Duel d;
        // Starting at 1 health leaves room for the largest heal, 30, to be reported uncut.
        d.setup(heroActor(1, 10, 2, 100), enemyActor(d.w.monsters, "rat"));
        auto steps = d.act(CombatCommand::item(c.id));
        ASSERT_EQ(steps.size(), 1u) << c.id;
        EXPECT_EQ(steps[0].amount, c.heal) << c.id;
        EXPECT_EQ(steps[0].message, "Hero uses something on Hero: +" + std::to_string(c.heal));
    }
}

TEST(CombatActions, MissingOrFallenTargetsDoNothing) {
    struct Case {
        const char* what;
        CombatCommand command;
    };
    const Case cases[] = {
        {"attack without target", {CombatCommandType::attack, std::nullopt, std::nullopt, std::nullopt}},
        {"attack on a stranger", CombatCommand::attack("ghost#0")},
        {"attack on the fallen", CombatCommand::attack("rat#1")},
        {"skill on the fallen", CombatCommand::skill("rat#1", 1.0)},
        {"item without item id", {CombatCommandType::item, std::nullopt, std::nullopt, std::nullopt}},
        {"item on the fallen", CombatCommand::item("potion", "rat#1")},
    };
    for (const auto& c : cases) {
        // Built without Duel because a second, fallen enemy is needed. It has index 1, so its id
        // is rat#1.
        CombatWorld w;
        CombatActor rat = enemyActor(w.monsters, "rat");
        rat.aiType = EnemyAiType::lowHpTarget;
        rat.statuses.push_back({"stun", 1, 1});
        CombatActor fallen = enemyActor(w.monsters, "rat", 1, 0);
        // Zero health alone does not mark the actor as fallen here; the flag is set by hand as
        // well.
        fallen.alive = false;
        CombatEncounter e({heroActor()}, {rat, fallen}, {});
        // Whether the command was stored is not asked. A refused command and one that finds no
        // target must both lead to the same round.
        w.engine.submitAllyCommand(e, "player#0", c.command);
        auto result = w.engine.resolveRound(e);
        // Both steps belong to the stunned rat: its skipped turn, and the stun running out. The
        // hero adds none, not even a miss.
        EXPECT_EQ(kindNames(result.steps), (std::vector<std::string>{"actionSkipped", "statusExpire"})) << c.what;
        // An empty log shows that the target is settled before anything is rolled, so a void
        // command does not shift the random sequence for later actions.
        EXPECT_TRUE(w.random->log().empty()) << c.what;
    }
}
