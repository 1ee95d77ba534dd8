#pragma once
// What lies under the timing meter's sweep, kept as one picture. It sits just
// under the meter, above the screen it copies, and counts as opaque: a needle frame
// then repaints this picture and the meter, not the field, the cards, their sprites
// and the panels beneath, each at 60 Hz. The picture is painted again where a
// sprite beneath shows a new frame, where a widget beneath repaints a part of it
// still in view (a floater rising across the sweep, a card easing), where a repaint
// reaches it that the needle did not ask for, and as a whole once a second for what
// changes wholly out of view. The copy also holds what the meter lays over every
// pixel of it (its dim and its track), and it draws the needle over itself, so that
// a needle frame blends the needle alone and the meter paints nothing there;
// rendered elsewhere (a grab) it shows the plain copy, and the meter paints all of
// its own there.
#include <functional>
#include <vector>

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>

namespace vorn {

class EntitySprite;
class ShownFrameTimer;

class SweepUnderlay : public QWidget {
    Q_OBJECT
public:
    // `over` is the widget it lies under (the meter), in the same parent.
    SweepUnderlay(QWidget* over, QWidget* parent);
    // Whether the widgets under `area` (in the parent) paint every pixel of it, so
    // that a copy of them is all that shows there.
    static bool coveredBelow(const QWidget* over, const QRect& area);
    // A repaint the needle asks for, in this widget's coordinates: it needs no new copy.
    void expectNeedle(const QRegion& region);
    // The whole copy is painted afresh at the next paint.
    void invalidate();
    // What the widget over it paints, in this widget's coordinates: `cover` over
    // `area` under everything that moves, kept in the copy; and `over` over the copy
    // at every paint on screen (the needle), so that the widget over it has nothing
    // to paint there. Set, the copy is taken afresh.
    void setLayers(std::function<void(QPainter&, const QRect& area)> cover,
                   std::function<void(QPainter&, const QRegion& area)> over);
    int copiesMade() const { return _copies; }
    static constexpr int kRefreshMs = 1000;
    // A region cut into rectangles of at most `rows` rows. Qt hands a fill or a blit of
    // 96 rows or more to its worker threads; for a needle's few thousand pixels,
    // waking them costs more than the work, sixty times a second.
    static std::vector<QRect> inBands(const QRegion& region, int rows = 64);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Watches the sprites and the widgets beneath that reach under this one.
    void watchBelow();
    void markStale(const QRect& area);
    // Whether this paint goes to the window's backing store, not into a grab.
    bool paintsOnScreen() const;
    // Renders the widgets under `region` (in this widget's coordinates) into `p`.
    void copyUnder(QPainter& p, const QRegion& region);

    QPointer<QWidget> _over;
    QImage _copy;  // opaque: put back by plain row copies
    QRegion _stale;     // parts of the copy that no longer show what lies under them
    QRegion _expected;  // what the needle asked to repaint since the last paint
    std::vector<QPointer<EntitySprite>> _sprites;
    std::vector<QPointer<QWidget>> _watched;
    bool _copying = false;  // its own render of what lies beneath paints those widgets too
    std::function<void(QPainter&, const QRect&)> _cover;
    std::function<void(QPainter&, const QRegion&)> _overCopy;
    int _copies = 0;
    ShownFrameTimer* _refresh;
};

}  // namespace vorn
