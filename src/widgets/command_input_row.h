#pragma once
// The typed command line under the dock: a plain-text field and the send
// button. Enter sends and gives the focus up, so the movement keys work again.
#include "ui/components/game_panel.h"

class QLineEdit;

namespace vorn {

class GameController;
class GameIconButton;

class CommandInputRow : public GamePanel {
    Q_OBJECT
public:
    explicit CommandInputRow(GameController& controller, QWidget* parent = nullptr);
    QLineEdit* field() const { return _field; }
    GameIconButton* sendButton() const { return _send; }
    // Re-reads the skin and the interface scale.
    void refresh();
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void submit();
    void applyScale();
    GameController& _controller;
    QLineEdit* _field;
    GameIconButton* _send;
};

}  // namespace vorn
