#pragma once
// The strip of items that can be used in combat, shown while an item is chosen.
// The chosen item's button is drawn in the red art; a tap picks another.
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

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    std::function<void(const std::string&)> _onPick;
    std::vector<CombatUsableItem> _items;
    std::vector<GameButton*> _buttons;
    QScrollArea* _scroll;
    QWidget* _row;
};

}  // namespace vorn
