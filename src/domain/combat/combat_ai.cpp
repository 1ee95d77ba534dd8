/*
 * Chooses an enemy's order for the round by its decision rule. pickCommand gathers the living
 * allies once and passes that list to the rule's helper; the helpers read its front without
 * checking, relying on the early return for an empty list. Draws come from the caller's random
 * source, and how many are used depends on the rule and its result.
 */
#include "domain/combat/combat_ai.h"

#include <algorithm>

#include "domain/combat/combat_types.h"

namespace vorn {

CombatCommand CombatAi::pickCommand(const CombatActor& actor, const CombatEncounter& encounter,
                                    CombatRandom& random) const {
    const auto allies = encounter.livingAllies();
    if (allies.empty() || !encounter.anyEnemyAlive()) return CombatCommand::defend();
    switch (actor.aiType) {
        case EnemyAiType::boss: return _bossCommand(actor, allies, random);
        case EnemyAiType::lowHpTarget: return _lowHpTargetCommand(allies);
        case EnemyAiType::normal: break;
    }
    return _normalCommand(allies, random);
}

CombatCommand CombatAi::_normalCommand(const std::vector<const CombatActor*>& livingAllies, CombatRandom& random) {
    // A first draw of 0.7 takes the front ally; 0.2 leads to a second draw over the whole list,
    // front ally included.
    if (random.nextDouble() >= kNormalFirstAllyFrom) return CombatCommand::attack(livingAllies.front()->instanceId);
    const std::size_t index = combat::drawIndex(random.nextDouble(), livingAllies.size());
    return CombatCommand::attack(livingAllies[index]->instanceId);
}

CombatCommand CombatAi::_lowHpTargetCommand(const std::vector<const CombatActor*>& livingAllies) {
    // The first of the weakest in ally order: min_element keeps the earliest of equals.
    const auto weakest = std::min_element(livingAllies.begin(), livingAllies.end(),
                                          [](const CombatActor* a, const CombatActor* b) { return a->hp < b->hp; });
    return CombatCommand::attack((*weakest)->instanceId);
}

CombatCommand CombatAi::_bossCommand(const CombatActor& actor, const std::vector<const CombatActor*>& livingAllies,
                                     CombatRandom& random) {
    // Strictly below: with a maximum of 100, 34 counts as wounded and 35 does not.
    const bool wounded = double(actor.hp) < double(actor.maxHp) * kBossWoundedBelow;
    // An unwounded boss uses no draw.
    if (wounded && random.nextDouble() < kBossDefendBelow) return CombatCommand::defend();
    for (const CombatActor* a : livingAllies) {
        if (a->isHero) return CombatCommand::attack(a->instanceId);
    }
    return CombatCommand::attack(livingAllies.front()->instanceId);
}

}  // namespace vorn
