/*
 * Shows a fight as two rows of unit cards, enemies above allies, on a backdrop painted from a
 * keyed picture. setData matches the new actors to the existing widgets by instance id, creates or
 * drops units as needed, and then has relayout place them. Painting leaves out the parts of the
 * backdrop that cards cover. In the other direction, a card's sprite has the battlefield as its
 * underlay, which tells it whether the ground below is opaque and paints that ground for it.
 * Layout, labels and the opaque area rest on the same padding and panel look, so these must change
 * together.
 */
#include "ui/combat/combat_battlefield.h"

#include <algorithm>

#include <QGraphicsEffect>
#include <QPainter>

#include "domain/combat/status_effect_service.h"
#include "l10n/app_localizations.h"
#include "ui/combat/combat_hit_pulse_wrapper.h"
#include "ui/combat/combat_text.h"
#include "ui/combat/combat_unit_card.h"
#include "ui/combat/combat_unit_floater_stack.h"
#include "ui/components/game_panel.h"
#include "ui/game_ui_theme.h"

namespace vorn {

using combat_ui::outlined;
using combat_ui::qs;

namespace {

// Returns a copy and, unlike operator[], adds nothing to the map when the key is missing.
template <class M, class K>
auto valueOr(const M& map, const K& key, typename M::mapped_type fallback) {
    auto it = map.find(key);
    return it == map.end() ? fallback : it->second;
}

TextStyle labelStyle(const QWidget* w, bool compact) {
    return outlined(compact ? 9 : 10, 600, argb(GameUiTheme::of(w).textMuted), 1.0);
}

// Shared by paintBackdrop and opaqueRect, so that the area reported as opaque belongs to the panel
// really painted. The alpha of 0.28 replaces the one in the skin's tint.
GamePanel::Look backdropLook(const GameUiSkinData& skin) {
    QColor tint = argb(skin.panelTint);
    tint.setAlphaF(0.28f);
    return GamePanel::Look{false, true, true, 0.16, tint};
}

}  // namespace

CombatBattlefield::CombatBattlefield(const StatusEffectRegistry&, const SpriteCatalog&, QWidget* parent)
    : QWidget(parent) {}

CombatBattlefield::~CombatBattlefield() {
    // The cards go with the children, after this part of the battlefield is gone.
    for (auto& [id, u] : _units) u.card->sprite()->setUnderlay(nullptr);
}

// Picks up to four actors in the side's order: the living, and the dead that still have a
// deathFade entry. The limit counts only those picked, so of five actors whose first is dead
// without an entry, the other four are shown. The pointers lead into side, which must outlive
// them.
std::vector<const CombatActor*> CombatBattlefield::shownUnits(const std::vector<CombatActor>& side,
                                                              const std::map<std::string, double>& deathFade) {
    std::vector<const CombatActor*> out;
    for (const auto& a : side) {
        if (out.size() == 4) break;
        if (a.alive || deathFade.count(a.instanceId)) out.push_back(&a);
    }
    return out;
}

void CombatBattlefield::setData(CombatBattlefieldData data, const StatusEffectRegistry& registry,
                                const SpriteCatalog& catalog) {
    // Stored first, because the actors and maps used below are read from _data, and the pointers
    // from shownUnits lead into it.
    _data = std::move(data);
    const auto& skin = GameUiTheme::of(this);
    std::set<std::string> keep;
    auto build = [&](const std::vector<CombatActor>& side, bool isAlly, std::vector<std::string>& order) {
        order.clear();
        // With targetEnemies unset neither row can be targeted. True selects the enemies, where
        // isAlly is false; false selects the allies.
        const bool rowTargetable = _data.targetEnemies && *_data.targetEnemies == !isAlly;
        for (const CombatActor* a : shownUnits(side, _data.deathFade)) {
            const std::string& id = a->instanceId;
            order.push_back(id);
            keep.insert(id);
            CombatUnitCardData d(*a);
            d.attack = CombatStats::effectiveAttack(*a, registry);
            d.defense = CombatStats::effectiveDefense(*a, registry);
            d.chips = CombatStatusChips::chipsFor(*a, registry, skin);
            d.clip = valueOr(_data.clips, id, EntitySpriteClip::idle);
            d.highlighted = a->alive && ((_data.activeActorId && *_data.activeActorId == id) ||
                                         (_data.highlightedId && *_data.highlightedId == id));
            d.targetable = rowTargetable && a->alive;
            d.compact = _data.compact;
            // Flash keys are the id with a suffix: for a unit "e1", the entry "e1_dmg" turns on
            // the damage flash and "e1_heal" the healing one.
            d.flashDamage = _data.flashKeys.count(id + "_dmg") > 0;
            d.flashHeal = _data.flashKeys.count(id + "_heal") > 0;
            if (a->alive) {
                if (const CombatCommand* c = _data.allyCommands.find(id)) d.queuedCommand = *c;
            }
            if (auto it = _data.displayHp.find(id); it != _data.displayHp.end()) d.displayHp = it->second;
            const double opacity = valueOr(_data.deathFade, id, 1.0);

            // A unit seen before keeps its widgets and gets new values; only an unknown id builds
            // a new set.
            auto it = _units.find(id);
            if (it == _units.end()) {
                auto* card = new CombatUnitCard(d, catalog);
                auto* fade = new PreserveAnimatedOpacity(card, opacity, _data.fadeDurationMs, QEasingCurve::OutCubic);
                auto* effects = new CombatUnitFloaterStack(this);
                auto* wrapper = new CombatHitPulseWrapper(fade, effects, isAlly, this);
                // Qt leaves a child hidden when it is added to a parent already on screen, so it
                // is shown explicitly.
                wrapper->show();
                it = _units.emplace(id, Unit{wrapper, fade, card, isAlly}).first;
                // A fading card is drawn through its effect, over the field: no longer opaque.
                if (auto* effect = fade->graphicsEffect())
                    connect(effect, &QGraphicsEffect::enabledChanged, card, [card] { card->sprite()->checkUnderlay(); });
                card->sprite()->setUnderlay(this);
            } else {
                it->second.card->setData(d, catalog);
                it->second.fade->setDuration(_data.fadeDurationMs);
                it->second.fade->setOpacity(opacity);
                it->second.wrapper->setAlly(isAlly);
            }
            Unit& u = it->second;
            if (_data.onUnitTap && a->alive) {
                // The handler holds its own copies of the callback and the actor, because the next
                // setData replaces _data and a pointer into it would dangle.
                auto tap = _data.onUnitTap;
                const CombatActor copy = *a;
                u.card->setOnTap([tap, copy] { tap(copy); });
            } else {
                // Clears the handler of an earlier update, which would otherwise still answer taps
                // on a dead unit or after onUnitTap was withdrawn.
                u.card->setOnTap({});
            }
            // Missing entries are passed on as an empty list or 0, so values from the previous
            // update do not linger on a reused unit.
            u.wrapper->effects()->setFloaters(valueOr(_data.floaters, id, std::vector<CombatFloaterSpec>{}));
            u.wrapper->effects()->setCritCount(valueOr(_data.critCounts, id, 0));
            u.wrapper->setCounts(valueOr(_data.hitCounts, id, 0), valueOr(_data.attackCounts, id, 0));
        }
    };
    // Both rows are built before the sweep below, since keep must hold the ids of both sides;
    // sweeping in between would drop the allies.
    build(_data.enemies, false, _enemyOrder);
    build(_data.allies, true, _allyOrder);
    for (auto it = _units.begin(); it != _units.end();) {
        if (keep.count(it->first)) {
            ++it;
            continue;
        }
        // deleteLater leaves the widgets alive until the event loop runs, so the sprite is
        // detached from the battlefield and the wrapper hidden at once. Unit holds plain pointers,
        // so erasing the entry destroys no widget.
        it->second.card->sprite()->setUnderlay(nullptr);
        it->second.wrapper->hide();
        it->second.wrapper->deleteLater();
        it = _units.erase(it);
    }
    // The number of cards in a row may have changed without a resize, so the slots are computed
    // again here.
    relayout();
    update();
}

QMarginsF CombatBattlefield::padding() const {
    return _data.compact ? QMarginsF(8, 6, 8, 6) : QMarginsF(10, 8, 10, 8);
}

double CombatBattlefield::labelHeight() const {
    // "Ag" has both a tall letter and a descender, so the height does not depend on the wording of
    // the labels.
    return measureText(QStringLiteral("Ag"), labelStyle(this, _data.compact), 0).size.height();
}

// Splits the padded area into two equal rows, each with a label strip above its cards. Not compact
// and 222 high, 206 remain after padding, and the gap of 6 leaves 100 per row: the rows start at 8
// and 114.
void CombatBattlefield::relayout() {
    const QRectF inner = QRectF(rect()).marginsRemoved(padding());
    const double rowGap = _data.compact ? 4 : 6;
    const double rowH = std::max(0.0, (inner.height() - rowGap) / 2);
    const double slotGap = _data.compact ? 4 : 6;
    const double labelH = labelHeight() + 2;
    auto placeRow = [&](const std::vector<std::string>& order, double top) {
        // At least one slot, so an empty row does not divide by zero. Two cards in an inner width
        // of 400 with a gap of 6 get 197 each, and the second starts 203 to the right of the
        // first.
        const int slots = std::clamp(static_cast<int>(order.size()), 1, 4);
        const double w = std::max(0.0, (inner.width() - slotGap * (slots - 1)) / slots);
        const double h = std::max(0.0, rowH - labelH);
        for (std::size_t i = 0; i < order.size(); ++i) {
            // at() finds each id, because setData adds a unit for every id it puts in an order and
            // its sweep keeps those units.
            const auto& u = _units.at(order[i]);
            const QRectF r(inner.left() + i * (w + slotGap), top + labelH, w, h);
            u.wrapper->setGeometry(r.toRect());
        }
    };
    placeRow(_enemyOrder, inner.top());
    placeRow(_allyOrder, inner.top() + rowH + rowGap);
    // A new size may change the backdrop's opaque part under a sprite that kept its place.
    for (auto& [id, u] : _units) u.card->sprite()->checkUnderlay();
}

void CombatBattlefield::resizeEvent(QResizeEvent*) { relayout(); }

const QString& CombatBattlefield::lookKey() const {
    const auto& skin = GameUiTheme::of(this);
    const auto& t = AppLocalizations::of();
    // Compares the inputs directly, so an unchanged look builds no strings. A new value that the
    // backdrop is drawn with must go into this comparison, the key text and LookInputs; otherwise
    // the old key stays in use after it changes.
    const auto same = [&](const LookInputs& k) {
        return k.bgImage == skin.bgImage && k.panel == skin.panel && k.panelBorder == skin.panelBorder &&
               k.panelTint == skin.panelTint && k.scaffold == skin.scaffold && k.textMuted == skin.textMuted &&
               k.compact == _data.compact && k.enemies == t.combatEnemies() && k.party == t.combatParty() &&
               k.size == size() && k.dpr == devicePixelRatioF();
    };
    if (_keysFor && same(*_keysFor)) return _lookKey;
    // The separator keeps neighbouring fields apart: without it "ab" and "c" would give the same
    // key as "a" and "bc".
    const QChar sep(0x1F);
    _lookKey = QString::fromLatin1(skin.bgImage) + sep + QString::fromLatin1(skin.panel) + sep +
               QString::fromLatin1(skin.panelBorder) + sep + QString::number(skin.panelTint) + sep +
               QString::number(skin.scaffold) + sep + QString::number(skin.textMuted) + sep +
               QString::number(_data.compact) + sep + qs(t.combatEnemies()) + sep + qs(t.combatParty());
    // Size and pixel ratio are only in this longer key; paintBackdrop hands them to the picture
    // separately, next to the look key.
    _backdropKey = _lookKey + sep + QString::number(width()) + sep + QString::number(height()) + sep +
                   QString::number(devicePixelRatioF());
    _keysFor = LookInputs{skin.bgImage, skin.panel,      skin.panelBorder,  skin.panelTint, skin.scaffold,
                          skin.textMuted, _data.compact, t.combatEnemies(), t.combatParty(),  size(),
                          devicePixelRatioF()};
    return _lookKey;
}

const QString& CombatBattlefield::backdropKey() const {
    // Called for its side effect: it brings _backdropKey up to date along with _lookKey.
    lookKey();
    return _backdropKey;
}

void CombatBattlefield::drawBackdrop(QPainter& p, QPointF at) {
    // With an empty region nothing is left out, unlike in paintEvent.
    paintBackdrop(p, at, QRegion());
}

void CombatBattlefield::paintBackdrop(QPainter& p, QPointF at, const QRegion& hidden) {
    const auto& skin = GameUiTheme::of(this);
    const auto& t = AppLocalizations::of();
    _backdrop.draw(
        p, at, size(), devicePixelRatioF(), lookKey(),
        [&](QPainter& bp) {
            GamePanel::paintPanel(bp, QRectF(rect()), skin, backdropLook(skin));
            const QRectF inner = QRectF(rect()).marginsRemoved(padding());
            // The same row arithmetic as in relayout, so each label lands in the strip left free
            // above its cards. A change in one place must be made in the other.
            const double rowGap = _data.compact ? 4 : 6;
            const double rowH = std::max(0.0, (inner.height() - rowGap) / 2);
            const TextStyle ls = combat_ui::oneLine(labelStyle(this, _data.compact));
            const double lh = labelHeight();
            drawText(bp, QRectF(inner.left(), inner.top(), inner.width(), lh), qs(t.combatEnemies()), ls);
            drawText(bp, QRectF(inner.left(), inner.top() + rowH + rowGap, inner.width(), lh), qs(t.combatParty()),
                     ls);
        },
        hidden);
}

// Collects the areas where the battlefield need not paint its backdrop, because a visible card
// there holds it already. A card wrongly counted would leave unpainted ground, so doubtful ones
// are left out.
QRegion CombatBattlefield::coveredByCards() const {
    QRegion covered;
    for (const auto& [id, u] : _units) {
        if (!u.card->holdsBackdrop() || !u.card->isVisibleTo(this)) continue;
        // Seen through a fade, the card lets the field show.
        QRect r = u.card->rect().translated(u.card->mapTo(this, QPoint(0, 0)));
        bool plain = true;
        // Walks from the card's parent up to the battlefield. An enabled effect on the way rules
        // the card out, and each ancestor's rectangle trims the area, since a child is not drawn
        // outside its parent.
        for (const QWidget* a = u.card->parentWidget(); a && a != this && plain; a = a->parentWidget()) {
            const QGraphicsEffect* effect = a->graphicsEffect();
            plain = !(effect && effect->isEnabled());
            r &= a->rect().translated(a->mapTo(this, QPoint(0, 0)));
        }
        // An effect on the card itself rules it out even while disabled, whereas on its ancestors
        // only an enabled one counts.
        if (plain && u.card->graphicsEffect() == nullptr) covered += r & rect();
    }
    return covered;
}

void CombatBattlefield::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintBackdrop(p, QPointF(0, 0), coveredByCards());
}

// Searches by the sprite's address and gives nullptr for one that belongs to no current unit.
const CombatBattlefield::Unit* CombatBattlefield::unitOf(const EntitySprite& sprite) const {
    for (const auto& [id, u] : _units)
        if (u.card->sprite() == &sprite) return &u;
    return nullptr;
}

// True only if the sprite's unit holds the backdrop, no enabled effect lies between the sprite and
// the battlefield, and the sprite's whole square falls within the opaque part of the panel. One
// pixel outside is enough for false.
bool CombatBattlefield::coversUnder(const EntitySprite& sprite) const {
    const Unit* u = unitOf(sprite);
    if (!u || !u->card->holdsBackdrop()) return false;
    // Through an effect the card is blended over the field, which must then paint under it.
    for (const QWidget* w = &sprite; w && w != this; w = w->parentWidget())
        if (w->graphicsEffect() && w->graphicsEffect()->isEnabled()) return false;
    // Between the field and the card only the shake and the fade, which paint nothing;
    // the card's own text lies below its sprite.
    const QRect square(sprite.mapTo(this, QPoint(0, 0)), sprite.size());
    return opaqueRect().contains(square);
}

void CombatBattlefield::paintUnder(QPainter& p, const EntitySprite& sprite) {
    const Unit* u = unitOf(sprite);
    if (!u) return;
    p.save();
    // The painter starts at the sprite's corner, while paintPicture draws from the card's. For a
    // sprite at 12, 30 in its card the shift is -12, -30, which brings the part of the card
    // beneath the sprite to the origin.
    p.translate(-QPointF(sprite.mapTo(u->card, QPoint(0, 0))));
    u->card->paintPicture(p);
    p.restore();
}

QRect CombatBattlefield::opaqueRect() const {
    const auto& skin = GameUiTheme::of(this);
    return GamePanel::opaqueRectFor(rect(), skin, backdropLook(skin));
}

// Enemies first, then allies, each row from left to right.
std::vector<std::string> CombatBattlefield::shownIds() const {
    std::vector<std::string> out = _enemyOrder;
    out.insert(out.end(), _allyOrder.begin(), _allyOrder.end());
    return out;
}

// Gives nullptr for an id not shown. The battlefield keeps ownership, and the pointer is good only
// until a setData drops the unit; the same holds for the two lookups below.
CombatUnitCard* CombatBattlefield::cardFor(const std::string& id) const {
    auto it = _units.find(id);
    return it == _units.end() ? nullptr : it->second.card;
}
CombatHitPulseWrapper* CombatBattlefield::wrapperFor(const std::string& id) const {
    auto it = _units.find(id);
    return it == _units.end() ? nullptr : it->second.wrapper;
}
PreserveAnimatedOpacity* CombatBattlefield::fadeFor(const std::string& id) const {
    auto it = _units.find(id);
    return it == _units.end() ? nullptr : it->second.fade;
}

}  // namespace vorn
