#pragma once
// A row of buttons that scrolls sideways when they are wider than the row: the
// map panel's layer tabs and portals, the dock's chips on a short screen. It
// scrolls under the wheel (either axis), a drag, Tab reaching a button out of
// view and a press on the fade-and-chevron marks it shows at each cut edge; it
// clips at its own edges.
#include <QWidget>

namespace vorn {

class StripEdgeArrow;

class MapHeaderStrip : public QWidget {
    Q_OBJECT
public:
    explicit MapHeaderStrip(QWidget* parent = nullptr);

    // The owner places its items in here, left to right from x = 0.
    QWidget* content() const { return _content; }
    void setContentWidth(int width);
    int contentWidth() const { return _contentWidth; }
    int offset() const { return _offset; }
    int maxOffset() const;
    void scrollTo(int offset);
    // Scrolls the least that brings `item` (a child of the content) whole into view.
    void ensureVisible(const QWidget* item);
    // The marks at the cut edges (shown only while there is more that way).
    StripEdgeArrow* moreBefore() const { return _before; }
    StripEdgeArrow* moreAfter() const { return _after; }

protected:
    void resizeEvent(QResizeEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QWidget* _content;
    StripEdgeArrow* _before;
    StripEdgeArrow* _after;
    int _contentWidth = 0;
    int _offset = 0;
    bool _pressed = false;
    bool _dragging = false;
    QPointF _pressAt;
    int _pressOffset = 0;
};

}  // namespace vorn
