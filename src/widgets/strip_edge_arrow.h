#pragma once
// The mark at a cut edge of a row that scrolls sideways: a fade over the last
// items with a chevron, so a player sees there is more that way; a press scrolls
// the row that way.
#include <functional>

#include <QWidget>

namespace vorn {

class StripEdgeArrow : public QWidget {
    Q_OBJECT
public:
    // `towardEnd`: the right edge (more to the right); else the left.
    StripEdgeArrow(bool towardEnd, std::function<void()> onPressed, QWidget* parent = nullptr);
    bool towardEnd() const { return _towardEnd; }
    static constexpr int breadth = 18;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    bool _towardEnd;
    std::function<void()> _onPressed;
};

}  // namespace vorn
