#pragma once
// The button beside the command menu that runs the round (or halts the melee),
// always in the red art, framed in gold when it is the next thing to press.
#include <functional>
#include <optional>

#include <QWidget>

namespace vorn {

class GameButton;

struct CombatExecuteBarState {
    bool enabled = false;
    std::function<void()> onPressed;
    bool highlighted = false;
    double width = 120;
    std::optional<QString> labelOverride;
    QString subLabel = QStringLiteral("Go");
};

class CombatExecuteBar : public QWidget {
    Q_OBJECT
public:
    explicit CombatExecuteBar(QWidget* parent = nullptr);
    void setState(CombatExecuteBarState state);
    const CombatExecuteBarState& state() const { return _state; }
    GameButton* button() const { return _button; }
    QSize sizeHint() const override;
    // Acts as a press of the button would, when it has an action.
    bool press();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    double buttonWidth() const;
    CombatExecuteBarState _state;
    GameButton* _button;
};

}  // namespace vorn
