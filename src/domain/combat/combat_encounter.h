#pragma once
// One fight: the two sides, the item ids held when it began, its progress and the
// queued orders of the round. Plain data with small queries; the combat engine
// changes it, the session owns it, the screen reads it.
//
// The actor vectors are never resized during a fight, so pointers handed out by the
// queries stay valid as long as the encounter itself is not moved or copied.
#include <string>
#include <vector>

#include "domain/combat/combat_actor.h"
#include "domain/combat/combat_command.h"
#include "domain/combat/combat_types.h"
#include "domain/models/combat_effects.h"
#include "support/ordered_map.h"

namespace vorn {

using CombatCommandMap = OrderedMap<std::string, CombatCommand>;

struct CombatEncounter {
    CombatEncounter(std::vector<CombatActor> allies, std::vector<CombatActor> enemies, HeldItemIds ownedItemIds);

    std::vector<CombatActor> allies;   // the hero first, then the companions
    std::vector<CombatActor> enemies;
    HeldItemIds ownedItemIds;          // counter rules are tested against these all fight long
    CombatPhase phase = CombatPhase::command;
    int round = 1;
    CombatCommandMap allyCommands;     // by instance id, in the order first given
    CombatCommandMap enemyCommands;
    std::vector<std::string> defeatedEnemyIds;  // in the order of their deaths, each once
    bool meleeActive = false;
    bool meleeStopRequested = false;

    // All allies, then all enemies.
    std::vector<CombatActor*> allActors();
    std::vector<const CombatActor*> allActors() const;

    CombatActor* actorById(const std::string& instanceId);
    const CombatActor* actorById(const std::string& instanceId) const;

    std::vector<CombatActor*> livingAllies();
    std::vector<const CombatActor*> livingAllies() const;
    std::vector<CombatActor*> livingEnemies();
    std::vector<const CombatActor*> livingEnemies() const;
    bool anyAllyAlive() const;
    bool anyEnemyAlive() const;

    // The first ally marked as hero, else the first ally, else none.
    CombatActor* hero();
    const CombatActor* hero() const;

    // By commandOrder (stable among equals), the first living ally still without an order.
    const CombatActor* nextAllyNeedingCommand() const;
    // At least one ally lives and every living ally has an order.
    bool allAlliesCommanded() const;

    // The hero lives with at least a quarter of its hit points.
    bool canUseMelee() const;
    bool shouldStopMelee() const { return !canUseMelee(); }

    std::vector<const CombatActor*> defeatedEnemies() const;

    // Empties both order maps and ends every defend stance.
    void clearRoundCommands();
};

}  // namespace vorn
