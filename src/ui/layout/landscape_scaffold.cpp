#include "ui/layout/landscape_scaffold.h"

#include <algorithm>

#include <QGraphicsEffect>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include "ui/layout/landscape_layout.h"

namespace vorn {

namespace {
class Box : public QWidget {
public:
    explicit Box(QWidget* parent) : QWidget(parent) { LandscapeLayout::markMediaScope(this); }
    QWidget* content = nullptr;

protected:
    void resizeEvent(QResizeEvent*) override {
        if (content) content->setGeometry(rect());
    }
};
}  // namespace

LandscapeScaffold::LandscapeScaffold(QColor background, QWidget* parent)
    : QWidget(parent), _bg(background), _box(new Box(this)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LandscapeScaffold::setContent(QWidget* child) {
    _content = child;
    child->setParent(_box);
    static_cast<Box*>(_box)->content = child;
    child->setGeometry(_box->rect());
    child->show();
}

void LandscapeScaffold::setBackgroundWidget(QWidget* background) {
    _background = background;
    background->setParent(this);
    background->lower();
    background->setGeometry(rect());
    background->show();
}

void LandscapeScaffold::setBackgroundColor(QColor c) {
    // Screens set it on every rebuild; a repaint of the scaffold is one of the whole window.
    if (c == _bg) return;
    _bg = c;
    update();
}

void LandscapeScaffold::setPadding(QMargins padding) {
    _padding = padding;
    relayout();
}

void LandscapeScaffold::setBoxAlignment(Qt::Alignment alignment) {
    _alignment = alignment;
    relayout();
}

void LandscapeScaffold::paintEvent(QPaintEvent* e) {
    // An opaque background widget covers all of it: filling under it is wasted.
    if (_background && _background->isVisible() && _background->testAttribute(Qt::WA_OpaquePaintEvent) &&
        _background->geometry().contains(e->rect())) {
        return;
    }
    // Most of a play screen is panels that paint every pixel they cover: at a
    // large window, filling under them costs as much as some of the panels.
    const QRegion fill = e->region() - coveredRegion();
    QPainter p(this);
    // Opaque sprites cut their squares out of the window's clip, and under a clip
    // of many rectangles Qt fills span by span; each rectangle under a clip of its
    // own (all of it lies in what the paint may touch) is one plain fill.
    for (const QRect& r : fill) {
        p.setClipRect(r);
        p.fillRect(r, _bg);
    }
}

QRegion LandscapeScaffold::coveredRegion() const {
    QRegion covered;
    if (!_content || !_content->isVisibleTo(this)) return covered;
    const auto widgets = _content->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        const auto* cover = dynamic_cast<const ScaffoldCover*>(w);
        if (!cover || !w->isVisibleTo(this)) continue;
        QRect r = cover->opaqueRect() & w->rect();
        if (r.isEmpty()) continue;
        // Drawn through an effect (a fade), it lets the fill show.
        bool plain = true;
        for (const QWidget* a = w; a && a != this && plain; a = a->parentWidget()) plain = !a->graphicsEffect();
        if (plain) covered += r.translated(w->mapTo(this, QPoint(0, 0)));
    }
    return covered;
}

void LandscapeScaffold::resizeEvent(QResizeEvent*) { relayout(); }

void LandscapeScaffold::relayout() {
    if (_background) _background->setGeometry(rect());
    // The desktop has no system insets; the minimum safe padding still applies.
    const QMarginsF insets(0, 0, 0, 0);
    const QMarginsF safe = LandscapeLayout::playSafeMinimum(QSizeF(size()), insets);
    QRectF area = QRectF(rect()).marginsRemoved(safe);
    if (!_safeAreaTop) area.setTop(rect().top() + 0.0);
    area = area.marginsRemoved(QMarginsF(_padding));
    const QSizeF design = LandscapeLayout::fitDesignAspect(area.size());
    const bool tall = _fillTall && area.height() > area.width();
    const QSizeF fit = tall ? QSizeF(std::max(0.0, area.width()), std::max(0.0, area.height())) : design;
    LandscapeLayout::setMediaScaleHeight(_box, tall ? design.height() : 0.0);
    double x = area.left() + (area.width() - fit.width()) / 2;
    double y = area.top() + (area.height() - fit.height()) / 2;
    if (_alignment & Qt::AlignTop) y = area.top();
    else if (_alignment & Qt::AlignBottom) y = area.bottom() - fit.height();
    if (_alignment & Qt::AlignLeft) x = area.left();
    else if (_alignment & Qt::AlignRight) x = area.right() - fit.width();
    _box->setGeometry(px(x), px(y), px(fit.width()), px(fit.height()));
}

}  // namespace vorn
