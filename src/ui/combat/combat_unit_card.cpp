/*
 * Draws one combatant and keeps it in step with the data it is handed. New state comes in through
 * setData, which stores the snapshot, raises the data version, feeds the sprite and the badge and
 * starts a frame change. Painting works from that snapshot, the frame's progress and the theme,
 * and goes through two nested keyed pictures: the whole card, and the text block inside it. The
 * sprite and the badge are child widgets placed over those pictures. A left press and a release
 * inside the card together make a tap.
 */
#include "ui/combat/combat_unit_card.h"

#include <algorithm>
#include <cmath>

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "l10n/app_localizations.h"
#include "ui/combat/combat_battlefield.h"
#include "ui/combat/combat_command_labels.h"
#include "ui/combat/combat_text.h"
#include "ui/components/game_panel.h"
#include "ui/game_ui_theme.h"
#include "ui/navigation/navigator.h"
#include "ui/sprites/entity_sprite.h"
#include "ui/ui_timing.h"

namespace vorn {

using combat_ui::outlined;
using combat_ui::qs;

namespace {

// The side decides when the actor carries no emoji of its own, so the result is never an empty
// string.
QString fallbackEmojiFor(const CombatActor& a) {
    if (!a.emoji.empty()) return qs(a.emoji);
    return a.side == CombatSide::enemy ? QStringLiteral("👾") : QStringLiteral("⚔️");
}

// Blends each channel on its own, alpha included, and rounds to the nearest integer. Halfway
// between the alphas 0x22 (34) and 0x55 (85) lies 59.5, which becomes 60. The caller keeps t
// within 0 and 1, which keeps each channel within its byte.
QRgb mix(QRgb a, QRgb b, double t) {
    auto ch = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return qRgba(ch(qRed(a), qRed(b)), ch(qGreen(a), qGreen(b)), ch(qBlue(a), qBlue(b)), ch(qAlpha(a), qAlpha(b)));
}

}  // namespace

// Border and tint are settled separately. Highlighted wins over targetable for both, then a flash
// replaces the tint alone, damage ahead of healing: a highlighted unit that is hit keeps its gold
// border of 3 around the red tint.
CombatUnitCardFrame CombatUnitCardFrame::forState(bool highlighted, bool targetable, bool flashDamage,
                                                  bool flashHeal) {
    // A border with alpha 0 is not stroked, but its width of 1 still insets the tinted shape by
    // half a pixel.
    CombatUnitCardFrame f{0x00000000, 1, 0x22000000};
    if (highlighted) f = {combat_ui::kGold, 3, 0x33E8B84A};
    else if (targetable) f = {0xFF6EC1FF, 3, 0x336EC1FF};
    if (flashDamage) f.background = 0x55FF4444;
    else if (flashHeal) f.background = 0x5544FF88;
    return f;
}

CombatUnitCard::CombatUnitCard(const CombatUnitCardData& data, const SpriteCatalog& catalog, QWidget* parent)
    : QWidget(parent), _data(data), _frameAnim(new QVariantAnimation(this)) {
    _sprite = new EntitySprite(qs(data.actor.baseId), fallbackEmojiFor(data.actor), catalog, data.clip,
                               data.compact ? 64 : 90, this);
    _badge = new QLabel(this);
    _badge->setTextFormat(Qt::PlainText);
    _badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    _badge->setFont(gameFont(7, 600));
    _badge->setStyleSheet(QStringLiteral("QLabel{color:#E8B84A;background:rgba(26,18,8,204);border-radius:4px;"
                                         "padding:1px 3px;}"));
    // Both ends of the frame change start out equal, so the setData call below finds nothing to
    // animate and the card appears in its final frame.
    _to = _from = CombatUnitCardFrame::forState(data.highlighted, data.targetable, data.flashDamage, data.flashHeal);
    _frameAnim->setStartValue(0.0);
    _frameAnim->setEndValue(1.0);
    connect(_frameAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // The animation carries the progress alone; the colours and the width are mixed from _from
        // and _to when the card is painted.
        _frameT = v.toDouble();
        update();
    });
    // Tab reaches a target as it reaches a button, and Enter on it takes it.
    Navigator::setWearsRing(this);
    // The sprite and the badge must exist by now, because setData writes to both and then lays
    // them out.
    setData(data, catalog);
}

// An empty function makes the card untappable again, and the cursor and the accessible description
// follow it.
void CombatUnitCard::setOnTap(std::function<void()> onTap) {
    _onTap = std::move(onTap);
    setCursor(_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAccessibleDescription(_onTap ? QStringLiteral("button") : QString());
}

// Changes the frame's goal. setData calls this on each update, so an unchanged goal returns early
// and lets a running change finish instead of starting it over.
void CombatUnitCard::animateFrame(const CombatUnitCardFrame& to) {
    if (to.border == _to.border && to.borderWidth == _to.borderWidth && to.background == _to.background) return;
    // Start from what shows now, even mid-change.
    _from = {mix(_from.border, _to.border, _frameT), _from.borderWidth + (_to.borderWidth - _from.borderWidth) * _frameT,
             mix(_from.background, _to.background, _frameT)};
    // The goal is replaced after _from is worked out, since that reads the old goal and the old
    // progress: a width on its way from 1 to 3, caught at 0.5, sets out again from 2.
    _to = to;
    _frameT = 0;
    // Starting a running animation does nothing, so a change made midway must stop it first to run
    // from the beginning.
    _frameAnim->stop();
    const int ms = ui::scaledMs(180);
    // With no time to animate, the new frame goes up at once; no animation step would follow to
    // move the progress off 0.
    if (ms <= 0) {
        _frameT = 1;
        update();
        return;
    }
    _frameAnim->setDuration(ms);
    _frameAnim->start();
}

void CombatUnitCard::setData(const CombatUnitCardData& data, const SpriteCatalog& catalog) {
    _data = data;
    // The version rises even if nothing differs, which makes the next paint rebuild its key
    // strings. Equal data gives equal strings, so that costs the strings and not the drawing.
    ++_dataVersion;
    _sprite->setEntity(qs(data.actor.baseId), catalog);
    _sprite->setFallbackEmoji(fallbackEmojiFor(data.actor));
    _sprite->setClip(data.clip);
    animateFrame(CombatUnitCardFrame::forState(data.highlighted, data.targetable, data.flashDamage, data.flashHeal));
    _badge->setText(badgeText());
    _badge->setVisible(data.queuedCommand.has_value());
    // The badge takes its new size before place runs, because place reads the badge's width to
    // find its position.
    _badge->adjustSize();
    setAccessibleName(semanticsLabel());
    place();
    update();
}

// Empty when no order is queued; setData hides the badge in that case, so no blank plate is left
// on the sprite.
QString CombatUnitCard::badgeText() const {
    if (!_data.queuedCommand) return {};
    return CombatCommandLabels::shortLabel(AppLocalizations::of(), _data.queuedCommand->type);
}

// Attack and defence are the values worked out for the card, while speed is read straight from the
// actor.
QString CombatUnitCard::statsLine() const {
    return QStringLiteral("⚔%1 🛡%2 💨%3").arg(_data.attack).arg(_data.defense).arg(_data.actor.speed);
}

// Only an ally with a maximum above 0 has this line; for others paintBlock gives it no height. One
// charge of three reads as the short skill label followed by 1/3.
std::optional<QString> CombatUnitCard::skillLine() const {
    const auto& a = _data.actor;
    if (a.side != CombatSide::ally || a.skillChargeMax <= 0) return std::nullopt;
    return qs(AppLocalizations::of().combatSkillShort()) +
           QStringLiteral(" %1/%2").arg(a.skillCharges).arg(a.skillChargeMax);
}

// Takes the shown hit points, as the painted text does, so the accessible name does not run ahead
// of the playback.
QString CombatUnitCard::semanticsLabel() const {
    const auto& a = _data.actor;
    return qs(AppLocalizations::of().combatUnitSemantics(a.name, _data.shownHp(), a.maxHp, _data.attack,
                                                         _data.defense, a.speed));
}

// place and paintPicture both use this, and must, for the text to begin right under the sprite.
// The smallest limit wins, down to a floor of 16: a compact card of 80 by 90 gives min(64, 76, 46)
// = 46, where 46 is 90 less the padding of 4 and 40 for the text.
double CombatUnitCard::spriteSide() const {
    const double pad = _data.compact ? 2 : 4;
    const double wanted = _data.compact ? 64 : 90;
    // On a short card the sprite gives way before it covers the text below it.
    return std::max(16.0, std::min({wanted, width() - 2 * pad, height() - 2 * pad - 40.0}));
}

// Runs after each data change and each resize, since either can alter the sprite's side or the
// badge's width.
void CombatUnitCard::place() {
    const double pad = _data.compact ? 2 : 4;
    const double side = spriteSide();
    _sprite->setSpriteSize(side);
    const int x = static_cast<int>(std::lround((width() - side) / 2));
    _sprite->move(x, static_cast<int>(pad));
    // The badge overlaps the sprite's top-right corner, two pixels outside it.
    const int bx = std::min(width() - _badge->width(), x + static_cast<int>(side) + 2 - _badge->width() / 2);
    // The right limit was applied above and the left one comes last, so a badge wider than the
    // card starts at 0 and loses its end, not its beginning.
    _badge->move(std::max(0, bx), std::max(0, static_cast<int>(pad) - 2));
    _badge->raise();
}

void CombatUnitCard::resizeEvent(QResizeEvent*) { place(); }
// A shake moves the card under a sprite that stays where it is on the card.
void CombatUnitCard::moveEvent(QMoveEvent*) { _sprite->checkUnderlay(); }

// An unaccepted press travels on to the parent widget, so a card without a callback, or a press of
// another button, does not swallow it.
void CombatUnitCard::mousePressEvent(QMouseEvent* e) {
    _pressed = _onTap && e->button() == Qt::LeftButton;
    e->setAccepted(_pressed);
}

// A release outside the card cancels the tap. The flag is cleared before the callback runs,
// because the card may be gone afterwards.
void CombatUnitCard::mouseReleaseEvent(QMouseEvent* e) {
    const bool fire = _pressed && rect().contains(e->position().toPoint());
    _pressed = false;
    if (fire && _onTap) {
        // The local copy keeps the function alive even if the call replaces _onTap or destroys the
        // card; nothing of the card may be read after it returns.
        auto tap = _onTap;  // the tap may rebuild the battlefield
        tap();
    }
}

namespace {
// Finds the nearest battlefield among the ancestors. Null means the card stands outside one, and
// its picture then has no backdrop and its key no field part.
CombatBattlefield* fieldOf(const QWidget* w) {
    for (QWidget* a = w->parentWidget(); a; a = a->parentWidget())
        if (auto* field = qobject_cast<CombatBattlefield*>(a)) return field;
    return nullptr;
}
}  // namespace

bool CombatUnitCard::holdsBackdrop() const { return fieldOf(this) != nullptr; }

void CombatUnitCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintPicture(p);
}

// Gathers what the picture depends on, rebuilds the key strings if any of it moved, and hands the
// drawing to _picture as a callback. Whatever new thing the callbacks draw must be reflected both
// in KeyInputs, where the data version stands for all of _data, and in the key strings, or an
// outdated picture stays up.
void CombatUnitCard::paintPicture(QPainter& p) {
    const auto& skin = GameUiTheme::of(this);
    const bool compact = _data.compact;
    const double t = _frameT;
    const QRgb border = mix(_from.border, _to.border, t);
    const double bw = _from.borderWidth + (_to.borderWidth - _from.borderWidth) * t;
    const QRgb bg = mix(_from.background, _to.background, t);
    const double dpr = devicePixelRatioF();
    CombatBattlefield* field = fieldOf(this);
    const QPoint at = field ? mapTo(field, QPoint(0, 0)) : QPoint();
    const QString fieldKey = field ? field->backdropKey() : QString();
    const auto& texts = AppLocalizations::of();

    // The text block gets what is left below the sprite. On the compact card of 80 by 90 the side
    // is 46, so top is 2 + 46 + 2 = 50 and avail is 90 - 2 - 50 = 38.
    const double pad = compact ? 2 : 4;
    const double side = spriteSide();
    const double top = pad + side + 2;
    const double avail = height() - pad - top;
    const double w = width() - 2 * pad;
    const bool block = avail > 2 && w > 4;

    const auto same = [&](const KeyInputs& k) {
        return k.border == border && k.borderWidth == bw && k.background == bg && k.at == at && k.size == size() &&
               k.dataVersion == _dataVersion && k.textLight == skin.textLight && k.textMuted == skin.textMuted &&
               k.skillShort == texts.combatSkillShort() && k.fieldKey == fieldKey;
    };
    if (!_keysFor || !same(*_keysFor)) {
        // The separator keeps neighbouring values apart; without it 1 followed by 23 and 12
        // followed by 3 would give the same key.
        const QChar sep(0x1F);
        // Fractions go in as sixty-fourths: formatting doubles is slow.
        _key = QString::number(border) + sep + QString::number(std::lround(bw * 64)) + sep + QString::number(bg);
        if (field) _key += sep + fieldKey + sep + QString::number(at.x()) + sep + QString::number(at.y());
        _blockKey.clear();
        if (block) {
            const auto& a = _data.actor;
            _blockKey = qs(a.name) + sep + QString::number(_data.shownHp()) + sep + QString::number(a.maxHp) + sep +
                        skillLine().value_or(QString()) + sep + QString::number(a.skillCharges > 0) + sep +
                        statsLine() + sep + QString::number(compact) + sep + QString::number(std::lround(w * 64)) +
                        sep + QString::number(std::lround(avail * 64)) + sep + QString::number(skin.textLight) + sep +
                        QString::number(skin.textMuted);
            // Text and colour can run together here, because a colour name in this format has a
            // fixed length of nine characters.
            for (const auto& chip : _data.chips) _blockKey += sep + chip.text + chip.color.name(QColor::HexArgb);
            // The card's key contains the block's key, so a change of text also renews the outer
            // picture that holds the block's pixels.
            _key += sep + _blockKey;
        }
        _keysFor = KeyInputs{border, bw, bg, at, size(), _dataVersion, skin.textLight, skin.textMuted,
                             texts.combatSkillShort(), fieldKey};
    }
    const QString& key = _key;
    const QString& blockKey = _blockKey;
    // Rounded up so that a fractional width or height does not cut the last pixel column or row;
    // paintBlock still lays out in the exact w and avail.
    const QSize blockSize(static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(avail)));
    _picture.draw(p, QPointF(0, 0), size(), dpr, key, [&](QPainter& cp) {
        // Shifting by -at lines the backdrop up with the field: for a card at (120, 40) the
        // backdrop's origin is drawn at (-120, -40).
        if (field) field->drawBackdrop(cp, QPointF(-at));
        cp.save();
        cp.setRenderHint(QPainter::Antialiasing);
        // A stroke lies half on each side of its path, so the path runs half a border inside the
        // card: 1.5 pixels for a width of 3.
        const QRectF r = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
        QPainterPath path;
        path.addRoundedRect(r, 6, 6);
        cp.fillPath(path, QColor::fromRgba(bg));
        if (qAlpha(border) > 0) cp.strokePath(path, QPen(QColor::fromRgba(border), bw));
        cp.restore();
        if (!block) return;
        // A fade of the frame or a shake changes the outer key and leaves this one as it was, so
        // the finished text can be reused while the card around it is redrawn.
        _block.draw(cp, QPointF(pad, top), blockSize, dpr, blockKey, [&](QPainter& bp) {
            bp.setRenderHint(QPainter::Antialiasing);
            paintBlock(bp, w, avail);
        });
    });
}

// Measures every row first, then settles the chips and one common scale, and draws from the top
// down. The steps of y while drawing must add up to the sum in lines plus the chips; a row added
// to one and not the other would be drawn outside the space measured for it.
void CombatUnitCard::paintBlock(QPainter& p, double w, double avail) const {
    const auto& skin = GameUiTheme::of(this);
    const bool compact = _data.compact;
    const auto& a = _data.actor;
    const int h = _data.shownHp();

    // The name is what the player picks a target by: it narrows to the text
    // floor rather than losing its end to an ellipsis.
    TextStyle name = combat_ui::oneLine(outlined(compact ? 10 : 12, 600, argb(skin.textLight), 1.15));
    name.name = true;
    name.align = Qt::AlignHCenter | Qt::AlignTop;
    TextStyle hp = outlined(compact ? 8 : 9, 700, argb(skin.textLight), 1.1);
    hp.align = Qt::AlignHCenter | Qt::AlignTop;
    const auto skill = skillLine();
    TextStyle sk = outlined(compact ? 8 : 9, 600,
                            a.skillCharges > 0 ? QColor::fromRgba(0xFFFFE066) : argb(skin.textMuted), 1.05);
    sk.align = Qt::AlignHCenter | Qt::AlignTop;
    // The attack, defence and speed figures read at the hit points' size: a
    // smaller line shrunk with the block went under what a player can read.
    TextStyle stats = combat_ui::oneLine(outlined(compact ? 8 : 9, 600, argb(skin.textMuted), 1.0));
    stats.align = Qt::AlignHCenter | Qt::AlignTop;

    const QString nameText = qs(a.name);
    const QString hpText = QStringLiteral("%1/%2").arg(h).arg(a.maxHp);
    // Too long for one line at the floor (a French cave bat), it takes two.
    if (measureText(nameText, name, 0).size.width() * kTextFloor > w) name.maxLines = 2;
    const double nameH = measureText(nameText, name, name.maxLines == 1 ? 0 : w).size.height();
    // The bar is centred at a width of its own, so a wide card does not stretch it past 120.
    const double barW = std::clamp(w, 28.0, 120.0);
    const double barH = compact ? 11 : 14;
    const double hpH = measureText(hpText, hp, w).size.height();
    const double skH = skill ? measureText(*skill, sk, w).size.height() : 0;
    const QString statsText = statsLine();
    const double stH = measureText(statsText, stats, w).size.height();
    double chipsH = CombatStatusChips::heightFor(_data.chips, w, compact);
    const double lines = nameH + 3 + barH + hpH + skH + 2 + stH;
    // The block shrinks as a whole to fit the card, never grows, and never takes
    // its texts under their floor: a card too short for its status chips at
    // that size leaves them out before the figures shrink further.
    if (chipsH > 0 && (lines + chipsH) * kTextFloor > avail) chipsH = 0;
    const double natural = lines + chipsH;
    // With 38 available and 50 needed the ratio is 0.76, and it is used as it stands unless
    // kTextFloor is larger.
    const double scale = natural > avail ? std::max(avail / natural, kTextFloor) : 1.0;
    // The floor holds for the size drawn, the block's shrink included.
    for (TextStyle* style : {&hp, &sk, &stats}) style->nominalSize = style->size / scale;
    p.save();
    // The origin moves to the middle of the block, so that scaling draws the rows in towards the
    // centre line.
    p.translate(w / 2, 0);
    p.scale(scale, scale);
    // Shrunk, the block still spans the card's whole width.
    w /= scale;
    // At a scale of 0.76 a width of 76 has become 100, so x0 is -50, which is drawn at -38, the
    // block's left edge.
    const double x0 = -w / 2;
    double y = 0;
    drawText(p, QRectF(x0, y, w, nameH), nameText, name, true);
    y += nameH + 3;
    // A maximum below 1 shows an empty bar instead of dividing by zero.
    GameProgressBar::paintBar(p, QRectF(-barW / 2, y, barW, barH), a.maxHp < 1 ? 0.0 : double(h) / a.maxHp);
    y += barH;
    drawText(p, QRectF(x0, y, w, hpH), hpText, hp);
    y += hpH;
    if (skill) {
        drawText(p, QRectF(x0, y, w, skH), *skill, sk);
        y += skH;
    }
    y += 2;
    drawText(p, QRectF(x0, y, w, stH), statsText, stats);
    y += stH;
    if (chipsH > 0) CombatStatusChips::paint(p, QRectF(x0, y, w, chipsH), _data.chips, compact);
    p.restore();
}

}  // namespace vorn
