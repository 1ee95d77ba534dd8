/*
 * Answers questions about the state of a fight: who lives, who still needs an order, who has
 * fallen. The const and non-const queries share template helpers that return pointers into the two
 * actor vectors, so changes made through them reach the encounter itself. The living queries go by
 * the `alive` flag and not by hit points, so an actor at 0 still counts until that flag is
 * changed.
 */
#include "domain/combat/combat_encounter.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace vorn {

CombatEncounter::CombatEncounter(std::vector<CombatActor> allies_, std::vector<CombatActor> enemies_,
                                 HeldItemIds ownedItemIds_)
    : allies(std::move(allies_)), enemies(std::move(enemies_)), ownedItemIds(std::move(ownedItemIds_)) {}

namespace {

// Actor is given as const or plain by the caller, so one body serves both overloads.
template <class Actor, class Encounter>
std::vector<Actor*> collectAll(Encounter& e) {
    std::vector<Actor*> out;
    out.reserve(e.allies.size() + e.enemies.size());
    for (auto& a : e.allies) out.push_back(&a);
    for (auto& a : e.enemies) out.push_back(&a);
    return out;
}

template <class Actor, class List>
std::vector<Actor*> collectLiving(List& list) {
    std::vector<Actor*> out;
    out.reserve(list.size());
    for (auto& a : list) {
        if (a.alive) out.push_back(&a);
    }
    return out;
}

// Allies are searched first; null when neither side has the id.
template <class Actor, class Encounter>
Actor* findActor(Encounter& e, const std::string& id) {
    for (auto& a : e.allies) {
        if (a.instanceId == id) return &a;
    }
    for (auto& a : e.enemies) {
        if (a.instanceId == id) return &a;
    }
    return nullptr;
}

// The actor found may already have fallen, so callers that need a living hero must test `alive`.
template <class Actor, class Encounter>
Actor* findHero(Encounter& e) {
    for (auto& a : e.allies) {
        if (a.isHero) return &a;
    }
    return e.allies.empty() ? nullptr : &e.allies.front();
}

}  // namespace

std::vector<CombatActor*> CombatEncounter::allActors() { return collectAll<CombatActor>(*this); }
std::vector<const CombatActor*> CombatEncounter::allActors() const { return collectAll<const CombatActor>(*this); }

CombatActor* CombatEncounter::actorById(const std::string& id) { return findActor<CombatActor>(*this, id); }
const CombatActor* CombatEncounter::actorById(const std::string& id) const {
    return findActor<const CombatActor>(*this, id);
}

std::vector<CombatActor*> CombatEncounter::livingAllies() { return collectLiving<CombatActor>(allies); }
std::vector<const CombatActor*> CombatEncounter::livingAllies() const {
    return collectLiving<const CombatActor>(allies);
}
std::vector<CombatActor*> CombatEncounter::livingEnemies() { return collectLiving<CombatActor>(enemies); }
std::vector<const CombatActor*> CombatEncounter::livingEnemies() const {
    return collectLiving<const CombatActor>(enemies);
}

bool CombatEncounter::anyAllyAlive() const {
    return std::any_of(allies.begin(), allies.end(), [](const CombatActor& a) { return a.alive; });
}
bool CombatEncounter::anyEnemyAlive() const {
    return std::any_of(enemies.begin(), enemies.end(), [](const CombatActor& a) { return a.alive; });
}

CombatActor* CombatEncounter::hero() { return findHero<CombatActor>(*this); }
const CombatActor* CombatEncounter::hero() const { return findHero<const CombatActor>(*this); }

const CombatActor* CombatEncounter::nextAllyNeedingCommand() const {
    auto living = livingAllies();
    // Sorts only the local list of pointers; the order of `allies` stays as it is.
    std::stable_sort(living.begin(), living.end(), [](const CombatActor* a, const CombatActor* b) {
        return a->commandOrder < b->commandOrder;
    });
    for (const CombatActor* a : living) {
        if (!allyCommands.contains(a->instanceId)) return a;
    }
    return nullptr;
}

bool CombatEncounter::allAlliesCommanded() const {
    // Without this flag a side with nobody standing would count as fully commanded.
    bool anyLiving = false;
    for (const auto& a : allies) {
        if (!a.alive) continue;
        anyLiving = true;
        if (!allyCommands.contains(a.instanceId)) return false;
    }
    return anyLiving;
}

bool CombatEncounter::canUseMelee() const {
    const CombatActor* h = hero();
    // Multiplying instead of dividing avoids rounding: with a maximum of 30, 8 hit points pass
    // (32) and 7 do not (28). The 64-bit product cannot overflow.
    return h && h->alive && std::int64_t(h->hp) * 4 >= h->maxHp;
}

// The result follows the order of `enemies`, not the order of deaths kept in defeatedEnemyIds.
std::vector<const CombatActor*> CombatEncounter::defeatedEnemies() const {
    std::vector<const CombatActor*> out;
    for (const auto& e : enemies) {
        if (std::find(defeatedEnemyIds.begin(), defeatedEnemyIds.end(), e.instanceId) != defeatedEnemyIds.end()) {
            out.push_back(&e);
        }
    }
    return out;
}

// Phase, round number and the melee flags are left alone, and so are the statuses.
void CombatEncounter::clearRoundCommands() {
    allyCommands.clear();
    enemyCommands.clear();
    for (auto& a : allies) a.defending = false;
    for (auto& a : enemies) a.defending = false;
}

}  // namespace vorn
