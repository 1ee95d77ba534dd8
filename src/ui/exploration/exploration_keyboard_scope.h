#pragma once
// The movement keys of the exploration screen: arrows, WASD, Page Up/Down and
// Q/E move the player while the command field does not have the focus; the
// arrows also walk from the field while nothing is typed in it. The
// navigator hands the page only the keys meant for it (the page is the top
// route: no overlay, picker or question above it); the page asks this table.
#include <functional>

#include <QObject>
#include <QPointer>

class QLineEdit;
class QWidget;

namespace vorn {

class GameController;

class ExplorationKeyboardScope : public QObject {
    Q_OBJECT
public:
    // `page` is the exploration page; `commandField` the field whose focus turns the letters off.
    ExplorationKeyboardScope(GameController& controller, QWidget* page, std::function<QLineEdit*()> commandField);

    // Whether a key press is a move (and the move was sent).
    bool handleKey(int key, bool autoRepeat);
    // Whether the key is one of the movement keys at all.
    static bool isMovementKey(int key);

private:
    bool pageIsTop() const;
    GameController& _controller;
    QPointer<QWidget> _page;
    std::function<QLineEdit*()> _field;
};

}  // namespace vorn
