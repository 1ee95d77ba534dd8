#pragma once
// The map panel's header row: the layer tabs and the explored count side by
// side. When they are wider than the panel the row scrolls sideways under the
// wheel (either axis) or a drag, clipped at the panel's padding.
#include <QWidget>

namespace vorn {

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

protected:
    void resizeEvent(QResizeEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QWidget* _content;
    int _contentWidth = 0;
    int _offset = 0;
    bool _pressed = false;
    bool _dragging = false;
    QPointF _pressAt;
    int _pressOffset = 0;
};

}  // namespace vorn
