#pragma once
// A controller inside a fight the test lays out itself: the controller's small
// world, a walk into the wolf's den, and then the encounter replaced by the given
// sides. The engine draws from a scripted source, so a test that plays a round
// states its dice and reals; a draw it did not state fails the test. Wolves go for
// the weakest ally, a choice that draws nothing, so the turn-order preview (which
// picks the enemies' orders on every rebuild) never eats into a script.
#include <functional>
#include <memory>
#include <vector>

#include "domain/combat/combat_encounter.h"
#include "domain/combat/combat_random.h"
#include "fixtures/controller_world.h"
#include "fixtures/scripted_combat_random.h"
#include "services/preference_store.h"
#include "state/game_controller.h"

namespace vorn::testing {

inline CombatActor hero(int hp = 40, int maxHp = 40, int charges = 2) {
    return CombatActor("player#0", "player", CombatSide::ally, "Hero", maxHp, hp, 8,
                       CombatActorOptions{.emoji = "🧙", .defense = 2, .speed = 6, .isHero = true, .commandOrder = 0,
                                          .skillChargeMax = 2, .skillCharges = charges});
}
inline CombatActor companion(const char* id, const char* name, int order, std::optional<CompanionRole> role,
                             int charges = 1, int chargeMax = 2) {
    return CombatActor(std::string(id) + "#0", id, CombatSide::ally, name, 30, 30, 5,
                       CombatActorOptions{.emoji = "🛡️", .defense = 1, .speed = 4, .role = role, .commandOrder = order,
                                          .skillChargeMax = chargeMax, .skillCharges = charges});
}
inline CombatActor wolf(int n = 0, int hp = 12) {
    return CombatActor("wolf#" + std::to_string(n), "wolf", CombatSide::enemy, "Wolf", std::max(12, hp), hp, 4,
                       CombatActorOptions{.emoji = "🐺", .speed = 5, .aiType = EnemyAiType::lowHpTarget});
}

struct Fight {
    std::unique_ptr<GameController> controller;
    std::shared_ptr<ScriptedCombatRandom> random = std::make_shared<ScriptedCombatRandom>();

    // `world` may add to the controller's small world before it is read.
    Fight(std::vector<CombatActor> allies, std::vector<CombatActor> enemies,
          const std::function<void(MemoryAssetBundle&)>& world = {}) {
        auto assets = std::make_shared<MemoryAssetBundle>(controllerWorldBundle());
        if (world) world(*assets);
        auto clock = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
        controller = std::make_unique<GameController>(GameController::Services{
            assets, std::make_shared<MemoryPreferenceStore>(),
            [clock] { return *clock += std::chrono::seconds(1); }, [] { return std::chrono::system_clock::now(); },
            nullptr, nullptr});
        controller->init();
        controller->executeCommand("south");
        auto& s = *controller->session;
        s.encounter = std::make_shared<CombatEncounter>(std::move(allies), std::move(enemies), HeldItemIds{});
        s.inCombat = true;
        s.useCombatRandom(random);
        s.inventory = {};
        controller->clearEncounterPendingSilently();
    }
    GameSession& session() { return *controller->session; }
    CombatEncounter& encounter() { return *controller->session->encounter; }
    void give(const std::string& item, int count) { session().inventory.set(item, count); }
    int held(const std::string& item) {
        const int* n = session().inventory.find(item);
        return n ? *n : 0;
    }
};

}  // namespace vorn::testing
