#pragma once
// Text drawn on the game's art: one font stack for eleven languages, colour
// emoji wherever an emoji appears, an optional stroke outline or drop shadow,
// a line limit with an ellipsis. Text is always plain: nothing is interpreted
// as markup, whatever the world or the player wrote.
//
// One line-breaking rule serves every label: a line ends only where the Unicode
// line-breaking rules allow and a word ends (so Japanese katakana runs and Latin
// words stay whole, a Japanese name breaks only between its words, a Chinese or
// Japanese name that holds a space breaks there first, and the kinsoku rules
// hold), and the last line of a
// paragraph never holds a lone word or character while the line above can give
// it company. A word wider than the line is never cut: it overflows. A text
// set on its own (a title's tagline) can ask for balanced lines instead.
#include <functional>
#include <optional>

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPainter;

namespace vorn {

// No label is drawn below this share of the size its style was made for.
inline constexpr double kTextFloor = 0.7;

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
    // A name the player chooses by (a target, an item): never cut with an
    // ellipsis, whatever maxLines says; it takes the lines it needs.
    bool name = false;
    // Each paragraph's lines are made about equally long, as few as filling them
    // would take, and end at a clause where one is near: a short text set on its
    // own reads as a block, never a full line and a stranded end.
    bool balance = false;
    // Scaled down to fit a box, the text never goes below this share of its
    // size (nor of nominalSize, when a caller already picked a smaller size
    // than the one the text is designed for).
    double minScale = kTextFloor;
    double nominalSize = 0;  // 0: size
    std::optional<QColor> shadowColor;
    QPointF shadowOffset{0, 1};
    double shadowBlur = 0;  // blur radius of the shadow in logical pixels
    enum Decoration { NoDecoration = 0, Underline = 1, Overline = 2, LineThrough = 4 };
    int decoration = NoDecoration;  // Decoration flags
    std::optional<QColor> decorationColor;  // none: the fill colour

    bool operator==(const TextStyle&) const = default;
};

// The game's font at a logical pixel size (fractional sizes are kept).
QFont gameFont(double pixelSize, int weight = 400, bool italic = false);
// Whether a grapheme is drawn from the colour emoji font.
bool isEmojiGrapheme(const QString& grapheme);

struct TextLayoutResult {
    QSizeF size;       // the laid-out block
    int lines = 0;     // lines shown
    bool overflowed = false;  // text cut by maxLines (ellipsis) or wider than the width
    bool elided = false;      // the last line ends in an ellipsis
    bool wordTooWide = false; // a single word is wider than the width
};

// Laid-out texts are kept for reuse between paints. A journey fills the store
// with its own words; when the journey's pages are gone they are let go.
void dropTextLayouts();
int keptTextLayouts();

// Lays the text out within `width` (no wrapping when width <= 0).
TextLayoutResult measureText(const QString& text, const TextStyle& style, double width);
// The lines the text is broken into within `width`, as they are drawn.
QStringList wrapText(const QString& text, const TextStyle& style, double width);
// Draws the text inside `box`, aligned by style.align; scaled down (never up,
// never below style.minScale) to fit the box when `scaleDown` is set. A text
// that would need less than the floor on one line is wrapped instead, where
// the box has the height.
void drawText(QPainter& painter, const QRectF& box, const QString& text, const TextStyle& style,
              bool scaleDown = false);

// What a drawn text did that a player would notice: the gallery writes these
// out so a screen whose text does not fit in some language shows up.
// ShortLastLine: a balanced text still ends a paragraph in a line under half
// as long as its longest.
enum class TextFitProblem { BrokenWord, BelowFloor, Ellipsis, Clipped, Orphan, ShortLastLine };
const char* textFitProblemName(TextFitProblem problem);
struct TextFitEvent {
    QString text;
    TextFitProblem problem;
    bool name = false;  // the text is a name the player chooses by
};
// Called for every problem drawText sees while set; none by default.
void setTextFitObserver(std::function<void(const TextFitEvent&)> observer);

// A single emoji drawn as a picture: rendered once per (emoji, size), trimmed
// to its ink and centred in `box` at `size` logical pixels. Icons use this
// rather than text layout, whose advance for colour glyphs is not reliable
// enough to centre on.
void drawEmojiIcon(QPainter& painter, const QRectF& box, const QString& emoji, double size);

// Cuts text to at most `maxGraphemes` user-perceived characters, never inside one.
QString truncateGraphemes(const QString& text, int maxGraphemes);

}  // namespace vorn
