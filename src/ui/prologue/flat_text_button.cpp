/*
 * Shows a caption as a button with no art, washing it faintly white while it is held down and
 * running the given callback on a click.
 */
#include "ui/prologue/flat_text_button.h"

#include <cmath>

#include <QPainter>

namespace vorn {

FlatTextButton::FlatTextButton(const QString& text, const TextStyle& style, std::function<void()> onPressed,
                               QWidget* parent)
    : QAbstractButton(parent), _style(style) {
    setText(text);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    if (onPressed) connect(this, &QAbstractButton::clicked, this, [fn = std::move(onPressed)] { fn(); });
    adjustSize();
}

QSize FlatTextButton::sizeHint() const {
    const QSizeF s = measureText(text(), _style, 0).size;
    // Rounded up so the text is not cut: 40.2 by 17.5 gives 65 by 36, as 18 + 16 stays under the
    // minimum.
    return {static_cast<int>(std::ceil(s.width())) + 24, std::max(36, static_cast<int>(std::ceil(s.height())) + 16)};
}

void FlatTextButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (isDown()) p.fillRect(rect(), QColor(255, 255, 255, 20));
    TextStyle s = _style;
    s.align = Qt::AlignCenter;
    drawText(p, QRectF(rect()), text(), s);
}

}  // namespace vorn
