/*
 * Moves a card inside its own widget, and an effects layer in the parent's coordinates, through a
 * short pulse. A change of the counts restarts the animation, its ticks store the progress, and
 * one placing step turns that progress into geometry for both widgets. Resizes and moves run the
 * same step, so the layer stays over the card.
 */
#include "ui/combat/combat_hit_pulse_wrapper.h"

#include <cmath>

#include <QVariantAnimation>

#include "ui/combat/combat_floater.h"
#include "ui/combat/combat_unit_floater_stack.h"
#include "ui/ui_timing.h"

namespace vorn {

CombatHitPulseWrapper::CombatHitPulseWrapper(QWidget* child, CombatUnitFloaterStack* effects, bool isAlly,
                                             QWidget* parent)
    : QWidget(parent), _child(child), _effects(effects), _isAlly(isAlly), _pulse(new QVariantAnimation(this)) {
    _child->setParent(this);
    _child->show();
    _pulse->setStartValue(0.0);
    _pulse->setEndValue(1.0);
    connect(_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _t = v.toDouble();
        place();
    });
}

CombatHitPulseWrapper::~CombatHitPulseWrapper() {
    // The effects are not this widget's child, so they are released here; the QPointer is null if
    // they went first.
    if (_effects) _effects->deleteLater();
}

void CombatHitPulseWrapper::setCounts(int hitCount, int attackCount) {
    const bool hit = hitCount != _lastHit && hitCount > 0;
    const bool blow = attackCount != _lastAttack && attackCount > 0;
    // Counts that are unchanged or 0 start nothing, and a running pulse goes on.
    if (!hit && !blow) return;
    _lastHit = hitCount;
    _lastAttack = attackCount;
    // The light tap of a hit is a haptic; the desktop has none to give.
    _blow = blow;
    _everPulsed = true;
    ++_pulses;
    _pulse->stop();
    _t = 0;
    const int ms = ui::scaledMs(CombatHitPulseLook::durationMs);
    if (ms <= 0) {
        // With no time to animate, progress 1 puts the card straight at rest: no offset, scale 1.
        _t = 1;
        place();
        return;
    }
    _pulse->setDuration(ms);
    _pulse->start();
    place();
}

QPointF CombatHitPulseWrapper::offset() const {
    if (!_everPulsed) return {};
    const auto o = CombatHitPulseLook::at(_t, _isAlly, _blow);
    return {o.dx, o.dy};
}

void CombatHitPulseWrapper::place() {
    const QPointF o = offset();
    const auto look = _everPulsed ? CombatHitPulseLook::at(_t, _isAlly, _blow) : CombatHitPulseLook::Offset{0, 0, 1};
    // The scale of a blow is shown by growing the card about its centre.
    const double s = look.scale;
    // At progress 0 an ally's blow has scale 1.04 and dy -5, so a 200 by 100 card becomes 208 by
    // 104 at (-4, -7).
    const double w = width() * s, h = height() * s;
    const QRect g(static_cast<int>(std::lround((width() - w) / 2 + o.x())),
                  static_cast<int>(std::lround((height() - h) / 2 + o.y())), static_cast<int>(std::lround(w)),
                  static_cast<int>(std::lround(h)));
    _child->setGeometry(g);
    if (_effects) {
        const int m = CombatUnitFloaterStack::kMargin;
        const QRect mine = geometry().translated(g.topLeft());
        _effects->setGeometry(QRect(mine.left() - m, mine.top() - m, g.width() + 2 * m, g.height() + 2 * m));
        _effects->setCardRect(QRectF(m, m, g.width(), g.height()));
        _effects->raise();
    }
}

void CombatHitPulseWrapper::resizeEvent(QResizeEvent*) { place(); }
void CombatHitPulseWrapper::moveEvent(QMoveEvent*) { place(); }

}  // namespace vorn
