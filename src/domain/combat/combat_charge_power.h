#pragma once
// The power bands of the hero's timed strike: where the player stopped the meter
// (0..1) decides the damage multiplier.
namespace vorn {

struct ChargeBand {
    bool perfect = false;
    double multiplier = 2.0;
    friend bool operator==(const ChargeBand&, const ChargeBand&) = default;
};

class CombatChargePower {
public:
    static constexpr double kPerfectFrom = 0.92;
    static constexpr double kPerfectMultiplier = 4.0;
    static constexpr double kNormalMultiplier = 2.0;
    // Used when a skill order carries no meter result.
    static constexpr double kDefaultPower = 0.5;

    // The power is clamped to 0..1 first; anything that is not a number counts as 0.
    static ChargeBand band(double power);
    // damage × the band's multiplier, truncated, within 1..999.
    static int applyToDamage(int damage, double power);
};

}  // namespace vorn
