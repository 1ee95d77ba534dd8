/*
 * Builds a complete game world in memory, so a test needs no asset files and no saved profile. One
 * function writes the JSON texts into a bundle under the asset paths. The other hands that bundle
 * to a controller together with a memory-only store and two artificial clocks, then initialises
 * it. A test that wants other data or real time takes the bundle alone and wires its own
 * controller, as the typing tests do.
 */
#pragma once
// A small world for the exploration screen: a start room with things to pick up
// and a merchant who hands over a gift, a cave below, a tower up, and a bag
// whose order of items makes the numbers of the use and drop commands visible.
#include <chrono>
#include <memory>

#include "services/preference_store.h"
#include "state/game_controller.h"
#include "support/asset_bundle.h"

namespace vorn::testing {

// Returned by value, so a caller can put a changed text under the same path without touching
// another test's world. The change has to come before the controller's init.
inline MemoryAssetBundle explorationWorldBundle() {
    MemoryAssetBundle b;
    b.put("assets/data/items.json", R"([
        {"id": "bag_starter", "name": "Old Satchel", "type": "bag", "capacity": 15, "emoji": "🎒"},
        {"id": "big_pack", "name": "Big Pack", "type": "bag", "capacity": 30},
        {"id": "stone", "name": "Stone", "type": "mineral", "weight": 2},
        {"id": "lesser_potion", "name": "Lesser Potion", "type": "potion", "heal": 20, "usable": true, "emoji": "🧪",
         "desc": "Red and warm.", "use_msg": "You feel better."},
        {"id": "focus_draught", "name": "Focus Draught", "type": "potion", "skill_charges": 1, "usable": true},
        {"id": "smoke_bomb", "name": "Smoke Bomb", "type": "tool", "usable": true, "combat_only": true},
        {"id": "magic_scroll", "name": "Magic Scroll", "type": "scroll", "usable": true},
        {"id": "bread", "name": "Bread", "type": "food", "heal": 5, "usable": true, "emoji": "🍞"},
        {"id": "coin", "name": "Coin", "type": "treasure", "emoji": "🪙"},
        {"id": "lantern", "name": "Lantern", "type": "light"},
        {"id": "charm", "name": "Charm", "type": "amulet", "emoji": "🧿"}
    ])");
    b.put("assets/data/monsters.json", "[]");
    // Of the two trade entries only lesser_potion is defined in items.json; ghost_item has no
    // entry there.
    b.put("assets/data/npcs.json", R"([
        {"id": "odo", "name": "Odo", "type": "merchant", "emoji": "🧔",
         "dialogs": {"greet": "Hello 👋🏽 friend.", "extra": "Again?"},
         "trade_items": [["lesser_potion", 15], ["ghost_item", 3]], "give_item": "charm"}
    ])");
    b.put("assets/data/companions.json", "[]");
    // Each exit has its way back, and the map agrees with them: east adds 1 to x, north takes 1
    // from y, so clearing (2,1) leads north to meadow (2,0). The start has no north, south or west
    // exit, which tests of refused moves rely on. No exit leads to the last five rooms.
    b.put("assets/data/rooms.json", R"([
        {"id": "forest_entrance", "name": "Forest Edge", "desc": "Pines.", "items": ["coin", "lantern"],
         "npc_id": "odo",
         "exits": {"east": "clearing", "down": "cave_hall", "up": "vezaz_base"},
         "map": {"layer": "surface", "x": 1, "y": 1, "emoji": "🌲"}},
        {"id": "clearing", "name": "Clearing", "desc": "Grass.",
         "exits": {"west": "forest_entrance", "north": "meadow"},
         "map": {"layer": "surface", "x": 2, "y": 1}},
        {"id": "meadow", "name": "Meadow", "desc": "Flowers.", "exits": {"south": "clearing"},
         "map": {"layer": "surface", "x": 2, "y": 0}},
        {"id": "cave_hall", "name": "Cave Hall", "desc": "Dark.", "exits": {"up": "forest_entrance"},
         "map": {"layer": "cave", "x": 0, "y": 0}},
        {"id": "vezaz_base", "name": "Tower Base", "desc": "Stone.", "exits": {"down": "forest_entrance"},
         "map": {"layer": "vezaz", "x": 0, "y": 3}},
        {"id": "vezaz_top", "name": "Tower Top"},
        {"id": "ancient_ruins", "name": "Ruins"},
        {"id": "goblin_throne", "name": "Throne"},
        {"id": "haunted_graveyard", "name": "Graveyard"},
        {"id": "scp_breach_chamber", "name": "Breach"}
    ])");
    b.put("assets/data/status_effects.json", "[]");
    b.put("assets/data/sprites.json", "{}");
    b.put("assets/l10n/messages/en_US.json", R"({
        "room_exits": "Exits: {dirs}",
        "list_separator": ", ",
        "unknown_command": "Unknown {cmd}.",
        "map_layer_surface": "Surface",
        "map_layer_cave": "Cave",
        "map_layer_tower": "Tower",
        "map_layer_site": "Site"
    })");
    return b;
}

// A controller over the world, loaded; every command is far enough from the last.
inline std::unique_ptr<GameController> makeExplorationController() {
    auto bundle = std::make_shared<MemoryAssetBundle>(explorationWorldBundle());
    // Shared, because the lambda below outlives this function and its copies must advance one
    // time.
    auto clock = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::time_point{});
    GameController::Services s;
    s.assets = bundle;
    s.store = std::make_shared<MemoryPreferenceStore>();
    // Time moves only when read: the first call gives 1 s, the second 2 s. Waiting changes
    // nothing, so the gap between commands can't be tested with this clock.
    s.monotonic = [clock] {
        *clock += std::chrono::seconds(1);
        return *clock;
    };
    // Fixed at the clock's epoch, so wall-clock stamps are the same on every run.
    s.utc = [] { return std::chrono::system_clock::time_point{}; };
    auto c = std::make_unique<GameController>(std::move(s));
    c->init();
    return c;
}

}  // namespace vorn::testing
