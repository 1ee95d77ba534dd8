#pragma once
// The floaters and the critical-hit spark over one unit card. It lies above the
// card without taking taps; the hit pulse moves it with the card. A record with a
// new id starts a new floater; the same record handed down again keeps the running
// one. A growing crit count starts one spark, which a running spark does not restart.
#include <vector>

#include <QWidget>

#include "ui/combat/combat_floater.h"

class QTimer;

namespace vorn {

class CombatUnitFloaterStack : public QWidget {
    Q_OBJECT
public:
    explicit CombatUnitFloaterStack(QWidget* parent = nullptr);
    void setFloaters(const std::vector<CombatFloaterSpec>& floaters);
    void setCritCount(int critCount);
    // Where the card lies inside this widget.
    void setCardRect(const QRectF& card);

    bool sparkShown() const;
    std::vector<QString> floaterIds() const;
    // How far a floater has run, 0..1; -1 for an unknown id.
    double floaterProgress(const QString& id) const;
    // Where a floater shows now, in this widget's coordinates; empty for an unknown id.
    QRectF floaterRect(const QString& id) const;
    // The room the floaters keep to: this widget's area inside its parent's, a few
    // pixels in from the parent's edge (the battlefield's frame).
    QRectF playBox() const;

    // How much room the effects need around the card.
    static constexpr int kMargin = 44;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void tick();
    QPointF anchorFor(std::size_t index) const;
    double progress(qint64 start, int durationMs) const;

    struct Running {
        CombatFloaterSpec spec;
        qint64 start;
    };
    std::vector<Running> _floaters;
    bool _showSpark = false;
    int _lastCritCount = 0;
    qint64 _sparkStart = 0;
    QRectF _card;
    QTimer* _timer;
};

}  // namespace vorn
