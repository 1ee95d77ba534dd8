#pragma once
// The dock between the story log and the command row: outside combat the
// compass and up/down pads and eight chips (the last opens the More sheet); in
// combat eight fixed chips. Every chip sends the words a player could type.
#include <functional>
#include <vector>

#include "ui/components/game_panel.h"
#include "ui/exploration/exploration_model.h"

namespace vorn {

class DirectionPad;
class GameButton;
class GameController;
class MapHeaderStrip;
class VerticalUpDownPad;

class QuickCommandPanel : public GamePanel {
    Q_OBJECT
public:
    using PickTarget = std::function<void(PickerRequest)>;
    QuickCommandPanel(GameController& controller, PickTarget onPickTarget, QWidget* parent = nullptr);

    // Rebuilt from the controller at every screen rebuild.
    void refresh();
    const std::vector<QuickAction>& actions() const { return _actions; }
    GameButton* chip(int i) const { return i >= 0 && i < static_cast<int>(_chips.size()) ? _chips[i] : nullptr; }
    DirectionPad* directionPad() const { return _pad; }
    VerticalUpDownPad* upDownPad() const { return _upDown; }
    // The dock's height for its place (the row never below the touch minimum).
    double dockHeight() const;
    QSize sizeHint() const override;
    // The height the dock takes at `width`: one row of chips, or two where one
    // row cannot give every chip's label the room it needs.
    int heightForWidth(int width) const override { return heightFor(width, _oneRowOnly); }
    bool hasHeightForWidth() const override { return true; }
    // The same, with the chips held to one row or not.
    int heightFor(int width, bool oneRow) const;
    // A screen too short for a second row keeps the chips on one row; those that
    // do not fit then scroll sideways instead of being squeezed below their labels.
    void setOneRowOnly(bool oneRow);
    bool oneRowOnly() const { return _oneRowOnly; }
    // The row (or rows) the chips stand in.
    MapHeaderStrip* chipStrip() const { return _strip; }

    // The More sheet (also reachable from tests).
    void showMoreSheet();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void tap(const QuickAction& a);
    void runMore(const MoreEntry& e);
    void pick(std::optional<PickerRequest> request, const char* verb);
    void relayout();
    // The chips' rows at `width` (1 or 2) and the width one row leaves them.
    int chipRowsFor(double width, bool oneRow) const;
    double chipRowWidth(double width) const;
    double chipRowHeight() const;
    GameUiSkin skin() const;

    GameController& _controller;
    PickTarget _onPickTarget;
    std::vector<QuickAction> _actions;
    std::vector<GameButton*> _chips;
    MapHeaderStrip* _strip;
    DirectionPad* _pad;
    VerticalUpDownPad* _upDown;
    bool _inCombat = false;
    bool _dockEnabled = true;
    bool _built = false;
    bool _oneRowOnly = false;
    mutable double _chipHeight = -1;  // the height the chips were last given
};

}  // namespace vorn
