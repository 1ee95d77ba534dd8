#pragma once
// The whole-number counters of a game (turns, score, gold, hit points, the cycle
// number). Every change is computed in 64 bits and held inside the counter's range,
// so no rule can overflow an int whatever a save brought in.
#include <cstdint>
#include <limits>

namespace vorn::counters {

inline constexpr std::int64_t kIntMin = std::numeric_limits<int>::min();
inline constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();

// The highest value a save may bring in for any counter: far enough below the int
// limit that no game reaches it and every single change the rules make stays exact.
inline constexpr int kSaveCeiling = 1'000'000'000;

// v held within lo..hi (lo when the bounds cross).
constexpr int clamp(std::int64_t v, std::int64_t lo, std::int64_t hi) {
    if (v > hi) v = hi;
    if (v < lo) v = lo;
    return static_cast<int>(v);
}

// value + delta, computed wide and held within lo..hi (by default the int range).
constexpr int add(int value, std::int64_t delta, std::int64_t lo = kIntMin, std::int64_t hi = kIntMax) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(static_cast<std::int64_t>(value), delta, &sum)) {
        sum = delta > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return clamp(sum, lo, hi);
}

// A counter that the rules never let fall below zero (turns, score, gold, the cycle).
constexpr int addNonNegative(int value, std::int64_t delta) { return add(value, delta, 0, kIntMax); }

}  // namespace vorn::counters
