#pragma once
// Shakes and lunges a unit's card (and the effects over it) when the unit takes a
// hit or deals a damaging blow. It reacts only to the running counts growing;
// its last counts start at 0, so a card made with counts above 0 pulses once.
// A card that never pulsed rests at its place.
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace vorn {

class CombatUnitFloaterStack;

class CombatHitPulseWrapper : public QWidget {
    Q_OBJECT
public:
    // `child` is the card in its fade; `effects` lies above the wrapper, in its parent.
    CombatHitPulseWrapper(QWidget* child, CombatUnitFloaterStack* effects, bool isAlly, QWidget* parent = nullptr);
    ~CombatHitPulseWrapper() override;
    void setCounts(int hitCount, int attackCount);
    void setAlly(bool isAlly) { _isAlly = isAlly; }
    QWidget* child() const { return _child; }
    CombatUnitFloaterStack* effects() const { return _effects; }
    int pulses() const { return _pulses; }
    QPointF offset() const;

protected:
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;

private:
    void place();

    QWidget* _child;
    QPointer<CombatUnitFloaterStack> _effects;
    bool _isAlly;
    bool _blow = false;
    bool _everPulsed = false;
    int _lastHit = 0, _lastAttack = 0;
    int _pulses = 0;
    double _t = 1.0;
    QVariantAnimation* _pulse;
};

}  // namespace vorn
