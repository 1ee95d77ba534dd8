#pragma once
// A thin vertical scroll bar for the logs: no arrows, a transparent groove and
// a rounded thumb in the muted text colour of the skin in force at each paint,
// so it follows a change of map layer without being rebuilt.
#include <QScrollBar>

namespace vorn {

class SkinScrollBar : public QScrollBar {
    Q_OBJECT
public:
    SkinScrollBar(int width, QWidget* parent);
    QRect thumbRect() const;
    // The thumb's ink: the skin's muted text colour, partly see-through.
    QColor thumbColor() const;

protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace vorn
