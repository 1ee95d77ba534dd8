#pragma once
// The movement keys of the exploration screen, application-wide: arrows, WASD,
// Page Up/Down and Q/E move the player while the command field does not have
// the focus and the exploration page is the top page (side overlays, the guide
// and a talk above it allowed; a full page such as combat is not).
#include <functional>

#include <QObject>
#include <QPointer>

class QWidget;

namespace vorn {

class GameController;

class ExplorationKeyboardScope : public QObject {
    Q_OBJECT
public:
    // `page` is the exploration page; `commandField` the field whose focus turns the keys off.
    ExplorationKeyboardScope(GameController& controller, QWidget* page, std::function<QWidget*()> commandField);
    ~ExplorationKeyboardScope() override;

    // Whether a key press would be taken (and the move sent).
    bool handleKey(int key, bool autoRepeat);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool pageIsTop() const;
    GameController& _controller;
    QPointer<QWidget> _page;
    std::function<QWidget*()> _field;
};

}  // namespace vorn
