/*
 * Plays a timed sweep over the widget's area, with every layer computed from one progress value t
 * between 0 and 1. Showing the widget takes the focus and queues the animation, whose values pass
 * through setProgress to a repaint; its end goes through complete, which calls the callback.
 * Drawing itself is static and keeps no state between frames, so any t can be painted on its own.
 * The flags _started and _finished keep the sweep from being started again by a later show and the
 * end from being reported twice.
 */
#include "ui/exploration/encounter_transition.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "l10n/app_localizations.h"
#include "support/clamp.h"
#include "ui/components/game_text.h"
#include "ui/components/picture_cache.h"
#include "ui/ui_timing.h"

namespace vorn {
namespace {

constexpr const char* kBannerPath = "assets/images/fx/encounter_banner.png";

double clamp01(double v) { return totalClamp(v, 0.0, 1.0); }

// One cubic segment from the implied start (0,0) to (1,1); the arguments are its two control
// points.
QEasingCurve bezier(double x1, double y1, double x2, double y2) {
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return c;
}

// The standard CSS-like curves; built once, they are only evaluated per frame.
const QEasingCurve& easeOut() {
    static const QEasingCurve c = bezier(0.0, 0.0, 0.58, 1.0);
    return c;
}
const QEasingCurve& easeIn() {
    static const QEasingCurve c = bezier(0.42, 0.0, 1.0, 1.0);
    return c;
}
const QEasingCurve& easeInCubic() {
    static const QEasingCurve c = bezier(0.55, 0.055, 0.675, 0.19);
    return c;
}
double easeOutBack(double x) {
    // Overshoots past 1 before settling, so the banner lands with a small bounce.
    constexpr double c1 = 1.70158, c3 = c1 + 1;
    // At x = 0 this gives 1 - 2.70158 + 1.70158 = 0 and at x = 1 exactly 1; the peak, about 1.1,
    // comes near x = 0.58.
    const double u = x - 1;
    return 1 + c3 * u * u * u + c1 * u * u;
}

QColor withOpacity(QRgb rgb, double opacity) {
    QColor c = QColor::fromRgba(rgb);
    // Scales the alpha the colour already has instead of replacing it.
    c.setAlphaF(static_cast<float>(clamp01(c.alphaF() * opacity)));
    return c;
}

// Mixes the three colour channels only; the result is opaque, so the caller sets its alpha
// afterwards.
QColor blend(QRgb a, QRgb b, double f) {
    const QColor ca = QColor::fromRgba(a), cb = QColor::fromRgba(b);
    auto mix = [f](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * f)); };
    return QColor(mix(ca.red(), cb.red()), mix(ca.green(), cb.green()), mix(ca.blue(), cb.blue()));
}

// Layers are painted from the bottom up: dimming, bands, flash, slash, veil. The page beneath
// shows through because the fills are translucent.
void paintWipe(QPainter& p, const QRectF& area, double t) {
    const double W = area.width(), H = area.height();
    const double k = easeOut().valueForProgress(clamp01(t / 0.22));
    p.fillRect(area, withOpacity(0xFF2A2418, 0.38 * k));

    const double b = easeInCubic().valueForProgress(clamp01(t / 0.42));
    for (int i = 0; i < 9; ++i) {
        // Each band waits for its own share d of the eased progress b, and dividing by 1 - d lets
        // all of them fill the width together at b = 1 (t = 0.42). Band 8 has d = 0.284, so at b =
        // 0.5 it covers (0.5 - 0.284) / 0.716, about 0.30 of the width, while band 0 covers half.
        const double d = i / 9.0 * 0.32;
        const double f = clamp01((b - d) / (1 - d));
        if (f <= 0) continue;
        const double bw = f * W;
        const double x = (i % 2 == 0) ? area.left() : area.right() - bw;
        QColor c = blend(0xFF6A6048, 0xFFC4B48A, std::sin(0.7 * i) * 0.5 + 0.5);
        c.setAlphaF(i % 2 == 0 ? 0.42f : 0.54f);
        // The extra pixel of height overlaps the next band, so fractional band edges leave no
        // seam.
        p.fillRect(QRectF(x, area.top() + i * H / 9, bw, H / 9 + 1), c);
    }

    // The flash appears at its full 0.28 and fades out linearly: 0.14 at t = 0.26, nothing by
    // 0.36.
    if (t > 0.16 && t < 0.36) p.fillRect(area, withOpacity(0xFFE8DCC0, 0.28 * (1 - (t - 0.16) / 0.2)));

    if (t > 0.72) {
        const double s = easeIn().valueForProgress(clamp01((t - 0.72) / 0.28));
        // Grows leftwards from the right edge. A top at 0.39 H and a height of 0.22 H keep it
        // centred on the area.
        const QRectF slash(area.right() - s * W, area.top() + 0.39 * H, s * W, 0.22 * H);
        if (slash.width() > 0) {
            QLinearGradient g(slash.topLeft(), slash.topRight());
            g.setColorAt(0.0, QColor::fromRgba(0x00C4B48A));
            g.setColorAt(0.5, QColor::fromRgba(0xAAC4B48A));
            g.setColorAt(1.0, QColor::fromRgba(0xE8E8DCC0));
            p.fillRect(slash, g);
        }
    }
    if (t > 0.75) p.fillRect(area, withOpacity(0xFFFFFFFF, 0.12 * clamp01((t - 0.75) / 0.25)));
}

TextStyle fallbackBannerStyle() {
    TextStyle s;
    s.size = 42;
    s.weight = 800;
    s.color = QColor::fromRgba(0xFFF5E6C0);
    s.letterSpacing = 3;
    s.lineHeight = 1.15;
    s.align = Qt::AlignCenter;
    s.shadowColor = QColor(0, 0, 0, 166);
    s.shadowOffset = QPointF(0, 2);
    s.shadowBlur = 3;
    return s;
}

TextStyle subtitleStyle(const QSizeF& box) {
    TextStyle s;
    s.size = std::min(box.width(), box.height()) < 420 ? 13 : 15;
    s.weight = 600;
    s.color = QColor::fromRgba(0xFFF0E6D0);
    s.align = Qt::AlignHCenter | Qt::AlignTop;
    s.lineHeight = 1.15;
    s.shadowColor = QColor(0, 0, 0, 140);
    s.shadowOffset = QPointF(0, 1);
    s.shadowBlur = 2;
    return s;
}

void paintTitles(QPainter& p, const QRectF& area, double t, const QString& subtitle) {
    const double a = EncounterTransition::titlesOpacity(t);
    if (a <= 0) return;
    // The banner follows the area's width within limits: 500 wide gives 450 by 135, while 1000
    // gives 720 by 160, both limits reached.
    const double w = totalClamp(0.9 * area.width(), 280.0, 720.0);
    const double h = totalClamp(0.3 * w, 88.0, 160.0);
    // Grows from 0.88 to 1 between t = 0.16 and 0.34, passing about 1.01 on the way because of the
    // overshoot.
    const double scale = 0.88 + 0.12 * easeOutBack(clamp01((t - 0.16) / 0.18));

    const TextStyle sub = subtitleStyle(area.size());
    const double subWidth = std::max(0.0, area.width() - 32);
    const double subH = subtitle.isEmpty() ? 0 : measureText(subtitle, sub, subWidth).size.height();
    const double columnH = h + (subtitle.isEmpty() ? 0 : 12 + subH);
    // Banner, gap and subtitle are centred as one column, so a subtitle moves the banner up.
    const double top = area.center().y() - columnH / 2;
    const QRectF bannerBox(area.center().x() - w / 2, top, w, h);

    p.save();
    p.setOpacity(a);
    // Moving the origin to the banner's centre and back makes it scale in place. The restore below
    // ends this before the subtitle, which keeps its size and only fades.
    p.translate(bannerBox.center());
    p.scale(scale, scale);
    p.translate(-bannerBox.center());
    const QPixmap& banner = PictureCache::instance().picture(QString::fromLatin1(kBannerPath));
    if (!banner.isNull()) {
        QSizeF fitted = QSizeF(banner.size()).scaled(bannerBox.size(), Qt::KeepAspectRatio);
        const QRectF target(bannerBox.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawPixmap(target, banner, QRectF(banner.rect()));
    } else {
        drawText(p, bannerBox, QString::fromStdString(AppLocalizations::of().combatEncounterBanner()), fallbackBannerStyle(), true);
    }
    p.restore();

    if (!subtitle.isEmpty()) {
        p.save();
        p.setOpacity(0.95 * a);
        drawText(p, QRectF(area.left() + 16, bannerBox.bottom() + 12, subWidth, subH + 2), subtitle, sub);
        p.restore();
    }
}

}  // namespace

EncounterTransition::EncounterTransition(std::function<void()> onFinished, QString subtitle, QWidget* parent)
    : QWidget(parent), _onFinished(std::move(onFinished)), _subtitle(std::move(subtitle)) {
    setObjectName(QStringLiteral("encounter-intro"));
    // Qt must not fill the background first, or the page beneath could not show through the
    // translucent layers.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
}

EncounterTransition::~EncounterTransition() {
    // Gone before its end: the fight is not handed over from here.
    if (_anim) {
        // Cutting the connections first keeps the animation from calling into an object that is
        // going away. The pointer is already null if the animation ran out and deleted itself.
        _anim->disconnect(this);
        delete _anim.data();
    }
}

// The titles fade in over 0.16 to 0.28, hold, and fade out over 0.72 to 0.92, while the slash
// comes in. At t = 0.22 the opacity is 0.06 / 0.12 = 0.5, and at 0.82 it is 0.5 again.
double EncounterTransition::titlesOpacity(double t) {
    double a;
    if (t < 0.16) a = 0;
    else if (t < 0.28) a = (t - 0.16) / 0.12;
    else if (t < 0.72) a = 1;
    else if (t < 0.92) a = 1 - (t - 0.72) / 0.2;
    else a = 0;
    return clamp01(a);
}

void EncounterTransition::paintFrame(QPainter& p, const QRectF& area, double t, const QString& subtitle) {
    paintWipe(p, area, t);
    paintTitles(p, area, t, subtitle);
}

void EncounterTransition::setProgress(double t) {
    _t = clamp01(t);
    update();
}

void EncounterTransition::holdAt(double t) {
    // With both flags set, a later show starts no sweep and complete() returns without reporting.
    _started = true;
    _finished = true;
    if (_anim) {
        _anim->disconnect(this);
        delete _anim.data();
    }
    setProgress(t);
}

void EncounterTransition::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Shown again while it still has the focus, the intro keeps the widget it remembered earlier
    // instead of recording itself.
    if (QWidget* f = QApplication::focusWidget(); f && f != this) _focusBefore = f;
    setFocus(Qt::OtherFocusReason);
    if (_started) return;
    // Set before the start is queued, so a second show in between does not queue another.
    _started = true;
    QPointer<EncounterTransition> self(this);
    // The sweep starts after the first frame, so a busy frame cannot eat its start.
    ui::later(this, [self] {
        if (!self) return;
        if (!self->isVisible()) {
            // Covered before it began: it plays when it is shown again.
            self->_started = false;
            return;
        }
        auto* anim = new QVariantAnimation(self);
        self->_anim = anim;
        anim->setStartValue(0.0);
        anim->setEndValue(1.0);
        // At least 1 ms, even where the time scaling gives 0, so there is still a run that ends
        // and reports.
        anim->setDuration(std::max(1, ui::scaledMs(kDurationMs)));
        QObject::connect(anim, &QVariantAnimation::valueChanged, self,
                         [s = self.data()](const QVariant& v) { s->setProgress(v.toDouble()); });
        QObject::connect(anim, &QVariantAnimation::finished, self, [s = self.data()] {
            s->_t = 1;
            s->complete();
        });
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

void EncounterTransition::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // Left to Qt, a hidden focus moves on to the page's first button, where the fight
    // page would find it and give it back afterwards: Enter would then press that
    // button instead of opening the command line.
    if (hasFocus() && _focusBefore && _focusBefore->isVisible() && _focusBefore->isEnabled()) {
        // Reached only while the intro itself holds the focus; a focus that has since moved
        // elsewhere is left alone.
        _focusBefore->setFocus(Qt::OtherFocusReason);
    }
}

void EncounterTransition::complete() {
    if (_finished) return;
    // Set before the callback, so a call that comes back here from within it returns at once.
    _finished = true;
    update();
    if (_onFinished) _onFinished();
}

void EncounterTransition::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintFrame(p, QRectF(rect()), _t, _subtitle);
}

// Nothing beneath the intro may be tapped, dragged or typed into while it plays.
void EncounterTransition::mousePressEvent(QMouseEvent* e) { e->accept(); }
// Accepting matters: Qt hands a mouse, wheel or key event that a widget ignores on to its parent.
void EncounterTransition::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }
void EncounterTransition::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }
void EncounterTransition::mouseMoveEvent(QMouseEvent* e) { e->accept(); }
void EncounterTransition::wheelEvent(QWheelEvent* e) { e->accept(); }
void EncounterTransition::keyPressEvent(QKeyEvent* e) { e->accept(); }
void EncounterTransition::keyReleaseEvent(QKeyEvent* e) { e->accept(); }

}  // namespace vorn
