#pragma once
// The rules of turn-based combat over one encounter: accepting ally orders, deciding
// enemy orders, the automatic melee's orders, the turn-order preview, and resolving
// a round into ordered steps. The engine keeps no fight state: everything that
// changes lives in the encounter. One engine per game session.
//
// All chance comes from the injected CombatRandom, drawn in a fixed order:
//   1. flight (when some ally ordered it): one real;
//   2. enemy orders in enemy order (normal: one real, a second below 0.5; boss: one
//      real only while below 35 % of its hit points; lowHpTarget: none);
//   3. actions in resolution order: attack = miss real (ally on an enemy with a miss
//      chance), d4, crit real (not when the d4 shows 4), on-hit effect reals; hero
//      skill = miss real, d4; healer skill = 2d6; other skills = miss real, d6, rogue
//      real (and poison's chance real below 0.4), crit real (not on a 6), then an
//      enemy's on-hit and skill effect reals; item = its effects' reals. An effect
//      entry draws only when its status is known and its chance is below 1.
//   Ticks and regeneration draw nothing.
// The preview repeats step 2 and the melee draws one real per living ally; both use
// the same source and so shift every later draw.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/combat/combat_action_step.h"
#include "domain/combat/combat_ai.h"
#include "domain/combat/combat_encounter.h"
#include "domain/combat/combat_random.h"
#include "domain/combat/status_effect.h"
#include "domain/combat/status_effect_service.h"
#include "domain/models/entities.h"
#include "l10n/game_messages.h"
#include "support/ordered_map.h"

namespace vorn {

using MonsterTable = OrderedMap<std::string, MonsterState>;
using ItemTable = OrderedMap<std::string, ItemDefinition>;

// What became of a submitted ally order.
struct AllyCommandSubmission {
    bool stored = false;
    // The order this one took the place of: its item and skill charge are the caller's
    // to give back, as when the queue is cleared.
    std::optional<CombatCommand> replaced;
};

class CombatEngine {
public:
    static constexpr double kFleeSucceedsBelow = 0.5;
    static constexpr double kCritBelow = 0.12;
    static constexpr double kRogueBonusBelow = 0.4;
    static constexpr const char* kNotAllCommanded = "Not all allies have submitted commands";

    // An unseeded DefaultCombatRandom, an empty registry and catalogue, no tables.
    CombatEngine();
    explicit CombatEngine(std::shared_ptr<CombatRandom> random);

    // Wiring when a game is built from a world. The tables are read, never written,
    // and not owned: they must outlive every call (the session owns them and the
    // engine). Null means an empty table.
    void setMonsters(const MonsterTable* monsters) { _monsters = monsters; }
    void setItems(const ItemTable* items) { _items = items; }
    void setMessages(MessagesPtr messages);
    void setStatusEffects(StatusEffectRegistry registry) { _statusEffects = std::move(registry); }

    CombatRandom& random() const { return *_random; }
    const CombatAi& ai() const { return _ai; }
    const StatusEffectRegistry& statusEffects() const { return _statusEffects; }
    const GameMessages& messages() const { return *_messages; }

    // Whether an order for this actor would be stored now: the phase is command and
    // the actor exists, lives and is an ally. Callers spend a skill charge only then.
    bool acceptsAllyCommand(const CombatEncounter& encounter, const std::string& instanceId) const;

    // Stores the order (a second order of one actor keeps the first one's place).
    // Not stored when acceptsAllyCommand is false; nothing changes then.
    AllyCommandSubmission submitAllyCommand(CombatEncounter& encounter, const std::string& instanceId,
                                            CombatCommand command) const;

    // Resolves one round. Throws StateError(kNotAllCommanded), changing nothing, unless
    // every living ally has an order. Ends in phase command with round + 1, or in
    // phase finished with an outcome (statuses then cleared, round unchanged).
    CombatRoundResult resolveRound(CombatEncounter& encounter);

    // Replaces enemyCommands with one order per living enemy, in enemy order.
    void generateEnemyCommands(CombatEncounter& encounter);

    // Every living ally attacks a random living enemy. False, with nothing changed,
    // when no enemy lives; else whether every living ally now has an order.
    bool fillMeleeAllyCommands(CombatEncounter& encounter);

    // The predicted action order of the round about to be resolved; empty (and no
    // draw) unless every living ally has an order. Draws enemy orders as a round does,
    // then puts the stored enemy orders back.
    std::vector<TurnOrderEntry> previewTurnOrder(CombatEncounter& encounter);

private:
    struct ActionRecord {
        std::string actorId;
        CombatCommand command;
        int order = 0;
        CombatSide side = CombatSide::ally;
        int speed = 0;
    };
    using Steps = std::vector<CombatActionStep>;

    StatusEffectService _status() const { return StatusEffectService(_statusEffects, *_messages); }
    const MonsterState* _monster(const CombatActor& actor) const;
    const ItemDefinition* _item(const std::string& id) const;

    std::vector<ActionRecord> _orderActions(const CombatEncounter& encounter) const;
    void _checkDeaths(CombatEncounter& encounter, Steps& steps) const;
    static std::optional<CombatOutcome> _checkOutcome(const CombatEncounter& encounter);
    void _applyBossRegen(CombatEncounter& encounter, Steps& steps) const;
    static void _clearStatuses(CombatEncounter& encounter);
    static CombatRoundResult _finish(CombatEncounter& encounter, CombatRoundResult result, CombatOutcome outcome);

    void _resolveAttack(CombatEncounter& encounter, CombatActor& actor, const CombatCommand& command, Steps& steps);
    void _resolveSkill(CombatEncounter& encounter, CombatActor& actor, const CombatCommand& command, Steps& steps);
    void _resolveHeroChargeSkill(CombatEncounter& encounter, CombatActor& actor, const CombatCommand& command,
                                 Steps& steps);
    void _resolveItem(CombatEncounter& encounter, CombatActor& actor, const CombatCommand& command, Steps& steps);
    static int _itemHealAmount(const std::string& itemId);

    const CombatRuleModifiers* _enemyRuleMods(const CombatEncounter& encounter, const CombatActor& actor) const;
    // The living target of a strike, or none when it is gone or the strike missed.
    CombatActor* _strikeTarget(CombatEncounter& encounter, const CombatActor& actor, const CombatCommand& command,
                               Steps& steps);
    bool _rollPlayerMiss(const CombatEncounter& encounter, const CombatActor& attacker, const CombatActor& target,
                         Steps& steps);
    bool _isCriticalHit(int roll, int sides);
    static int _applyCritDamage(int damage, bool critical);
    int _applyDefense(std::int64_t raw, const CombatActor& target) const;
    int _applyPlayerDamageMult(const CombatEncounter& encounter, const CombatActor& attacker,
                               const CombatActor& target, int damage) const;
    int _applyEnemyIncomingMult(const CombatEncounter& encounter, const CombatActor& attacker,
                                const CombatActor& target, int damage) const;
    static void _hurt(CombatActor& target, int damage);
    void _applyOnHitEffects(const CombatActor& attacker, CombatActor& target, Steps& steps);
    void _applyMonsterSkillEffects(const CombatActor& attacker, CombatActor& target, Steps& steps);
    CombatActionStep _hitStep(CombatActionKind kind, const CombatActor& actor, const CombatActor& target, int damage,
                              bool critical, double multiplier) const;

    CombatAi _ai;
    std::shared_ptr<CombatRandom> _random;
    StatusEffectRegistry _statusEffects;
    MessagesPtr _messages;
    const MonsterTable* _monsters = nullptr;
    const ItemTable* _items = nullptr;
};

}  // namespace vorn
