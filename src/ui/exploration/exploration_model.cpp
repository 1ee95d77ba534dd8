/*
 * Derives what the exploration screen offers and prints from the controller's session.
 * DockFacts::of boils the session down to a few flags, which dockActions and moreEntries turn into
 * chips and sheet entries. The pickers, inventoryEntries and the number lookups hand out positions
 * counted from 1 over the session's own lists. Such a position holds only while its list stays the
 * same, so each picker carries a stillValid check to run against the live controller before a
 * choice is sent. The remaining functions format single values for rows, the status bar and the
 * log, or map keys to directions.
 */
#include "ui/exploration/exploration_model.h"

#include <Qt>
#include <QString>
#include <QTextBoundaryFinder>

#include "domain/game_session.h"
#include "l10n/app_localizations.h"
#include "state/game_controller.h"
#include "ui/components/game_text.h"

namespace vorn {
namespace {

const RoomState* currentRoom(const GameSession& s) { return s.rooms.find(s.currentRoomId); }

std::string itemName(const GameSession& s, const std::string& id) {
    const ItemDefinition* def = s.item(id);
    // An id without a definition is shown as it stands, so the option still has a label.
    return def ? def->name : id;
}

std::string numbered(int n, const std::string& name) { return "(" + std::to_string(n) + ") " + name; }

std::vector<std::string> inventoryIds(const GameSession& s) {
    std::vector<std::string> ids;
    // The ids keep the inventory's own iteration order, which is the order sellPicker numbers them
    // in; the counts are dropped.
    for (const auto& [id, count] : s.inventory) ids.push_back(id);
    return ids;
}

int graphemeCount(const QString& text) {
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, text);
    // toNextBoundary returns -1 once the end is passed, so "ab" stops at 1 and 2 and counts 2, and
    // an empty text counts 0.
    int n = 0;
    while (f.toNextBoundary() > 0) ++n;
    return n;
}

std::string joinDot(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) {
        if (!out.empty()) out += " · ";
        out += p;
    }
    return out;
}

// What using the item does (a draught of focus heals and restores a skill charge).
void addUseEffects(const ItemDefinition& item, std::vector<std::string>& parts) {
    const auto& t = AppLocalizations::of();
    if (item.heal > 0) parts.push_back(t.itemHeal(item.heal));
    if (item.skillCharges > 0) parts.push_back(t.itemSkillCharges(item.skillCharges));
}

// The bag refuses it outside a fight, so it says so before it is tried.
bool onlyInBattle(const ItemDefinition& item) { return item.usable && item.blockedOutsideCombat(); }

}  // namespace

DockFacts DockFacts::of(const GameController& c) {
    DockFacts f;
    f.dockEnabled = !c.busy;
    const GameSession* s = c.session.get();
    // Without a session the other flags keep their defaults (no combat, nothing in the room, an
    // empty bag), while dockEnabled still follows busy.
    if (!s) return f;
    f.inCombat = s->inCombat;
    if (const RoomState* room = currentRoom(*s)) {
        f.roomHasItems = !room->items.empty();
        f.roomHasCharacter = room->npcId.has_value();
    }
    f.bagNotEmpty = s->inventory.size() > 0;
    return f;
}

std::vector<QuickAction> dockActions(const DockFacts& f) {
    const auto& t = AppLocalizations::of();
    const bool on = f.dockEnabled;
    auto act = [&](const std::string& label, const char* word, DockTap tap, bool highlighted, bool enabled,
                   bool primary = false) {
        QuickAction a;
        a.label = label;
        a.command = word;
        a.tap = tap;
        a.primary = primary;
        a.highlighted = highlighted;
        // A busy controller disables every chip whatever its own condition says. The highlight is
        // not masked, so a chip can be highlighted and disabled at once.
        a.enabled = on && enabled;
        return a;
    };
    // Of the room and bag flags only roomHasCharacter counts in combat, where it both highlights
    // and enables talk.
    if (f.inCombat) {
        return {act(t.combatAttack(), "attack", DockTap::execute, false, true, true),
                act(t.combatFlee(), "flee", DockTap::execute, false, true, true),
                act(t.cmdLook(), "look", DockTap::execute, false, true),
                act(t.cmdBag(), "inv", DockTap::inventoryAll, false, true),
                act(t.cmdTalk(), "talk", DockTap::execute, f.roomHasCharacter, f.roomHasCharacter),
                act(t.cmdHeal(), "heal", DockTap::execute, false, true),
                act(t.cmdRecruit(), "recruit", DockTap::execute, false, true),
                act(t.cmdParty(), "party", DockTap::execute, false, true)};
    }
    QuickAction more = act(t.cmdMore(), "more", DockTap::moreSheet, false, true);
    more.more = true;
    return {act(t.cmdLook(), "look", DockTap::execute, false, true),
            act(t.cmdBag(), "inv", DockTap::inventoryAll, false, true),
            act(t.cmdTake(), "take", DockTap::takePicker, f.roomHasItems, f.roomHasItems),
            act(t.use(), "use", DockTap::inventoryUsable, f.bagNotEmpty, f.bagNotEmpty),
            act(t.cmdTalk(), "talk", DockTap::execute, f.roomHasCharacter, f.roomHasCharacter),
            act(t.cmdHeal(), "heal", DockTap::execute, false, true),
            act(t.drop(), "drop", DockTap::inventoryDroppable, false, f.bagNotEmpty),
            more};
}

std::vector<MoreEntry> moreEntries(const DockFacts& f) {
    const auto& t = AppLocalizations::of();
    // Selling is the one entry that can be disabled, when the bag is empty; dockEnabled is not
    // consulted here.
    return {{t.settingsMenuLabel(), "settings", MoreAction::settings, true},
            {t.cmdShop(), "trade", MoreAction::execute, true},
            {t.cmdBuy(), "buy", MoreAction::buyPicker, true},
            {t.cmdSell(), "sell", MoreAction::sellPicker, f.bagNotEmpty},
            {t.cmdRecruit(), "recruit", MoreAction::execute, true},
            {t.cmdScore(), "score", MoreAction::execute, true},
            {t.cmdHelp(), "help", MoreAction::execute, true},
            {t.cmdNgPlus(), "ng+", MoreAction::execute, true},
            {t.cmdParty(), "party", MoreAction::execute, true},
            {t.backToTitle(), "title", MoreAction::returnToTitle, true}};
}

std::optional<PickerRequest> takePicker(const GameController& c) {
    const GameSession* s = c.session.get();
    const RoomState* room = s ? currentRoom(*s) : nullptr;
    if (!room || room->items.empty()) return std::nullopt;
    const auto& t = AppLocalizations::of();
    PickerRequest r{t.cmdTakeTitle(), "take", {}, {}};
    // Label and value carry the same position, so the second item reads "(2) name" and answers
    // "2". An id listed twice gets two numbers.
    for (std::size_t i = 0; i < room->items.size(); ++i) {
        r.options.push_back({numbered(static_cast<int>(i) + 1, itemName(*s, room->items[i])), std::to_string(i + 1)});
    }
    r.options.push_back({t.cmdTakeAll(), "all"});
    // The room id and the item list are copied into the check, because it has to compare the state
    // at numbering time with a later one. It fails when the session is gone, the player is in
    // another room or the list differs.
    r.stillValid = [roomId = s->currentRoomId, items = room->items](const GameController& now) {
        const GameSession* ns = now.session.get();
        const RoomState* nr = ns ? currentRoom(*ns) : nullptr;
        return nr && ns->currentRoomId == roomId && nr->items == items;
    };
    return r;
}

std::optional<PickerRequest> sellPicker(const GameController& c) {
    const GameSession* s = c.session.get();
    if (!s || s->inventory.size() == 0) return std::nullopt;
    const auto ids = inventoryIds(*s);
    PickerRequest r{AppLocalizations::of().cmdSellTitle(), "sell", {}, {}};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        r.options.push_back({numbered(static_cast<int>(i) + 1, itemName(*s, ids[i])), std::to_string(i + 1)});
    }
    // Only the ids are compared. A changed count alone leaves the picker valid, while an item that
    // comes or goes makes it stale, since that can shift the numbers after it.
    r.stillValid = [ids](const GameController& now) {
        return now.session && inventoryIds(*now.session) == ids;
    };
    return r;
}

std::optional<PickerRequest> buyPicker(const GameController& c) {
    const GameSession* s = c.session.get();
    const RoomState* room = s ? currentRoom(*s) : nullptr;
    // npcId is tested here because the next line dereferences it; an unoccupied room offers
    // nothing to buy.
    if (!room || !room->npcId) return std::nullopt;
    const NpcState* npc = s->npcs.find(*room->npcId);
    if (!npc || npc->tradeItems.empty()) return std::nullopt;
    PickerRequest r{AppLocalizations::of().cmdBuyTitle(), "buy", {}, {}};
    for (std::size_t i = 0; i < npc->tradeItems.size(); ++i) {
        const auto& [id, price] = npc->tradeItems[i];
        r.options.push_back({numbered(static_cast<int>(i) + 1, itemName(*s, id)) + " " + std::to_string(price) + "💰",
                             std::to_string(i + 1)});
    }
    r.stillValid = [roomId = s->currentRoomId, npcId = *room->npcId, stock = npc->tradeItems](
                       const GameController& now) {
        const GameSession* ns = now.session.get();
        if (!ns || ns->currentRoomId != roomId) return false;
        const RoomState* nr = currentRoom(*ns);
        // An empty npcId also compares unequal to the remembered id, so a character who is no
        // longer in the room ends the offer.
        if (!nr || nr->npcId != npcId) return false;
        const NpcState* nn = ns->npcs.find(npcId);
        return nn && nn->tradeItems == stock;
    };
    return r;
}

bool usableFromBag(const ItemDefinition& item) {
    return (item.usable || item.type == ItemType::bag) && !item.combatOnly && item.skillCharges <= 0;
}

std::vector<InventoryEntry> inventoryEntries(const GameSession* s, InventoryPanelMode mode) {
    std::vector<InventoryEntry> out;
    if (!s) return out;
    int index = 0;
    for (const auto& [id, count] : s->inventory) {
        // The index advances before any entry is skipped, so it stays the position in the whole
        // inventory. With three items of which the second is filtered out, the rows carry 1 and 3.
        ++index;
        const ItemDefinition* item = s->item(id);
        if (!item) continue;
        if (mode == InventoryPanelMode::usable && !usableFromBag(*item)) continue;
        // The bag being worn is left out of the droppable list, though it keeps its number.
        if (mode == InventoryPanelMode::droppable && id == s->equippedBag) continue;
        // The entry points at the definition the session returned and does not copy it, so that
        // definition has to outlive the entry. inventoryRowSubLabel and inventoryInfoLine
        // dereference it unchecked, relying on the null test above.
        out.push_back({count, id, index, item, s->messages().itemTypeName(name(item->type))});
    }
    return out;
}

std::optional<int> inventoryNumberOf(const GameSession& s, const std::string& itemId) {
    int index = 0;
    for (const auto& [id, count] : s.inventory) {
        // Counts the same way as inventoryEntries, items without a definition included, so both
        // give an item the same number.
        ++index;
        if (id == itemId) return index;
    }
    return std::nullopt;
}

std::optional<int> teleportNumberOf(const GameSession& s, const std::string& roomId) {
    const auto ids = s.visitedRoomIds();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] == roomId) return static_cast<int>(i) + 1;
    }
    return std::nullopt;
}

int inventoryItemCount(const GameSession& s) {
    long long n = 0;
    for (const auto& [id, count] : s.inventory) n += count;
    // The sum runs in long long and is capped at the largest int: two stacks of 2000000000 give
    // 2147483647 where an int sum would overflow.
    return static_cast<int>(std::min<long long>(n, 2147483647LL));
}

std::string inventoryRowSubLabel(const InventoryEntry& e) {
    const auto& t = AppLocalizations::of();
    const ItemDefinition& item = *e.item;
    std::vector<std::string> parts;
    if (e.count > 1) parts.push_back("x" + std::to_string(e.count));
    parts.push_back(e.typeName);
    // Before the numbers, so a narrow row that cuts its end still says where it works.
    if (onlyInBattle(item)) parts.push_back(t.itemBattleOnly());
    addUseEffects(item, parts);
    if (item.dmgBonus > 0) parts.push_back(t.statAtkShort(item.dmgBonus));
    if (item.defBonus > 0) parts.push_back(t.statDefShort(item.defBonus));
    return joinDot(parts);
}

std::string inventoryInfoLine(const InventoryEntry& e) {
    const auto& t = AppLocalizations::of();
    const ItemDefinition& item = *e.item;
    std::vector<std::string> parts;
    parts.push_back(t.itemType(e.typeName));
    // The weight the bag's total counts, so the details and the header agree.
    parts.push_back(t.itemWeight(item.carriedWeight()));
    if (item.value > 0) parts.push_back(t.itemValue(item.value));
    addUseEffects(item, parts);
    if (item.dmgBonus > 0) parts.push_back(t.itemAttackBonus(item.dmgBonus));
    if (item.defBonus > 0) parts.push_back(t.itemDefenseBonus(item.defBonus));
    // A capacity is listed only for bags; on another type the field is ignored.
    if (item.type == ItemType::bag && item.capacity > 0) parts.push_back(t.itemCapacity(item.capacity));
    if (e.count > 1) parts.push_back(t.itemCount(e.count));
    // A note on a line of its own in the details, not a number among the numbers.
    return joinDot(parts) + (onlyInBattle(item) ? "\n" + t.itemBattleOnly() : std::string());
}

std::string partyText(const GameSession& s) {
    std::vector<std::string> names;
    for (const auto& id : s.companionList) {
        // A listed companion without a state is left out, so the joined text has no gap for it.
        if (const CompanionState* c = s.companions.find(id)) names.push_back(c->name);
    }
    return s.messages().joinList(names);
}

QString cutToWidth(const QString& text, const TextStyle& style, double width) {
    // The limit is inclusive: a text exactly as wide as the space comes back untouched.
    if (measureText(text, style, 0).size.width() <= width) return text;
    const QString dots = QStringLiteral("…");
    // The longest run of whole characters that fits with the ellipsis; at least one shows.
    int lo = 1, hi = graphemeCount(text) - 1;
    // A binary search on the character count: lo is the best count so far, hi the largest still
    // possible, starting one below the full length because the whole text was too wide. With 10
    // characters of which 6 fit, mid goes 5, 7, 6 and the loop ends with lo at 6.
    while (lo < hi) {
        // Rounding up is what lets the loop end: with lo 5 and hi 6, rounding down would give 5
        // again and lo = mid would change nothing.
        const int mid = (lo + hi + 1) / 2;
        if (measureText(truncateGraphemes(text, mid) + dots, style, 0).size.width() <= width) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    // A one-character text starts with hi at 0, skips the loop and still comes out as that
    // character plus the ellipsis, even where this is wider than the space.
    return truncateGraphemes(text, std::max(1, lo)) + dots;
}

std::string directionLetter(Direction d) {
    const auto& t = AppLocalizations::of();
    switch (d) {
        case Direction::north: return t.dirNorth();
        case Direction::south: return t.dirSouth();
        case Direction::east: return t.dirEast();
        case Direction::west: return t.dirWest();
        case Direction::up: return t.dirUp();
        case Direction::down: return t.dirDown();
    }
    // Reached only when the value matches none of the cases above; the label is then empty.
    return {};
}

std::string commandEchoText(const std::string& text) {
    // Takes out the first "> " wherever it stands and puts one in front: "look" and "> look" both
    // give "> look", and "a > b" gives "> a b".
    const auto at = text.find("> ");
    std::string rest = text;
    if (at != std::string::npos) rest.erase(at, 2);
    return "> " + rest;
}

bool isArrowKey(int key) {
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}

// handleKey and isMovementKey both read this table, so a key added here becomes a move at once.
// One that should also walk from an empty command field has to be added to isArrowKey too.
std::optional<Direction> directionForKey(int key) {
    switch (key) {
        case Qt::Key_Up: case Qt::Key_W: return Direction::north;
        case Qt::Key_Down: case Qt::Key_S: return Direction::south;
        case Qt::Key_Left: case Qt::Key_A: return Direction::west;
        case Qt::Key_Right: case Qt::Key_D: return Direction::east;
        case Qt::Key_PageUp: case Qt::Key_Q: return Direction::up;
        case Qt::Key_PageDown: case Qt::Key_E: return Direction::down;
        default: return std::nullopt;
    }
}

double hpFraction(int hp, int maxHp) {
    // Keeps the division below away from a zero or negative maximum.
    if (maxHp < 1) return 0;
    // The cast avoids integer division, so 30 of 120 gives 0.25 and not 0. Negative hit points
    // give 0, and more than the maximum gives 1.
    return std::max(0.0, std::min(1.0, static_cast<double>(hp) / maxHp));
}

// to_string writes the minus itself, so only the plus is added; zero reads "+0".
std::string goldDeltaText(int delta) { return delta >= 0 ? "+" + std::to_string(delta) : std::to_string(delta); }

}  // namespace vorn
