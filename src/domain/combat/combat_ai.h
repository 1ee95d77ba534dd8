#pragma once
// How an enemy chooses its order for a round, by its decision rule. Enemies only
// attack or defend; they never use skills, items or flight.
#include <vector>

#include "domain/combat/combat_actor.h"
#include "domain/combat/combat_command.h"
#include "domain/combat/combat_encounter.h"
#include "domain/combat/combat_random.h"

namespace vorn {

class CombatAi {
public:
    static constexpr double kNormalFirstAllyFrom = 0.5;   // draw at or above: the first living ally
    static constexpr double kBossWoundedBelow = 0.35;     // of its maximum hit points
    static constexpr double kBossDefendBelow = 0.35;      // draw when wounded

    // Defends when either side has nobody standing (and draws nothing then).
    CombatCommand pickCommand(const CombatActor& actor, const CombatEncounter& encounter, CombatRandom& random) const;

private:
    static CombatCommand _normalCommand(const std::vector<const CombatActor*>& livingAllies, CombatRandom& random);
    static CombatCommand _lowHpTargetCommand(const std::vector<const CombatActor*>& livingAllies);
    static CombatCommand _bossCommand(const CombatActor& actor, const std::vector<const CombatActor*>& livingAllies,
                                      CombatRandom& random);
};

}  // namespace vorn
