/*
 * Builds the world's items, monsters, NPCs, companions and rooms from JSON, then answers questions
 * about them, such as whether a typed word means an item or how a room reads right now. A loader
 * takes the id first, because the reader's label and some default asset paths are made from it,
 * and that label goes into the errors raised here. Monster dialog, combat rules and room
 * description parts sit behind shared pointers to const data, so copies of a record share them.
 * Catalogue text and live game facts come in as arguments.
 */
#include "domain/models/entities.h"

#include <algorithm>

#include "l10n/game_messages.h"
#include "support/unicode.h"

namespace vorn {
namespace {

// Enum spellings fail the load with the record named.
template <class F>
auto parseEnum(const JsonReader& r, std::string_view key, std::string_view fallback, F parse) {
    // The fallback goes through the same parse as a word from the file, so it must be a valid
    // spelling itself; "TREASURE" works because the strict parses lower-case their input.
    const std::string word = r.textOr(key, fallback);
    try {
        return parse(word);
    } catch (const StateError& e) {
        throw StateError(r.what() + ": " + e.what());
    }
}

TextMap textMapFromObject(const Json& object) {
    TextMap m;
    for (const auto& [k, v] : object.items()) m.set(k, jsonTextForm(v));
    return m;
}

// Runs before a JsonReader exists, since the reader's label needs the id, so these messages name
// the kind of record but not which one. A numeric id is refused, not converted.
std::string requiredId(const Json& object, const char* kind) {
    if (!object.is_object()) throw TypeError(std::string(kind) + " record must be a JSON object");
    auto it = object.find("id");
    if (it == object.end() || !it->is_string()) throw TypeError(std::string(kind) + " record without a text \"id\"");
    return it->get<std::string>();
}

}  // namespace

ItemDefinition ItemDefinition::fromJson(const Json& object) {
    const std::string id = requiredId(object, "Item");
    JsonReader r(object, "Item " + id);
    ItemDefinition it;
    it.id = id;
    it.name = r.text("name");
    it.englishName = it.name;
    it.desc = r.textOr("desc", "");
    it.type = parseEnum(r, "type", "TREASURE", itemTypeFromString);
    it.usable = r.boolOr("usable", false);
    it.takeable = r.boolOr("takeable", true);
    it.useMsg = r.textOr("use_msg", "");
    it.weight = r.wholeOr("weight", 1);
    it.value = r.wholeOr("value", 0);
    it.heal = r.wholeOr("heal", 0);
    it.dmgBonus = r.wholeOr("dmg_bonus", 0);
    it.defBonus = r.wholeOr("def_bonus", 0);
    it.emoji = r.textOr("emoji", "");
    // An item "lamp" without an icon gets assets/images/items/lamp.png, the same path iconAsset()
    // builds when the icon is empty.
    it.icon = r.textOr("icon", "assets/images/items/" + id + ".png");
    it.capacity = r.wholeOr("capacity", 0);
    it.combatEffects = CombatEffectApplication::listFromJson(r.get("combat_effects"), r.what());
    it.skillCharges = r.wholeOr("skill_charges", 0);
    it.skillMaxBonus = r.wholeOr("skill_max_bonus", 0);
    it.combatOnly = r.boolOr("combat_only", false);
    return it;
}

bool ItemDefinition::isCalled(const std::string& lowerRef) const {
    const std::string ref = unicode::matchForm(lowerRef);
    return unicode::matchForm(name) == ref || unicode::toLower(id) == ref ||
           (englishName != name && unicode::matchForm(englishName) == ref);
}

bool ItemDefinition::nameContains(const std::string& lowerRef) const {
    const std::string ref = unicode::matchForm(lowerRef);
    return unicode::matchForm(name).find(ref) != std::string::npos ||
           (englishName != name && unicode::matchForm(englishName).find(ref) != std::string::npos);
}

MonsterState MonsterState::fromJson(const Json& object) {
    const std::string id = requiredId(object, "Monster");
    JsonReader r(object, "Monster " + id);
    MonsterState m;
    m.id = id;
    m.name = r.text("name");
    m.desc = r.textOr("desc", "");
    m.maxHp = r.whole("hp");
    m.hp = m.maxHp;
    m.attack = r.whole("atk");
    m.defense = r.wholeOr("defense", 0);
    m.rank = monsterRankFromString(r.textOr("rank", "NORMAL"));
    // The rank has to be read first because it sets the default speed: an elite without "speed"
    // gets 6, a boss 7. An unknown rank word counts as normal and so gives 5.
    const int rankSpeed = m.rank == MonsterRank::boss ? 7 : m.rank == MonsterRank::elite ? 6 : 5;
    m.speed = r.wholeOr("speed", rankSpeed);
    m.aiType = enemyAiTypeFromString(r.textOr("ai", ""));
    m.loot = r.textList("loot");
    m.exp = r.wholeOr("exp", 10);
    m.gold = r.wholeOr("gold", 0);
    m.hostile = r.boolOr("hostile", true);
    m.thing = r.boolOr("thing", false);
    if (const Json* d = r.get("dialog")) {
        // A bare string is stored under the key "taunt", so both forms end up as a map. Other
        // kinds of value match neither branch and leave the pointer null.
        if (d->is_string()) {
            TextMap t;
            t.set("taunt", d->get<std::string>());
            m.dialog = std::make_shared<const TextMap>(std::move(t));
        } else if (d->is_object()) {
            m.dialog = std::make_shared<const TextMap>(textMapFromObject(*d));
        }
    }
    // A loaded monster's dialog is never null, though the map may be empty. The combatRules
    // pointer does stay null without rules, so test it before use.
    if (!m.dialog) m.dialog = std::make_shared<const TextMap>();
    m.emoji = r.textOr("emoji", "");
    m.onHitEffects = CombatEffectApplication::listFromJson(r.get("on_hit_effects"), r.what());
    if (const Json* skill = r.object("combat_skill")) {
        JsonReader sr(*skill, r.what() + " combat_skill");
        m.skillEffects = CombatEffectApplication::listFromJson(sr.get("effects"), sr.what());
    }
    if (const Json* rules = r.object("combat_rules")) {
        m.combatRules = std::make_shared<const CombatRules>(CombatRules::fromJson(*rules, r.what()));
    }
    return m;
}

std::string monsterRankDisplayName(MonsterRank rank, const GameMessages& messages) {
    return messages.monsterRankName(name(rank));
}

NpcState NpcState::fromJson(const Json& object) {
    const std::string id = requiredId(object, "NPC");
    JsonReader r(object, "NPC " + id);
    NpcState n;
    n.id = id;
    n.name = r.text("name");
    n.title = r.textOr("title", "");
    n.desc = r.textOr("desc", "");
    n.type = parseEnum(r, "type", "WANDERER", npcTypeFromString);
    if (const Json* d = r.object("dialogs")) n.dialogs = textMapFromObject(*d);
    if (const Json* trade = r.array("trade_items")) {
        for (const auto& el : *trade) {
            // The tests run left to right, so el[1] is touched once the entry is known to be an
            // array of two or more. Elements after the second are ignored.
            if (!el.is_array() || el.size() < 2 || !el[1].is_number()) {
                throw TypeError(r.what() + ": \"trade_items\" entries must be [item id, price]");
            }
            // The bounds are those of int, so the cast below loses nothing. Negative prices pass.
            auto price = jsonWholeNumber(el[1], std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
            if (!price) throw TypeError(r.what() + ": \"trade_items\" price out of range");
            n.tradeItems.emplace_back(jsonTextForm(el[0]), static_cast<int>(*price));
        }
    }
    for (const auto& word : r.textList("buys_types")) {
        try {
            n.buysTypes.push_back(itemTypeFromString(word));
        } catch (const StateError& e) {
            throw StateError(r.what() + ": " + e.what());
        }
    }
    n.questItem = r.optText("quest_item");
    n.questReward = r.optText("quest_reward");
    n.questScore = r.wholeOr("quest_score", 30);
    n.giveItem = r.optText("give_item");
    n.emoji = r.textOr("emoji", "");
    n.portrait = r.textOr("portrait", "assets/images/portraits/" + id + ".png");
    n.companionId = r.optText("companion_id");
    n.recruitItem = r.optText("recruit_item");
    n.abilityDesc = r.textOr("ability_desc", "");
    return n;
}

CompanionState CompanionState::fromJson(const Json& object) {
    const std::string id = requiredId(object, "Companion");
    JsonReader r(object, "Companion " + id);
    CompanionState c;
    c.id = id;
    c.name = r.text("name");
    c.desc = r.textOr("desc", "");
    c.role = parseEnum(r, "role", "WARRIOR", companionRoleFromString);
    c.maxHp = r.wholeOr("hp", 50);
    c.hp = c.maxHp;
    c.atk = r.wholeOr("atk", 5);
    c.defense = r.wholeOr("defense", 2);
    c.speed = r.wholeOr("speed", 6);
    c.abilityDesc = r.textOr("ability_desc", "");
    c.roleName = r.textOr("role_name", "");
    c.recruitItem = r.optText("recruit_item");
    c.recruitMsg = r.textOr("recruit_msg", "");
    c.emoji = r.textOr("emoji", "");
    c.npcId = r.optText("npc_id");
    c.portrait = r.optText("portrait");
    // A negative maximum would leave the charge clamps without a valid range.
    c.skillChargeMax = std::max(0, r.wholeOr("skill_charges_max", 2));
    c.skillCharges = c.skillChargeMax;
    return c;
}

// Works on a copy. Description, ability text, emoji and recruit item change just where the NPC has
// one; name, role, combat numbers and charges stay the companion's own.
CompanionState CompanionState::withNpcAppearance(const NpcState& npc) const {
    CompanionState c = *this;
    if (!npc.desc.empty()) c.desc = npc.desc;
    if (!npc.abilityDesc.empty()) c.abilityDesc = npc.abilityDesc;
    if (!npc.emoji.empty()) c.emoji = npc.emoji;
    if (npc.recruitItem) c.recruitItem = npc.recruitItem;
    // Replaced without a test, even if the companion had its own portrait; NpcState::fromJson
    // supplies a path when the record has none.
    c.portrait = npc.portrait;
    if (!c.npcId) c.npcId = npc.id;
    return c;
}

// The values stand for damage, defence and hit points, in that order. The mage's {5, -1, 0} lowers
// defence, so callers can't assume a bonus is zero or more.
CompanionBonus CompanionState::getBonus() const {
    switch (role) {
        case CompanionRole::warrior: return {3, 2, 10};
        case CompanionRole::rogue: return {2, 0, 5};
        case CompanionRole::mage: return {5, -1, 0};
        case CompanionRole::healer: return {0, 1, 15};
        case CompanionRole::scout: return {1, 0, 5};
    }
    return {};
}

std::string CompanionState::banter(const GameMessages& messages, int variant) const {
    std::string out = "[";
    if (!emoji.empty()) out += emoji + " ";
    out += name + "] ";
    // The vorn:: prefix is needed because the member `name` hides the function inside this class.
    const std::string key = "companion_banter_" + std::string(vorn::name(role));
    // Variants count from 0 but catalogue suffixes start at 2: a rogue's variant 2 asks for
    // "companion_banter_rogue_3", and variant 0 uses the bare key.
    const std::string other = key + "_" + std::to_string(variant + 1);
    out += messages[variant > 0 && messages.has(other) ? other : key];
    return out;
}

namespace {

// What a victory line takes for granted about the fight it follows.
enum class BanterNeed { nothing, twoOfUs, ownSkill, someoneHurt };

// By role, in CompanionRole order, then by variant. Every role keeps at least one
// line that needs nothing, so a companion who stood to the end can always speak.
constexpr BanterNeed kBanterNeeds[kAllCompanionRoles.size()][CompanionState::kBanterLines] = {
    // warrior: the second line says "both of us"
    {BanterNeed::nothing, BanterNeed::twoOfUs, BanterNeed::nothing},
    // rogue
    {BanterNeed::nothing, BanterNeed::nothing, BanterNeed::nothing},
    // mage: the first two speak of the spell just cast (its scorch marks, writing it down)
    {BanterNeed::ownSkill, BanterNeed::ownSkill, BanterNeed::nothing},
    // healer: the first tends cuts someone must have
    {BanterNeed::someoneHurt, BanterNeed::nothing, BanterNeed::nothing},
    // scout
    {BanterNeed::nothing, BanterNeed::nothing, BanterNeed::nothing},
};

// twoOfUs wants exactly two allies, the hero and one companion; with three, a line saying "both of
// us" would be wrong. A value outside the enum counts as unmet.
bool holds(BanterNeed need, const VictoryScene& scene) {
    switch (need) {
        case BanterNeed::nothing: return true;
        case BanterNeed::twoOfUs: return scene.allies == 2;
        case BanterNeed::ownSkill: return scene.ownSkillStruck;
        case BanterNeed::someoneHurt: return scene.anyoneHurt;
    }
    return false;
}

}  // namespace

std::vector<int> CompanionState::banterVariants(const GameMessages& messages, const VictoryScene& scene) const {
    const std::string key = "companion_banter_" + std::string(vorn::name(role));
    // The role's number picks the row, so a role inserted in the middle of the enum needs its row
    // at the same place.
    const auto& needs = kBanterNeeds[static_cast<std::size_t>(role)];
    std::vector<int> out;
    for (int v = 0; v < kBanterLines; ++v) {
        // Without this skip, banter() would answer a missing variant with the role's first line,
        // whose own need may not hold. Variant 0 is that fallback, so its key is not looked up.
        if (v > 0 && !messages.has(key + "_" + std::to_string(v + 1))) continue;
        // For a mage whose skill struck nothing, variants 0 and 1 drop out and {2} is left. If the
        // catalogue lacks the third line too, the list is empty, and callers must expect that.
        if (holds(needs[v], scene)) out.push_back(v);
    }
    return out;
}

std::string CompanionState::recruitDisplay(const GameMessages& messages) const {
    return recruitMsg.empty() ? messages.companionRecruitDefault() : recruitMsg;
}

std::string CompanionState::roleDisplay(const GameMessages& messages) const {
    return roleName.empty() ? messages.companionRoleName(vorn::name(role)) : roleName;
}

RoomDescPart RoomDescPart::fromJson(const Json& object, const std::string& what) {
    JsonReader r(object, what + " desc_parts");
    RoomDescPart p;
    p.text = r.textOr("text", "");
    if (const Json* when = r.object("when")) {
        JsonReader w(*when, r.what() + " when");
        p.hasItem = w.optText("has_item");
        p.missingItem = w.optText("missing_item");
        p.inventoryHas = w.optText("inventory_has");
        p.inventoryMissing = w.optText("inventory_missing");
        p.inventoryMissingAll = w.textList("inventory_missing_all");
        p.monsterAlive = w.optText("monster_alive");
        p.monsterDead = w.optText("monster_dead");
        p.flag = w.optText("flag");
        p.missingFlag = w.optText("missing_flag");
        // Three states matter: unset means light plays no part, while false asks for darkness.
        // Without the has() test, a condition that says nothing about light would be met in the
        // dark alone.
        if (w.has("light")) p.light = w.boolOr("light", false);
    }
    return p;
}

// The conditions that are set must all hold. The flagSet, itemHeld and monsterAlive callbacks are
// called without a check, and an empty std::function throws, so the caller must supply those its
// parts use.
bool RoomDescPart::matches(const DescTests& t, const std::vector<std::string>& roomItems) const {
    auto inRoom = [&](const std::string& id) { return std::find(roomItems.begin(), roomItems.end(), id) != roomItems.end(); };
    if (hasItem && !inRoom(*hasItem)) return false;
    if (missingItem && inRoom(*missingItem)) return false;
    if (inventoryHas && !t.itemHeld(*inventoryHas)) return false;
    if (inventoryMissing && t.itemHeld(*inventoryMissing)) return false;
    for (const auto& id : inventoryMissingAll) {
        if (t.itemHeld(id)) return false;
    }
    if (monsterAlive && !t.monsterAlive(*monsterAlive)) return false;
    if (monsterDead && t.monsterAlive(*monsterDead)) return false;
    if (flag && !t.flagSet(*flag)) return false;
    if (missingFlag && t.flagSet(*missingFlag)) return false;
    // The callback is tested before the call. With none set, a part whose light is false passes
    // here and one whose light is true is hidden.
    if (light && *light != (t.lit && t.lit())) return false;
    return true;
}

RoomState RoomState::fromJson(const Json& object) {
    const std::string id = requiredId(object, "Room");
    JsonReader r(object, "Room " + id);
    RoomState room;
    room.id = id;
    room.name = r.text("name");
    room.desc = r.textOr("desc", "");
    std::vector<RoomDescPart> parts;
    if (const Json* arr = r.array("desc_parts")) {
        for (const auto& el : *arr) {
            if (el.is_object()) parts.push_back(RoomDescPart::fromJson(el, r.what()));
        }
    }
    room.descParts = std::make_shared<const std::vector<RoomDescPart>>(std::move(parts));
    room.emoji = r.textOr("emoji", "");
    if (const Json* exits = r.object("exits")) {
        for (const auto& [key, value] : exits->items()) {
            // A key that is not an exact direction name, such as "North", is dropped without an
            // error.
            if (auto dir = directionFromWorldKey(key)) room.exits.set(*dir, jsonTextForm(value));
        }
    }
    room.dark = r.boolOr("dark", false);
    room.items = r.textList("items");
    room.npcId = r.optText("npc_id");
    room.monsterId = r.optText("monster_id");
    room.monsterIds = r.textList("monster_ids");
    // Has to follow the reading of the emoji, which is passed on to the map data.
    room.map = RoomMapMeta::fromJson(r.object("map"), room.emoji, r.what());
    return room;
}

std::vector<std::string> RoomState::resolveMonsterIds() const {
    // The list replaces the single id and is not merged with it: monster_ids ["rat"] beside
    // monster_id "wolf" gives just "rat".
    if (!monsterIds.empty()) return monsterIds;
    if (monsterId) return {*monsterId};
    return {};
}

std::string RoomState::composedDesc(const DescTests& tests) const {
    std::string out = unicode::trim(desc);
    if (!descParts) return out;
    for (const auto& part : *descParts) {
        if (!part.matches(tests, items)) continue;
        const std::string text = unicode::trim(part.text);
        if (text.empty()) continue;
        // The break goes between texts, never in front: an empty desc with parts "A" and "B" gives
        // "A", a line break, then "B".
        if (!out.empty()) out += "\n";
        out += text;
    }
    return out;
}

}  // namespace vorn
