/*
 * Attaches scripted behaviour to a session by storing callables in its rooms' onEnter and its
 * items' onUse slots. When run, a hook reads and changes the session handed to it and returns the
 * text to show, or nothing when it has none. The passage openers are shared: entering the room and
 * using the key there lead to the same function, and session flags keep one-time effects from
 * repeating. Messages come from the catalogue the session held at installation, so a later change
 * of its messagesPtr does not reach hooks already in place.
 */
#include "domain/world/special_behavior_registry.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "domain/game_session.h"
#include "support/errors.h"

namespace vorn {

namespace {

using Msgs = const GameMessages&;

// An id the session does not know counts as not alive, so callers cannot tell a dead monster from
// one the world never had.
bool monsterAlive(const GameSession& s, const std::string& id) {
    const MonsterState* m = s.monster(id);
    return m && m->alive;
}

// A scripted hit hurts but never kills; the message still names the full amount.
void scriptedHit(GameSession& s, int damage) {
    // Held between 1 and the maximum: with 3 points left, a hit of 8 would give -5 and leaves 1.
    // The upper bound is itself at least 1 so the range never turns upside down, and the damage is
    // widened before its sign flips so the negation cannot overflow.
    s.playerHp = counters::add(s.playerHp, -std::int64_t(damage), 1, std::max(1, s.playerMaxHp));
}

void scriptedHeal(GameSession& s, int amount) {
    // Stops at the maximum: 95 of 100 healed by 10 gives 100. A negative maximum is treated as 0
    // to keep the bounds in order.
    s.playerHp = counters::add(s.playerHp, amount, 0, std::max(0, s.playerMaxHp));
}

// The maximum raised by a scripted item, computed wide and held at the int limit.
void raiseMaxHp(GameSession& s, int amount) { s.playerMaxHp = counters::add(s.playerMaxHp, amount, 1); }

// Hook targets are not checked when the world loads, so an exit is only written when
// both ends exist; otherwise the passage simply stays shut.
bool canOpen(const GameSession& s, const std::string& from, const std::string& to) {
    return s.rooms.contains(from) && s.rooms.contains(to);
}

// Call it after canOpen has agreed, as the openers do; no check is made here.
void openExit(GameSession& s, const std::string& from, Direction dir, const std::string& to) {
    s.room(from).exits.set(dir, to);
}

std::string dmgText(Msgs m, const char* key, int damage) { return m.msg(key, {{"dmg", damage}}); }

using Opener = std::optional<std::string> (*)(GameSession&, const GameMessages&);

// The gem keeps the hook that sat on the item before it; a second installation on the
// same copy (each new-game-plus cycle) reuses that one instead of nesting itself.
struct GemHook {
    MessagesPtr messages;
    SessionHook previous;

    // The first case that yields text ends the call, so their order decides: a won game, the
    // dragon's room, the graveyard gate, the earlier hook, and last the item's own use message.
    std::optional<std::string> operator()(GameSession& s) const {
        const GameMessages& m = *messages;
        if (s.won) return m["item_magic_gem_already_won"];
        if (s.currentRoomId == "vezaz_top") {
            if (const MonsterState* dragon = s.monster("dragon_whelp")) {
                if (dragon->alive) return m["item_magic_gem_dragon_alive"];
                s.won = true;
                return m["item_magic_gem_win"];
            }
        }
        if (s.currentRoomId == "haunted_graveyard") {
            if (auto text = SpecialBehaviorRegistry::openGraveSite(s, m)) return text;
        }
        if (previous) {
            if (auto text = previous(s)) return text;
        }
        const ItemDefinition* gem = s.item("magic_gem");
        return gem ? gem->useMsg : std::string();
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Openers

std::optional<std::string> SpecialBehaviorRegistry::openAncientRuins(GameSession& s, Msgs m) {
    // The flag makes the opening a one-time event: after it, both entry and key use get nothing
    // back, and the key's hook shows its ordinary use message.
    if (s.hasFlag("ruins_open")) return std::nullopt;
    // The key stays in the bag. If the target room is missing the branch is skipped, the flag
    // stays unset and a player standing here is told the way is locked.
    if (s.hasItem("rusty_key") && canOpen(s, "ancient_ruins", "hidden_passage")) {
        openExit(s, "ancient_ruins", Direction::north, "hidden_passage");
        s.setFlag("ruins_open");
        return m["room_ancient_ruins_key_opened"];
    }
    if (s.currentRoomId == "ancient_ruins") return m["room_ancient_ruins_locked"];
    return std::nullopt;
}

std::optional<std::string> SpecialBehaviorRegistry::openVezazBase(GameSession& s, Msgs m) {
    const bool here = s.currentRoomId == "vezaz_base";
    if (s.hasFlag("vezaz_unlocked")) {
        // Unlike the ruins, this door answers even when already open, so using the silver key here
        // never reaches its plain use message.
        if (here) return m["room_vezaz_base_already_open"];
        return std::nullopt;
    }
    if (s.hasItem("silver_key") && canOpen(s, "vezaz_base", "vezaz_foyer")) {
        openExit(s, "vezaz_base", Direction::up, "vezaz_foyer");
        s.setFlag("vezaz_unlocked");
        return m["room_vezaz_base_unlocked"];
    }
    if (here) return m["room_vezaz_base_locked"];
    return std::nullopt;
}

std::optional<std::string> SpecialBehaviorRegistry::openVezazRitual(GameSession& s, Msgs m) {
    if (s.hasFlag("ritual_unlocked")) return std::nullopt;
    if (s.hasItem("crystal_key") && canOpen(s, "vezaz_ritual", "vezaz_top")) {
        openExit(s, "vezaz_ritual", Direction::up, "vezaz_top");
        s.setFlag("ritual_unlocked");
        return m["room_vezaz_ritual_unlocked"];
    }
    if (s.currentRoomId == "vezaz_ritual") return m["room_vezaz_ritual_locked"];
    return std::nullopt;
}

std::optional<std::string> SpecialBehaviorRegistry::openGraveSite(GameSession& s, Msgs m) {
    // There is no locked message: without the gem this function gives the player no hint that a
    // gate exists.
    if (s.hasFlag("grave_site_open") || !s.hasItem("magic_gem")) return std::nullopt;
    if (!canOpen(s, "haunted_graveyard", "scp_site_gate")) return std::nullopt;
    openExit(s, "haunted_graveyard", Direction::east, "scp_site_gate");
    s.setFlag("grave_site_open");
    return m["room_haunted_graveyard_gate"];
}

std::optional<std::string> SpecialBehaviorRegistry::openPitVault(GameSession& s, Msgs m) {
    if (monsterAlive(s, "scp_682")) return std::nullopt;
    // No flag guards this, so each call with the beast down writes the exit again.
    if (canOpen(s, "scp_682_pit", "scp_001_vault")) openExit(s, "scp_682_pit", Direction::east, "scp_001_vault");
    return monsterAlive(s, "scp_001") ? m["room_scp_682_gate_open"] : m["room_scp_682_peaceful"];
}

// ---------------------------------------------------------------------------------------
// Installation

void SpecialBehaviorRegistry::apply(GameSession& session) {
    installRoomHooks(session);
    installItemHooks(session);
}

void SpecialBehaviorRegistry::installRoomHooks(GameSession& session) {
    const MessagesPtr msgs = session.messagesPtr;
    // Copies the catalogue pointer and the body into the hook, since both must outlive this
    // function. The room's earlier onEnter is replaced, so installing twice leaves one hook, not a
    // chain. A missing room is an error only when marked required; otherwise its script is
    // skipped.
    auto install = [&](const char* roomId, bool required, auto&& body) {
        RoomState* r = session.rooms.find(roomId);
        if (!r) {
            if (required) throw StateError(std::string("The world has no room ") + roomId);
            return;
        }
        r->onEnter = [msgs, body](GameSession& s) -> std::optional<std::string> { return body(s, *msgs); };
    };

    install("ancient_ruins", true, [](GameSession& s, Msgs m) { return openAncientRuins(s, m); });
    install("vezaz_base", true, [](GameSession& s, Msgs m) { return openVezazBase(s, m); });
    install("vezaz_ritual", false, [](GameSession& s, Msgs m) { return openVezazRitual(s, m); });
    install("vezaz_top", true, [](GameSession& s, Msgs m) -> std::optional<std::string> {
        return monsterAlive(s, "dragon_whelp") ? m["room_vezaz_top_dragon_alive"] : m["room_vezaz_top_dragon_dead"];
    });
    // The king's challenge is for a living king; a beaten one does not rise again.
    install("goblin_throne", true, [](GameSession& s, Msgs m) -> std::optional<std::string> {
        if (monsterAlive(s, "goblin_king")) return m["room_goblin_throne_enter"];
        return std::nullopt;
    });
    install("haunted_graveyard", true, [](GameSession& s, Msgs m) { return openGraveSite(s, m); });
    install("scp_breach_chamber", true, [](GameSession& s, Msgs m) -> std::optional<std::string> {
        std::string out;
        if (monsterAlive(s, "scp_breach_core")) out = m["room_scp_breach_core_alive"];
        // The hit lands on the first entry without the goggles. Carrying them leaves the flag
        // unset, so a later visit without them still hurts.
        if (!s.hasItem("scp_goggles") && !s.hasFlag("cognitive_hit")) {
            s.setFlag("cognitive_hit");
            scriptedHit(s, 5);
            if (!out.empty()) out += '\n';
            out += dmgText(m, "room_scp_breach_cognitive_hit", 5);
        }
        if (out.empty()) return std::nullopt;
        return out;
    });
    install("scp_012_cell", false,
            [](GameSession&, Msgs m) -> std::optional<std::string> { return m["room_scp_012_cell_enter"]; });
    install("scp_096_cell", false, [](GameSession& s, Msgs m) -> std::optional<std::string> {
        if (!monsterAlive(s, "scp_096")) return m["room_scp_096_empty"];
        if (s.hasItem("scp_goggles")) return m["room_scp_096_goggles"];
        return m["room_scp_096_warning"];
    });
    install("scp_173_cell", false, [](GameSession& s, Msgs m) -> std::optional<std::string> {
        if (monsterAlive(s, "scp_173")) return m["room_scp_173_alive"];
        return std::nullopt;
    });
    install("scp_002_room", false, [](GameSession& s, Msgs m) -> std::optional<std::string> {
        if (s.hasFlag("scp_002_hit")) return m["room_scp_002_pulse"];
        // Set on the first entry, so later ones show the pulse text and cost nothing; goggles make
        // no difference here.
        s.setFlag("scp_002_hit");
        scriptedHit(s, 8);
        return dmgText(m, "room_scp_002_hit", 8);
    });
    install("scp_087_depth", false, [](GameSession& s, Msgs m) -> std::optional<std::string> {
        // No flag here: every entry costs 3 points, down to the floor of 1 in scriptedHit.
        scriptedHit(s, 3);
        return dmgText(m, "room_scp_087_depth", 3);
    });
    install("scp_895_cctv", false, [](GameSession& s, Msgs m) -> std::optional<std::string> {
        if (!s.hasItem("scp_goggles") && !s.hasFlag("scp_895_hit")) {
            s.setFlag("scp_895_hit");
            scriptedHit(s, 6);
            return dmgText(m, "room_scp_895_hit", 6);
        }
        return m["room_scp_895_edge"];
    });
    install("scp_682_pit", false, [](GameSession& s, Msgs m) -> std::optional<std::string> {
        if (monsterAlive(s, "scp_682")) return m["room_scp_682_alive"];
        return openPitVault(s, m);
    });
    install("bandit_hideout", false, [](GameSession& s, Msgs) -> std::optional<std::string> {
        const MonsterState* mimic = s.monster("mimic");
        // The monster must exist and be down. monsterAlive would not do, because it also reports
        // false for a mimic the world lacks, and the flag would then be set at the first entry.
        if (mimic && !mimic->alive) s.setFlag("bandit_cleared");
        return std::nullopt;
    });
    install("scp_001_vault", false, [](GameSession& s, Msgs m) -> std::optional<std::string> {
        return monsterAlive(s, "scp_001") ? m["room_scp_001_vault_alive"] : m["room_scp_001_vault_clear"];
    });
}

void SpecialBehaviorRegistry::installItemHooks(GameSession& session) {
    const MessagesPtr msgs = session.messagesPtr;
    // Item scripts are optional without exception: an unknown id is skipped. Unlike the gem below,
    // an item that gets its hook here is also made usable, whatever its definition said.
    auto install = [&](const char* itemId, auto&& body) {
        ItemDefinition* it = session.item(itemId);
        if (!it) return;
        it->onUse = [msgs, body](GameSession& s) -> std::optional<std::string> { return body(s, *msgs); };
        it->usable = true;
    };
    auto useMsg = [](const GameSession& s, const char* itemId) {
        const ItemDefinition* it = s.item(itemId);
        return it ? it->useMsg : std::string();
    };

    // The gem stays as usable as the world says; its hook wraps whatever came before.
    if (ItemDefinition* gem = session.item("magic_gem")) {
        SessionHook previous = gem->onUse;
        // On a second apply the slot already holds a GemHook; taking the hook inside it keeps the
        // depth at one. For any other stored callable, target gives null and that callable is kept
        // whole.
        if (const GemHook* own = previous.target<GemHook>()) previous = own->previous;
        gem->onUse = GemHook{msgs, std::move(previous)};
    }

    // Copied by value into each hook. The pointers refer to string literals, which last for the
    // whole run.
    struct KeyRule {
        const char* item;
        const char* room;
        Opener opener;
    };
    for (const KeyRule& k : {KeyRule{"rusty_key", "ancient_ruins", &openAncientRuins},
                             KeyRule{"silver_key", "vezaz_base", &openVezazBase},
                             KeyRule{"crystal_key", "vezaz_ritual", &openVezazRitual}}) {
        install(k.item, [k, useMsg](GameSession& s, Msgs m) -> std::optional<std::string> {
            if (s.currentRoomId == k.room) {
                // The key only works in its own room, and an opener with nothing to say, such as
                // the ruins already open, falls back to the item's use message.
                if (auto text = k.opener(s, m)) return text;
            }
            return useMsg(s, k.item);
        });
    }

    install("health_ring", [](GameSession& s, Msgs m) -> std::optional<std::string> {
        if (!s.hasFlag("health_ring_used")) {
            s.setFlag("health_ring_used");
            // Raise first, heal second: from 50 of 50 this gives 60 of 60, while the other order
            // would heal against the old limit and end at 50 of 60. Later uses heal 10 and leave
            // the maximum alone.
            raiseMaxHp(s, 10);
            scriptedHeal(s, 10);
            return m["item_health_ring_use"];
        }
        scriptedHeal(s, 10);
        return m["item_health_ring_heal_only"];
    });
    install("scp_012_score", [](GameSession& s, Msgs m) -> std::optional<std::string> {
        scriptedHit(s, 8);
        s.addScore(3);
        return dmgText(m, "item_scp_012_score_use", 8);
    });
    install("scp_035_mask", [](GameSession& s, Msgs m) -> std::optional<std::string> {
        s.setFlag("mask_035");
        scriptedHit(s, 4);
        return dmgText(m, "item_scp_035_mask_use", 4);
    });
    install("scp_113_rock", [](GameSession& s, Msgs m) -> std::optional<std::string> {
        if (s.hasFlag("scp_113_used")) return m["item_scp_113_used"];
        s.setFlag("scp_113_used");
        raiseMaxHp(s, 5);
        scriptedHeal(s, 5);
        // The rock is used up here; the flag covers another copy found later, which gets the used
        // text and is kept.
        s.invRemove("scp_113_rock");
        return m["item_scp_113_rock_use"];
    });
    install("scp_513_bell", [](GameSession& s, Msgs m) -> std::optional<std::string> {
        s.setFlag("bell_rung");
        s.addScore(2);
        return m["item_scp_513_bell_use"];
    });
    install("scp_701_script", [](GameSession& s, Msgs m) -> std::optional<std::string> {
        s.addScore(5);
        return m["item_scp_701_script_use"];
    });
    install("scp_1981_tape", [](GameSession& s, Msgs m) -> std::optional<std::string> {
        s.addScore(8);
        scriptedHit(s, 2);
        return dmgText(m, "item_scp_1981_tape_use", 2);
    });
    install("amnesia_pill", [](GameSession& s, Msgs m) -> std::optional<std::string> {
        if (!s.inCombat) return m["item_amnesia_pill_idle"];
        // The fight ends as a flight ends it: no encounter is left behind, so nothing
        // treats the game as still fighting (the autosave skips a game that is).
        s.endFight();
        s.invRemove("amnesia_pill");
        return m["item_amnesia_pill_combat"];
    });
    install("fishing_rod", [](GameSession& s, Msgs m) -> std::optional<std::string> {
        static constexpr std::array<std::string_view, 3> kWaters = {"lake_shore", "lake_island", "underground_river"};
        if (std::find(kWaters.begin(), kWaters.end(), s.currentRoomId) == kWaters.end()) {
            return m["item_fishing_rod_no_water"];
        }
        // A world without the fish item ends here, before anything is added or scored.
        if (!s.item("fish")) return m["item_fishing_rod_no_bag"];
        s.invAdd("fish");
        s.addScore(3);
        const RoomState* here = s.rooms.find(s.currentRoomId);
        return m.msg("item_fishing_rod_success",
                     {{"place", here ? here->name : m["item_fishing_rod_place_default"]}});
    });
}

}  // namespace vorn
