/*
 * Builds the actors of a fight from session data and later writes the allies' state back. build
 * places the hero first, then the companions able to fight, then the monsters, and folds equipment
 * bonuses and counter rules into attack and defence. syncAllyHpToSession finds each companion
 * again by its base id, and returns only hit points and charges, so those combat totals never leak
 * into the session's records.
 */
#include "domain/combat/combat_encounter_factory.h"

#include <cstdint>
#include <unordered_map>

#include "domain/combat/combat_types.h"

namespace vorn {

CombatEncounter CombatEncounterFactory::build(const CombatEncounterInput& input, const GameMessages& messages) {
    std::vector<CombatActor> allies;
    allies.reserve(kMaxAllies);
    // The hero takes the first slot without a check, which leaves three for companions.
    allies.emplace_back(kHeroInstanceId, kHeroBaseId, CombatSide::ally, messages.playerName(), input.heroMaxHp,
                        input.heroHp, input.heroAttack,
                        CombatActorOptions{.emoji = kHeroEmoji,
                                           .defense = input.heroDefense,
                                           .speed = input.heroSpeed,
                                           .isHero = true,
                                           .commandOrder = 0,
                                           .skillChargeMax = input.heroSkillChargeMax,
                                           .skillCharges = input.heroSkillCharges});

    int order = 1;
    for (const CompanionState& c : input.party) {
        if (allies.size() >= kMaxAllies) break;
        // Companions skipped here use up neither a slot nor a command order number.
        if (!c.recruited || c.hp <= 0) continue;
        const CompanionBonus bonus = c.getBonus();
        allies.emplace_back(c.id + "#0", c.id, CombatSide::ally, c.name, c.maxHp, c.hp,
                            combat::saturate(std::int64_t(c.atk) + bonus.dmg),
                            CombatActorOptions{.emoji = c.emoji,
                                               .defense = combat::saturate(std::int64_t(c.defense) + bonus.def),
                                               .speed = c.speed,
                                               .role = c.role,
                                               .commandOrder = order,
                                               .skillChargeMax = c.skillChargeMax,
                                               .skillCharges = c.skillCharges});
        ++order;
    }

    std::vector<CombatActor> enemies;
    enemies.reserve(kMaxEnemies);
    std::unordered_map<std::string, int> seen;
    for (const MonsterState& m : input.monsters) {
        if (enemies.size() >= kMaxEnemies) break;
        // Counts per monster id, starting at 0: rat, wolf, rat become rat#0, wolf#0 and rat#1.
        // This keeps two monsters of one kind apart.
        const int ordinal = seen[m.id]++;
        std::int64_t attack = m.attack;
        std::int64_t defense = m.defense;
        if (m.combatRules) {
            // Only the extra attack and defence are fixed here, once for the whole fight. The
            // engine looks up the miss chance, damage multipliers and regeneration when it needs
            // them.
            const CombatRuleModifiers& mods = m.combatRules->modifiersFor(input.ownedItemIds);
            attack += mods.extraAtk;
            defense += mods.extraDef;
        }
        enemies.emplace_back(m.id + "#" + std::to_string(ordinal), m.id, CombatSide::enemy, m.name, m.maxHp, m.hp,
                             combat::saturate(attack),
                             CombatActorOptions{.emoji = m.emoji,
                                                .defense = combat::saturate(defense),
                                                .speed = m.speed,
                                                .aiType = m.aiType,
                                                .commandOrder = ordinal,
                                                .thing = m.thing});
    }

    return CombatEncounter(std::move(allies), std::move(enemies), input.ownedItemIds);
}

void CombatEncounterFactory::syncAllyHpToSession(const CombatEncounter& encounter, HeroCombatState& hero,
                                                 CompanionTable& companions) {
    for (const CombatActor& a : encounter.allies) {
        if (a.isHero) {
            hero = {a.hp, a.skillCharges, a.skillChargeMax};
        } else if (CompanionState* c = companions.find(a.baseId)) {
            // A companion at 0 hit points is stored as such, and build leaves it out for as long
            // as that stays so.
            c->hp = a.hp;
            c->skillCharges = a.skillCharges;
            c->skillChargeMax = a.skillChargeMax;
        }
    }
}

}  // namespace vorn
