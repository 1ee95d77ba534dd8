#pragma once
// The six orders of the command dock in one row. The screen decides every input;
// the menu shows them and reports a tap on an enabled option.
#include <array>
#include <functional>
#include <optional>

#include <QPointer>

#include "ui/combat/combat_command_labels.h"
#include "ui/components/game_panel.h"
#include "ui/layout/landscape_scaffold.h"

namespace vorn {

class GameButton;
class Navigator;
struct GameUiSkinData;

struct CombatCommandMenuState {
    int selectedIndex = -1;
    bool enabled = true;
    bool hasItems = false;
    bool canUseSkill = true;
    std::optional<QString> skillChargeLabel;
    bool canUseMelee = true;
    bool meleeActive = false;
    bool meleeStopRequested = false;

    bool optionEnabled(CombatCommandOption option) const;
    QString label(CombatCommandOption option) const;
    QString subLabel(CombatCommandOption option) const;
};

class CombatCommandMenu : public GamePanel, public ScaffoldCover {
    Q_OBJECT
public:
    explicit CombatCommandMenu(std::function<void(CombatCommandOption)> onSelect, QWidget* parent = nullptr);
    void setState(const CombatCommandMenuState& state);
    const CombatCommandMenuState& state() const { return _state; }
    GameButton* button(CombatCommandOption option) const { return _buttons[static_cast<int>(option)]; }
    // Width of each option for an inner width, and its height.
    static double buttonWidthFor(const QWidget* w, double innerWidth);

    QRect opaqueRect() const override { return paintedOpaqueRect(); }
    // The frame around the chosen command, and its width.
    static QColor selectionColor(const GameUiSkinData& skin);
    static constexpr double kSelectionWidth = 3;
    // Whether the chosen command wears its frame now. The frame looks like the
    // focus ring, so it shows only where it is no second ring: while the fight
    // itself takes the keys and the ring is on the chosen command or on nothing,
    // and only on a command Enter can take (none while a round plays).
    bool framesSelection() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void relayout();
    std::function<void(CombatCommandOption)> _onSelect;
    CombatCommandMenuState _state;
    std::array<GameButton*, 6> _buttons{};
    QPointer<Navigator> _watched;  // whose change of key holder repaints the frame
};

}  // namespace vorn
