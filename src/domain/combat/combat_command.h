#pragma once
// One queued order of a combatant. Orders are values; the defend and flee orders
// carry nothing and exist once, shared by every combatant that gives them.
#include <optional>
#include <string>
#include <utility>

#include "domain/combat/combat_types.h"

namespace vorn {

struct CombatCommand {
    CombatCommandType type = CombatCommandType::attack;
    std::optional<std::string> targetId;  // instance id of the target
    std::optional<std::string> itemId;    // the item of an item order
    std::optional<double> chargePower;    // 0..1 from the timing meter, hero's skill only

    static CombatCommand attack(std::string targetId) {
        return {CombatCommandType::attack, std::move(targetId), std::nullopt, std::nullopt};
    }
    static CombatCommand skill(std::optional<std::string> targetId = std::nullopt,
                               std::optional<double> chargePower = std::nullopt) {
        return {CombatCommandType::skill, std::move(targetId), std::nullopt, chargePower};
    }
    static CombatCommand item(std::string itemId, std::optional<std::string> targetId = std::nullopt) {
        return {CombatCommandType::item, std::move(targetId), std::move(itemId), std::nullopt};
    }
    static const CombatCommand& defend();
    static const CombatCommand& flee();

    friend bool operator==(const CombatCommand&, const CombatCommand&) = default;
};

}  // namespace vorn
