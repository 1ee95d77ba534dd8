/*
 * Builds the defend and flee orders on first use and returns references to them, so later calls
 * construct nothing new.
 */
#include "domain/combat/combat_command.h"

namespace vorn {

const CombatCommand& CombatCommand::defend() {
    static const CombatCommand order{CombatCommandType::defend, std::nullopt, std::nullopt, std::nullopt};
    return order;
}

const CombatCommand& CombatCommand::flee() {
    static const CombatCommand order{CombatCommandType::flee, std::nullopt, std::nullopt, std::nullopt};
    return order;
}

}  // namespace vorn
