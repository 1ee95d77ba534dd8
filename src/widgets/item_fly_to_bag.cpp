/*
 * Paints one item picture that glides from start to end over its parent and shrinks on the way. _t
 * is the only progress kept; position() and scale() each bend it with a curve of their own. A full
 * run ends by calling onDone, while holdAt() freezes the picture at a chosen point.
 */
#include "widgets/item_fly_to_bag.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

#include "ui/components/game_panel.h"
#include "ui/ui_timing.h"

namespace vorn {

double flightScaleAt(double t) {
    const double v = QEasingCurve(QEasingCurve::InQuad).valueForProgress(std::max(0.0, std::min(t, 1.0)));
    // The two pieces meet at 0.85, so the size does not jump. At t 0.5 the curve gives v 0.25 and
    // a scale of 1.2 - 0.35 * 0.25 / 0.7 = 1.075.
    if (v <= 0.7) return 1.2 + (0.85 - 1.2) * (v / 0.7);
    return 0.85 + (0.4 - 0.85) * ((v - 0.7) / 0.3);
}

ItemFlyToBag::ItemFlyToBag(QString emoji, std::optional<QString> iconAsset, QPointF start, QPointF end,
                           std::function<void()> onDone, QWidget* parent)
    : QWidget(parent),
      _emoji(emoji.isEmpty() ? QStringLiteral("📦") : std::move(emoji)),
      _icon(std::move(iconAsset)),
      _start(start),
      _end(end),
      _onDone(std::move(onDone)),
      _anim(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("item-fly-to-bag"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    if (parent) setGeometry(parent->rect());
    _anim->setStartValue(0.0);
    _anim->setEndValue(1.0);
    _anim->setDuration(ui::scaledMs(durationMs));
    connect(_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _t = v.toDouble();
        update();
    });
    connect(_anim, &QVariantAnimation::finished, this, [this] {
        _t = 1;
        if (auto done = std::move(_onDone)) done();
    });
    // A zero-length run still reports from the event loop, never inside the constructor.
    ui::later(this, [this] {
        if (!_held) _anim->start();
    });
}

// _held covers a call made before the queued start: stop() has nothing to stop then, and the
// animation would start afterwards.
void ItemFlyToBag::holdAt(double t) {
    _held = true;
    _anim->stop();
    _t = std::max(0.0, std::min(t, 1.0));
    update();
}

QPointF ItemFlyToBag::position() const {
    // Slow at both ends: at _t 0.25 the picture has covered only 0.0625 of the way, at 0.5 exactly
    // half.
    const double e = QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(_t);
    return _start + (_end - _start) * e;
}

double ItemFlyToBag::scale() const { return flightScaleAt(_t); }

void ItemFlyToBag::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPointF c = position();
    // One 28 px picture scaled by the painter, so the cache holds one size per item.
    p.translate(c);
    // Scaled after the move and drawn around the origin, so the picture shrinks about its own
    // centre: at 1.2 it is 33.6 px wide, still centred on c.
    p.scale(scale(), scale());
    ItemIcon::paintIcon(p, QRectF(-14, -14, 28, 28), _icon.value_or(QString()), _emoji);
}

}  // namespace vorn
