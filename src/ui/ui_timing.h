#pragma once
// Every wait and animation of the screens goes through here, so tests can run
// them on a scaled (or zero) clock, and every delayed continuation is tied to
// a context object: when that object is gone, the continuation never runs.
#include <functional>

#include <QObject>
#include <QtGlobal>

namespace vorn::ui {

// 1 in the game; tests set 0 to finish every animation at once.
double animationScale();
void setAnimationScale(double scale);
// A duration in milliseconds, scaled.
int scaledMs(int ms);

// The screens' frame clock in milliseconds (monotonic). Animations that follow
// time rather than a QVariantAnimation (the title backdrop, the timing meter)
// read it, so a test can step it by hand.
qint64 nowMs();
void setClockForTests(std::function<qint64()> clock);  // none: the real clock

// Runs `fn` after `ms` (scaled) on the UI thread, unless `context` is destroyed
// first. A zero wait still goes through the event loop, never inline.
void after(const QObject* context, int ms, std::function<void()> fn);
// Next event-loop turn.
inline void later(const QObject* context, std::function<void()> fn) { after(context, 0, std::move(fn)); }

}  // namespace vorn::ui
