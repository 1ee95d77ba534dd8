/*
 * Shows the coming turns as a wrapped grid of equal slots, each with a place number, a sprite, a
 * name and a line for speed and command. Text is painted here while the sprites are child widgets,
 * so paintEvent and place must agree on where the gap for the sprite lies. Both take their boxes
 * from slotRect, which rests on slotSize and slotsPerRow, as does heightForWidth. setData replaces
 * the entries and matches the sprites to them by index.
 */
#include "ui/combat/combat_turn_order_bar.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

#include "l10n/app_localizations.h"
#include "ui/combat/combat_command_labels.h"
#include "ui/combat/combat_text.h"
#include "ui/sprites/entity_sprite.h"

namespace vorn {

using combat_ui::outlined;
using combat_ui::qs;

namespace {
constexpr double kPadH = 12, kPadV = 10, kGap = 6;

// The factor is the line height that outlined sets; the two have to change together, or text and
// row boxes drift apart.
double lineH(double size) { return size * 1.15; }
}  // namespace

CombatTurnOrderBar::CombatTurnOrderBar(QWidget* parent) : GamePanel(parent) {
    setObjectName(QStringLiteral("combat-turn-order"));
    setDark(true);
    setBorder(true);
    setFrameOpacity(0.52);
}

QSizeF CombatTurnOrderBar::slotSize() const {
    const double sprite = _compact ? 16 : 20;
    // The same stack that paintEvent walks down: margin, number, sprite, name, command line,
    // margin. In the normal size that is 4 + 11.5 + 20 + 13.8 + 12.65 + 4 = 65.95. A font size or
    // sprite size changed here must change there and in place too.
    const double h = 4 + lineH(_compact ? 9 : 10) + sprite + lineH(_compact ? 10 : 12) + lineH(_compact ? 9 : 11) + 4;
    // A slot is as wide as the longest name needs at the text floor: the strip
    // scrolls, a name the player reads the order by does not lose its end.
    const double nameSize = _compact ? 10 : 12;
    TextStyle name = outlined(nameSize, 600, Qt::white, 1.05);
    double width = _compact ? 66.0 : 80.0;
    // One long name widens every slot, which keeps the columns aligned. Of the 14 added, 12 are
    // the side insets of 6 that paintEvent takes off the box.
    for (const auto& e : _entries) width = std::max(width, std::ceil(measureText(qs(e.name), name, 0).size.width() * kTextFloor) + 14);
    return {width, h};
}

std::size_t CombatTurnOrderBar::slotsPerRow(double width) const {
    // n slots need only n - 1 gaps, so one gap is added to the room before dividing. At width 400
    // with slots of 80: 382 / 86 gives 4. The minimum of 1 keeps the divisions by this count valid
    // in a strip narrower than a slot.
    const double room = width - 2 * kPadH + kGap;
    return std::max<std::size_t>(1, static_cast<std::size_t>(room / (slotSize().width() + kGap)));
}

int CombatTurnOrderBar::heightForWidth(int width) const {
    if (_entries.empty()) return 0;
    const double title = lineH(_compact ? 12 : 14);
    const std::size_t perRow = slotsPerRow(width);
    // Rounds up: 9 entries at 4 per row give 12 / 4 = 3 rows. The early return for no entries also
    // keeps rows - 1 from wrapping below zero.
    const std::size_t rows = (_entries.size() + perRow - 1) / perRow;
    const double slots = static_cast<double>(rows) * slotSize().height() + static_cast<double>(rows - 1) * kGap;
    return static_cast<int>(std::ceil(2 * kPadV + title + 6 + slots));
}

QSize CombatTurnOrderBar::sizeHint() const {
    if (_entries.empty()) return {0, 0};
    return {200, heightForWidth(width() > 0 ? width() : 200)};
}

QRectF CombatTurnOrderBar::slotRect(std::size_t i) const {
    const QSizeF slot = slotSize();
    const std::size_t perRow = slotsPerRow(width());
    // Has to equal the padding, title and gap of 6 counted in heightForWidth, or the last row
    // would not end at the bottom padding.
    const double top = kPadV + lineH(_compact ? 12 : 14) + 6;
    const double col = static_cast<double>(i % perRow), row = static_cast<double>(i / perRow);
    return {kPadH + col * (slot.width() + kGap), top + row * (slot.height() + kGap), slot.width(), slot.height()};
}

QString CombatTurnOrderBar::slotSemantics(std::size_t i) const {
    const auto& e = _entries.at(i);
    return qs(AppLocalizations::of().combatTurnOrderSemantics(static_cast<long long>(i + 1), e.name, e.speed));
}

QString CombatTurnOrderBar::commandLine(std::size_t i) const {
    const auto& e = _entries.at(i);
    return QStringLiteral("💨%1 ").arg(e.speed) + CombatCommandLabels::shortLabel(AppLocalizations::of(), e.command.type);
}

void CombatTurnOrderBar::setData(const std::vector<TurnOrderEntry>& entries, const SpriteCatalog& catalog,
                                 const std::map<std::string, EntitySpriteClip>& clips,
                                 const std::optional<std::string>& actingId, bool compact) {
    // Stored before anything below runs, since slotSemantics and place read these members and not
    // the arguments.
    _entries = entries;
    _actingId = actingId;
    _compact = compact;
    // Sprites are reused by position, not by actor, so a changed order gives an existing sprite a
    // new entity. Dropping the surplus here and adding the missing ones below leaves exactly one
    // sprite per entry, which place relies on when it indexes slots.
    while (_sprites.size() > entries.size()) {
        _sprites.back()->deleteLater();
        _sprites.pop_back();
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        auto it = clips.find(e.actorId);
        // An actor without a clip of its own stands idle.
        const EntitySpriteClip clip = it == clips.end() ? EntitySpriteClip::idle : it->second;
        const QString emoji = e.emoji.empty() ? QStringLiteral("👤") : qs(e.emoji);
        if (i >= _sprites.size()) {
            auto* s = new EntitySprite(qs(e.baseId), emoji, catalog, clip, compact ? 16 : 20, this);
            s->show();
            _sprites.push_back(s);
        } else {
            _sprites[i]->setEntity(qs(e.baseId), catalog);
            _sprites[i]->setFallbackEmoji(emoji);
            _sprites[i]->setClip(clip);
            _sprites[i]->setSpriteSize(compact ? 16 : 20);
        }
    }
    QStringList names;
    for (std::size_t i = 0; i < entries.size(); ++i) names << slotSemantics(i);
    // The slots are painted, not widgets with text, so the whole order is given to assistive tools
    // as one name.
    setAccessibleName(names.join(QStringLiteral("; ")));
    updateGeometry();
    // Called directly because new names can change the slot width while the strip keeps its size,
    // and then no resize event would move the sprites.
    place();
    update();
}

void CombatTurnOrderBar::setCompact(bool compact) {
    if (compact == _compact) return;
    _compact = compact;
    for (EntitySprite* s : _sprites) s->setSpriteSize(compact ? 16 : 20);
    updateGeometry();
    place();
    update();
}

void CombatTurnOrderBar::place() {
    const double sprite = _compact ? 16 : 20;
    for (std::size_t i = 0; i < _sprites.size(); ++i) {
        const QRectF box = slotRect(i);
        // Centred across the slot and set below the top margin and number line. The casts drop
        // fractions: the first normal slot, 80 wide, puts its sprite at x 42 and y 47 (from 47.6).
        _sprites[i]->move(static_cast<int>(box.left() + (box.width() - sprite) / 2),
                          static_cast<int>(box.top() + 4 + lineH(_compact ? 9 : 10)));
        _sprites[i]->setVisible(true);
    }
}

void CombatTurnOrderBar::resizeEvent(QResizeEvent* e) {
    GamePanel::resizeEvent(e);
    // The width decides how many slots fit a row, so a resize can move sprites to other rows.
    place();
}

void CombatTurnOrderBar::paintEvent(QPaintEvent* e) {
    if (_entries.empty()) return;
    GamePanel::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& skin = GameUiTheme::of(this);
    const double w = width() - 2 * kPadH;
    const double tsz = _compact ? 12 : 14;
    drawText(p, QRectF(kPadH, kPadV, w, lineH(tsz)), qs(AppLocalizations::of().combatInitiative()),
             combat_ui::oneLine(outlined(tsz, 600, argb(skin.textMuted), 1.0)));
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        const QRectF box = slotRect(i);
        const auto& entry = _entries[i];
        if (_actingId && *_actingId == entry.actorId) {
            QPainterPath path;
            // The pen of 2 is centred on the path, so drawing it 1 inside the box keeps the gold
            // edge within the slot.
            path.addRoundedRect(box.adjusted(1, 1, -1, -1), 6, 6);
            p.fillPath(path, QColor::fromRgba(0x22E8B84A));
            p.strokePath(path, QPen(QColor::fromRgba(combat_ui::kGold), 2));
        }
        const QRectF inner = box.adjusted(6, 4, -6, -4);
        double y = inner.top();
        // Draws one centred row and moves y below it, so the calls must follow the order from top
        // to bottom.
        auto line = [&](const QString& text, TextStyle s, double size) {
            s = combat_ui::oneLine(s);
            s.align = Qt::AlignHCenter | Qt::AlignTop;
            drawText(p, QRectF(inner.left(), y, inner.width(), lineH(size)), text, s);
            y += lineH(size);
        };
        const double n1 = _compact ? 9 : 10, n3 = _compact ? 10 : 12, n4 = _compact ? 9 : 11;
        line(QStringLiteral("#%1").arg(i + 1), outlined(n1, 600, argb(skin.textMuted), 1.0), n1);
        // Leaves the sprite's height free; the child widget paints itself there.
        y += _compact ? 16 : 20;
        {
            TextStyle name = combat_ui::oneLine(outlined(n3, 600, argb(skin.textLight), 1.05));
            name.name = true;
            name.align = Qt::AlignHCenter | Qt::AlignTop;
            drawText(p, QRectF(inner.left(), y, inner.width(), lineH(n3)), qs(entry.name), name, true);
            // The name bypasses the helper to set its own flags, so it has to advance y itself or
            // the command line would land on top of it.
            y += lineH(n3);
        }
        line(commandLine(i), outlined(n4, 600, argb(skin.textMuted), 1.0), n4);
    }
}

}  // namespace vorn
