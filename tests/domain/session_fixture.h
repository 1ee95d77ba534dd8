/*
 * Turns a handful of JSON records into a game session that lives in memory. A test starts from a
 * TestWorld, edits its tables through chained calls and asks for a session; that call writes the
 * tables into a memory bundle, runs the world loader over them and replaces both chance sources
 * with scripts. Records are read at that moment, so later edits affect only sessions built
 * afterwards. The message table is built once and shared between sessions. The free helpers at the
 * end reach the scripts and the inventory, and the script accessors need a session that was made
 * here.
 */
#pragma once
// A small world for the item, trade, talk and behaviour tests. It holds the rooms the
// story cannot do without and little else; each test adds the records it needs. The
// catalogue's templates show their placeholders, so expected texts read like the rule.
#include <deque>
#include <memory>
#include <string>
#include <utility>

#include "data/world_repository.h"
#include "domain/dice.h"
#include "domain/game_session.h"
#include "l10n/game_messages.h"
#include "support/asset_bundle.h"
#include "support/json_read.h"

namespace vorn::testing {

// Plays back scripted draws; an empty script answers 0.
class ScriptedRandom final : public RandomSource {
public:
    std::deque<double> doubles;
    std::deque<int> ints;
    // Counts calls to nextInt, including those answered from an empty script. Draws of doubles are
    // not counted.
    int intCalls = 0;

    double nextDouble() override {
        if (doubles.empty()) return 0.0;
        const double v = doubles.front();
        doubles.pop_front();
        return v;
    }
    // A call uses up one scripted value even when that value is too large and 0 is returned in its
    // place. With {5, 1} and a limit of 3, the first call answers 0 and the second 1. Negative
    // values pass through unchanged, so scripts should hold none.
    int nextInt(int maxExclusive) override {
        ++intCalls;
        if (ints.empty()) return 0;
        const int v = ints.front();
        ints.pop_front();
        return v < maxExclusive ? v : 0;
    }
};

// A key with no template here comes back as its own text, which is why tests expect replies such
// as take_what or inventory_empty; adding such a key changes those replies. The raw string needs
// its CAT delimiter because templates like the one for take_overweight contain a closing
// parenthesis followed by a quote, which would end a plain raw string.
inline const char* kCatalogue = R"CAT({
    "take_picked_up": "took {name}{extra}",
    "take_multiple": "took {items}",
    "take_not_found": "no {ref} here",
    "take_cannot_pick_up": "{name} is fixed",
    "take_overweight": "too heavy (cap {capacity})",
    "drop_dropped": "dropped {name}",
    "drop_not_found": "no {ref} carried",
    "use_not_found": "no {ref} to use",
    "use_cannot_use": "cannot use {name}",
    "use_skill_restore_combat_only": "{name} only in combat",
    "use_skill_restore_full": "{name}: charges full",
    "use_heal_default": "healed {amount}",
    "use_default": "used {name}",
    "item_skill_max_up": "max +{amount} = {max}",
    "item_skill_restore": "charges +{amount} = {current}/{max}",
    "equip_bag_not_bag": "{name} is no bag",
    "equip_bag_already": "{name} already worn",
    "equip_bag_overweight": "carrying {weight}, {name} holds {capacity}",
    "equip_bag_success": "now wearing {name} ({capacity})",
    "default_bag_label": "plain sack",
    "inventory_header": "[{bag_label}] {weight}/{capacity}, {count} units",
    "inventory_item_atk_bonus": "ATK+{value}",
    "inventory_item_def_bonus": "DEF+{value}",
    "inventory_hp_line": "HP {hp}/{max_hp}",
    "inventory_atk_def_line": "ATK {atk} DEF {def}",
    "inventory_gold_score_line": "gold {gold} score {score}",
    "inventory_companion_line": "- {name} {role} {hp}/{max_hp}",
    "item_type_weapon": "blade-kind",
    "item_type_food": "food-kind",
    "item_type_treasure": "treasure-kind",
    "item_type_armor": "armour-kind",
    "companion_role_warrior": "fighter",
    "companion_role_mage": "caster",
    "scroll_teleport_success": "teleported to {room_name}",
    "scroll_already_here": "already in {room_name}",
    "scroll_destination_current": " <here>",
    "scp_914_rough": "914 rough {name}",
    "scp_914_one_to_one": "914 same {name}",
    "scp_914_fine": "914 fine {name} -> {out}",
    "scp_914_very_fine": "914 very fine {name} -> {out}",
    "scp_294_heal": "294 +{amount}",
    "scp_261_need_gold": "261 needs {cost}, have {gold}",
    "scp_261_success": "261 {item} for {cost}",
    "scp_261_jammed": "261 jammed ({cost})",
    "trade_header": "{name} sells:",
    "trade_gold_unit": "g",
    "trade_your_gold": "you have {gold}",
    "trade_npc_no_goods": "{name} sells nothing",
    "buy_not_merchant": "{name} does not sell",
    "buy_need_gold": "need {price}, have {gold}",
    "buy_not_found": "no {name} for sale",
    "buy_success": "bought {item} for {price}",
    "buy_already_have": "already have {item}",
    "sell_not_merchant": "{name} does not buy",
    "sell_not_found": "no {name} to sell",
    "sell_success": "sold {item} for {price}",
    "buy_whole_name": "which: {names} for sale",
    "buy_whole_name_one": "whole name to buy {name}",
    "sell_whole_name": "which: {names} to sell",
    "sell_whole_name_one": "whole name to sell {name}",
    "heal_cannot": "{name} cannot heal",
    "heal_need_gold": "healing costs {cost}",
    "heal_success": "{name} healed {amount} for {cost}",
    "recruit_already": "{name} already joined",
    "recruit_need_item": "{name} wants {item}",
    "recruit_success": "{name} joins: {msg}",
    "recruit_refused": "{name} refuses",
    "party_member_line": "{name} {role} {hp}/{max_hp}",
    "party_member_bonus": "atk {atk} def {def}",
    "party_member_ability": "can {desc}",
    "talk_npc_header": "== {name} {title} ==",
    "talk_narration_line": "* {text}",
    "talk_dialogue_line": "{name}: '{text}'",
    "talk_quest_ask_default": "bring me {item}",
    "talk_quest_submit_thanks": "{name} thanks you",
    "talk_quest_submit_reward": "take {item}",
    "talk_quest_submit_reward_unasked": "have it already? take {item}",
    "room_scp_breach_cognitive_hit": "breach hit {dmg}",
    "room_scp_002_hit": "002 hit {dmg}",
    "room_scp_087_depth": "087 hit {dmg}",
    "room_scp_895_hit": "895 hit {dmg}",
    "item_scp_012_score_use": "012 hit {dmg}",
    "item_scp_035_mask_use": "035 hit {dmg}",
    "item_scp_1981_tape_use": "1981 hit {dmg}",
    "item_fishing_rod_success": "fished at {place}",
    "room_exits": "exits: {dirs}",
    "list_separator": " + ",
    "map_dir_north": "north", "map_dir_south": "south", "map_dir_east": "east",
    "map_dir_west": "west", "map_dir_up": "up", "map_dir_down": "down"
})CAT";

// The world files as JSON arrays; add() appends a record (a later one with the same id
// replaces the earlier), drop() removes every record with that id.
struct TestWorld {
    // These ids exist in a fresh world, so a test can use rusty_key or magic_gem without adding
    // them.
    Json items = Json::parse(R"([
        {"id": "rusty_key", "name": "Rusty Key", "type": "key", "use_msg": "The key is cold."},
        {"id": "silver_key", "name": "Silver Key", "type": "key", "use_msg": "It gleams."},
        {"id": "crystal_key", "name": "Crystal Key", "type": "key", "use_msg": "It hums."},
        {"id": "magic_gem", "name": "Magic Gem", "type": "quest", "usable": true, "use_msg": "The gem glows."}
    ])");
    // A language overlay of the items (for `language`), when not null.
    Json itemOverlay = nullptr;
    // Passed to the loader and used in the overlay's path. Setting it alone adds no translated
    // names; itemOverlay must be filled too.
    std::string language = "en_US";
    Json monsters = Json::array();
    Json npcs = Json::array();
    Json companions = Json::array();
    // None of these rooms has exits or items, so a test that needs either adds its own room. A new
    // session stands in forest_entrance.
    Json rooms = Json::parse(R"([
        {"id": "forest_entrance", "name": "Forest Edge", "desc": "Pines."},
        {"id": "ancient_ruins", "name": "Ancient Ruins"},
        {"id": "hidden_passage", "name": "Hidden Passage"},
        {"id": "vezaz_base", "name": "Tower Base"},
        {"id": "vezaz_foyer", "name": "Tower Foyer"},
        {"id": "vezaz_top", "name": "Tower Top"},
        {"id": "goblin_throne", "name": "Goblin Throne"},
        {"id": "haunted_graveyard", "name": "Graveyard"},
        {"id": "scp_site_gate", "name": "Site Gate"},
        {"id": "scp_breach_chamber", "name": "Breach Chamber"}
    ])");

    static void addTo(Json& table, const char* record) { table.push_back(Json::parse(record)); }
    // Copies the records to keep into a new array, because erasing from the table while iterating
    // over it would invalidate the loop. A record without an id reads as having an empty one.
    static void dropFrom(Json& table, const std::string& id) {
        Json kept = Json::array();
        for (const auto& r : table) {
            if (r.value("id", "") != id) kept.push_back(r);
        }
        table = std::move(kept);
    }

    // Returns the world so that calls can be chained. The argument is one JSON object, since it is
    // appended as a single element.
    TestWorld& item(const char* json) {
        addTo(items, json);
        return *this;
    }
    TestWorld& monster(const char* json) {
        addTo(monsters, json);
        return *this;
    }
    TestWorld& npc(const char* json) {
        addTo(npcs, json);
        return *this;
    }
    TestWorld& companion(const char* json) {
        addTo(companions, json);
        return *this;
    }
    TestWorld& room(const char* json) {
        addTo(rooms, json);
        return *this;
    }
    TestWorld& withoutItem(const std::string& id) {
        dropFrom(items, id);
        return *this;
    }
    TestWorld& withoutRoom(const std::string& id) {
        dropFrom(rooms, id);
        return *this;
    }

    // Dumps the tables to text under the asset paths and lets WorldRepository read them, so test
    // records pass through real parsing. Nothing is cached: two calls give two separate
    // definitions.
    std::shared_ptr<const WorldDefinition> load() const {
        MemoryAssetBundle b;
        b.put("assets/data/items.json", items.dump());
        b.put("assets/data/monsters.json", monsters.dump());
        b.put("assets/data/npcs.json", npcs.dump());
        b.put("assets/data/companions.json", companions.dump());
        b.put("assets/data/rooms.json", rooms.dump());
        b.put("assets/data/status_effects.json", "[]");
        b.put("assets/data/sprites.json", "{}");
        if (!itemOverlay.is_null()) b.put("assets/data/l10n/" + language + "/items.json", itemOverlay.dump());
        return std::make_shared<const WorldDefinition>(WorldRepository(language, b).loadFromAssets());
    }

    static MessagesPtr catalogue() {
        // A function-local static is initialised once, on the first call, even if threads race for
        // it.
        static const MessagesPtr shared = [] {
            GameMessages::Table t;
            const Json templates = Json::parse(kCatalogue);
            for (const auto& [k, v] : templates.items()) t.set(k, v.get<std::string>());
            return std::make_shared<const GameMessages>(std::move(t));
        }();
        return shared;
    }

    // A session without starter items, its chance sources scripted.
    std::unique_ptr<GameSession> session() const {
        auto s = GameSession::fromDefinition(load(), catalogue(), false);
        // Dice and machines get separate scripts, so values queued for one are not used up by
        // draws from the other. Both start empty and answer 0 until a test fills them.
        s->randomness.dice = std::make_shared<ScriptedRandom>();
        s->randomness.machines = std::make_shared<ScriptedRandom>();
        return s;
    }
};

// The cast is unchecked. It is valid only while the session still holds the ScriptedRandom that
// TestWorld::session() installed; with another kind of source behind the pointer the behaviour is
// undefined.
inline ScriptedRandom& machines(GameSession& s) { return static_cast<ScriptedRandom&>(*s.randomness.machines); }
inline ScriptedRandom& dice(GameSession& s) { return static_cast<ScriptedRandom&>(*s.randomness.dice); }

// Keys come in the inventory's own order, and tests rely on it: an item handed back or swapped out
// is expected last.
inline std::vector<std::string> inventoryIds(const GameSession& s) { return s.inventory.keys(); }
// An absent item and a stored count of 0 both read as 0 here.
inline int countOf(const GameSession& s, const std::string& id) {
    const int* n = s.inventory.find(id);
    return n ? *n : 0;
}

}  // namespace vorn::testing
