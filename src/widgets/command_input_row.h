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
    // The typed line follows the box but is never drawn smaller than this: the
    // shortest window would otherwise shrink it under the story log's smallest text.
    static constexpr double leastTextSize = 11;
    // The size the typed line and its hint are drawn at for an interface scale.
    static double textSizeFor(double scale);

    explicit CommandInputRow(GameController& controller, QWidget* parent = nullptr);
    QLineEdit* field() const { return _field; }
    GameIconButton* sendButton() const { return _send; }
    // Re-reads the skin and the interface scale.
    void refresh();
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;
    // The Enter that sent a command ends here: the page would take it as "into the row".
    void keyPressEvent(QKeyEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void submit();
    void applyScale();
    GameController& _controller;
    QLineEdit* _field;
    GameIconButton* _send;
};

}  // namespace vorn
