#pragma once
// The frame of the title, exploration and combat screens: the window painted
// in one colour, an optional full-window background, and the content laid out
// in the largest 16:9 box that fits. The box is a media scope: the interface
// scale of everything inside it follows the box's height, not the window's.
#include <QColor>
#include <QMargins>
#include <QRegion>
#include <QWidget>

namespace vorn {

// Content that paints every pixel of a part of itself opaquely: the scaffold
// leaves its colour out under that part.
class ScaffoldCover {
public:
    virtual ~ScaffoldCover() = default;
    // In the widget's own coordinates; empty when what lies under it shows through.
    virtual QRect opaqueRect() const = 0;
};

class LandscapeScaffold : public QWidget {
    Q_OBJECT
public:
    explicit LandscapeScaffold(QColor background, QWidget* parent = nullptr);
    // The content widget is reparented into the box.
    void setContent(QWidget* child);
    void setBackgroundWidget(QWidget* background);
    void setBackgroundColor(QColor c);
    void setPadding(QMargins padding);
    void setBoxAlignment(Qt::Alignment alignment);
    void setSafeAreaTop(bool on) { _safeAreaTop = on; relayout(); }
    // In a window taller than wide the box takes the whole free space instead of a
    // 16:9 strip, for a screen that stacks its parts; the interface scale still
    // follows the 16:9 box that would fit, so nothing grows wider than the window.
    void setFillTallWindow(bool on) { _fillTall = on; relayout(); }
    QWidget* box() const { return _box; }
    QWidget* content() const { return _content; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void relayout();
    QRegion coveredRegion() const;
    QColor _bg;
    QWidget* _background = nullptr;
    QWidget* _box;
    QWidget* _content = nullptr;
    QMargins _padding;
    Qt::Alignment _alignment = Qt::AlignTop | Qt::AlignHCenter;
    bool _safeAreaTop = false;
    bool _fillTall = false;
};

}  // namespace vorn
