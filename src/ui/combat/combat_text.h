#pragma once
// The small text helpers every combat control shares: the conversion at the
// widget boundary, the outlined look of text drawn on the battle art, and the
// colours that carry meaning on the combat screen.
#include <string>

#include <QColor>
#include <QString>

#include "ui/components/game_text.h"

namespace vorn::combat_ui {

inline QString qs(const std::string& s) { return QString::fromStdString(s); }

inline constexpr QRgb kOutline = 0xCC0A0806;
inline constexpr QRgb kGold = 0xFFE8B84A;

// Outlined text of the combat panels: the given size, weight and colour, the dark
// outline of the battle art, line height 1.15.
inline TextStyle outlined(double size, int weight, QColor color, double outlineWidth = 1.0) {
    TextStyle s;
    s.size = size;
    s.weight = weight;
    s.color = color;
    s.strokeColor = QColor::fromRgba(kOutline);
    s.strokeWidth = outlineWidth;
    s.lineHeight = 1.15;
    return s;
}

// One line cut with an ellipsis.
inline TextStyle oneLine(TextStyle s) {
    s.maxLines = 1;
    s.ellipsis = true;
    return s;
}

}  // namespace vorn::combat_ui
