#pragma once
// What lies under the timing meter's sweep, kept as one picture. It sits just
// under the meter, above the screen it copies, and counts as opaque: a needle frame
// then repaints this picture and the meter, not the field, the cards, their sprites
// and the panels beneath, each at 60 Hz. The picture is painted again where a
// sprite beneath shows a new frame, where a repaint reaches it that the needle did
// not ask for, and as a whole a few times a second.
#include <vector>

#include <QPixmap>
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
    int copiesMade() const { return _copies; }
    static constexpr int kRefreshMs = 250;
    // A region cut into rectangles of at most `rows` rows. Qt hands a fill or a blit of
    // 96 rows or more to its worker threads; for a needle's few thousand pixels,
    // waking them costs more than the work, sixty times a second.
    static std::vector<QRect> inBands(const QRegion& region, int rows = 64);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void watchSprites();
    // Renders the widgets under `region` (in this widget's coordinates) into `p`.
    void copyUnder(QPainter& p, const QRegion& region);

    QPointer<QWidget> _over;
    QPixmap _copy;
    QRegion _stale;     // parts of the copy that no longer show what lies under them
    QRegion _expected;  // what the needle asked to repaint since the last paint
    std::vector<QPointer<EntitySprite>> _sprites;
    int _copies = 0;
    ShownFrameTimer* _refresh;
};

}  // namespace vorn
