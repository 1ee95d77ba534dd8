#pragma once
// The title screen's size rules, from the interface scale of the widget's
// media scope (the 16:9 box inside the scaffold, else the window).
#include <algorithm>

#include "ui/layout/landscape_layout.h"

namespace vorn {

struct HomeConstants {
    static double spFor(const QWidget* w, double x) { return x * LandscapeLayout::uiScaleOf(w); }
    static double closeButtonSizeFor(const QWidget* w) { return LandscapeLayout::minTouch(w, 44); }
    static double buttonWidthFor(const QWidget* w) { return LandscapeLayout::minTouch(w, 216); }
    static double heroSizeForScale(double s) { return 196 * s * 1.7; }
    static double heroNudgeDownForScale(double s) { return 196 * s * 0.18; }
    static double heroSizeFor(const QWidget* w) { return heroSizeForScale(LandscapeLayout::uiScaleOf(w)); }
    // The smallest the column's small print and its buttons' faces go, however
    // far a small or tall window shrinks the column: below them the hint is a
    // smudge and the button's label and sub-label no longer fit between its rules.
    static constexpr double leastTaglineSize = 9;
    static constexpr double leastHintSize = 8;
    static constexpr double leastButtonHeight = LandscapeLayout::minTouchSize;
    static double heroNudgeDownFor(const QWidget* w) { return heroNudgeDownForScale(LandscapeLayout::uiScaleOf(w)); }
};

}  // namespace vorn
