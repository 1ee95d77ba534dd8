/*
 * Shows the living allies' orders as rows of a sprite and a line of text on a dark panel. setData
 * rebuilds the rows, carries sprites over by actor id and makes the queue their underlay, then
 * place() sets them on the grid that paintEvent draws the text on. coversUnder and paintUnder both
 * answer from pieceUnder, which keeps one cut of the panel's art for each sprite.
 */
#include "ui/combat/combat_command_queue.h"

#include <algorithm>

#include <QImage>
#include <QPainter>

#include "domain/combat/combat_encounter.h"
#include "l10n/app_localizations.h"
#include "ui/combat/combat_command_labels.h"
#include "ui/combat/combat_text.h"
#include "ui/sprites/entity_sprite.h"

namespace vorn {

using combat_ui::outlined;
using combat_ui::qs;

namespace {
// place(), sizeHint() and paintEvent() each add these up for themselves: rows start at kPadV plus
// the title's height plus 6 and step by 19. A change to one sum has to be made in the others, or
// sprites and texts drift apart.
constexpr double kPadH = 12, kPadV = 10, kRowH = 16, kRowGap = 3;

TextStyle titleStyle(const QWidget* w) { return outlined(14, 600, argb(GameUiTheme::of(w).textMuted), 1.0); }
// Measured on fixed letters with a tall and a hanging stroke, so the rows start at the same height
// whatever the translated title says.
double titleHeight(const QWidget* w) { return measureText(QStringLiteral("Ag"), titleStyle(w), 0).size.height(); }
}  // namespace

CombatCommandQueue::CombatCommandQueue(QWidget* parent) : GamePanel(parent) {
    // pieceUnder repeats these settings in its Look. Change both together, or the art under a
    // sprite will differ from the panel around it.
    setDark(true);
    setBorder(true);
    setFrameOpacity(0.52);
}

CombatCommandQueue::~CombatCommandQueue() {
    // The sprites go with the children, after this part of the queue is gone.
    for (auto& [id, s] : _sprites) s->setUnderlay(nullptr);
}

// Returns the kept piece while panel size, sprite square, skin and pixel ratio are unchanged, and
// repaints it otherwise. The skin's colours are compared as pointers, not as text. The reference
// points into _pieces and holds until setData erases that sprite's entry.
const CombatCommandQueue::Piece& CombatCommandQueue::pieceUnder(const EntitySprite& sprite) const {
    Piece& piece = _pieces[&sprite];
    const auto& skin = GameUiTheme::of(this);
    const qreal dpr = devicePixelRatioF();
    if (piece.panel == size() && piece.square == sprite.geometry() && piece.frame == skin.panelDark &&
        piece.border == skin.panelBorder && piece.dpr == dpr)
        return piece;
    piece = Piece{size(), sprite.geometry(), skin.panelDark, skin.panelBorder, dpr, {}, false};
    // The queue's look as its constructor sets it.
    const GamePanel::Look look{true, true, false, 0.52, std::nullopt};
    // Sized in device pixels, so a 16 by 16 square at a ratio of 1.5 becomes a 24 by 24 image and
    // stays sharp.
    QImage art(piece.square.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    art.setDevicePixelRatio(dpr);
    art.fill(Qt::transparent);
    {
        QPainter ap(&art);
        // Moves the panel so that the sprite's corner falls on the image's origin; the whole panel
        // is painted, but only the sprite's square lands in the image.
        ap.translate(-QPointF(piece.square.topLeft()));
        GamePanel::paintPanel(ap, QRectF(rect()), skin, look);
    }
    // An empty image has no pixels to fail the test, so it is ruled out first. After that a single
    // pixel with alpha below 255 settles the answer and ends both loops.
    piece.opaque = !art.isNull();
    for (int y = 0; y < art.height() && piece.opaque; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(art.constScanLine(y));
        for (int x = 0; x < art.width() && piece.opaque; ++x) piece.opaque = qAlpha(line[x]) == 255;
    }
    piece.art = QPixmap::fromImage(art);
    return piece;
}

bool CombatCommandQueue::coversUnder(const EntitySprite& sprite) const {
    // The piece is cut at the sprite's geometry, which is in this panel's coordinates only for a
    // direct child.
    if (sprite.parentWidget() != this || sprite.isHidden()) return false;
    // The row texts start past the sprite's square; only the art lies under it.
    return pieceUnder(sprite).opaque;
}

// Draws at the origin, so the painter must already be in the sprite's own coordinates.
void CombatCommandQueue::paintUnder(QPainter& p, const EntitySprite& sprite) {
    p.drawPixmap(QPointF(0, 0), pieceUnder(sprite).art);
}

// Allies with equal commandOrder keep the encounter's order, as the sort is stable. A given
// command is summarized even for the active ally; the pending text shows only while that ally has
// none.
std::vector<CombatCommandQueue::Row> CombatCommandQueue::rowsFor(const CombatEncounter& encounter,
                                                                 const std::optional<std::string>& activeActorId) {
    auto allies = encounter.livingAllies();
    std::stable_sort(allies.begin(), allies.end(),
                     [](const CombatActor* a, const CombatActor* b) { return a->commandOrder < b->commandOrder; });
    const auto& t = AppLocalizations::of();
    std::vector<Row> out;
    for (const CombatActor* a : allies) {
        const bool active = activeActorId && *activeActorId == a->instanceId;
        QString summary;
        if (const CombatCommand* c = encounter.allyCommands.find(a->instanceId))
            summary = CombatCommandLabels::summarize(t, *c, encounter);
        else
            summary = active ? qs(t.combatQueuePending()) : QStringLiteral("—");
        out.push_back({a->instanceId, qs(t.combatQueueEntry(a->name, summary.toStdString())), active});
    }
    return out;
}

void CombatCommandQueue::setData(const CombatEncounter& encounter, const SpriteCatalog& catalog,
                                 const std::optional<std::string>& activeActorId) {
    _rows = rowsFor(encounter, activeActorId);
    // One kept text for each row: paintEvent indexes both lists with the same number.
    _texts.resize(_rows.size());
    std::map<std::string, EntitySprite*> next;
    for (const auto& row : _rows) {
        const CombatActor* a = encounter.actorById(row.id);
        const QString emoji = a && !a->emoji.empty() ? qs(a->emoji) : QStringLiteral("⚔️");
        auto it = _sprites.find(row.id);
        EntitySprite* s = nullptr;
        if (it != _sprites.end()) {
            s = it->second;
            // Taking reused sprites out leaves only those without a row in _sprites. With A, B and
            // C shown and B gone from the new rows, A and C move to next and B's sprite is
            // released below.
            _sprites.erase(it);
            s->setEntity(qs(a ? a->baseId : row.id), catalog);
            s->setFallbackEmoji(emoji);
        } else {
            s = new EntitySprite(qs(a ? a->baseId : row.id), emoji, catalog, EntitySpriteClip::idle, 16, this);
            s->show();
        }
        next[row.id] = s;
    }
    for (auto& [id, s] : _sprites) {
        // Detached before its piece is erased, because deleteLater leaves the sprite alive for a
        // while and pieceUnder would make a new entry for it if asked again.
        s->setUnderlay(nullptr);
        _pieces.erase(s);
        s->deleteLater();
    }
    _sprites = std::move(next);
    // Comes before place(), which has each sprite check its underlay at its new position.
    for (auto& [id, s] : _sprites) s->setUnderlay(this);
    place();
    updateGeometry();
    update();
}

QSize CombatCommandQueue::sizeHint() const {
    const double h = 2 * kPadV + titleHeight(this) + 6 + _rows.size() * (kRowH + kRowGap);
    return {200, static_cast<int>(std::ceil(h))};
}

void CombatCommandQueue::place() {
    double y = kPadV + titleHeight(this) + 6;
    for (const auto& row : _rows) {
        // Indexing the map adds a null entry for an unknown id, hence the null checks here and in
        // the loop below.
        if (auto* s = _sprites[row.id]) s->move(static_cast<int>(kPadH), static_cast<int>(y));
        y += kRowH + kRowGap;
    }
    // A new size is new art under a sprite that may have kept its place.
    for (auto& [id, s] : _sprites)
        if (s) s->checkUnderlay();
}

void CombatCommandQueue::resizeEvent(QResizeEvent* e) {
    GamePanel::resizeEvent(e);
    place();
}

void CombatCommandQueue::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const auto& skin = GameUiTheme::of(this);
    const QString title = qs(AppLocalizations::of().combatQueueTitle());
    const QChar sep(0x1F);
    QString key = title + sep + QString::number(skin.textLight) + sep + QString::number(skin.textMuted);
    // The mark keeps the active state in the key, since an ally who already has a command can
    // become active with the same text but a different ink.
    for (const Row& row : _rows) key += sep + row.text + (row.active ? QChar('*') : QChar('-'));
    drawKept(p, key, [&](QPainter& qp) {
        const double w = width() - 2 * kPadH;
        const double th = titleHeight(this);
        _title.draw(qp, QRectF(kPadH, kPadV, w, th), title, combat_ui::oneLine(titleStyle(this)));
        double y = kPadV + th + 6;
        for (std::size_t i = 0; i < _rows.size(); ++i) {
            const Row& row = _rows[i];
            TextStyle s = combat_ui::oneLine(
                outlined(13, 600, row.active ? QColor::fromRgba(0xFFFFE066) : argb(skin.textLight), 1.05));
            s.align = Qt::AlignLeft | Qt::AlignVCenter;
            // The text starts 6 past the sprite's square and ends at the right padding. Its box is
            // 20 high and begins 2 above the 16 high row, so both share a centre line.
            _texts[i].draw(qp, QRectF(kPadH + kRowH + 6, y - 2, w - kRowH - 6, kRowH + 4), row.text, s);
            y += kRowH + kRowGap;
            if (y > height()) break;
        }
    });
}

}  // namespace vorn
