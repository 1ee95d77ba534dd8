#pragma once
// Whether a widget shows whole on screen, not only whether it is laid out.
#include <gtest/gtest.h>

#include <QRect>
#include <QWidget>

namespace vorn::testing {

// Whether all of `part` shows inside `within`: inside every parent on the way
// too, so a scrolling box or a panel's edge cuts nothing off it.
inline ::testing::AssertionResult shownWhole(const QWidget* within, const QWidget* part, const char* what) {
    if (!part || !part->isVisible()) return ::testing::AssertionFailure() << "no " << what << " shows";
    const QRect r(part->mapTo(within, QPoint(0, 0)), part->size());
    QRect shown = r;
    for (const QWidget* p = part->parentWidget(); p && p != within; p = p->parentWidget())
        shown &= QRect(p->mapTo(within, QPoint(0, 0)), p->size());
    shown &= within->rect();
    if (shown == r) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << " of " << r.width() << "x" << r.height() << " shows only "
                                         << shown.width() << "x" << shown.height();
}

}  // namespace vorn::testing
