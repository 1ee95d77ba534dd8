#pragma once
// Text drawn on the game's art: one font stack for eleven languages, colour
// emoji wherever an emoji appears, an optional stroke outline or drop shadow,
// a line limit with an ellipsis. Text is always plain: nothing is interpreted
// as markup, whatever the world or the player wrote.
#include <optional>

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace vorn {

struct TextStyle {
    double size = 14;
    int weight = 400;  // CSS-style weights: 400 regular, 700 bold
    bool italic = false;
    QColor color = Qt::white;
    QColor strokeColor = Qt::black;
    double strokeWidth = 0;   // 0: no outline
    double lineHeight = 1.2;  // times the size
    double letterSpacing = 0;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    int maxLines = 0;  // 0: no limit
    bool ellipsis = true;
    bool breakWords = true;  // false: a word wider than the line overflows instead
    std::optional<QColor> shadowColor;
    QPointF shadowOffset{0, 1};
    double shadowBlur = 0;
};

// The game's font at a logical pixel size (fractional sizes are kept).
QFont gameFont(double pixelSize, int weight = 400, bool italic = false);
// Whether a grapheme is drawn from the colour emoji font.
bool isEmojiGrapheme(const QString& grapheme);

struct TextLayoutResult {
    QSizeF size;       // the laid-out block
    int lines = 0;     // lines shown
    bool overflowed = false;  // text cut by maxLines (ellipsis) or wider than the width
};

// Lays the text out within `width` (no wrapping when width <= 0).
TextLayoutResult measureText(const QString& text, const TextStyle& style, double width);
// Draws the text inside `box`, aligned by style.align; scaled down (never up)
// to fit the box when `scaleDown` is set.
void drawText(QPainter& painter, const QRectF& box, const QString& text, const TextStyle& style,
              bool scaleDown = false);

// A single emoji drawn as a picture: rendered once per (emoji, size), trimmed
// to its ink and centred in `box` at `size` logical pixels. Icons use this
// rather than text layout, whose advance for colour glyphs is not reliable
// enough to centre on.
void drawEmojiIcon(QPainter& painter, const QRectF& box, const QString& emoji, double size);

// Cuts text to at most `maxGraphemes` user-perceived characters, never inside one.
QString truncateGraphemes(const QString& text, int maxGraphemes);

}  // namespace vorn
