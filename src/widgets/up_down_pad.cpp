/*
 * Stacks two lettered buttons that report their direction through one callback. setMetrics fixes
 * the pad's size, and resizeEvent then gives each button one half of the height.
 */
#include "widgets/up_down_pad.h"

#include <QPainter>

#include "ui/exploration/exploration_model.h"
#include "ui/components/game_button.h"
#include "ui/components/game_text.h"
#include "ui/game_ui_theme.h"
#include "ui/layout/landscape_layout.h"

namespace vorn {
namespace {

GameIconButton* letterButton(QWidget* parent, Direction d) {
    auto* b = new GameIconButton(36, parent);
    const QString letter = QString::fromStdString(directionLetter(d));
    b->setSemanticsLabel(letter);
    // Width and colour are read at paint time, so the letter follows a new size or skin. A 36 px
    // button gets 12.6; small ones stop at 8.
    b->setIconPainter([b, letter](QPainter& p, const QRectF&) {
        TextStyle s;
        s.size = std::max(8.0, 0.35 * b->width());
        s.weight = 700;
        s.color = argb(GameUiTheme::of(b).textLight);
        s.strokeColor = QColor::fromRgba(0xCC0A0806);
        s.strokeWidth = 1.2;
        s.lineHeight = 1.15;
        s.align = Qt::AlignCenter;
        drawText(p, QRectF(b->rect()), letter, s);
    });
    return b;
}

}  // namespace

VerticalUpDownPad::VerticalUpDownPad(std::function<void(Direction)> onMove, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("up-down-pad"));
    _up = letterButton(this, Direction::up);
    _down = letterButton(this, Direction::down);
    _up->setObjectName(QStringLiteral("pad-up"));
    _down->setObjectName(QStringLiteral("pad-down"));
    _up->setOnPressed([onMove] { onMove(Direction::up); });
    _down->setOnPressed([onMove] { onMove(Direction::down); });
}

void VerticalUpDownPad::setPadEnabled(bool enabled) {
    _up->setActiveEnabled(enabled);
    _down->setActiveEnabled(enabled);
}

void VerticalUpDownPad::setMetrics(double buttonSize, double height) {
    _b = buttonSize;
    _h = height;
    // The width is capped at half the height: a button of 36 in a height of 60 gives a pad of 30 x
    // 60.
    const double b = std::min(_b, std::max(1.0, _h / 2));
    setFixedSize(std::max(1, px(b)), std::max(1, px(_h)));
    // Called directly because Qt sends no resize event when the size stays the same. Null works
    // only as long as the handler leaves its argument unread.
    resizeEvent(nullptr);
}

void VerticalUpDownPad::resizeEvent(QResizeEvent*) {
    const double half = height() / 2.0;
    // For 36 x 90 each half is 45 and the side 36, so the buttons start at 4.5 and 49.5 before
    // rounding.
    const double side = std::max(1.0, std::min({static_cast<double>(width()), half}));
    for (int i = 0; i < 2; ++i) {
        GameIconButton* b = i == 0 ? _up : _down;
        b->setSide(side);
        b->setFixedSize(px(side), px(side));
        b->move(px((width() - side) / 2), px(i * half + (half - side) / 2));
    }
}

}  // namespace vorn
