#pragma once
// The strip of items that can be used in combat, shown while an item is chosen.
// The chosen item's button is drawn in the red art; a tap picks another. The
// chosen item is always whole in view: the strip scrolls to it when the keys
// move the choice, and when the wheel or the scroll bar move the strip the
// choice moves with them to an item in view, so Enter never takes one unseen.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/game_session.h"
#include "ui/components/game_panel.h"

class QScrollArea;

namespace vorn {

class GameButton;

class CombatItemPicker : public GamePanel {
    Q_OBJECT
public:
    explicit CombatItemPicker(std::function<void(const std::string&)> onPick, QWidget* parent = nullptr);
    void setItems(const std::vector<CombatUsableItem>& items, const std::optional<std::string>& selectedItemId);
    static QString subLabelFor(const CombatUsableItem& item);
    // 100 wide, or wider when a word of the label would not fit whole even at the
    // button's smallest label size (long compound words in some languages).
    static double buttonWidthFor(const QString& label);
    std::vector<GameButton*> buttons() const { return _buttons; }
    QSize sizeHint() const override;
    // Whether the button lies whole inside the strip's view.
    bool showsWhole(const GameButton* button) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int chosenIndex() const;
    void scrollToChosen();
    void followView();

    std::function<void(const std::string&)> _onPick;
    std::vector<CombatUsableItem> _items;
    std::optional<std::string> _chosen;
    bool _scrolling = false;  // the strip is being brought to the chosen item
    std::vector<GameButton*> _buttons;
    QScrollArea* _scroll;
    QWidget* _row;
};

}  // namespace vorn
