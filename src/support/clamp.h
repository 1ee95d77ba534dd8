#pragma once
// Clamping where the bounds come from data or layout: std::clamp is undefined
// when lo > hi, this one is total (lo wins), which is what a box that is too
// small for its minimum wants.
#include <algorithm>

namespace vorn {

template <class T>
constexpr T totalClamp(T x, T lo, T hi) {
    return std::max(lo, std::min(x, hi));
}

}  // namespace vorn
