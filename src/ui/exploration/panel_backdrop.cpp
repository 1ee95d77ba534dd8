#include "ui/exploration/panel_backdrop.h"

#include <QPainter>
#include <QWidget>

namespace vorn {

void PanelBackdrop::paint(QPainter& p, const QWidget* w, const std::function<void(QPainter&)>& extra) {
    const GameUiSkinData& skin = GameUiTheme::of(w);
    const qreal dpr = w->devicePixelRatioF();
    const QSize size = w->size();
    if (size.isEmpty()) return;
    if (_picture.isNull() || _picture.deviceIndependentSize().toSize() != size || _picture.devicePixelRatio() != dpr ||
        !_skin || !(*_skin == skin)) {
        _picture = QPixmap(size * dpr);
        _picture.setDevicePixelRatio(dpr);
        _picture.fill(Qt::transparent);
        QPainter pp(&_picture);
        GamePanel::paintPanel(pp, QRectF(QPointF(0, 0), QSizeF(size)), skin, _look);
        if (extra) extra(pp);
        _skin = skin;
    }
    p.drawPixmap(QPointF(0, 0), _picture);
}

}  // namespace vorn
