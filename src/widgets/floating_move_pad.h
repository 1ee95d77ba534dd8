#pragma once
// The on-screen move pad of the settings' switch: the compass and the up/down pad
// floating over the story log's lower right corner, for a player who walks by mouse
// with the dock's own pads out of reach or out of mind. It follows the dock: enabled
// while no command runs, gone in a fight.
#include <QRect>
#include <QWidget>

namespace vorn {

class DirectionPad;
class GameController;
class VerticalUpDownPad;

class FloatingMovePad : public QWidget {
    Q_OBJECT
public:
    explicit FloatingMovePad(GameController& controller, QWidget* parent = nullptr);

    // Takes the controller's state again: enabled, shown or not.
    void refresh();
    // Sits in the corner of `area` (the log's box, in the parent's coordinates), the
    // layout's margin inside it; an area too small for it leaves it hidden.
    void placeIn(const QRect& area);

    DirectionPad* compass() const { return _pad; }
    VerticalUpDownPad* upDown() const { return _upDown; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void syncVisible();

    GameController& _controller;
    DirectionPad* _pad;
    VerticalUpDownPad* _upDown;
    bool _inCombat = false;
    bool _fits = false;
};

}  // namespace vorn
