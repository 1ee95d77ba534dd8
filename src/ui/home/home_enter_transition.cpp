/*
 * Draws a closing curtain as a pure function of progress, and a widget that plays it once. The
 * widget's timed progress asks for a repaint on each change, and the paint event hands the current
 * value to the painting function, which keeps nothing between frames. Completion goes to the
 * callback given at construction, behind a flag.
 */
#include "ui/home/home_enter_transition.h"

#include <algorithm>
#include <cmath>

#include <QEasingCurve>
#include <QLinearGradient>
#include <QPainter>

#include "ui/home/paint_tone.h"
#include "ui/home/timed_progress.h"
#include "ui/ui_timing.h"

namespace vorn {

void paintEnterCurtain(QPainter& p, QSizeF size, double progress) {
    const double w = size.width(), h = size.height();
    static const QEasingCurve easeIn = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.55, 0.055), QPointF(0.675, 0.19), QPointF(1, 1));
        return c;
    }();
    const double t = std::clamp(easeIn.valueForProgress(std::clamp(progress, 0.0, 1.0)), 0.0, 1.0);
    // At zero every alpha below would be zero too, so the title stays untouched.
    if (t <= 0) return;
    p.save();
    p.setPen(Qt::NoPen);
    const double c = 1.07 * w * t;
    auto panel = [&](double left, double right, bool fromLeft) {
        QLinearGradient g(QPointF(fromLeft ? left : right, 0), QPointF(fromLeft ? right : left, 0));
        g.setColorAt(0, toneAt(0xFF12100C, 0.92 * t));
        g.setColorAt(0.55, toneAt(0xFF9A9080, 0.55 * t));
        g.setColorAt(1, toneAt(0xFF9A9080, 0));
        p.fillRect(QRectF(QPointF(left, 0), QPointF(right, h)), g);
    };
    // The inner edges cross once 1.07 * t passes 0.5, near t = 0.47; at t = 1 each panel
    // overshoots the far side by 0.07 * w, leaving its transparent edge off screen.
    panel(-0.35 * w, c, true);
    panel(w - c, 1.35 * w, false);
    const double bandH = (0.35 + 0.45 * t) * h;
    QLinearGradient band(QPointF(0, h), QPointF(0, h - bandH));
    band.setColorAt(0, toneAt(0xFF12100C, 0.88 * t));
    band.setColorAt(0.55, toneAt(0xFF9A9080, 0.35 * t));
    band.setColorAt(1, toneAt(0xFF9A9080, 0));
    p.fillRect(QRectF(0, h - bandH, w, bandH), band);

    p.setRenderHint(QPainter::Antialiasing);
    // The fixed seed restarts on every call, so each mote keeps its column, size and starting
    // height from frame to frame; changing the number or order of draws reshuffles them.
    quint32 s = 11u;
    auto draw = [&s] {
        // A small linear congruential generator is plenty for 36 motes.
        s = s * 1664525u + 1013904223u;
        return static_cast<double>(s >> 8) / 16777216.0;
    };
    for (int i = 0; i < 36; ++i) {
        const double r1 = draw(), r2 = draw(), r3 = draw(), r4 = draw();
        double y = std::fmod(r2 * h - 0.35 * t * h, h);
        // fmod keeps the sign, so a mote past the top re-enters below: -0.25 * h becomes 0.75 * h.
        if (y < 0) y += h;
        const double r = 1.2 + 2.4 * r4;
        p.setBrush(toneAt(0xFFC4B48A, (0.08 + 0.18 * r3) * t));
        p.drawEllipse(QPointF(r1 * w, y), r, r);
    }
    // The gradients alone never reach full opacity; this fill goes from 0 at t = 0.55 through 0.5
    // at 0.775 to 1 at the end.
    if (t > 0.55) p.fillRect(QRectF(0, 0, w, h), toneAt(0xFF12100C, (t - 0.55) / 0.45));
    p.restore();
}

HomeEnterTransition::HomeEnterTransition(std::function<void()> onComplete, QWidget* parent)
    : QWidget(parent), _onComplete(std::move(onComplete)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    _progress = new TimedProgress(this, durationMs, [this](double) { update(); }, [this] {
        if (_completed) return;
        // Set before the call, so a finish reported again from inside the callback returns early.
        _completed = true;
        if (_onComplete) _onComplete();
    });
    // From the first frame on; a curtain removed before it never calls back.
    ui::later(this, [this] { _progress->start(); });
}

double HomeEnterTransition::progress() const { return _progress->value(); }

void HomeEnterTransition::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintEnterCurtain(p, size(), _progress->value());
}

}  // namespace vorn
