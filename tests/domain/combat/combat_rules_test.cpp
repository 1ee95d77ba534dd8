// Enemy decisions, the timing meter's numbers and the default random source.
#include <gtest/gtest.h>

#include <set>

#include "combat_test_world.h"
#include "domain/combat/combat_ai.h"
#include "domain/combat/combat_charge_power.h"
#include "domain/combat/combat_charge_tempo.h"

using namespace vorn;
using namespace vorn::testing;

namespace {

// One encounter with a monster for each AI under test: the rat's record names no ai, the stalker's
// says low_hp and the ogre's says boss. Members initialise in declaration order, so monsters must
// stay above encounter, whose constructor arguments read it.
struct AiFixture {
    MonsterTable monsters = combatMonsters();
    CombatEncounter encounter;
    CombatAi ai;

    explicit AiFixture(std::vector<CombatActor> allies)
        : encounter(std::move(allies),
                    {enemyActor(monsters, "rat"), enemyActor(monsters, "stalker"), enemyActor(monsters, "ogre")}, {}) {}

    // The id must belong to one of the fixture's enemies, since the lookup result is dereferenced
    // unchecked. With enemyActor's default ordinal of 0 the ids are rat#0, stalker#0 and ogre#0.
    CombatCommand pick(const std::string& enemyId, ScriptedCombatRandom& random) {
        return ai.pickCommand(*encounter.actorById(enemyId), encounter, random);
    }
};

// Gives the ids player#0, b#0 and c#0 in that list order, which the expected targets depend on.
// The numbers are current hit points; the maxima stay at the factories' defaults, 40 for the hero
// and 30 for the companions.
std::vector<CombatActor> threeAllies(int heroHp, int secondHp, int thirdHp) {
    return {heroActor(heroHp), companionActor("b", CompanionRole::warrior, secondHp, 5, 1, 6, 1),
            companionActor("c", CompanionRole::mage, thirdHp, 5, 1, 6, 2)};
}

}  // namespace

TEST(CombatAiNormal, FirstDrawAtHalfOrAboveTakesTheFirstAlly) {
    struct Case {
        std::initializer_list<double> draws;
        const char* target;
        std::size_t drawsUsed;
    };
    const Case cases[] = {
        {{0.5}, "player#0", 1},
        {{0.99}, "player#0", 1},
        {{0.49, 0.99}, "c#0", 2},
        {{0.49, 0.0}, "player#0", 2},
        {{0.0, 0.5}, "b#0", 2},
    };
    for (const auto& c : cases) {
        AiFixture f(threeAllies(30, 30, 30));
        ScriptedCombatRandom random(c.draws);
        const CombatCommand cmd = f.pick("rat#0", random);
        EXPECT_EQ(cmd, CombatCommand::attack(c.target)) << "first draw " << *c.draws.begin();
        EXPECT_EQ(random.log().size(), c.drawsUsed);
        EXPECT_TRUE(random.drained());
    }
}

TEST(CombatAiNormal, SkipsFallenAllies) {
    AiFixture f(threeAllies(30, 30, 30));
    // With the hero down, a draw of 0.7 still takes the first-ally branch, but first now means
    // first living, so b#0 is hit.
    f.encounter.allies[0].alive = false;
    ScriptedCombatRandom random({0.7});
    EXPECT_EQ(f.pick("rat#0", random), CombatCommand::attack("b#0"));
}

TEST(CombatAiLowHp, FirstOfTheWeakestWithoutDrawing) {
    // b and c tie at 5 with equal maxima, so list order decides for b. Lowering c to 4 then breaks
    // the tie the other way.
    AiFixture f(threeAllies(12, 5, 5));
    ScriptedCombatRandom random;  // any draw fails the test
    EXPECT_EQ(f.pick("stalker#0", random), CombatCommand::attack("b#0"));
    f.encounter.allies[2].hp = 4;
    EXPECT_EQ(f.pick("stalker#0", random), CombatCommand::attack("c#0"));
}

TEST(CombatAiBoss, DefendsOnlyWhenWoundedAndTheDrawIsBelowTheChance) {
    struct Case {
        int bossHp;
        std::initializer_list<double> draws;
        bool defends;
    };
    // The ogre has 100 hit points, so these rows pin two strict limits: wounded means below 35,
    // and defending needs a draw below 0.35. Otherwise the boss goes for the hero.
    const Case cases[] = {
        {34, {0.34}, true},
        {34, {0.35}, false},
        {35, {}, false},  // not wounded: no draw at all
        {100, {}, false},
    };
    for (const auto& c : cases) {
        AiFixture f(threeAllies(30, 30, 30));
        f.encounter.actorById("ogre#0")->hp = c.bossHp;
        ScriptedCombatRandom random(c.draws);
        const CombatCommand cmd = f.pick("ogre#0", random);
        if (c.defends) EXPECT_EQ(cmd.type, CombatCommandType::defend) << c.bossHp;
        else EXPECT_EQ(cmd, CombatCommand::attack("player#0")) << c.bossHp;
        EXPECT_TRUE(random.drained());
    }
}

TEST(CombatAiBoss, FallsBackToTheFirstLivingAllyWithoutAHero) {
    AiFixture f(threeAllies(30, 30, 30));
    // The ogre is at full health here, so no defend draw is due and the empty script is enough.
    f.encounter.allies[0].alive = false;
    ScriptedCombatRandom random;
    EXPECT_EQ(f.pick("ogre#0", random), CombatCommand::attack("b#0"));
}

TEST(CombatAi, NobodyToFightMeansDefendWithoutDrawing) {
    for (const char* enemy : {"rat#0", "stalker#0", "ogre#0"}) {
        AiFixture f(threeAllies(30, 30, 30));
        for (auto& a : f.encounter.allies) a.alive = false;
        // One hit point would make the boss draw for its defend chance, so this proves that the
        // check for living targets comes before that draw.
        f.encounter.actorById("ogre#0")->hp = 1;
        ScriptedCombatRandom random;
        EXPECT_EQ(f.pick(enemy, random), CombatCommand::defend()) << enemy;
    }
}

TEST(CombatChargePowerBands, PerfectFromPoint92) {
    struct Case {
        double power;
        bool perfect;
    };
    // The limit is inclusive, and values outside 0 to 1 are still sorted into a band. NaN must
    // land in the ordinary band, as comparisons with it are false.
    const Case cases[] = {{0.92, true}, {0.9199, false}, {1.5, true}, {1.0, true},
                          {-1.0, false}, {0.0, false},   {std::nan(""), false}};
    for (const auto& c : cases) {
        const ChargeBand b = CombatChargePower::band(c.power);
        EXPECT_EQ(b.perfect, c.perfect) << c.power;
        EXPECT_EQ(b.multiplier, c.perfect ? 4.0 : 2.0) << c.power;
    }
}

TEST(CombatChargePowerBands, ApplyToDamageClamps) {
    // Damage is multiplied by 4 or 2 and held within 1 to 999: 400 becomes 1600 and is cut to 999,
    // while -50 becomes -200 and is raised to 1. The largest int must be clamped without wrapping
    // on the way.
    EXPECT_EQ(CombatChargePower::applyToDamage(400, 1.0), 999);
    EXPECT_EQ(CombatChargePower::applyToDamage(0, 0.5), 1);
    EXPECT_EQ(CombatChargePower::applyToDamage(-50, 0.95), 1);
    EXPECT_EQ(CombatChargePower::applyToDamage(10, 0.95), 40);
    EXPECT_EQ(CombatChargePower::applyToDamage(10, 0.5), 20);
    EXPECT_EQ(CombatChargePower::applyToDamage(std::numeric_limits<int>::max(), 1.0), 999);
}

TEST(CombatChargeTempoSweep, DurationsFromPowers) {
    struct Case {
        int target, hero;
        long long ms;
    };
    // The sweep is 1700 ms times target over hero, rounded and held within 1100 to 3000. So 40
    // against 30 gives 2266.7 and so 2267, and 40 against 100 gives 680, raised to 1100. A hero
    // power of zero or less must not divide by zero; it yields the longest sweep.
    const Case cases[] = {{40, 40, 1700}, {40, 30, 2267}, {40, 45, 1511}, {40, 100, 1100},
                          {40, 0, 3000},  {0, 10, 1100},  {40, -7, 3000}, {99999, 1, 3000}};
    for (const auto& c : cases) {
        EXPECT_EQ(CombatChargeTempo::sweepDuration(c.target, c.hero).count(), c.ms) << c.target << " vs " << c.hero;
    }
}

TEST(CombatChargeTempoSweep, CombatPowerAndStats) {
    // Power is the sum of the three stats held within 1 to 99999. Two maximal ints must saturate,
    // not wrap to a negative sum and end up at 1.
    EXPECT_EQ(CombatChargeTempo::combatPower(10, 4, 200000), 99999);
    EXPECT_EQ(CombatChargeTempo::combatPower(-20, 0, 5), 1);
    EXPECT_EQ(CombatChargeTempo::combatPower(10, 4, -30), 14) << "negative hit points count as 0";
    EXPECT_EQ(CombatChargeTempo::combatPower(std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), 5),
              99999);
    // Target 10 + 5 + 25 = 40, hero 10 + 5 + 15 = 30.
    EXPECT_EQ(CombatChargeTempo::sweepDurationForStats(10, 5, 25, 10, 5, 15).count(), 2267);
}

TEST(DefaultCombatRandomSource, RangesAndSeeding) {
    DefaultCombatRandom random;
    std::set<int> d4;
    // With 2000 rolls the odds of missing a face of the four-sided die are negligible, so the set
    // comparison below can run on an unseeded source.
    for (int i = 0; i < 2000; ++i) {
        const double r = random.nextDouble();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        const int two = random.rollDice(6, 2);
        ASSERT_GE(two, 2);
        ASSERT_LE(two, 12);
        d4.insert(random.rollDice(4));
    }
    EXPECT_EQ(d4, (std::set<int>{1, 2, 3, 4}));
    // No dice, a negative count or a die without sides yields 0 and not an error.
    EXPECT_EQ(random.rollDice(6, 0), 0);
    EXPECT_EQ(random.rollDice(6, -3), 0);
    EXPECT_EQ(random.rollDice(0, 2), 0);

    // Equal seeds must stay in step across mixed calls, so both kinds of draw alternate here.
    DefaultCombatRandom a(42), b(42);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(a.nextDouble(), b.nextDouble());
        EXPECT_EQ(a.rollDice(20, 3), b.rollDice(20, 3));
    }
}
