/*
 * Turns a meter reading into a damage multiplier and applies it to a blow.
 */
#include "domain/combat/combat_charge_power.h"

#include <cmath>

#include "domain/combat/combat_types.h"

namespace vorn {

ChargeBand CombatChargePower::band(double power) {
    const double p = std::isnan(power) ? 0.0 : combat::totalClamp(power, 0.0, 1.0);
    if (p >= kPerfectFrom) return {true, kPerfectMultiplier};
    return {false, kNormalMultiplier};
}

// From damage 10, a power of 0.92 gives 40 and 0.91 gives 20.
int CombatChargePower::applyToDamage(int damage, double power) {
    return combat::clampDamage(double(damage) * band(power).multiplier);
}

}  // namespace vorn
