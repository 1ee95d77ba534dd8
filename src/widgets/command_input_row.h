#pragma once
// The typed command line under the dock: a plain-text field and the send
// button. Enter sends and the row keeps the cursor for the next command. Nothing
// typed is lost: a command sent within the game's gap after the last one waits
// for it and then runs, in the order typed; one the game cannot take at all stays
// in the row to be sent again.
#include <deque>

#include <QString>

#include "state/game_controller.h"
#include "ui/components/game_panel.h"

class QLineEdit;
class QTimer;

namespace vorn {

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
    // Commands sent inside the gap, waiting for it to pass.
    int waitingCount() const { return static_cast<int>(_waiting.size()); }
    // Re-reads the skin and the interface scale.
    void refresh();
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;
    // The Enter that sent a command ends here: the page would take it as "into the row".
    void keyPressEvent(QKeyEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    using Gate = GameController::CommandGate;
    void submit();
    Gate gate() const;
    // Runs the waiting commands the game takes now, and waits out the gap for the rest.
    void sendWaiting();
    // A refused command comes back into the row once it is empty.
    void takeNextReturned();
    void applyScale();
    GameController& _controller;
    QLineEdit* _field;
    GameIconButton* _send;
    QTimer* _gapTimer;
    std::deque<QString> _waiting;
    std::deque<QString> _returned;
};

}  // namespace vorn
