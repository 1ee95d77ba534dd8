/*
 * Sets up a combatant with hit points and skill charges forced into range, keeps the charges
 * between 0 and skillChargeMax as they are spent and restored, and finds a status by its id.
 */
#include "domain/combat/combat_actor.h"

#include <cstdint>
#include <utility>

namespace vorn {

// The clamps read the members maxHp and skillChargeMax, so those must be declared before hp and
// skillCharges. hp 30 with maxHp 20 starts at 20; charges left unset start full.
CombatActor::CombatActor(std::string instanceId_, std::string baseId_, CombatSide side_, std::string name_,
                         int maxHp_, int hp_, int attack_, CombatActorOptions options)
    : instanceId(std::move(instanceId_)),
      baseId(std::move(baseId_)),
      side(side_),
      name(std::move(name_)),
      emoji(std::move(options.emoji)),
      maxHp(std::max(0, maxHp_)),
      hp(combat::totalClamp(hp_, 0, maxHp)),
      attack(attack_),
      defense(options.defense),
      speed(options.speed),
      isHero(options.isHero),
      role(options.role),
      aiType(options.aiType),
      commandOrder(options.commandOrder),
      skillChargeMax(std::max(0, options.skillChargeMax)),
      skillCharges(combat::totalClamp(options.skillCharges.value_or(skillChargeMax), 0, skillChargeMax)),
      thing(options.thing) {}

bool CombatActor::trySpendSkillCharge() {
    if (skillCharges < 1) return false;
    --skillCharges;
    return true;
}

void CombatActor::restoreSkillCharges(int n) {
    if (n <= 0 || skillChargeMax <= 0) return;
    // Added in 64 bits, so a huge n cannot overflow before the clamp.
    skillCharges = static_cast<int>(
        combat::totalClamp<std::int64_t>(std::int64_t(skillCharges) + n, 0, skillChargeMax));
}

// Points into `statuses`, so it must not be kept across a change to that list; null when no entry
// matches.
const ActiveStatusEffect* CombatActor::status(const std::string& statusId) const {
    for (const auto& s : statuses) {
        if (s.statusId == statusId) return &s;
    }
    return nullptr;
}

}  // namespace vorn
