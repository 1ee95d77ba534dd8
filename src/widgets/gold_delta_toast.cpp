/*
 * Paints a signed gold amount that climbs 18 px while it fades, then calls the owner back. The
 * animation moves only _v from 0 to 1; text and colour are worked out from _delta at each paint,
 * so setDelta() can change the amount in mid-rise.
 */
#include "widgets/gold_delta_toast.h"

#include <cmath>

#include <QPainter>
#include <QVariantAnimation>

#include "ui/components/game_text.h"
#include "ui/exploration/exploration_model.h"
#include "ui/ui_timing.h"

namespace vorn {
namespace {

TextStyle toastStyle(QColor color) {
    TextStyle s;
    s.size = 12;
    s.weight = 600;
    s.color = color;
    s.strokeColor = QColor::fromRgba(0xDD000000);
    s.strokeWidth = 1.2;
    s.lineHeight = 1.15;
    s.align = Qt::AlignLeft | Qt::AlignBottom;
    return s;
}

}  // namespace

GoldDeltaToast::GoldDeltaToast(int delta, std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), _delta(delta), _onDone(std::move(onDone)), _anim(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("gold-delta-toast"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _anim->setStartValue(0.0);
    _anim->setEndValue(1.0);
    _anim->setDuration(ui::scaledMs(durationMs));
    connect(_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _v = v.toDouble();
        update();
    });
    connect(_anim, &QVariantAnimation::finished, this, [this] {
        // Moved to a local first, so the function being run does not go with the toast if the call
        // destroys it.
        if (auto done = std::move(_onDone)) done();
    });
    // Started on a later turn, so a very short run cannot report its end before the constructor
    // has returned.
    ui::later(this, [this] { _anim->start(); });
}

void GoldDeltaToast::setDelta(int delta) {
    _delta = delta;
    updateGeometry();
    update();
}

QString GoldDeltaToast::text() const { return QString::fromStdString(goldDeltaText(_delta)); }
QColor GoldDeltaToast::color() const { return QColor::fromRgba(_delta >= 0 ? 0xFF5CFF8A : 0xFFFF8888); }

QSize GoldDeltaToast::sizeHint() const {
    const auto m = measureText(text(), toastStyle(color()), 0);
    // Text of 30.4 by 13.8 px asks for 33 by 34: each side rounded up, 2 px spare, and 18 more in
    // height to match the shift in paintEvent().
    return {static_cast<int>(std::ceil(m.size.width())) + 2, static_cast<int>(std::ceil(m.size.height())) + 2 + 18};  // room for the rise
}

void GoldDeltaToast::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setOpacity(std::max(0.0, 1.0 - _v));
    // Half way, at _v 0.5, the text stands 9 px up at half opacity.
    p.translate(0, -18 * _v);
    drawText(p, QRectF(rect()), text(), toastStyle(color()));
}

}  // namespace vorn
