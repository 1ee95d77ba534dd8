// Describing rooms and moving between them: darkness, gates and first visits.
#include <algorithm>

#include "domain/game_session.h"
#include "support/unicode.h"

namespace vorn {

// Describes rooms and moves the player between them. doGo checks combat, exit, light and gates in
// that order, and only when all pass does it change currentRoomId, run the entry hook, book a
// first visit and call checkCombat. The hook may move the player, so the reply describes the room
// where they stand at the end. One light test decides both whether a dark room may be entered and
// whether it is described. A refused move returns an ok result with a message and leaves the
// session unchanged.
bool GameSession::hasLight() const {
    if (currentRoomId == "vezaz_top") return true;
    for (const auto& [id, count] : inventory) {
        const ItemDefinition* it = item(id);
        if (it && it->type == ItemType::light) return true;
    }
    // The party list decides here: a companion who has state but is not listed in companionList
    // gives no light.
    for (const auto& cid : companionList) {
        const CompanionState* c = companions.find(cid);
        if (c && c->role == CompanionRole::mage) return true;
    }
    return false;
}

std::string GameSession::roomDescription(const std::string& roomId) const {
    const RoomState* r = rooms.find(roomId);
    if (!r) return messages().roomUnknown();
    // Returns before the items, people, monsters and exits are added, so a dark room gives none of
    // them away.
    if (r->dark && !hasLight()) return messages().roomTooDarkNeedLight();

    const GameMessages& m = messages();
    std::string out = "[" + (r->emoji.empty() ? r->name : r->emoji + " " + r->name) + "]\n";
    DescTests tests{[this](const std::string& f) { return hasFlag(f); },
                    [this](const std::string& id) { return hasItem(id); },
                    [this](const std::string& id) {
                        const MonsterState* mon = monster(id);
                        return mon && mon->alive;
                    },
                    [this] { return hasLight(); }};
    out += r->composedDesc(tests) + "\n";

    if (!r->items.empty()) {
        std::vector<std::string> list;
        // One number per unit, starting at 1 in the order of r->items: two equal units show as (1)
        // and (2). An id without a definition is shown as it stands.
        for (std::size_t i = 0; i < r->items.size(); ++i) {
            const ItemDefinition* it = item(r->items[i]);
            list.push_back("(" + std::to_string(i + 1) + ") " + (it ? it->label() : r->items[i]));
        }
        out += "\n" + m.roomItemsVisible(m.joinList(list)) + "\n";
    }
    if (r->npcId) {
        if (const NpcState* npc = npcs.find(*r->npcId)) {
            out += "\n" + m.roomNpcPresent(npc->emoji.empty() ? "\U0001F464" : npc->emoji, npc->name, npc->title) + "\n";
        }
    }
    if (r->monsterId) {
        const MonsterState* mon = monster(*r->monsterId);
        if (mon && mon->alive) {
            auto rankTag = [&m](const MonsterState& x) {
                return x.rank == MonsterRank::normal ? std::string() : "[" + monsterRankDisplayName(x.rank, m) + "]";
            };
            // The whole group the player will face, each kind once with its count:
            // "Grey Wolf ×2", not one wolf that turns out to be two.
            OrderedMap<std::string, int> group;
            // If a, a and b resolve and live, group holds a=2 and b=1, count is 3 and the list
            // names two kinds.
            for (const auto& id : r->resolveMonsterIds()) {
                if (const MonsterState* x = monster(id); x && x->alive) ++group[id];
            }
            int count = 0;
            for (const auto& [id, n] : group) count += n;
            if (count > 1) {
                std::vector<std::string> kinds;
                for (const auto& [id, n] : group) {
                    // Cannot be null: only ids that led to a living monster were put in group.
                    const MonsterState& x = *monster(id);
                    kinds.push_back(rankTag(x) + x.label() + (n > 1 ? " ×" + std::to_string(n) : ""));
                }
                out += "\n" + m.msg("room_monsters_present", {{"count", count}, {"list", m.joinList(kinds)}}) + "\n";
            } else {
                out += "\n" + m.roomMonsterPresent(rankTag(*mon), mon->label(), mon->hp, mon->maxHp) + "\n";
            }
        }
    }
    std::vector<std::string> dirs;
    for (const auto& [dir, target] : r->exits) dirs.push_back(m.mapDirName(name(dir)));
    out += "\n" + m.roomExits(m.joinList(dirs));
    return out;
}

// Returns the refusal text, or nothing when the way is free. A gate hangs on the target room, so
// it holds for whichever exit leads there.
std::optional<std::string> GameSession::movementBlocked(const std::string& target) const {
    if (target == "scp_cell_block" && !hasItem("keycard_lvl2")) return messages().moveBlockedCellBlock();
    if (target == "scp_682_pit" && !hasItem("keycard_lvl3") && !hasFlag("scp_079_unlocked")) {
        return messages().moveBlocked682Pit();
    }
    return std::nullopt;
}

// Must run before currentRoomId is overwritten, since it saves the old value. A move into the same
// room leaves previousRoomId as it was.
void GameSession::recordRoomChange(const std::string& target) {
    if (target != currentRoomId) previousRoomId = currentRoomId;
}

CommandResult GameSession::doGo(Direction direction) {
    const GameMessages& m = messages();
    if (inCombat) return CommandResult::ok(m.moveInCombat());
    const RoomState& here = room(currentRoomId);
    const std::string* exit = here.exits.find(direction);
    // An exit into a room the world lacks can only come from an edited save: treat it as no exit.
    if (!exit || !rooms.contains(*exit)) return CommandResult::ok(m.moveCannotGo(m.mapDirName(name(direction))));
    const std::string target = *exit;
    if (room(target).dark && !hasLight()) return CommandResult::ok(m.moveTooDark());
    if (auto blocked = movementBlocked(target)) return CommandResult::ok(*blocked);

    recordRoomChange(target);
    currentRoomId = target;

    std::string hookPart;
    // A copy: the hook may replace itself while it runs.
    if (SessionHook hook = room(target).onEnter) {
        if (auto text = hook(*this)) hookPart = "\n\n" + *text;
    }
    std::vector<GameEvent> events;
    // Looked up afresh through currentRoomId, not target, so a hook that moves the player has the
    // visit booked where they ended up.
    RoomState& entered = room(currentRoomId);
    if (!entered.visited) {
        entered.visited = true;
        addScore(10);
        visitOrder.push_back(currentRoomId);
        events.push_back(GameEvent::newVisit(currentRoomId));
    }
    if (auto fight = checkCombat()) hookPart += "\n\n" + *fight;
    // inCombat was false when doGo began, so a fight seen here was started by the hook or by
    // checkCombat.
    if (inCombat) events.push_back(GameEvent::battleRequested(combatMonsterId, currentRoomId));
    return CommandResult::ok(roomDescription(currentRoomId) + hookPart, std::move(events));
}

// Works once: the flag it sets makes later calls return an empty text. The gem is required but not
// used up here. The added exit is kept by the save, which stores the exits of each room.
std::string GameSession::tryOpenGraveSiteGate() {
    if (currentRoomId != "haunted_graveyard" || hasFlag("grave_site_open") || !hasItem("magic_gem")) return "";
    RoomState* yard = rooms.find("haunted_graveyard");
    if (!yard) return "";
    yard->exits.set(Direction::east, "scp_site_gate");
    setFlag("grave_site_open");
    return messages().graveGateOpened();
}

std::optional<std::string> GameSession::resolveRoomRef(const std::string& text,
                                                       const std::vector<std::string>& candidates) const {
    // Numbers count from 1: with three candidates "2" gives candidates[1], while "4" falls through
    // to the name match.
    if (auto n = unicode::parseInteger(text); n && *n >= 1 && *n <= static_cast<long long>(candidates.size())) {
        return candidates[static_cast<std::size_t>(*n - 1)];
    }
    const std::string t = unicode::matchForm(unicode::trim(text));
    // The first fit wins, so the order of candidates decides between similar names. A name fits if
    // it contains the text or the text contains it.
    for (const auto& id : candidates) {
        if (unicode::toLower(id) == t) return id;
        if (const RoomState* r = rooms.find(id)) {
            const std::string n = unicode::matchForm(r->name);
            if (n == t || n.find(t) != std::string::npos || t.find(n) != std::string::npos) return id;
        }
    }
    return std::nullopt;
}

}  // namespace vorn
