#pragma once
// The spoils of a won fight over the dimmed combat screen: what fell, the loot,
// gold and experience, boss lines and a companion's banter on the left, the
// victory picture on the right. One tap anywhere continues, once.
#include <functional>
#include <vector>

#include <QWidget>

#include "domain/combat/combat_reward.h"
#include "ui/components/game_text.h"
#include "ui/components/picture_cache.h"

class QVariantAnimation;

namespace vorn {

class CombatVictoryOverlay : public QWidget {
    Q_OBJECT
public:
    CombatVictoryOverlay(CombatReward reward, std::function<void()> onContinue, QWidget* parent = nullptr);
    void setOnContinue(std::function<void()> onContinue) { _onContinue = std::move(onContinue); }
    const CombatReward& reward() const { return _reward; }
    bool continued() const { return _continued; }
    double fade() const { return _fade; }

    // The column's lines top to bottom, for the painter and for tests.
    enum class LineKind { title, subtitle, section, plain, highlight, boss, banter, tap, gap };
    struct Line {
        LineKind kind;
        QString text;
        double gap = 0;  // for gaps
    };
    static std::vector<Line> linesFor(const CombatReward& reward, bool isShort);
    static CombatReward fallbackReward();
    // How a line of a kind is drawn (size, weight, ink), and the dimming under the column.
    static TextStyle styleOf(LineKind kind, bool isShort);
    static constexpr double backdropOpacity = 0.82;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void continueOnce();
    CombatReward _reward;
    std::function<void()> _onContinue;
    bool _continued = false;
    bool _started = false;
    double _fade = 0;
    double _scroll = 0;
    QVariantAnimation* _anim;
    PictureHold _art;
};

}  // namespace vorn
