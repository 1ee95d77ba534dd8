/*
 * Turns the stats of hero and target into a sweep time: each side's stats are summed to one power,
 * and the base time is divided by the ratio of the two.
 */
#include "domain/combat/combat_charge_tempo.h"

#include <cmath>
#include <cstdint>

#include "domain/combat/combat_types.h"

namespace vorn {

int CombatChargeTempo::combatPower(int attack, int defense, int hp) {
    // Summed in 64 bits so that large stats cannot overflow before the clamp.
    const std::int64_t sum =
        std::int64_t(attack) + defense + combat::totalClamp(hp, 0, kHpCountedUpTo);
    return static_cast<int>(combat::totalClamp<std::int64_t>(sum, kPowerMin, kPowerMax));
}

std::chrono::milliseconds CombatChargeTempo::sweepDuration(int targetPower, int heroPower) {
    const int t = combat::totalClamp(targetPower, kPowerMin, kPowerMax);
    double x = double(heroPower) / double(t);
    // A hero power of 0 or less ends at the 3000 ms limit. Hero 100 against target 80 gives 1.25,
    // so 1360 ms.
    if (!(x > 0.0)) x = 0.01;
    // std::round takes halves away from zero.
    const double ms = combat::totalClamp(std::round(kBaseMs / x), double(kMinMs), double(kMaxMs));
    return std::chrono::milliseconds(static_cast<long long>(ms));
}

std::chrono::milliseconds CombatChargeTempo::sweepDurationForStats(int targetAttack, int targetDefense,
                                                                  int targetHp, int heroAttack, int heroDefense,
                                                                  int heroHp) {
    const int hero = combatPower(heroAttack, heroDefense, heroHp);
    const int target = combatPower(targetAttack, targetDefense, targetHp);
    return sweepDuration(target, hero);
}

}  // namespace vorn
