// One full round of a four-against-four fight with statuses in play: every companion
// role's skill, the hero's timed strike, enemies of each decision rule with on-hit
// statuses, end-of-round ticks and regeneration. Hit points are large so the fight
// never ends inside the measured round.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "domain/combat/combat_engine.h"

namespace {

using namespace vorn;

// The tables live beside the engine, which receives their addresses, so a world has to stay in
// place for as long as its engine is used. Both benchmarks keep one as a local outside the timed
// loop.
struct BenchWorld {
    MonsterTable monsters;
    ItemTable items;
    // Members are initialised in declaration order and the engine takes this pointer, so this
    // field must stay above it. The constant argument keeps clock time out of the generator's
    // start.
    std::shared_ptr<DefaultCombatRandom> random = std::make_shared<DefaultCombatRandom>(20240601u);
    CombatEngine engine{random};

    BenchWorld() {
        const Json monsterRecords = Json::parse(R"([
            {"id": "wolf", "name": "Wolf", "hp": 9000, "atk": 9, "defense": 2, "speed": 7,
             "on_hit_effects": [{"effect": "poison", "chance": 0.6}]},
            {"id": "ogre", "name": "Ogre", "rank": "boss", "ai": "boss", "hp": 9000, "atk": 12, "speed": 5,
             "on_hit_effects": [{"effect": "weak", "chance": 0.5}]},
            {"id": "stalker", "name": "Stalker", "ai": "low_hp", "hp": 9000, "atk": 7, "speed": 6},
            {"id": "wraith", "name": "Wraith", "hp": 9000, "atk": 8, "speed": 4,
             "combat_rules": {"counter_any": ["silver"],
                              "without_counter": {"player_miss_chance": 0.2, "player_damage_mult": 0.8,
                                                  "enemy_incoming_mult": 1.2, "regen_per_round": 5}}}
        ])");
        for (const auto& r : monsterRecords) {
            auto m = MonsterState::fromJson(r);
            monsters.set(m.id, m);
        }
        // Poison at its limit of three stacks takes 3 × 2 = 6 a tick, or 60 over ten rounds, which
        // is small against thousands of hit points.
        const Json statusRecords = Json::parse(R"([
            {"id": "poison", "name": "Poison", "duration": 3, "stack": "stackIntensity", "max_stacks": 3,
             "damage_per_stack": 2},
            {"id": "regen", "name": "Regen", "duration": 3, "stack": "refreshDuration", "heal_per_round": 3},
            {"id": "attackUp", "name": "Might", "duration": 2, "attack_delta": 2},
            {"id": "weak", "name": "Weak", "duration": 2, "stack": "stackIntensity", "max_stacks": 3,
             "attack_delta": -2}
        ])");
        std::vector<StatusEffectSpec> specs;
        for (const auto& s : statusRecords) specs.push_back(StatusEffectSpec::fromJson(s));
        GameMessages::Table table;
        table.set("combat_attack", "{attacker} hits {target} for {damage}");
        table.set("combat_skill", "{attacker} strikes {target} for {damage}");
        table.set("status_apply", "{target} gains {emoji} {effect}");
        table.set("status_tick_damage", "{name} takes {damage} from {effect}");
        engine.setMonsters(&monsters);
        engine.setItems(&items);
        engine.setStatusEffects(StatusEffectRegistry::fromSpecs(specs));
        engine.setMessages(std::make_shared<const GameMessages>(std::move(table)));
    }

    // Builds a new encounter from the monster table on each call. The allies start at 8000 of 9000
    // hit points, so healing and regeneration have room to act.
    CombatEncounter encounter() const {
        // The "#0" suffix forms the actor id that queueOrders uses. A maximum of 99 skill charges
        // is well above the ten skill orders an ally gets in the longer benchmark.
        auto ally = [](const char* id, CompanionRole role, int order) {
            return CombatActor(std::string(id) + "#0", id, CombatSide::ally, id, 9000, 8000, 8,
                               {.defense = 2, .speed = 6, .role = role, .commandOrder = order, .skillChargeMax = 99});
        };
        std::vector<CombatActor> allies = {
            CombatActor("player#0", "player", CombatSide::ally, "Hero", 9000, 8000, 12,
                        {.defense = 3, .speed = 6, .isHero = true, .skillChargeMax = 99}),
            ally("mage", CompanionRole::mage, 1), ally("rogue", CompanionRole::rogue, 2),
            ally("healer", CompanionRole::healer, 3)};
        allies[1].statuses = {{"regen", 3, 1}};
        std::vector<CombatActor> enemies;
        // On-hit effects and combat rules are not copied into the actor. They stay in the monster
        // table under the id passed here as the second argument.
        for (const auto& [id, m] : monsters) {
            enemies.emplace_back(id + "#0", id, CombatSide::enemy, m.name, m.maxHp, m.hp, m.attack,
                                 CombatActorOptions{.defense = m.defense, .speed = m.speed, .aiType = m.aiType});
        }
        // The table's iteration order decides which enemy starts poisoned.
        enemies[0].statuses = {{"poison", 3, 2}};
        // The empty last argument means the party brings no silver to answer the wraith's counter
        // rule.
        return CombatEncounter(std::move(allies), std::move(enemies), {});
    }
};

// The ids must match those built by encounter(). The healer's order targets an ally, and only the
// hero's carries a second value.
void queueOrders(CombatEngine& engine, CombatEncounter& e) {
    engine.submitAllyCommand(e, "player#0", CombatCommand::skill("ogre#0", 0.95));
    engine.submitAllyCommand(e, "mage#0", CombatCommand::skill("wolf#0"));
    engine.submitAllyCommand(e, "rogue#0", CombatCommand::skill("wraith#0"));
    engine.submitAllyCommand(e, "healer#0", CombatCommand::skill("player#0"));
}

void BM_ResolveFourAgainstFourRound(benchmark::State& state) {
    BenchWorld world;
    const CombatEncounter prepared = world.encounter();
    for (auto _ : state) {
        state.PauseTiming();
        // Resolving changes the encounter, so each iteration works on a new copy. The copy and the
        // orders fall outside the timing, but the random generator carries on from one iteration
        // to the next.
        CombatEncounter e = prepared;
        queueOrders(world.engine, e);
        state.ResumeTiming();
        CombatRoundResult r = world.engine.resolveRound(e);
        benchmark::DoNotOptimize(r.steps.data());
    }
}
BENCHMARK(BM_ResolveFourAgainstFourRound);

// Ten rounds in a row on one encounter, statuses accumulating, orders included.
void BM_TenRoundsWithOrders(benchmark::State& state) {
    BenchWorld world;
    const CombatEncounter prepared = world.encounter();
    for (auto _ : state) {
        // Nothing pauses the clock here, so the figure covers one copy plus ten rounds of orders,
        // preview and resolution, not a single round.
        CombatEncounter e = prepared;
        for (int round = 0; round < 10; ++round) {
            queueOrders(world.engine, e);
            benchmark::DoNotOptimize(world.engine.previewTurnOrder(e));
            CombatRoundResult r = world.engine.resolveRound(e);
            benchmark::DoNotOptimize(r.steps.data());
        }
    }
}
BENCHMARK(BM_TenRoundsWithOrders);

}  // namespace
