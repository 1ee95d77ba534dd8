// The save document, version 1. A save sits in a file the player can edit, so the
// reader never lets it point the game at rooms or items the world does not have.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>

#include "domain/game_session.h"

namespace vorn {

// Turns the session into a JSON document and reads such a document back. During a fight toSaveJson
// stores the checkpoint's room and hit points where they exist, in place of the current ones.
// applySaveJson works on the session in place: SaveReader hands over a missing or null key as
// absent and throws SaveFormatError on a wrong kind, and the numbers are then clamped. Rooms,
// companions, monsters and npcs are looked up, not created, so the session must hold its world
// before a save is applied. The reading order matters, because later values are checked against
// earlier ones, such as charges against their maximum.
std::string isoUtcTimestamp(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(t.time_since_epoch()).count();
    long long secs = micros / 1000000;
    long long frac = micros % 1000000;
    // Division cuts toward zero, so a time before 1970 can leave a negative fraction. Borrowing
    // one second mends it: for -1 microsecond, secs 0 and frac -1 become -1 and 999999, which
    // prints as 23:59:59.999999 of the day before.
    if (frac < 0) {
        frac += 1000000;
        --secs;
    }
    const std::time_t tt = static_cast<std::time_t>(secs);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    char buf[64];
    // Whole milliseconds get three digits, anything finer gets six: 250000 prints as .250 and
    // 250001 as .250001.
    if (frac % 1000 == 0) {
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03lldZ", tm.tm_year + 1900, tm.tm_mon + 1,
                      tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, frac / 1000);
    } else {
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%06lldZ", tm.tm_year + 1900, tm.tm_mon + 1,
                      tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, frac);
    }
    return buf;
}

// Marks the layers of the visited rooms first and then walks kAllMapLayers, so the result has a
// fixed order and no repeats, however many rooms share a layer.
std::vector<std::string> GameSession::layersVisitedForSave() const {
    // Indexed by the numeric value of MapLayer, so the size has to grow with that enum.
    bool seen[4] = {false, false, false, false};
    for (const auto& [id, r] : rooms) {
        if (!r.visited) continue;
        const RoomMapMeta* meta = mapMeta.find(id);
        if (!meta) continue;
        // A layers table takes precedence: all its layers are marked and the single layer field is
        // not looked at. With neither, the room counts as surface.
        if (meta->layers) {
            for (const auto& [layer, pos] : *meta->layers) seen[static_cast<int>(layer)] = true;
        } else {
            seen[static_cast<int>(meta->layer.value_or(MapLayer::surface))] = true;
        }
    }
    std::vector<std::string> out;
    for (MapLayer l : kAllMapLayers) {
        if (seen[static_cast<int>(l)]) out.emplace_back(name(l));
    }
    return out;
}

Json GameSession::toSaveJson() const {
    // Asked once, so that the room, the player's hit points and those of the companions are all
    // chosen by the same answer.
    const bool fighting = fightInProgress();
    Json doc = Json::object();
    doc["version"] = 1;
    doc["savedAt"] = isoUtcTimestamp(clock());
    // Worked out from the visited rooms; applySaveJson does not read it back.
    doc["layersVisited"] = layersVisitedForSave();
    std::string room = currentRoomId;
    // Without a checkpoint room that the world knows, the current room is written.
    if (fighting && combatCheckpointRoomId && rooms.contains(*combatCheckpointRoomId)) room = *combatCheckpointRoomId;
    doc["currentRoomId"] = room;
    doc["previousRoomId"] = previousRoomId ? Json(*previousRoomId) : Json(nullptr);
    doc["turns"] = turns;
    doc["score"] = score;
    doc["gold"] = gold;
    doc["playerHp"] = fighting && combatCheckpointHp ? *combatCheckpointHp : playerHp;
    doc["playerMaxHp"] = playerMaxHp;
    doc["playerSkillChargeMax"] = playerSkillChargeMax;
    doc["playerSkillCharges"] = playerSkillCharges;
    doc["playerAtkBonus"] = playerAtkBonus;
    doc["playerDefBonus"] = playerDefBonus;
    doc["gameOver"] = gameOver;
    doc["won"] = won;
    doc["siteWon"] = siteWon;
    doc["ngCycle"] = ngCycle;
    doc["equippedBag"] = equippedBag;
    Json f = Json::object();
    for (const auto& [k, v] : flags) f[k] = v;
    doc["flags"] = std::move(f);
    Json inv = Json::object();
    for (const auto& [id, count] : inventory) inv[id] = count;
    doc["inventory"] = std::move(inv);
    doc["companionList"] = companionList;
    doc["visitOrder"] = visitOrder;
    Json comps = Json::object();
    for (const auto& [id, c] : companions) {
        int hp = c.hp;
        if (fighting && combatCheckpointCompanionHp) {
            // A companion the checkpoint does not list keeps the present hit points.
            if (const int* saved = combatCheckpointCompanionHp->find(id)) hp = *saved;
        }
        Json e = Json::object();
        e["hp"] = hp;
        e["recruited"] = c.recruited;
        e["skillChargeMax"] = c.skillChargeMax;
        e["skillCharges"] = c.skillCharges;
        comps[id] = std::move(e);
    }
    doc["companions"] = std::move(comps);
    Json roomsJson = Json::object();
    // Only what is written here comes back from a save; a room's name, darkness and entry hook
    // stay as the world defines them.
    for (const auto& [id, r] : rooms) {
        Json e = Json::object();
        e["visited"] = r.visited;
        e["items"] = r.items;
        Json exits = Json::object();
        for (const auto& [dir, target] : r.exits) exits[std::string(name(dir))] = target;
        e["exits"] = std::move(exits);
        // Left out when empty; the reader clears the units first, so a missing key comes back as
        // none.
        if (!r.dropped.empty()) {
            Json dropped = Json::object();
            for (const auto& [itemId, count] : r.dropped) dropped[itemId] = count;
            e["dropped"] = std::move(dropped);
        }
        roomsJson[id] = std::move(e);
    }
    doc["rooms"] = std::move(roomsJson);
    Json mons = Json::object();
    for (const auto& [id, m] : monsters) {
        Json e = Json::object();
        e["hp"] = m.hp;
        e["maxHp"] = m.maxHp;
        e["attack"] = m.attack;
        e["alive"] = m.alive;
        mons[id] = std::move(e);
    }
    doc["monsters"] = std::move(mons);
    Json people = Json::object();
    for (const auto& [id, n] : npcs) {
        Json e = Json::object();
        e["questDone"] = n.questDone;
        e["metBefore"] = n.metBefore;
        people[id] = std::move(e);
    }
    doc["npcs"] = std::move(people);
    return doc;
}

namespace {

// Reads one key of a save object; a wrong kind fails the read with the key named.
class SaveReader {
public:
    // Keeps a reference to obj, so the JSON must outlive the reader. The where text serves only
    // the error messages.
    SaveReader(const Json& obj, std::string where) : _obj(obj), _where(std::move(where)) {}

    // A missing key and a null value both give nullptr, so either one leads the caller to its
    // fallback.
    const Json* get(const char* key) const {
        auto it = _obj.find(key);
        return it == _obj.end() || it->is_null() ? nullptr : &*it;
    }
    // With "room cave" as where, a wrong items key reads: Save room cave: "items" must be a list.
    [[noreturn]] void fail(const char* key, const char* kind) const {
        throw SaveFormatError("Save " + _where + ": \"" + key + "\" must be " + kind);
    }
    // Whole numbers cut toward zero; beyond the int range they saturate.
    std::optional<int> number(const char* key) const {
        const Json* v = get(key);
        if (!v) return std::nullopt;
        if (!v->is_number()) fail(key, "a number");
        if (v->is_number_float()) {
            const double d = v->get<double>();
            // Only NaN differs from itself; it counts as absent. The range tests have to come
            // before the cast, because converting a double that does not fit an int is undefined.
            // So 3.9 gives 3, -3.9 gives -3 and 1e12 gives the int maximum.
            if (d != d) return std::nullopt;
            if (d >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
            if (d <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
            return static_cast<int>(d);
        }
        // Handled apart from signed values, since a number above the signed 64-bit range would not
        // survive the read below. 3000000000 gives 2147483647.
        if (v->is_number_unsigned()) {
            const auto u = v->get<std::uint64_t>();
            return u > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                                 : static_cast<int>(u);
        }
        return saturateToInt(v->get<std::int64_t>());
    }
    std::optional<bool> boolean(const char* key) const {
        const Json* v = get(key);
        if (!v) return std::nullopt;
        if (!v->is_boolean()) fail(key, "true or false");
        return v->get<bool>();
    }
    std::optional<std::string> text(const char* key) const {
        const Json* v = get(key);
        if (!v) return std::nullopt;
        if (!v->is_string()) fail(key, "a text");
        return v->get<std::string>();
    }
    const Json* object(const char* key) const {
        const Json* v = get(key);
        if (v && !v->is_object()) fail(key, "an object");
        return v;
    }
    const Json* array(const char* key) const {
        const Json* v = get(key);
        if (v && !v->is_array()) fail(key, "a list");
        return v;
    }

private:
    const Json& _obj;
    std::string _where;
};

// If lo is above hi, lo wins: clampTotal(5, 1, 0) gives 1. std::clamp would be undefined for such
// a range.
int clampTotal(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

// The ranges the rules keep. A save is a file the player can edit, so every number it
// brings in is held inside them: no counter starts at the int limit, where the next
// command would overflow it, and nothing starts where no game can go.
constexpr int kCeiling = counters::kSaveCeiling;
// The fallback goes through the clamp too, so the result lies in 0..kCeiling whether or not the
// key was there.
int counter(std::optional<int> v, int fallback) { return clampTotal(v.value_or(fallback), 0, kCeiling); }
int signedCounter(std::optional<int> v, int fallback) {
    return clampTotal(v.value_or(fallback), -kCeiling, kCeiling);
}

}  // namespace

void GameSession::applySaveJson(const Json& doc) {
    if (!doc.is_object()) throw SaveFormatError("Unsupported save version: null");
    auto version = doc.find("version");
    // Compared as a double, so both 1 and 1.0 pass, while the text "1" is refused.
    const bool v1 = version != doc.end() && version->is_number() && version->get<double>() == 1.0;
    if (!v1) {
        throw SaveFormatError("Unsupported save version: " +
                              (version == doc.end() ? std::string("null") : jsonTextForm(*version)));
    }
    SaveReader r(doc, "document");

    auto current = r.text("currentRoomId");
    // Besides the version, this is the one key whose absence fails the read.
    if (!current) r.fail("currentRoomId", "a text (required)");
    previousRoomId = r.text("previousRoomId");
    // Settled before the current room, which may fall back on it: a known current room comes
    // first, then a known previous room, then kStartRoom.
    if (previousRoomId && !rooms.contains(*previousRoomId)) previousRoomId.reset();
    if (rooms.contains(*current)) currentRoomId = *current;
    else currentRoomId = previousRoomId ? *previousRoomId : kStartRoom;

    turns = counter(r.number("turns"), 0);
    score = counter(r.number("score"), 0);
    gold = counter(r.number("gold"), 0);
    // Taken before playerMaxHp is overwritten, because it is the fallback for both the hit points
    // and the maximum.
    const int maxBefore = playerMaxHp;
    const int hp = r.number("playerHp").value_or(maxBefore);
    // The maximum and gameOver must be known before playerHp is set. With a maximum of 120, saved
    // hit points of 500 become 120, and 0 becomes 1 unless the game is over.
    playerMaxHp = clampTotal(r.number("playerMaxHp").value_or(maxBefore), 1, kCeiling);
    gameOver = r.boolean("gameOver").value_or(false);
    // No hero walks about at 0 hit points: only a game lost in a fight may keep none.
    playerHp = clampTotal(hp, gameOver ? 0 : 1, playerMaxHp);
    playerSkillChargeMax = clampTotal(r.number("playerSkillChargeMax").value_or(3), 1, 99);
    // Missing charges mean a full set, so the maximum has to be read first.
    playerSkillCharges = clampTotal(r.number("playerSkillCharges").value_or(playerSkillChargeMax), 0, playerSkillChargeMax);
    playerAtkBonus = signedCounter(r.number("playerAtkBonus"), 0);
    playerDefBonus = signedCounter(r.number("playerDefBonus"), 0);
    won = r.boolean("won").value_or(false);
    siteWon = r.boolean("siteWon").value_or(false);
    ngCycle = counter(r.number("ngCycle"), 0);
    equippedBag = r.text("equippedBag").value_or(equippedBag);

    // Emptied before the key is looked up, so a save without flags leaves none, not those of the
    // running session. The inventory and the party list follow the same rule.
    flags.clear();
    if (const Json* f = r.object("flags")) {
        for (const auto& [k, v] : f->items()) flags.set(k, v);
    }

    inventory.clear();
    if (const Json* inv = r.object("inventory")) {
        SaveReader ir(*inv, "inventory");
        for (const auto& [id, value] : inv->items()) {
            const int count = ir.number(id.c_str()).value_or(0);
            const ItemDefinition* it = item(id);
            if (!it || count < 1) continue;  // only defined items, held at least once
            // An item that does not stack is held once: a saved count of 5 becomes 1.
            inventory.set(id, std::min(count, it->stackable() ? kStackLimit : 1));
        }
    }

    // A missing list gives an empty one. Entries of another kind are not refused but turned into
    // text by jsonTextForm.
    auto textList = [&](const char* key) {
        std::vector<std::string> out;
        if (const Json* list = r.array(key)) {
            for (const auto& e : *list) out.push_back(jsonTextForm(e));
        }
        return out;
    };
    // The party names companions of this world, each once; any other entry is dropped
    // (it would add nothing but could count a companion's bonus twice).
    companionList.clear();
    for (auto& id : textList("companionList")) {
        if (companions.contains(id) && std::find(companionList.begin(), companionList.end(), id) == companionList.end()) {
            companionList.push_back(std::move(id));
        }
    }
    visitOrder = textList("visitOrder");

    if (const Json* comps = r.object("companions")) {
        for (const auto& [id, entry] : comps->items()) {
            CompanionState* c = companions.find(id);
            // An unknown id is skipped before its entry is looked at, so only companions of this
            // world can fail the read. One the save does not mention keeps its present state.
            if (!c) continue;
            if (!entry.is_object()) throw SaveFormatError("Save companion " + id + " must be an object");
            SaveReader cr(entry, "companion " + id);
            // Hit points within 0..the companion's maximum (which the world fixes).
            if (auto v = cr.number("hp")) c->hp = clampTotal(*v, 0, std::max(0, c->maxHp));
            if (auto v = cr.boolean("recruited")) c->recruited = *v;
            // A negative maximum leaves no range for the charges: it is read as 0, and
            // like the player's own maximum it stays below 100.
            if (auto v = cr.number("skillChargeMax")) c->skillChargeMax = clampTotal(*v, 0, 99);
            // Runs even without a skillCharges key, so the charges never exceed a maximum that was
            // just lowered: 5 charges under a new maximum of 2 become 2.
            c->skillCharges = clampTotal(cr.number("skillCharges").value_or(c->skillCharges), 0, c->skillChargeMax);
        }
    }
    if (const Json* rs = r.object("rooms")) {
        for (const auto& [id, entry] : rs->items()) {
            RoomState* room = rooms.find(id);
            if (!room) continue;
            if (!entry.is_object()) throw SaveFormatError("Save room " + id + " must be an object");
            SaveReader rr(entry, "room " + id);
            if (auto v = rr.boolean("visited")) room->visited = *v;
            if (const Json* list = rr.array("items")) {
                room->items.clear();
                for (const auto& e : *list) room->items.push_back(jsonTextForm(e));
            }
            // Older saves know nothing of dropped units: none then. The player can have
            // left no more units of an id than lie in the room.
            room->dropped.clear();
            if (const Json* dropped = rr.object("dropped")) {
                SaveReader dr(*dropped, "room " + id + " dropped");
                for (const auto& [itemId, value] : dropped->items()) {
                    // Counted in the list read just above, so items must be read before dropped.
                    // With two units lying there, a saved count of 5 becomes 2.
                    const auto lying = std::count(room->items.begin(), room->items.end(), itemId);
                    const int count = clampTotal(dr.number(itemId.c_str()).value_or(0), 0, static_cast<int>(lying));
                    if (count > 0) room->dropped.set(itemId, count);
                }
            }
            // The saved exits replace the world's in full, and a room entry without the key ends
            // up with none. This is how an exit opened during play, such as the one
            // tryOpenGraveSiteGate adds, returns.
            room->exits.clear();
            if (const Json* exits = rr.object("exits")) {
                for (const auto& [key, value] : exits->items()) {
                    auto dir = directionFromString(key);
                    const std::string target = jsonTextForm(value);
                    // Both the direction and the target room must be known, otherwise the exit is
                    // left out.
                    if (dir && rooms.contains(target)) room->exits.set(*dir, target);
                }
            }
        }
    }
    if (const Json* ms = r.object("monsters")) {
        for (const auto& [id, entry] : ms->items()) {
            MonsterState* m = monster(id);
            if (!m) continue;
            if (!entry.is_object()) throw SaveFormatError("Save monster " + id + " must be an object");
            SaveReader mr(entry, "monster " + id);
            if (auto v = mr.number("maxHp")) m->maxHp = clampTotal(*v, 0, kCeiling);
            if (auto v = mr.number("hp")) m->hp = *v;
            // Applied even when only maxHp was saved: a monster at 30 hit points whose maximum is
            // now 20 drops to 20. So maxHp has to be set first.
            m->hp = clampTotal(m->hp, 0, m->maxHp);
            if (auto v = mr.number("attack")) m->attack = clampTotal(*v, -kCeiling, kCeiling);
            if (auto v = mr.boolean("alive")) m->alive = *v;
        }
    }
    if (const Json* ns = r.object("npcs")) {
        for (const auto& [id, entry] : ns->items()) {
            NpcState* n = npcs.find(id);
            if (!n) continue;
            if (!entry.is_object()) throw SaveFormatError("Save npc " + id + " must be an object");
            SaveReader nr(entry, "npc " + id);
            if (auto v = nr.boolean("questDone")) n->questDone = *v;
            if (auto v = nr.boolean("metBefore")) n->metBefore = *v;
        }
    }

    // A recruited character walks with the party, not in its old room.
    for (auto& [id, room] : rooms) {
        // This pass needs the finished companionList. It only takes characters out of rooms and
        // never puts one back.
        if (!room.npcId) continue;
        const NpcState* n = npcs.find(*room.npcId);
        if (n && n->companionId &&
            std::find(companionList.begin(), companionList.end(), *n->companionId) != companionList.end()) {
            room.npcId.reset();
        }
    }

    endFight();
    // toSaveJson writes no inCombat key. A document that has it set to true puts the player back
    // in the previous room, if there is a known one, instead of in the room of the fight.
    if (r.boolean("inCombat").value_or(false) && previousRoomId && rooms.contains(*previousRoomId)) {
        currentRoomId = *previousRoomId;
    }
}

}  // namespace vorn
