/*
 * Declares a pad whose owner supplies the move callback and sets the size through setMetrics.
 */
#pragma once
// The dock's up/down pad: two round buttons, "U" over "D".
#include <functional>

#include <QWidget>

#include "domain/models/enums.h"

namespace vorn {

class GameIconButton;

class VerticalUpDownPad : public QWidget {
    Q_OBJECT
public:
    VerticalUpDownPad(std::function<void(Direction)> onMove, QWidget* parent = nullptr);
    void setPadEnabled(bool enabled);
    void setMetrics(double buttonSize, double height);
    GameIconButton* upButton() const { return _up; }
    GameIconButton* downButton() const { return _down; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    GameIconButton* _up;
    GameIconButton* _down;
    // The metrics as last asked for, before the button is capped to half the height; the layout
    // itself goes by the widget's real size.
    double _b = 36, _h = 72;
};

}  // namespace vorn
