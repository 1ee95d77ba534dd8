/*
 * Draws one save slot as a button and puts a small delete button in its top right corner when
 * there is a save to delete. For a filled slot, filledLines makes the texts, filledColumn styles
 * and measures them and finds the scale that fits, and paintEvent draws that result. textScale
 * asks the same filledColumn, so it reports what is drawn. An empty slot skips all this and is
 * laid out directly in paintEvent. The right inset of the text and the place of the delete button
 * depend on each other.
 */
#include "ui/home/save_slot_tile.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

#include "l10n/app_localizations.h"
#include "ui/components/game_button.h"
#include "ui/components/game_panel.h"
#include "ui/components/landscape_overlay.h"
#include "ui/game_ui_theme.h"

namespace vorn {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
constexpr double kDeleteSide = 20;

// An outlined waste bin, 12 px, centred in the button.
void paintBinOutline(QPainter& p, const QRectF& box, QColor ink) {
    // The strokes below are offsets from the top left of this 12 by 12 square, so the drawing
    // keeps its size whatever the box.
    const QRectF r(box.center() - QPointF(6, 6), QSizeF(12, 12));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(ink, 1.3);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double l = r.left(), t = r.top();
    p.drawLine(QPointF(l + 1.5, t + 3), QPointF(l + 10.5, t + 3));
    p.drawLine(QPointF(l + 4.5, t + 3), QPointF(l + 5, t + 1.2));
    p.drawLine(QPointF(l + 5, t + 1.2), QPointF(l + 7, t + 1.2));
    p.drawLine(QPointF(l + 7, t + 1.2), QPointF(l + 7.5, t + 3));
    QPainterPath body;
    body.moveTo(l + 2.8, t + 3.8);
    body.lineTo(l + 3.6, t + 11);
    body.lineTo(l + 8.4, t + 11);
    body.lineTo(l + 9.2, t + 3.8);
    p.drawPath(body);
    p.drawLine(QPointF(l + 5, t + 5.3), QPointF(l + 5.2, t + 9.5));
    p.drawLine(QPointF(l + 7, t + 5.3), QPointF(l + 6.8, t + 9.5));
    p.restore();
}
}  // namespace

QString SaveSlotTile::badge(int index) {
    static const char16_t* const badges[] = {u"\u2460", u"\u2461", u"\u2462", u"\u2463",
                                             u"\u2464", u"\u2465", u"\u2466", u"\u2467"};
    // Out-of-range numbers take the nearest badge: index 0 gives the circled 1, and 8 or more
    // repeats the circled 8.
    return QString::fromUtf16(badges[std::clamp(index, 0, 7)]);
}

SaveSlotTile::SaveSlotTile(int index, std::optional<SaveSlotInfo> info, bool selectable, std::function<void()> onSelect,
                           std::function<void()> onDelete, QWidget* parent)
    : QAbstractButton(parent), _index(index), _info(std::move(info)), _selectable(selectable) {
    setObjectName(QStringLiteral("save-slot-%1").arg(index));
    // Reached with the Tab key, but a click does not move the focus here.
    setFocusPolicy(Qt::TabFocus);
    setCursor(selectable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // A disabled button emits no clicked signal, so onSelect cannot run on a tile that is not
    // selectable.
    setEnabled(selectable);
    if (selectable && onSelect) connect(this, &QAbstractButton::clicked, this, [onSelect] { onSelect(); });
    if (_info && onDelete) {
        // Stays usable on a dimmed tile: a save can be deleted from either mode.
        _delete = new GameIconButton(kDeleteSide, parent);
        // From here the tile owns the button, and the position set in resizeEvent counts from the
        // tile's corner.
        _delete->setParent(this);
        _delete->setObjectName(QStringLiteral("save-slot-delete-%1").arg(index));
        const auto& skin = GameUiTheme::data(GameUiSkin::fantasy);
        _delete->setImageAsset(QString::fromLatin1(skin.roundButton));
        const QColor ink = argb(skin.labelDark);
        // The ink is captured by value because the painter runs long after this constructor has
        // returned.
        _delete->setIconPainter([ink](QPainter& p, const QRectF& box) { paintBinOutline(p, box, ink); });
        _delete->setSemanticsLabel(qs(AppLocalizations::of().deleteSaveSemantics()));
        _delete->setOnPressed(std::move(onDelete));
    }
}

// The order and number of lines matter to filledColumn, which picks styles by position: three for
// a damaged save, otherwise four, or five with the layers.
QStringList SaveSlotTile::filledLines() const {
    QStringList out;
    if (!_info) return out;
    if (_info->damaged()) {
        return {badge(_index), QStringLiteral("\u26A0\uFE0F"), qs(AppLocalizations::of().damagedSlotLabel())};
    }
    out << badge(_index) << QStringLiteral("\u2B50 %1").arg(_info->score)
        << QStringLiteral("\u2764\uFE0F %1/%2").arg(_info->playerHp).arg(_info->playerMaxHp);
    const std::string layers = _info->layerEmojiLine();
    // Left out rather than added blank, so it takes no height and the age moves up to fourth
    // place.
    if (!layers.empty()) out << qs(layers);
    out << QStringLiteral("\U0001F550 ") + qs(SaveSlotInfo::formatRelativeTime(_info->savedAt));
    return out;
}

SaveSlotTile::Column SaveSlotTile::filledColumn() const {
    Column c;
    // The 22 on the right keeps the text clear of the delete button, 20 wide with a margin of 2. A
    // tile 96 wide leaves 70 for the column, centred a little left of the tile's middle.
    c.inner = QRectF(rect()).adjusted(4, 4, -22, -6);
    c.lines = filledLines();
    TextStyle s;
    s.align = Qt::AlignHCenter | Qt::AlignTop;
    s.lineHeight = 1.15;
    s.color = panelInk(this);
    // The column is measured at its natural size and scaled down (never up) to fit.
    const double sizes[] = {10, 11, 10, 11, 9};
    // A damaged slot: badge, warning and the word for it, in a warm ink that reads on the dark panel.
    const double damagedSizes[] = {12, 18, 11};
    const bool damaged = _info && _info->damaged();
    const bool hasLayers = c.lines.size() == 5;
    for (int i = 0; i < c.lines.size(); ++i) {
        TextStyle ls = s;
        // Without layers the fourth line is the age, so it takes the fifth style: size 9 instead
        // of the 11 meant for layers.
        const int kind = (!hasLayers && i == 3) ? 4 : i;
        ls.size = damaged ? damagedSizes[std::min(i, 2)] : sizes[kind];
        ls.weight = kind == 0 || damaged ? 600 : 500;
        if (kind == 0) ls.color = panelInkSecondary(this);
        if (damaged && i == 2) ls.color = QColor::fromRgb(0xFFE0A97E);
        c.styles.push_back(ls);
        const QSizeF d = measureText(c.lines[i], ls, 0).size;
        c.dims.push_back(d);
        c.width = std::max(c.width, d.width());
        // A gap of 2 goes before every line but the first, so five lines add 8. paintEvent steps
        // by the same gap.
        c.height += d.height() + (i ? 2 : 0);
    }
    // The tighter direction decides: a column 84 by 70 in a space of 70 by 107 gets 70 / 84, about
    // 0.83. The lower bound of 1 avoids dividing by zero.
    c.scale = std::min({1.0, c.inner.width() / std::max(1.0, c.width), c.inner.height() / std::max(1.0, c.height)});
    return c;
}

double SaveSlotTile::textScale() const { return _info ? filledColumn().scale : 1.0; }

void SaveSlotTile::resizeEvent(QResizeEvent*) {
    // On a tile 96 wide the button runs from 74 to 94, inside the strip filledColumn leaves free.
    if (_delete) _delete->setGeometry(width() - 2 - static_cast<int>(kDeleteSide), 2, static_cast<int>(kDeleteSide),
                                      static_cast<int>(kDeleteSide));
}

void SaveSlotTile::paintEvent(QPaintEvent*) {
    const auto& skin = GameUiTheme::of(this);
    QPainter p(this);
    // Covers everything painted here, but not the delete button, a child widget that paints
    // itself.
    p.setOpacity(drawnOpacity());
    GamePanel::Look look;
    look.dark = true;
    look.border = true;
    GamePanel::paintPanel(p, QRectF(rect()), skin, look);
    if (isDown()) p.fillRect(rect().adjusted(2, 2, -2, -2), QColor(255, 255, 255, 28));
    const QRectF inner = QRectF(rect()).adjusted(4, 4, -(_info ? 22 : 4), -6);
    TextStyle s;
    s.align = Qt::AlignHCenter | Qt::AlignTop;
    s.lineHeight = 1.15;
    s.color = panelInk(this);
    if (!_info) {
        s.size = 12;
        s.weight = 600;
        s.color = panelInkSecondary(this);
        const double badgeH = measureText(badge(_index), s, inner.width()).size.height();
        const double total = badgeH + 4 + 20 * 1.15;
        // Centres badge, gap and plus as one block: a badge 14 high makes 14 + 4 + 23 = 41, so in
        // a height of 107 it starts 33 down.
        double y = inner.top() + (inner.height() - total) / 2;
        drawText(p, QRectF(inner.left(), y, inner.width(), badgeH), badge(_index), s);
        y += badgeH + 4;
        drawEmojiIcon(p, QRectF(inner.left(), y, inner.width(), 20 * 1.15), QStringLiteral("\u2795"), 20);
        return;
    }
    const Column c = filledColumn();
    p.save();
    // Moving to the centre before scaling makes the column shrink around its own middle; the lines
    // are then placed from minus half the height, in unscaled units.
    p.translate(c.inner.center());
    p.scale(c.scale, c.scale);
    double y = -c.height / 2;
    for (int i = 0; i < c.lines.size(); ++i) {
        drawText(p, QRectF(-c.width / 2, y, c.width, c.dims[i].height()), c.lines[i], c.styles[i]);
        y += c.dims[i].height() + 2;
    }
    p.restore();
}

}  // namespace vorn
