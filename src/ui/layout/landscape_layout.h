#pragma once
// The size rules every screen shares: one interface scale from the available
// height, a minimum touch size, and the 16:9 design box the play screens are
// letter-boxed into. The pure rules take sizes; the widget forms measure the
// nearest media scope (the 16:9 box of a scaffold, else the window).
#include <QMargins>
#include <QMarginsF>
#include <QSizeF>

class QWidget;

namespace vorn {

// Fractional logical sizes end up on an integer widget grid in one place, so
// every rounding decision is the same one.
int px(double logical);

struct LandscapeLayout {
    static constexpr double referenceHeight = 720.0;
    static constexpr double designAspect = 16.0 / 9.0;
    static constexpr double minTouchSize = 40.0;

    // Pure rules.
    static double uiScaleForHeight(double h);
    static bool isLandscape(QSizeF size) { return size.width() > size.height(); }
    static bool useSideBySide(QSizeF size) { return isLandscape(size) || size.width() >= 640; }
    static bool isShort(QSizeF size) { return size.height() < 420; }
    static double usableHeight(QSizeF size, QMarginsF insets);
    static double outerPadding(QSizeF size, QMarginsF insets);
    static bool isPhoneShortOf(QSizeF size, QMarginsF insets) { return usableHeight(size, insets) < 400; }
    static QMarginsF playSafeMinimum(QSizeF size, QMarginsF insets);
    static bool useCenteredOverlay(QSizeF size) { return size.width() >= 900; }
    static double overlayPanelWidth(QSizeF size);
    static QSizeF fitDesignAspect(QSizeF size);

    // Widget forms: they measure the nearest media scope.
    static double playUsableHeightOf(const QWidget* w);
    static double uiScaleOf(const QWidget* w);
    static double minTouch(const QWidget* w, double x);
    static double minTouchForScale(double scale, double x);
    static QSizeF mediaSizeOf(const QWidget* w);

    // A widget whose own size is the "media size" for everything below it.
    static void markMediaScope(QWidget* w);
    // A scope whose scale follows another height than its own (a tall box); 0 clears it.
    static void setMediaScaleHeight(QWidget* scope, double height);
};

// Sizes of the exploration dock and pads; the chip sizes also size the buttons
// of the confirm dialog, the pause menu and the combat menus.
struct ExplorationLayoutConstants {
    static double preferredChipWidth(const QWidget* w);
    static double chipHeightFor(const QWidget* w);
    static double chipHeightForScale(double scale);
    static double chipSpacingFor(const QWidget* w);
    static double panelPadH(const QWidget* w);
    static double panelPadV(const QWidget* w);
    static double bannerHeightFor(const QWidget* w);
    static double mapPanelMinWidth(const QWidget* w);
    static double floatingPadMarginFor(const QWidget* w);
    static double upDownButtonSizeFor(const QWidget* w);
    static double directionPadWidthFor(const QWidget* w);
    static double directionPadBlockWidth(const QWidget* w);
    static double stackedMapHeight(const QWidget* w);
    static double dockMinHeight(const QWidget* w, bool inCombat = false);
    static double dockMaxHeight(const QWidget* w, bool inCombat = false);
};

}  // namespace vorn
