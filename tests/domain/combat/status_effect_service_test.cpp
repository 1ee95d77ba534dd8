// Statuses on combatants: landing, merging, cleansing, ticking, and what they do to
// attack, defence and the ability to act.
#include <gtest/gtest.h>

#include "combat_test_world.h"
#include "domain/combat/status_effect_service.h"

using namespace vorn;
using namespace vorn::testing;

namespace {

// The service is built from the registry and the message table, so both must stay declared above
// it. Nothing is queued in random at first, which makes an unexpected draw fail the test. Steps
// pile up across calls, so a test that acts twice clears them in between.
struct ServiceFixture {
    StatusEffectRegistry registry = combatStatuses();
    MessagesPtr messages = combatMessages();
    StatusEffectService service{registry, *messages};
    ScriptedCombatRandom random;
    std::vector<CombatActionStep> steps;
    // Full health at 20 of 20, with attack 10 and defence 2; the expected numbers below start from
    // these.
    CombatActor target = heroActor(20, 10, 2, 20);

    // The source is only an id, with no actor behind it. A duration of nullopt falls back to the
    // record's own, and the default options land the status without a draw.
    bool apply(const std::string& id, std::optional<int> duration, StatusApplyOptions options = {}) {
        return service.applyEffect(target, id, "src#0", steps, random, duration, options);
    }
};

}  // namespace

TEST(StatusApply, MergeByPolicy) {
    struct Case {
        const char* what;
        const char* id;
        ActiveStatusEffect held;
        std::optional<int> duration;
        int potency;
        ActiveStatusEffect want;
    };
    // Replace keeps the larger round count and ignores potency. Refresh overwrites the rounds,
    // even 3 with 2. Stack intensity adds potency to the held stacks within 1 and the record's
    // cap: 2 + 2 is cut to 3, and 1 - 5 is raised to 1.
    const Case cases[] = {
        {"replace takes the longer", "attackUp", {"attackUp", 1, 1}, 3, 1, {"attackUp", 3, 1}},
        {"replace keeps a longer remainder", "attackUp", {"attackUp", 3, 1}, 2, 4, {"attackUp", 3, 1}},
        {"refresh takes the new rounds even when shorter", "regen", {"regen", 3, 1}, 2, 5, {"regen", 2, 1}},
        {"stack intensity adds potency up to the cap", "poison", {"poison", 1, 2}, 4, 2, {"poison", 4, 3}},
        {"stack intensity with the record's duration", "poison", {"poison", 1, 1}, std::nullopt, 1, {"poison", 3, 2}},
        {"stack intensity never below one stack", "poison", {"poison", 2, 1}, 2, -5, {"poison", 2, 1}},
    };
    for (const auto& c : cases) {
        ServiceFixture f;
        // Guard stands in front as a bystander. The merge must find its status by id, update it in
        // place at index 1 and add no second entry.
        f.target.statuses = {{"guard", 2, 1}, c.held};
        EXPECT_TRUE(f.apply(c.id, c.duration, {.potency = c.potency})) << c.what;
        ASSERT_EQ(f.target.statuses.size(), 2u) << c.what;
        EXPECT_EQ(f.target.statuses[1], c.want) << c.what;
        EXPECT_EQ(f.target.statuses[0], (ActiveStatusEffect{"guard", 2, 1})) << c.what;
        // A merge reports the same statusApply kind as a first landing, so a reader of the steps
        // can't tell the two apart by kind.
        ASSERT_EQ(f.steps.size(), 1u);
        EXPECT_EQ(f.steps[0].kind, CombatActionKind::statusApply);
    }
}

TEST(StatusApply, FirstApplicationClampsStacksWhateverThePolicy) {
    struct Case {
        const char* id;
        int potency;
        int stacks;
    };
    // Potency becomes the starting stack count, held between 1 and the record's cap: 5 is cut to 3
    // for poison but to 1 for attackUp, and 0 or -3 is raised to 1.
    const Case cases[] = {{"poison", 5, 3}, {"poison", 0, 1}, {"attackUp", 5, 1}, {"poison", -3, 1}};
    for (const auto& c : cases) {
        ServiceFixture f;
        f.target.statuses = {{"guard", 1, 1}};
        ASSERT_TRUE(f.apply(c.id, 2, {.potency = c.potency}));
        // Guard was already held, so the new status is expected at the end of the list.
        EXPECT_EQ(f.target.statuses.back(), (ActiveStatusEffect{c.id, 2, c.stacks})) << c.id << " " << c.potency;
    }
}

TEST(StatusApply, StepCarriesSourceTargetAndMessage) {
    ServiceFixture f;
    ASSERT_TRUE(f.apply("poison", std::nullopt));
    const CombatActionStep& s = f.steps.at(0);
    EXPECT_EQ(s.actorId, "src#0");
    EXPECT_EQ(s.targetId, "player#0");
    EXPECT_EQ(s.statusId, "poison");
    // Applying a status changes no hit points, so the amount stays 0; damage is reported by the
    // tick steps.
    EXPECT_EQ(s.amount, 0);
    EXPECT_EQ(s.message, "Hero gains PPoison");
}

TEST(StatusApply, ChanceLandsAtOrBelowTheDraw) {
    struct Case {
        double chance;
        std::initializer_list<double> draws;
        bool lands;
    };
    // A status lands when the draw is at or below its chance, so 0.5 against 0.5 lands, and so
    // does 0.0 against 0.0. This differs from the boss's defend check, where an equal draw fails.
    // From a chance of 1.0 up the result is certain and no draw is taken.
    const Case cases[] = {
        {0.5, {0.5}, true}, {0.5, {0.7}, false}, {0.5, {0.5000001}, false}, {0.0, {0.0}, true},
        {1.0, {}, true},    {1.5, {}, true},     {0.5, {0.0}, true},
    };
    for (const auto& c : cases) {
        ServiceFixture f;
        f.random.queueReals(c.draws);
        EXPECT_EQ(f.apply("poison", 3, {.chance = c.chance}), c.lands) << c.chance;
        // A leftover draw would mean the service skipped one, and that would shift the outcome of
        // each later draw in a scripted fight.
        EXPECT_TRUE(f.random.drained()) << c.chance;
        ASSERT_EQ(f.steps.size(), 1u);
        if (c.lands) {
            EXPECT_EQ(f.steps[0].kind, CombatActionKind::statusApply);
        } else {
            // A resisted status still makes a step with its source and target, but its sentence
            // shows the name without the emoji and the target's statuses stay untouched.
            EXPECT_EQ(f.steps[0].kind, CombatActionKind::statusResist);
            EXPECT_EQ(f.steps[0].actorId, "src#0");
            EXPECT_EQ(f.steps[0].targetId, "player#0");
            EXPECT_EQ(f.steps[0].message, "Hero resists Poison");
            EXPECT_TRUE(f.target.statuses.empty());
        }
    }
}

TEST(StatusApply, UnknownIdDrawsNothingAndMakesNoStep) {
    ServiceFixture f;
    // A chance of 0.2 would normally need a draw. None may happen, so the registry lookup has to
    // come before the roll.
    EXPECT_FALSE(f.apply("hex", 3, {.chance = 0.2}));
    EXPECT_TRUE(f.steps.empty());
    EXPECT_TRUE(f.random.log().empty());
}

TEST(StatusApplyList, CleanseEntriesAndDrawsInListOrder) {
    ServiceFixture f;
    f.target.statuses = {{"poison", 2, 2}, {"attackUp", 1, 1}};
    // The fields are status id, duration, potency, chance and cleanse list. The first entry
    // cleanses: poison goes, while stun, which the hero lacks, makes no step.
    const std::vector<CombatEffectApplication> effects = {
        {"", std::nullopt, 1, 1.0, std::vector<std::string>{"poison", "stun"}},
        {"weak", 4, 2, 0.5, std::nullopt},
        {"hex", std::nullopt, 1, 0.1, std::nullopt},
        {"guard", std::nullopt, 1, 0.5, std::nullopt},
    };
    // The draws belong to weak and guard, as hex takes none: 0.2 is within 0.5 and lands, 0.9 is
    // above it and is resisted. If hex consumed a draw, guard would find the script empty.
    f.random.queueReals({0.2, 0.9});
    f.service.applyFromList(effects, f.random, "src#0", f.steps, f.target);
    EXPECT_EQ(kindNames(f.steps), (std::vector<std::string>{"statusExpire", "statusApply", "statusResist"}));
    EXPECT_EQ(f.random.log().size(), 2u) << "the unknown status draws nothing";
    ASSERT_EQ(f.target.statuses.size(), 2u);
    // Poison's removal leaves attackUp at index 0, and weak is appended behind it with its own 4
    // rounds and 2 stacks.
    EXPECT_EQ(f.target.statuses[1], (ActiveStatusEffect{"weak", 4, 2}));
}

TEST(StatusCleanse, RemovesNamedStatusesKeepingTheRest) {
    ServiceFixture f;
    f.target.statuses = {{"attackUp", 2, 1}, {"poison", 2, 2}, {"ghost", 1, 1}};
    // The request names ghost before poison, but the steps follow the order in which the statuses
    // are held. Stun isn't held and adds nothing.
    f.service.cleanse(f.target, {"ghost", "poison", "stun"}, f.steps);
    ASSERT_EQ(f.target.statuses.size(), 1u);
    EXPECT_EQ(f.target.statuses[0].statusId, "attackUp");
    ASSERT_EQ(f.steps.size(), 2u);
    // In the order they stood; an id the registry lacks names itself.
    EXPECT_EQ(f.steps[0].message, "Poison washed off Hero");
    EXPECT_EQ(f.steps[1].message, "ghost washed off Hero");
    EXPECT_EQ(f.steps[0].kind, CombatActionKind::statusExpire);
    // A cleanse names the bearer as both actor and target, unlike an application, which names its
    // source.
    EXPECT_EQ(f.steps[0].actorId, "player#0");
    EXPECT_EQ(f.steps[0].targetId, "player#0");

    f.steps.clear();
    // Poison is already gone, so cleansing it again must be silent.
    f.service.cleanse(f.target, {"poison"}, f.steps);
    EXPECT_TRUE(f.steps.empty());
}

TEST(StatusTick, DamageReportsTheComputedAmount) {
    ServiceFixture f;
    f.target.hp = 4;
    // Three stacks at 2 each make 6 damage against 4 hit points. Health stops at 0, while the step
    // reports the full 6 and not the 4 actually lost.
    f.target.statuses = {{"poison", 2, 3}};
    f.service.tickRoundEnd(f.target, f.steps);
    EXPECT_EQ(f.target.hp, 0);
    ASSERT_EQ(f.steps.size(), 1u);
    EXPECT_EQ(f.steps[0].kind, CombatActionKind::statusTick);
    EXPECT_EQ(f.steps[0].amount, 6);
    EXPECT_EQ(f.steps[0].message, "Hero takes 6 from PPoison");
    EXPECT_TRUE(f.target.alive) << "falling is the round's death check";
    EXPECT_EQ(f.target.statuses[0].remainingRounds, 1);
}

TEST(StatusTick, OrderOfDamageAndHealingDecidesSurvival) {
    // A private registry keeps these statuses out of the shared one. It must outlive the service
    // built from it below.
    StatusEffectRegistry registry = StatusEffectRegistry::fromSpecs({
        StatusEffectSpec::fromJson(Json::parse(R"({"id": "burn", "damage_per_stack": 5, "duration": 2})")),
        StatusEffectSpec::fromJson(Json::parse(R"({"id": "mend", "heal_per_round": 4, "duration": 2})")),
        StatusEffectSpec::fromJson(Json::parse(R"({"id": "sear", "damage_per_stack": 5, "duration": 2})")),
    });
    MessagesPtr messages = combatMessages();
    StatusEffectService service(registry, *messages);
    struct Case {
        std::vector<ActiveStatusEffect> statuses;
        int hpAfter;
    };
    const Case cases[] = {
        {{{"burn", 2, 1}, {"mend", 2, 1}}, 4},  // 3 - 5 -> 0, then +4
        {{{"mend", 2, 1}, {"burn", 2, 1}}, 0},  // 3 + 4 capped at 5, then - 5
        {{{"burn", 2, 1}, {"sear", 2, 1}}, 0},  // still standing until the death check: both bite
    };
    for (const auto& c : cases) {
        // Starts at 3 of 5, low enough for one bite to reach 0 and close enough to the maximum for
        // the heal to be cut.
        CombatActor a = heroActor(3, 10, 2, 5);
        a.statuses = c.statuses;
        std::vector<CombatActionStep> steps;
        service.tickRoundEnd(a, steps);
        EXPECT_EQ(a.hp, c.hpAfter);
        // Each status has 2 rounds, so none expires and both steps are ticks. Reaching 0 hit
        // points doesn't end the tick early.
        EXPECT_EQ(steps.size(), 2u);
    }
}

TEST(StatusTick, HealingAtFullHealthStillCountsDownAndExpires) {
    ServiceFixture f;
    // The hero is at 20 of 20, so the heal raises nothing and makes no tick step. The round still
    // counts, and the status leaves with its expiry step.
    f.target.statuses = {{"regen", 1, 1}};
    f.service.tickRoundEnd(f.target, f.steps);
    EXPECT_EQ(kindNames(f.steps), (std::vector<std::string>{"statusExpire"}));
    EXPECT_EQ(f.steps[0].message, "RRegen fades from Hero");
    EXPECT_TRUE(f.target.statuses.empty());

    f.steps.clear();
    // From 19, a heal of 3 is cut at the maximum of 20, so the step carries 1.
    f.target.hp = 19;
    f.target.statuses = {{"regen", 3, 1}};
    f.service.tickRoundEnd(f.target, f.steps);
    ASSERT_EQ(f.steps.size(), 1u);
    EXPECT_EQ(f.steps[0].amount, 1) << "the step shows the rise, not the rate";
    EXPECT_EQ(f.target.statuses[0].remainingRounds, 2);
}

TEST(StatusTick, ZeroDurationTicksOnceAndUnknownIdsDropSilently) {
    ServiceFixture f;
    // Ghost isn't in the registry and goes without a step despite its 5 rounds. Poison with 0
    // rounds still bites once for 2 before it expires, because the effect comes ahead of the
    // countdown. attackUp has nothing to tick and just loses a round.
    f.target.statuses = {{"ghost", 5, 1}, {"poison", 0, 1}, {"attackUp", 2, 1}};
    f.service.tickRoundEnd(f.target, f.steps);
    EXPECT_EQ(kindNames(f.steps), (std::vector<std::string>{"statusTick", "statusExpire"}));
    EXPECT_EQ(f.target.hp, 18);
    ASSERT_EQ(f.target.statuses.size(), 1u);
    EXPECT_EQ(f.target.statuses[0], (ActiveStatusEffect{"attackUp", 1, 1}));
}

// Issue 12: when a later status ran out, the compaction moved every status before it
// onto itself, which emptied its id: a weaken stopped counting at once and a poison
// with rounds left was dropped silently at the next tick.
TEST(StatusTick, StatusesBeforeAnExpiredOneKeepTheirIdsUntilEachRunsOut) {
    struct Case {
        const char* what;
        std::vector<ActiveStatusEffect> statuses;
        std::vector<std::string> firstRound;  // steps of the first tick, in list order
    };
    // Both rows hold the same statuses, so the totals match and only the list order differs. Steps
    // follow that order: poison's tick comes before or after the expiry of attackUp, while weak
    // makes no step until it runs out.
    const Case cases[] = {
        {"the last one expires first",
         {{"weak", 3, 1}, {"poison", 3, 1}, {"attackUp", 1, 1}},
         {"statusTick", "statusExpire"}},
        {"the middle one expires first",
         {{"weak", 3, 1}, {"attackUp", 1, 1}, {"poison", 3, 1}},
         {"statusExpire", "statusTick"}},
    };
    for (const auto& c : cases) {
        ServiceFixture f;
        f.target = heroActor(20, 10, 2, 20);
        f.target.statuses = c.statuses;
        EXPECT_EQ(CombatStats::effectiveAttack(f.target, f.registry), 9) << c.what << ": 10 - 3 + 2";

        // Round 1: the poison bites, the might runs out; weaken and poison stay.
        f.service.tickRoundEnd(f.target, f.steps);
        EXPECT_EQ(kindNames(f.steps), c.firstRound) << c.what;
        ASSERT_EQ(f.target.statuses.size(), 2u) << c.what;
        EXPECT_EQ(f.target.statuses[0], (ActiveStatusEffect{"weak", 2, 1})) << c.what;
        EXPECT_EQ(f.target.statuses[1], (ActiveStatusEffect{"poison", 2, 1})) << c.what;
        // 10 - 3 is 7, since the +2 of attackUp left with it. A weaken that lost its id would no
        // longer be found in the registry, and this would read 10.
        EXPECT_EQ(CombatStats::effectiveAttack(f.target, f.registry), 7) << c.what << ": the weaken still counts";
        EXPECT_EQ(f.target.hp, 18) << c.what;

        // Round 2: the poison still ticks; nothing is dropped as unknown.
        f.steps.clear();
        f.service.tickRoundEnd(f.target, f.steps);
        EXPECT_EQ(kindNames(f.steps), (std::vector<std::string>{"statusTick"})) << c.what;
        ASSERT_EQ(f.steps.size(), 1u);
        // Checking the id and not just the kind shows that the surviving entry is still poison.
        EXPECT_EQ(f.steps[0].statusId, "poison") << c.what;
        EXPECT_EQ(f.target.hp, 16) << c.what;
        ASSERT_EQ(f.target.statuses.size(), 2u) << c.what;
        EXPECT_EQ(CombatStats::effectiveAttack(f.target, f.registry), 7) << c.what;

        // Round 3: the last bite, then both run out with their own expiry steps.
        f.steps.clear();
        f.service.tickRoundEnd(f.target, f.steps);
        // Weak stands first, so its expiry comes first. Poison then bites before it expires, which
        // gives it three bites in all and takes health from 20 to 14.
        EXPECT_EQ(kindNames(f.steps), (std::vector<std::string>{"statusExpire", "statusTick", "statusExpire"}))
            << c.what;
        ASSERT_EQ(f.steps.size(), 3u);
        EXPECT_EQ(f.steps[0].statusId, "weak") << c.what;
        EXPECT_EQ(f.steps[0].message, "WWeak fades from Hero") << c.what;
        EXPECT_EQ(f.steps[2].statusId, "poison") << c.what;
        EXPECT_EQ(f.steps[2].message, "PPoison fades from Hero") << c.what;
        EXPECT_EQ(f.target.hp, 14) << c.what;
        EXPECT_TRUE(f.target.statuses.empty()) << c.what;
        // With no status left, attack is back at the base of 10, as the deltas are worked out from
        // the held statuses and never written into the actor.
        EXPECT_EQ(CombatStats::effectiveAttack(f.target, f.registry), 10) << c.what;
    }
}

// The same compaction with a status that runs out at the front and at the back at once:
// the one between them moves down with its id intact.
TEST(StatusTick, CompactionAroundSeveralExpiriesKeepsTheSurvivorsInOrder) {
    ServiceFixture f;
    // attackUp, guard and stun end in this tick, so weak moves from index 1 to 0 and poison from 3
    // to 1. Their differing rounds and stacks would expose a mixed-up entry.
    f.target.statuses = {{"attackUp", 1, 1}, {"weak", 2, 2}, {"guard", 1, 1}, {"poison", 4, 1}, {"stun", 1, 1}};
    f.service.tickRoundEnd(f.target, f.steps);
    ASSERT_EQ(f.target.statuses.size(), 2u);
    EXPECT_EQ(f.target.statuses[0], (ActiveStatusEffect{"weak", 1, 2}));
    EXPECT_EQ(f.target.statuses[1], (ActiveStatusEffect{"poison", 3, 1}));
}

TEST(CombatStatsValues, DeltasTimesStacksUnclampedButSaturated) {
    StatusEffectRegistry registry = combatStatuses();
    CombatActor a = heroActor(20, 4, 1, 20);
    // Each delta is multiplied by its stacks: attack is 4 - 3 * 2 = -2 and may go below zero,
    // defence is 1 + 2 = 3. Ghost has 9 stacks but no record, so it counts for nothing.
    a.statuses = {{"weak", 2, 2}, {"guard", 2, 1}, {"ghost", 2, 9}};
    EXPECT_EQ(CombatStats::effectiveAttack(a, registry), -2);
    EXPECT_EQ(CombatStats::effectiveDefense(a, registry), 3);
    EXPECT_FALSE(CombatStats::isStunned(a, registry));
    // Being stunned depends on a held status whose record skips the action, so adding the entry is
    // enough.
    a.statuses.push_back({"stun", 1, 1});
    EXPECT_TRUE(CombatStats::isStunned(a, registry));

    const int big = std::numeric_limits<int>::max();
    StatusEffectSpec huge;
    huge.id = "huge";
    // One delta times its stacks comes to about 4.6e18, far beyond int. The second status doubles
    // that, so both the products and their sum must be held in range.
    huge.attackDelta = big;
    huge.maxStacks = big;
    StatusEffectSpec huger = huge;
    // The copy needs its own id so that both records can be looked up and both contribute.
    huger.id = "huger";
    StatusEffectRegistry extreme = StatusEffectRegistry::fromSpecs({huge, huger});
    CombatActor b = heroActor(20, big, 1, 20);
    b.statuses = {{"huge", 1, big}, {"huger", 1, big}};
    EXPECT_EQ(CombatStats::effectiveAttack(b, extreme), big) << "sums saturate instead of wrapping";
}
