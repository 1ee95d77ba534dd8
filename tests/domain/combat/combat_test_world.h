/*
 * Builds the fixed data and actors that the combat tests measure against. JSON records go through
 * the domain's own fromJson functions into registries and tables, and the actor factories turn
 * those numbers, or plain arguments, into combatants. CombatWorld wires the same tables to an
 * engine and shares its random source with the test, which scripts draws there before acting. The
 * step helpers at the end reduce an engine's output to strings for comparison. Expected values in
 * the tests are worked out from these records, so changing a number here changes results
 * elsewhere.
 */
#pragma once
// A small combat world for the engine tests: a catalogue whose sentences show their
// placeholders, a handful of statuses, monsters and items, and an engine wired to a
// scripted random source.
#include <memory>
#include <string>
#include <vector>

#include "domain/combat/combat_engine.h"
#include "fixtures/scripted_combat_random.h"
#include "l10n/game_messages.h"

namespace vorn::testing {

// Every placeholder stays visible in its sentence, so a test comparing the whole text also proves
// which values were filled in. The finished table is shared as const and can serve several owners.
inline MessagesPtr combatMessages() {
    GameMessages::Table t;
    t.set("player_name", "Hero");
    t.set("combat_attack", "{attacker} hits {target} for {damage}");
    t.set("combat_crit", "{attacker} crits {target} for {damage}");
    t.set("combat_skill", "{attacker} blasts {target} for {damage}");
    t.set("combat_miss", "{attacker} misses {target}");
    t.set("combat_heal", "{healer} heals {target} by {amount}");
    t.set("combat_item_use", "{user} uses {item} on {target}: +{amount}");
    t.set("combat_item_generic", "something");
    t.set("combat_skill_restore", "{user} restores {target}: +{amount} ({current}/{max})");
    t.set("combat_defend", "{name} defends");
    t.set("combat_death", "{name} falls");
    t.set("combat_regen", "{name} regrows {amount}");
    t.set("combat_stunned", "{name} is stunned");
    t.set("combat_flee_attempt", "You try to run");
    t.set("combat_flee_success_round", "You got away");
    t.set("combat_flee_failed", "No way out");
    // No space stands between the emoji and the effect, so poison reads as "PPoison" in expected
    // messages.
    t.set("status_apply", "{target} gains {emoji}{effect}");
    t.set("status_resist", "{target} resists {effect}");
    t.set("status_tick_damage", "{name} takes {damage} from {emoji}{effect}");
    t.set("status_tick_heal", "{name} regains {amount} from {emoji}{effect}");
    t.set("status_expire", "{emoji}{effect} fades from {name}");
    t.set("status_cleanse", "{effect} washed off {target}");
    return std::make_shared<const GameMessages>(std::move(t));
}

// Each record covers a different behaviour: damage per stack, healing, attack and defence changes,
// a skipped action. Leaving out "stack" selects the replace policy, and leaving out "max_stacks"
// caps a status at one stack, as the merge tests show for attackUp. Poison at its cap of 3 stacks
// deals 3 times 2, so 6 a round.
inline StatusEffectRegistry combatStatuses() {
    const Json specs = Json::parse(R"([
        {"id": "poison", "name": "Poison", "emoji": "P", "debuff": true, "duration": 3,
         "stack": "stackIntensity", "max_stacks": 3, "damage_per_stack": 2},
        {"id": "regen", "name": "Regen", "emoji": "R", "duration": 3, "stack": "refreshDuration", "heal_per_round": 3},
        {"id": "attackUp", "name": "Might", "emoji": "M", "duration": 2, "attack_delta": 2},
        {"id": "stun", "name": "Stun", "emoji": "S", "duration": 1, "skip_action": true},
        {"id": "weak", "name": "Weak", "emoji": "W", "duration": 2, "stack": "stackIntensity", "max_stacks": 3,
         "attack_delta": -3},
        {"id": "guard", "name": "Guard", "emoji": "G", "duration": 2, "defense_delta": 2}
    ])");
    std::vector<StatusEffectSpec> list;
    for (const auto& s : specs) list.push_back(StatusEffectSpec::fromJson(s));
    return StatusEffectRegistry::fromSpecs(list);
}

// Records name just the fields a test needs and leave the rest to fromJson's defaults. The ogre's
// 100 hit points let the boss tests read hit points as percentages. The basilisk's second effect
// is deliberately absent from combatStatuses, so it exercises an unknown status id.
inline MonsterTable combatMonsters() {
    const Json records = Json::parse(R"([
        {"id": "rat", "name": "Rat", "hp": 20, "atk": 5, "defense": 1, "speed": 5},
        {"id": "wolf", "name": "Wolf", "emoji": "W", "hp": 30, "atk": 8, "defense": 2, "speed": 7,
         "on_hit_effects": [{"effect": "poison", "chance": 0.5}]},
        {"id": "ogre", "name": "Ogre", "rank": "boss", "ai": "boss", "hp": 100, "atk": 12, "speed": 6},
        {"id": "stalker", "name": "Stalker", "ai": "low_hp", "hp": 25, "atk": 6, "speed": 6},
        {"id": "basilisk", "name": "Basilisk", "hp": 40, "atk": 3, "speed": 9,
         "on_hit_effects": [{"effect": "stun"}, {"effect": "unheard_of", "chance": 0.1}]},
        {"id": "wraith", "name": "Wraith", "hp": 60, "atk": 9, "speed": 4,
         "combat_rules": {"counter_any": ["silver"],
                          "without_counter": {"player_miss_chance": 0.5, "player_damage_mult": 0.5,
                                              "enemy_incoming_mult": 1.5, "regen_per_round": 4,
                                              "extra_atk": 2, "extra_def": 3},
                          "with_counter": {}}}
    ])");
    MonsterTable table;
    for (const auto& r : records) {
        // The key is the id as parsed, so table lookups and the record's own id cannot drift
        // apart.
        auto m = MonsterState::fromJson(r);
        table.set(m.id, m);
    }
    return table;
}

// The three items cover healing, skill charges and combat effects. In the antidote the cleanse is
// listed ahead of the guard chance, and such lists are worked through in order.
inline ItemTable combatItems() {
    const Json records = Json::parse(R"([
        {"id": "potion", "name": "Potion", "type": "potion", "heal": 20},
        {"id": "tonic", "name": "Tonic", "type": "potion", "skill_charges": 2},
        {"id": "antidote", "name": "Antidote", "type": "potion",
         "combat_effects": [{"cleanse": ["poison"]}, {"effect": "guard", "chance": 0.5}]}
    ])");
    ItemTable table;
    for (const auto& r : records) {
        auto it = ItemDefinition::fromJson(r);
        table.set(it.id, it);
    }
    return table;
}

// An engine over the test world with a scripted source. Not copyable: the engine
// points at the tables.
struct CombatWorld {
    // Shared with the engine, so draws queued here are the ones the engine consumes. It must be
    // declared above engine, which is constructed from it.
    std::shared_ptr<ScriptedCombatRandom> random = std::make_shared<ScriptedCombatRandom>();
    // The engine holds the addresses of monsters and items. Members are destroyed in reverse
    // order, so keeping both above engine means they outlive it.
    MonsterTable monsters = combatMonsters();
    ItemTable items = combatItems();
    MessagesPtr messages = combatMessages();
    CombatEngine engine{random};

    CombatWorld() {
        // Tables go in by address, so a test can edit monsters or items after construction and the
        // engine's pointer still refers to the edited table.
        engine.setMonsters(&monsters);
        engine.setItems(&items);
        engine.setMessages(messages);
        engine.setStatusEffects(combatStatuses());
    }
    // Declaring the copy operations also suppresses the implicit moves, so the tables keep their
    // addresses for the whole life of the world.
    CombatWorld(const CombatWorld&) = delete;
    CombatWorld& operator=(const CombatWorld&) = delete;
};

// Mind the order: callers pass current hit points first and the maximum last, while the
// CombatActor constructor takes the maximum first. heroActor(12) is therefore a hero at 12 of 40.
inline CombatActor heroActor(int hp = 40, int attack = 10, int defense = 2, int maxHp = 40) {
    return CombatActor("player#0", "player", CombatSide::ally, "Hero", maxHp, hp, attack,
                       {.emoji = "H", .defense = defense, .speed = 6, .isHero = true, .skillChargeMax = 3});
}

// The given id serves as template id and display name, and gains "#0" for the actor id, so "b" is
// addressed as b#0. Hit points may be set below the default maximum of 30 to get a wounded
// companion.
inline CombatActor companionActor(const std::string& id, CompanionRole role, int hp, int attack, int defense,
                                  int speed, int order, int maxHp = 30) {
    return CombatActor(id + "#0", id, CombatSide::ally, id, maxHp, hp, attack,
                       {.defense = defense, .speed = speed, .role = role, .commandOrder = order, .skillChargeMax = 2});
}

// An enemy from the test monster table, with its numbers overridable.
inline CombatActor enemyActor(const MonsterTable& table, const std::string& monsterId, int ordinal = 0,
                              std::optional<int> hp = std::nullopt) {
    // The ordinal is used twice, as the suffix of the actor id and as the command order, so a
    // second rat needs ordinal 1 to become rat#1 and not clash with the first.
    const MonsterState& m = table.at(monsterId);
    // Overriding hp leaves the record's maximum alone, which gives a wounded monster and not a
    // smaller one.
    return CombatActor(monsterId + "#" + std::to_string(ordinal), monsterId, CombatSide::enemy, m.name, m.maxHp,
                       hp.value_or(m.hp), m.attack,
                       {.emoji = m.emoji, .defense = m.defense, .speed = m.speed, .aiType = m.aiType,
                        .commandOrder = ordinal});
}

// Comparing names as one list checks the kind, number and order of steps together, and a failing
// test prints words.
inline std::vector<std::string> kindNames(const std::vector<CombatActionStep>& steps) {
    std::vector<std::string> out;
    for (const auto& s : steps) out.emplace_back(name(s.kind));
    return out;
}

// Keeps one entry per step in step order, so an index here matches the same index in kindNames.
inline std::vector<std::string> messagesOf(const std::vector<CombatActionStep>& steps) {
    std::vector<std::string> out;
    for (const auto& s : steps) out.push_back(s.message);
    return out;
}

}  // namespace vorn::testing
