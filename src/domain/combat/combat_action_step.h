#pragma once
// What a resolved round produces (its ordered events) and what the turn-order
// preview predicts. The screen plays the steps back in list order; every message is
// already filled from the catalogue.
#include <optional>
#include <string>
#include <vector>

#include "domain/combat/combat_command.h"
#include "domain/combat/combat_types.h"

namespace vorn {

struct CombatActionStep {
    CombatActionKind kind = CombatActionKind::attack;
    std::string actorId;  // the acting combatant; for ticks, expiries and deaths the affected one
    std::optional<std::string> targetId;
    int amount = 0;  // damage dealt or points gained, as computed
    std::string message;
    std::optional<std::string> statusId;
    bool isCrit = false;  // a critical hit, or the hero's strike in the perfect band
    double multiplier = 1.0;
};

struct CombatRoundResult {
    std::vector<CombatActionStep> steps;
    std::optional<CombatOutcome> outcome;  // none while the fight goes on
    bool fled = false;
};

// One row of the predicted action order. For an id no actor has, baseId and name
// repeat the id and emoji is empty.
struct TurnOrderEntry {
    std::string actorId;
    std::string baseId;
    std::string name;
    std::string emoji;
    int speed = 0;
    CombatCommand command;
};

}  // namespace vorn
