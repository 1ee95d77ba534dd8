#pragma once
// How fast the timing meter sweeps: the stronger the hero against its target, the
// shorter the sweep (equal strength gives 1700 ms).
#include <chrono>

namespace vorn {

class CombatChargeTempo {
public:
    static constexpr int kPowerMin = 1;
    static constexpr int kPowerMax = 99999;
    static constexpr int kHpCountedUpTo = 99999;
    static constexpr double kBaseMs = 1700.0;
    static constexpr int kMinMs = 1100;
    static constexpr int kMaxMs = 3000;

    // attack + defence + hit points (hit points counted within 0..99999), within 1..99999.
    static int combatPower(int attack, int defense, int hp);
    static std::chrono::milliseconds sweepDuration(int targetPower, int heroPower);
    static std::chrono::milliseconds sweepDurationForStats(int targetAttack, int targetDefense, int targetHp,
                                                           int heroAttack, int heroDefense, int heroHp);
};

}  // namespace vorn
