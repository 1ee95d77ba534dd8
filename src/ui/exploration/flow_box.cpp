/*
 * Wraps child widgets into rows. One pass, place, serves both to measure the height for a width
 * and to move the children, so the two agree.
 */
#include "ui/exploration/flow_box.h"

#include <cmath>

namespace vorn {

void FlowBox::addItem(QWidget* w) {
    w->setParent(this);
    _items.push_back(w);
    w->show();
    updateGeometry();
}

int FlowBox::place(int width, bool apply) const {
    const int gap = static_cast<int>(std::lround(_gap));
    int x = 0, y = 0, rowH = 0;
    for (QWidget* w : _items) {
        // A child not yet sized is measured by its hint; place moves children but does not resize
        // them.
        const QSize s = w->size().isEmpty() ? w->sizeHint() : w->size();
        // The x > 0 test lets a child wider than the box keep a row to itself, with no empty row
        // before it.
        if (x > 0 && x + s.width() > width) {
            x = 0;
            y += rowH + gap;
            rowH = 0;
        }
        if (apply) w->move(x, y);
        x += s.width() + gap;
        rowH = std::max(rowH, s.height());
    }
    return _items.empty() ? 0 : y + rowH;
}

int FlowBox::heightForWidth(int w) const { return place(w, false); }
QSize FlowBox::sizeHint() const { return {300, heightForWidth(width() > 0 ? width() : 300)}; }
void FlowBox::resizeEvent(QResizeEvent*) { place(width(), true); }

}  // namespace vorn
