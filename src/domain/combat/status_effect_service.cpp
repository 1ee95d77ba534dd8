/*
 * Puts statuses on actors, merges repeats, removes them, ticks them at round end and derives
 * attack, defence and stun from what an actor holds. An actor stores just id, rounds and stacks;
 * the rules are looked up in the registry at the moment of use. Applying merges into an entry
 * already held under the same id, and the clamped stack count later scales tick damage and stat
 * deltas. Outcomes are appended as steps to the caller's list, except that the tick drops a status
 * without a record silently.
 */
#include "domain/combat/status_effect_service.h"

#include <algorithm>
#include <cstdint>

#include "domain/combat/combat_types.h"

namespace vorn {

namespace {

// Works in 64 bits so that a sum of stacks and potency cannot overflow before the clamp; the
// result lies in 1..maxStacks, which relies on maxStacks being at least 1.
int clampStacks(std::int64_t stacks, int maxStacks) {
    return static_cast<int>(combat::totalClamp<std::int64_t>(stacks, 1, maxStacks));
}

CombatActionStep statusStep(CombatActionKind kind, const std::string& actorId, const std::string& targetId,
                            int amount, std::string message, const std::string& statusId) {
    CombatActionStep step;
    step.kind = kind;
    step.actorId = actorId;
    step.targetId = targetId;
    step.amount = amount;
    step.message = std::move(message);
    step.statusId = statusId;
    return step;
}

}  // namespace

bool StatusEffectService::applyEffect(CombatActor& target, const std::string& statusId, const std::string& sourceId,
                                      std::vector<CombatActionStep>& steps, CombatRandom& random,
                                      std::optional<int> duration, StatusApplyOptions options) const {
    const StatusEffectSpec* spec = registry.spec(statusId);
    if (!spec) return false;

    // A chance of 1 or more takes no draw, so sure effects leave the random sequence where it was.
    if (options.chance < 1.0) {
        const double roll = random.nextDouble();
        // With a chance of 0.25, a draw of 0.25 lands and 0.26 is resisted. A resist leaves the
        // target's statuses as they were.
        if (roll > options.chance) {
            steps.push_back(statusStep(CombatActionKind::statusResist, sourceId, target.instanceId, 0,
                                       messages.statusResist(target.nameArg(), spec->name), statusId));
            return false;
        }
    }

    const int rounds = duration.value_or(spec->duration);
    auto held = std::find_if(target.statuses.begin(), target.statuses.end(),
                             [&](const ActiveStatusEffect& s) { return s.statusId == statusId; });
    if (held == target.statuses.end()) {
        // A first application also obeys the stack limit: potency 5 under a maximum of 3 starts
        // with 3 stacks, potency 0 with 1.
        target.statuses.push_back({statusId, rounds, clampStacks(options.potency, spec->maxStacks)});
    } else {
        switch (spec->stackPolicy) {
            case StatusStackPolicy::replace:
                // Despite its name this policy never shortens a status and leaves the stacks
                // alone: with 4 rounds left, a new 3 keeps 4; with 2 left it becomes 3.
                held->remainingRounds = std::max(held->remainingRounds, rounds);
                break;
            case StatusStackPolicy::refreshDuration:
                // Takes the new length even when it is shorter: 4 rounds left and a new 3 gives 3.
                // Potency is ignored.
                held->remainingRounds = rounds;
                break;
            case StatusStackPolicy::stackIntensity:
                held->stacks = clampStacks(std::int64_t(held->stacks) + options.potency, spec->maxStacks);
                held->remainingRounds = rounds;
                break;
        }
    }

    steps.push_back(statusStep(CombatActionKind::statusApply, sourceId, target.instanceId, 0,
                               messages.statusApply(target.nameArg(), spec->emoji, spec->name), statusId));
    return true;
}

void StatusEffectService::applyFromList(const std::vector<CombatEffectApplication>& effects, CombatRandom& random,
                                        const std::string& sourceId, std::vector<CombatActionStep>& steps,
                                        CombatActor& target) const {
    for (const auto& effect : effects) {
        // The cleanse list wins when an entry has both; its effect id, potency and chance are then
        // not read, and no draw is made.
        if (effect.cleanse) {
            cleanse(target, *effect.cleanse, steps);
        } else {
            applyEffect(target, effect.effectId, sourceId, steps, random, effect.duration,
                        {.potency = effect.potency, .chance = effect.chance});
        }
    }
}

void StatusEffectService::cleanse(CombatActor& target, const std::vector<std::string>& statusIds,
                                  std::vector<CombatActionStep>& steps) const {
    std::vector<ActiveStatusEffect> kept;
    std::vector<std::string> removed;
    for (auto& s : target.statuses) {
        if (std::find(statusIds.begin(), statusIds.end(), s.statusId) != statusIds.end()) {
            removed.push_back(s.statusId);
        } else {
            kept.push_back(std::move(s));
        }
    }
    if (removed.empty()) return;
    target.statuses = std::move(kept);
    for (const auto& id : removed) {
        const StatusEffectSpec* spec = registry.spec(id);
        const std::string& effectName = spec ? spec->name : id;
        steps.push_back(statusStep(CombatActionKind::statusExpire, target.instanceId, target.instanceId, 0,
                                   messages.msg("status_cleanse",
                                                {{"target", target.nameArg()}, {"effect", effectName}}),
                                   id));
    }
}

void StatusEffectService::tickRoundEnd(CombatActor& actor, std::vector<CombatActionStep>& steps) const {
    bool anyRemoved = false;
    std::vector<bool> remove(actor.statuses.size(), false);
    for (std::size_t i = 0; i < actor.statuses.size(); ++i) {
        ActiveStatusEffect& s = actor.statuses[i];
        const StatusEffectSpec* spec = registry.spec(s.statusId);
        // Without a record there is nothing to apply and no name to show, so the entry goes
        // without a step.
        if (!spec) {
            remove[i] = anyRemoved = true;
            continue;
        }
        if (spec->damagePerStack > 0 && actor.alive) {
            // Damage scales with the stacks, 4 per stack at 3 stacks being 12. The step reports
            // this full amount even when the actor had fewer hit points left.
            const int damage = combat::saturate(std::int64_t(spec->damagePerStack) * s.stacks);
            actor.hp = combat::shiftedHp(actor.hp, -std::int64_t(damage), actor.maxHp);
            steps.push_back(statusStep(CombatActionKind::statusTick, actor.instanceId, actor.instanceId, damage,
                                       messages.msg("status_tick_damage", {{"name", actor.nameArg()},
                                                                           {"emoji", spec->emoji},
                                                                           {"effect", spec->name},
                                                                           {"damage", damage}}),
                                       s.statusId));
        }
        // Healing runs after this status's damage and tests the alive flag, which nothing here
        // clears, so an actor brought to 0 can still be healed in the same tick.
        if (spec->healPerRound > 0 && actor.alive) {
            const int before = actor.hp;
            actor.hp = combat::shiftedHp(actor.hp, spec->healPerRound, actor.maxHp);
            if (actor.hp > before) {
                const int gain = actor.hp - before;
                steps.push_back(statusStep(CombatActionKind::statusTick, actor.instanceId, actor.instanceId, gain,
                                           messages.msg("status_tick_heal", {{"name", actor.nameArg()},
                                                                             {"emoji", spec->emoji},
                                                                             {"effect", spec->name},
                                                                             {"amount", gain}}),
                                           s.statusId));
            }
        }
        // The countdown follows the effects, so a status with 1 round left acts once more and
        // expires in this same tick.
        s.remainingRounds = combat::saturate(std::int64_t(s.remainingRounds) - 1);
        if (s.remainingRounds <= 0) {
            remove[i] = anyRemoved = true;
            steps.push_back(statusStep(
                CombatActionKind::statusExpire, actor.instanceId, actor.instanceId, 0,
                messages.msg("status_expire",
                             {{"name", actor.nameArg()}, {"emoji", spec->emoji}, {"effect", spec->name}}),
                s.statusId));
        }
    }
    if (!anyRemoved) return;
    // Compaction in place: an entry that stays where it is must not be moved onto
    // itself (a self-move empties its id, and the status would stop counting).
    std::size_t out = 0;
    // With the marks keep, drop, keep, entry 2 moves to slot 1 and out ends at 2, the new size;
    // the order of survivors is kept.
    for (std::size_t i = 0; i < actor.statuses.size(); ++i) {
        if (remove[i]) continue;
        if (out != i) actor.statuses[out] = std::move(actor.statuses[i]);
        ++out;
    }
    actor.statuses.resize(out);
}

namespace {

// Adds delta times stacks for each status with a record: base 10 and a delta of -2 at 3 stacks
// give 4.
template <class Delta>
int withDeltas(const CombatActor& actor, int base, const StatusEffectRegistry& registry, Delta delta) {
    std::int64_t sum = base;
    for (const auto& s : actor.statuses) {
        if (const StatusEffectSpec* spec = registry.spec(s.statusId)) {
            sum = combat::addSaturating(sum, std::int64_t(delta(*spec)) * s.stacks);
        }
    }
    return combat::saturate(sum);
}

}  // namespace

int CombatStats::effectiveAttack(const CombatActor& actor, const StatusEffectRegistry& registry) {
    return withDeltas(actor, actor.attack, registry, [](const StatusEffectSpec& s) { return s.attackDelta; });
}

int CombatStats::effectiveDefense(const CombatActor& actor, const StatusEffectRegistry& registry) {
    return withDeltas(actor, actor.defense, registry, [](const StatusEffectSpec& s) { return s.defenseDelta; });
}

// One skipping status is enough; stacks and remaining rounds are not looked at, so a status binds
// until its entry is removed.
bool CombatStats::isStunned(const CombatActor& actor, const StatusEffectRegistry& registry) {
    for (const auto& s : actor.statuses) {
        const StatusEffectSpec* spec = registry.spec(s.statusId);
        if (spec && spec->skipAction) return true;
    }
    return false;
}

}  // namespace vorn
