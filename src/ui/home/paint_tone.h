#pragma once
// A colour of the title's palette at an opacity that replaces its own, as the
// painted title pieces (backdrop, curtain, hero glow) write their colours.
#include <algorithm>

#include <QColor>

#include "ui/components/game_text.h"

namespace vorn {

inline QColor toneAt(QRgb rgb, double opacity) {
    QColor c = QColor::fromRgb(rgb);
    c.setAlphaF(std::clamp(opacity, 0.0, 1.0));
    return c;
}

// A centred text of the title pages, without outline or shadow.
inline TextStyle centredText(double size, int weight, QRgb color, double lineHeight = 1.15, double spacing = 0) {
    TextStyle s;
    s.size = size;
    s.weight = weight;
    s.color = QColor::fromRgb(color);
    s.lineHeight = lineHeight;
    s.letterSpacing = spacing;
    s.align = Qt::AlignHCenter | Qt::AlignTop;
    return s;
}

}  // namespace vorn
