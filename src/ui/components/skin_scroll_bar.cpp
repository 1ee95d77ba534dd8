/*
 * Paints a scroll bar by hand: the style sheet shapes the geometry, the style reports where the
 * thumb lies, and the paint fills that place without calling the base class.
 */
#include "ui/components/skin_scroll_bar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include "ui/game_ui_theme.h"

namespace vorn {

// The style sheet only sizes the bar (no arrows, a minimum thumb length); the
// thumb itself is painted here.
SkinScrollBar::SkinScrollBar(int width, QWidget* parent) : QScrollBar(Qt::Vertical, parent) {
    setStyleSheet(QStringLiteral("QScrollBar:vertical{background:transparent;width:%1px;margin:0;}"
                                 "QScrollBar::handle:vertical{min-height:24px;}"
                                 "QScrollBar::add-line,QScrollBar::sub-line{height:0;}"
                                 "QScrollBar::add-page,QScrollBar::sub-page{background:transparent;}")
                      .arg(width));
    setFocusPolicy(Qt::NoFocus);
}

// The option carries the current range, page step and position, so the style's answer follows
// scrolling and keeps the sheet's 24px minimum.
QRect SkinScrollBar::thumbRect() const {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this);
}

QColor SkinScrollBar::thumbColor() const {
    QColor ink = argb(GameUiTheme::of(this).textMuted);
    // Replaces whatever alpha the theme colour carries, rather than multiplying it.
    ink.setAlphaF(0.7);
    return ink;
}

void SkinScrollBar::paintEvent(QPaintEvent*) {
    const QRect thumb = thumbRect();
    if (thumb.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(thumbColor());
    // Qt caps each radius at half its side: a thumb 6 wide gets a horizontal radius of 3.
    p.drawRoundedRect(QRectF(thumb), 4, 4);
}

}  // namespace vorn
