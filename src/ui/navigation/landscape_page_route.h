#pragma once
// The page transitions between the three full screens, and a guard that tells
// a continuation whether the screen it belongs to is still on the stack.
#include <QPointer>

#include "ui/navigation/navigator.h"
#include <QWidget>

#include "ui/navigation/navigator.h"

namespace vorn {

struct LandscapePageRoute {
    // Title screen to exploration: a short slide with a fade.
    static constexpr PageTransition of() { return {0.08, -0.18, 250, true}; }
    // Exploration to combat: in from the full width, no fade.
    static constexpr PageTransition battle() { return {1.0, -0.35, 420, false}; }
    // A fresh title screen replacing everything.
    static constexpr PageTransition plain() { return {0.0, 0.0, 220, true}; }
};

// Captured before a wait; afterwards `shown()` says whether to go on.
class ScreenGuard {
public:
    ScreenGuard() = default;
    explicit ScreenGuard(const QWidget* context);
    bool shown() const;
    Navigator* navigator() const { return _nav; }
    QWidget* route() const { return _route; }

private:
    QPointer<Navigator> _nav;
    QPointer<QWidget> _route;
};

}  // namespace vorn
