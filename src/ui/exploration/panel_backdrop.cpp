/*
 * Paints a panel through a kept picture, comparing skins by value on each call to know when it is
 * stale.
 */
#include "ui/exploration/panel_backdrop.h"

#include <QPainter>
#include <QWidget>

namespace vorn {

void PanelBackdrop::paint(QPainter& p, const QWidget* w, const std::function<void(QPainter&)>& extra) {
    const GameUiSkinData& skin = GameUiTheme::of(w);
    if (!_skin || !(*_skin == skin)) {
        _skin = skin;
        // draw() is not handed the skin, so a change has to empty the picture here.
        _picture.clear();
    }
    const QSize size = w->size();
    _picture.draw(p, QPointF(0, 0), size, w->devicePixelRatioF(), QString(), [&](QPainter& pp) {
        GamePanel::paintPanel(pp, QRectF(QPointF(0, 0), QSizeF(size)), skin, _look);
        if (extra) extra(pp);
    });
}

}  // namespace vorn
