#pragma once
// The enumerations of a fight and the arithmetic helpers every combat rule shares.
// The combat screen and the sound service select by the index of CombatActionKind,
// so the order of every enumeration here is part of their contract.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "support/clamp.h"

namespace vorn {

enum class CombatSide { ally, enemy };
enum class CombatPhase { command, resolving, finished };
enum class CombatOutcome { victory, defeat, fled };
enum class CombatCommandType { attack, skill, item, defend, flee };

// `miss` keeps its index for the screen and the sounds; no rule makes a step of it
// (a miss is an attack step with amount 0).
enum class CombatActionKind {
    attack,
    skill,
    heal,
    defend,
    fleeAttempt,
    fleeSuccess,
    fleeFail,
    miss,
    death,
    statusApply,
    statusTick,
    statusExpire,
    statusResist,
    actionSkipped,
};
inline constexpr std::size_t kCombatActionKindCount = 14;

std::string_view name(CombatSide v);
std::string_view name(CombatPhase v);
std::string_view name(CombatOutcome v);
std::string_view name(CombatCommandType v);
std::string_view name(CombatActionKind v);

namespace combat {

// Damage after each clamping stage stays in this range.
inline constexpr int kMinDamage = 1;
inline constexpr int kMaxDamage = 999;

// The project's total clamp (lo > hi gives lo), under the name the combat rules use.
using vorn::totalClamp;

// Wide sums narrowed back to int without wrapping.
constexpr int saturate(std::int64_t v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// a + b, held at the int64 bounds instead of wrapping.
constexpr std::int64_t addSaturating(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    if (__builtin_add_overflow(a, b, &out)) {
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return out;
}

constexpr int clampDamage(std::int64_t v) {
    return static_cast<int>(totalClamp<std::int64_t>(v, kMinDamage, kMaxDamage));
}

// Real-valued damage (after a multiplier) truncated toward zero, then kept in 1..999.
// Anything that is not a number counts as the lowest damage.
inline int clampDamage(double v) {
    if (std::isnan(v)) return kMinDamage;
    return static_cast<int>(totalClamp(std::trunc(v), double(kMinDamage), double(kMaxDamage)));
}

// floor(r × n) kept inside a list of n > 0 entries, whatever the draw.
inline std::size_t drawIndex(double r, std::size_t n) {
    const double last = double(n) - 1.0;
    const double i = std::floor(r * double(n));
    if (std::isnan(i)) return 0;
    return static_cast<std::size_t>(totalClamp(i, 0.0, last));
}

// Hit points after a change of `delta`, kept within 0..maxHp.
constexpr int shiftedHp(int hp, std::int64_t delta, int maxHp) {
    return static_cast<int>(totalClamp<std::int64_t>(std::int64_t(hp) + delta, 0, std::max(0, maxHp)));
}

}  // namespace combat
}  // namespace vorn
