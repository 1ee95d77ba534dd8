#pragma once
// The typed command line under the dock: a plain-text field and the send
// button. Enter sends and the row keeps the cursor for the next command. What
// becomes of a command typed faster than the game answers (it waits for the gap,
// or is held behind whatever came up and offered back) is the type-ahead's; the
// row holds the field, the timer that wakes it, and the offer.
#include <functional>

#include <QString>

#include "state/game_controller.h"
#include "state/type_ahead.h"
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

    // `covered`: whether anything lies over the page the row stands on.
    CommandInputRow(GameController& controller, std::function<bool()> covered, QWidget* parent = nullptr);
    QLineEdit* field() const { return _field; }
    GameIconButton* sendButton() const { return _send; }
    TypeAhead& typeAhead() { return _typeAhead; }
    const TypeAhead& typeAhead() const { return _typeAhead; }
    // Commands sent inside the gap, waiting for it to pass.
    int waitingCount() const { return static_cast<int>(_typeAhead.waitingCount()); }
    // Commands held behind what covers the page, to be told and offered.
    int heldCount() const { return static_cast<int>(_typeAhead.heldCount()); }
    // Once the page is free again, tells what did not run and offers the first of
    // it, selected; true when it did.
    bool settle();
    // The cursor comes into the row, after what it holds, nothing selected; an
    // offer still untouched is selected again.
    void takeCursor();
    // Re-reads the skin and the interface scale.
    void refresh();
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;
    // The Enter that sent a command ends here: the page would take it as "into the row".
    void keyPressEvent(QKeyEvent*) override;
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void submit();
    // Runs the waiting commands the game takes now, and waits out the gap for the rest.
    void wake();
    void applyScale();
    bool offerUntouched() const;
    GameController& _controller;
    std::function<bool()> _covered;
    QLineEdit* _field;
    GameIconButton* _send;
    QTimer* _gapTimer;
    TypeAhead _typeAhead;
    QString _offer;  // the command offered back, while the row holds it untouched
};

}  // namespace vorn
