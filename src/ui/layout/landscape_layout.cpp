/*
 * Turns widths and heights into one interface scale and the sizes built on it. The pure rules work
 * on plain numbers; the widget forms climb the parent chain to a marked scope or the window and
 * pass what they measure to those rules. Two dynamic properties on the scope widget carry the
 * shared state, so a widget has to sit in its final parent chain before it is measured. The
 * exploration sizes are then mostly a base length times that scale.
 */
#include "ui/layout/landscape_layout.h"

#include <algorithm>
#include <cmath>

#include <QVariant>
#include <QWidget>

#include "support/clamp.h"

namespace vorn {

namespace {
constexpr const char* kMediaScopeProperty = "vornMediaScope";
constexpr const char* kScaleHeightProperty = "vornScaleHeight";
}

int px(double logical) { return static_cast<int>(std::lround(logical)); }

double LandscapeLayout::uiScaleForHeight(double h) {
    // Written as a negation so that NaN gets the neutral scale along with zero and negative
    // heights.
    if (!(h > 0)) return 1.0;
    const double s = h / referenceHeight;
    // The floor depends on the height: 480 gives 0.667 and is raised to 0.75, while 400 gives
    // 0.556 and keeps it. At the top, 1080 gives 1.5 and is held at 1.25.
    return h >= 480 ? totalClamp(s, 0.75, 1.25) : totalClamp(s, 0.55, 1.25);
}

double LandscapeLayout::usableHeight(QSizeF size, QMarginsF insets) {
    return totalClamp(size.height() - insets.top() - insets.bottom(), 0.0, size.height());
}

double LandscapeLayout::outerPadding(QSizeF size, QMarginsF insets) {
    return usableHeight(size, insets) >= 420 ? 6.0 : 3.0;
}

QMarginsF LandscapeLayout::playSafeMinimum(QSizeF size, QMarginsF insets) {
    return isPhoneShortOf(size, insets) ? QMarginsF(4, 2, 4, 2) : QMarginsF(4, 0, 4, 0);
}

double LandscapeLayout::overlayPanelWidth(QSizeF size) {
    // Below 900 wide the panel takes 42 percent within limits: 800 gives 336, and 600 gives 252,
    // raised to 280.
    return useCenteredOverlay(size) ? 480.0 : totalClamp(size.width() * 0.42, 280.0, 360.0);
}

QSizeF LandscapeLayout::fitDesignAspect(QSizeF size) {
    if (!(size.width() > 0) || !(size.height() > 0)) return QSizeF(0, 0);
    // Too wide, so height decides: 2000 by 900 becomes 1600 by 900. Otherwise width decides: 1920
    // by 1200 becomes 1920 by 1080.
    if (size.width() / size.height() > designAspect) return QSizeF(size.height() * designAspect, size.height());
    return QSizeF(size.width(), size.width() / designAspect);
}

void LandscapeLayout::markMediaScope(QWidget* w) { w->setProperty(kMediaScopeProperty, true); }

QSizeF LandscapeLayout::mediaSizeOf(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        // The mark is tested before the window, and the walk starts at the widget itself, so a
        // scope measures itself.
        if (p->property(kMediaScopeProperty).toBool()) return QSizeF(p->size());
        if (p->isWindow()) return QSizeF(p->size());
    }
    return QSizeF(0, 0);
}

double LandscapeLayout::playUsableHeightOf(const QWidget* w) { return mediaSizeOf(w).height(); }

void LandscapeLayout::setMediaScaleHeight(QWidget* scope, double height) {
    // An invalid QVariant removes the dynamic property, and uiScaleOf then goes back to the
    // scope's own height.
    scope->setProperty(kScaleHeightProperty, height > 0 ? QVariant(height) : QVariant());
}

double LandscapeLayout::uiScaleOf(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (p->property(kMediaScopeProperty).toBool()) {
            const QVariant scaleHeight = p->property(kScaleHeightProperty);
            // A box 1280 tall with a scale height of 405 gets 0.5625 here, where its own height
            // would give 1.25.
            return uiScaleForHeight(scaleHeight.isValid() ? scaleHeight.toDouble() : p->height());
        }
        if (p->isWindow()) return uiScaleForHeight(p->height());
    }
    return uiScaleForHeight(0);
}

double LandscapeLayout::minTouchForScale(double scale, double x) { return std::max(x * scale, minTouchSize); }

double LandscapeLayout::minTouch(const QWidget* w, double x) { return minTouchForScale(uiScaleOf(w), x); }

// ---------------------------------------------------------------------------------------

static double s(const QWidget* w) { return LandscapeLayout::uiScaleOf(w); }

double ExplorationLayoutConstants::preferredChipWidth(const QWidget* w) { return LandscapeLayout::minTouch(w, 96); }

double ExplorationLayoutConstants::chipHeightForScale(double scale) {
    const double width = LandscapeLayout::minTouchForScale(scale, 96);
    // Rounded to one decimal: at scale 1 the width 96 gives 59.328, so 59.3.
    return std::round(width * 0.618 * 10.0) / 10.0;
}

double ExplorationLayoutConstants::chipHeightFor(const QWidget* w) { return chipHeightForScale(s(w)); }
double ExplorationLayoutConstants::chipSpacingFor(const QWidget* w) { return 6 * s(w); }
double ExplorationLayoutConstants::panelPadH(const QWidget* w) { return 10 * s(w); }
double ExplorationLayoutConstants::panelPadV(const QWidget* w) { return 14 * s(w); }
double ExplorationLayoutConstants::bannerHeightFor(const QWidget* w) { return 68 * s(w); }
double ExplorationLayoutConstants::mapPanelMinWidth(const QWidget* w) { return 160 * s(w); }
double ExplorationLayoutConstants::floatingPadMarginFor(const QWidget* w) { return 8 * s(w); }
double ExplorationLayoutConstants::upDownButtonSizeFor(const QWidget* w) { return 36 * s(w); }
double ExplorationLayoutConstants::directionPadWidthFor(const QWidget* w) { return 112 * s(w); }

double ExplorationLayoutConstants::directionPadBlockWidth(const QWidget* w) {
    const double scale = s(w);
    // At scale 1 the pad's 112 is held between 56 and the chip height 59.3, so the block is 59.3 +
    // 8 + 36 = 103.3 wide.
    return totalClamp(directionPadWidthFor(w), 56 * scale, chipHeightFor(w)) + 8 * scale + upDownButtonSizeFor(w);
}

double ExplorationLayoutConstants::stackedMapHeight(const QWidget* w) {
    // The share uses the scope's real height, even where its scale follows another one: 1280 tall
    // at scale 0.5625 gives 281.6 against 78.75.
    return std::max(140 * s(w), 0.22 * LandscapeLayout::playUsableHeightOf(w));
}

double ExplorationLayoutConstants::dockMinHeight(const QWidget* w, bool) { return chipHeightFor(w) + panelPadV(w); }

double ExplorationLayoutConstants::dockMaxHeight(const QWidget* w, bool inCombat) {
    const double minH = dockMinHeight(w, inCombat);
    const double h = LandscapeLayout::playUsableHeightOf(w);
    if (!(h > 0)) return minH;
    return std::min({minH, 0.3 * h, 0.62 * h});
}

}  // namespace vorn
