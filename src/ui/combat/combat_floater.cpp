#include "ui/combat/combat_floater.h"

#include "support/clamp.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include <QEasingCurve>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRectF>

#include "domain/combat/combat_types.h"
#include "l10n/app_localizations.h"
#include "ui/combat/combat_sweep_underlay.h"
#include "ui/combat/combat_text.h"
#include "ui/components/game_text.h"

namespace vorn {


QColor CombatFloaterLook::colorFor(CombatFloaterKind kind) {
    switch (kind) {
        case CombatFloaterKind::damage: return QColor::fromRgba(0xFFFF6666);
        case CombatFloaterKind::heal: return QColor::fromRgba(0xFF5CFF8A);
        case CombatFloaterKind::miss: return QColor::fromRgba(0xFFAAAAAA);
        case CombatFloaterKind::critDamage: return QColor::fromRgba(0xFFFFE066);
    }
    return Qt::white;
}

namespace {
// Floaters paint every frame; the word is converted once per language, not per frame.
const QString& critWord() {
    static const std::string* source = nullptr;
    static QString word;
    const std::string& now = AppLocalizations::of().combatCritFloater();
    if (&now != source) {
        source = &now;
        word = QString::fromStdString(now);
    }
    return word;
}
}  // namespace

namespace {
double clampedPower(double power) { return std::isnan(power) ? 1.0 : totalClamp(power, 1.0, 4.0); }
double ease(QEasingCurve::Type type, double t) { return QEasingCurve(type).valueForProgress(totalClamp(t, 0.0, 1.0)); }
}  // namespace

double CombatFloaterLook::numberSize(double power) { return totalClamp(14.0 * clampedPower(power), 14.0, 40.0); }
double CombatFloaterLook::critSize(double power) { return totalClamp(9.0 * clampedPower(power), 9.0, 18.0); }

CombatFloaterLook::Motion CombatFloaterLook::motionAt(double t) {
    t = std::isnan(t) ? 1.0 : totalClamp(t, 0.0, 1.0);
    Motion m{};
    m.rise = -36.0 * ease(QEasingCurve::OutCubic, t);
    m.opacity = t <= 0.35 ? 1.0 : 1.0 - ease(QEasingCurve::InQuad, (t - 0.35) / 0.65);
    // Grows past full size in the first 30 % and settles back, on one ease-out.
    const double e = ease(QEasingCurve::OutQuad, t);
    m.scale = e <= 0.3 ? 0.6 + (1.15 - 0.6) * (e / 0.3) : 1.15 + (1.0 - 1.15) * ((e - 0.3) / 0.7);
    return m;
}

namespace {
struct FloaterText {
    TextStyle number, crit;
    QSizeF numberSize, critSize;
    double w, h;
};
FloaterText floaterText(const CombatFloaterSpec& spec) {
    using combat_ui::outlined;
    FloaterText f;
    f.number = outlined(CombatFloaterLook::numberSize(spec.power), 700, CombatFloaterLook::colorFor(spec.kind), 1.5);
    f.number.strokeColor = QColor(0, 0, 0, 222);
    f.number.align = Qt::AlignHCenter | Qt::AlignTop;
    f.crit = outlined(CombatFloaterLook::critSize(spec.power), 600, QColor::fromRgba(0xFFFFE066), 1.2);
    f.crit.strokeColor = QColor(0, 0, 0, 222);
    f.crit.align = Qt::AlignHCenter | Qt::AlignTop;
    f.numberSize = measureText(spec.text, f.number, 0).size;
    f.critSize = spec.isCrit ? measureText(critWord(), f.crit, 0).size : QSizeF();
    f.w = std::max(f.numberSize.width(), f.critSize.width()) + 4;
    f.h = f.numberSize.height() + f.critSize.height();
    return f;
}

QRectF boxFor(QPointF anchor, const FloaterText& f, const CombatFloaterLook::Motion& m, const QRectF& bounds) {
    const double w = f.w * m.scale, h = f.h * m.scale;
    QRectF box(anchor.x() - w / 2, anchor.y() + m.rise + f.h / 2 - h / 2, w, h);
    if (bounds.isEmpty()) return box;
    // Pushed back in from each edge; a box larger than the bounds keeps its top left in.
    box.moveRight(std::min(box.right(), bounds.right()));
    box.moveLeft(std::max(box.left(), bounds.left()));
    box.moveBottom(std::min(box.bottom(), bounds.bottom()));
    box.moveTop(std::max(box.top(), bounds.top()));
    return box;
}
}  // namespace

QRectF CombatFloaterLook::boxAt(QPointF anchor, const CombatFloaterSpec& spec, double t, const QRectF& bounds) {
    return boxFor(anchor, floaterText(spec), motionAt(t), bounds);
}

namespace {
constexpr double kLargestScale = 1.15;  // the motion's peak: the kept picture is drawn at it and only shrunk

void drawFloaterText(QPainter& p, const CombatFloaterSpec& spec, const FloaterText& f) {
    double y = -f.h / 2;
    if (spec.isCrit) {
        drawText(p, QRectF(-f.w / 2, y, f.w, f.critSize.height()), critWord(), f.crit);
        y += f.critSize.height();
    }
    drawText(p, QRectF(-f.w / 2, y, f.w, f.numberSize.height()), spec.text, f.number);
}

// A floater's words drawn once at its largest size, with their measure. It
// changes size on every frame of its rise, and outlined glyphs laid out afresh
// at each new size cost more than the rest of the fight's frame; shrinking a
// picture costs little. The few floaters of a round share this small store.
struct KeptFloater {
    QString key;
    FloaterText text;
    double margin;
    QPixmap picture;
};

const KeptFloater& keptFloater(const CombatFloaterSpec& spec, qreal dpr) {
    static std::vector<KeptFloater> kept;
    const QChar sep(0x1F);
    const QString key = spec.text + sep + QString::number(static_cast<int>(spec.kind)) + sep +
                        QString::number(spec.isCrit) + sep + QString::number(std::lround(spec.power * 64)) + sep +
                        QString::number(std::lround(dpr * 64));
    for (const auto& k : kept)
        if (k.key == key) return k;
    const FloaterText f = floaterText(spec);
    // Room for the outline and glyphs that reach past their line.
    const double margin = std::ceil(0.3 * CombatFloaterLook::numberSize(spec.power) + 2);
    const qreal ratio = dpr * kLargestScale;
    QPixmap pm(QSizeF((f.w + 2 * margin) * ratio, (f.h + 2 * margin) * ratio).toSize() + QSize(1, 1));
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    {
        QPainter pp(&pm);
        pp.setRenderHint(QPainter::Antialiasing);
        pp.translate(margin + f.w / 2, margin + f.h / 2);
        drawFloaterText(pp, spec, f);
    }
    if (kept.size() >= 16) kept.erase(kept.begin());
    kept.push_back({key, f, margin, pm});
    return kept.back();
}
}  // namespace

void CombatFloaterLook::paint(QPainter& p, QPointF anchor, const CombatFloaterSpec& spec, double t,
                              const QRectF& bounds) {
    const Motion m = motionAt(t);
    if (m.opacity <= 0.001) return;
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const KeptFloater& k = keptFloater(spec, dpr);
    const FloaterText& f = k.text;
    const QRectF box = boxFor(anchor, f, m, bounds);
    const QPointF corner(-f.w / 2 - k.margin, -f.h / 2 - k.margin);
    const QTransform place = QTransform::fromTranslate(box.center().x(), box.center().y()).scale(m.scale, m.scale);
    const QRect drawn = place.mapRect(QRectF(corner, k.picture.deviceIndependentSize())).toAlignedRect();
    // A big number's shrinking picture spans a hundred rows and more, which Qt
    // would hand to its worker threads; waking them costs more than the drawing.
    // Under a paint clipped to many squares (the sprites' opaque frames are left
    // out of the stack's paint) a band still holds several spans a row, so the
    // bands are cut inside each square of that clip; and a smoothly shrunk
    // picture's soft edges make three spans of a row, so the bands are short.
    QRegion shown(drawn);
    const QPaintEngine* engine = p.paintEngine();
    const QTransform& device = p.deviceTransform();
    if (engine && device.type() <= QTransform::TxTranslate && !engine->systemClip().isEmpty())
        shown &= engine->systemClip().translated(-qRound(device.dx()), -qRound(device.dy()));
    for (const QRect& band : SweepUnderlay::inBands(shown, 24)) {
        p.save();
        p.setClipRect(band, Qt::IntersectClip);
        p.setOpacity(p.opacity() * m.opacity);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setTransform(place, true);
        p.drawPixmap(corner, k.picture);
        p.restore();
    }
}

void CombatCritSparkLook::paint(QPainter& p, const QRectF& area, double t) {
    t = totalClamp(t, 0.0, 1.0);
    const QPointF c = area.center();
    const QColor from = QColor::fromRgba(0xFFFFE066), to = QColor::fromRgba(0xFFFF8800);
    QColor ray(static_cast<int>(from.red() + (to.red() - from.red()) * t),
               static_cast<int>(from.green() + (to.green() - from.green()) * t),
               static_cast<int>(from.blue() + (to.blue() - from.blue()) * t));
    ray.setAlphaF(static_cast<float>(1.0 - t));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(ray, 2);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const double len = 8 + 22 * t;
    for (int i = 0; i < 8; ++i) {
        const double a = i * std::numbers::pi / 4 + 0.4 * t;
        p.drawLine(c, c + QPointF(std::cos(a) * len, std::sin(a) * len));
    }
    QColor dot = from;
    dot.setAlphaF(static_cast<float>(0.5 * (1.0 - t)));
    p.setPen(Qt::NoPen);
    p.setBrush(dot);
    const double r = 4 * (1 - t);
    if (r > 0) p.drawEllipse(c, r, r);
    p.restore();
}

CombatHitPulseLook::Offset CombatHitPulseLook::at(double t, bool isAlly, bool blow) {
    const double e = ease(QEasingCurve::OutQuad, t);
    Offset o{};
    o.dx = 4 * std::sin(4 * std::numbers::pi * e) * (1 - e);
    o.dy = (1 - e) * 5 * (isAlly ? -1 : 1);
    const double s = blow ? (isAlly ? 1 + 0.04 * (1 - e) : 1 - 0.02 * (1 - e)) : 1.0;
    o.scale = totalClamp(s, 0.88, 1.06);
    return o;
}

}  // namespace vorn
