#pragma once
// Combat data carried by items and monsters: status applications and counter rules.
// Read once with the world and shared by every copy of their carrier.
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "support/json_read.h"

namespace vorn {

struct CombatEffectApplication {
    std::string effectId;
    std::optional<int> duration;  // none: the status's own duration
    int potency = 1;
    double chance = 1.0;
    std::optional<std::vector<std::string>> cleanse;  // set: removes these instead of applying

    static CombatEffectApplication fromJson(const Json& object, const std::string& what);
    // Anything but an array gives an empty list; entries with nothing to do are dropped.
    static std::vector<CombatEffectApplication> listFromJson(const Json* value, const std::string& what);
};

struct CombatRuleModifiers {
    double playerMissChance = 0.0;
    double playerDamageMult = 1.0;
    double enemyIncomingMult = 1.0;
    int regenPerRound = 0;
    int extraAtk = 0;
    int extraDef = 0;

    static CombatRuleModifiers fromJson(const Json* object, const std::string& what);
};

using HeldItemIds = std::unordered_set<std::string>;

struct CombatRules {
    std::vector<std::string> counterAny;
    std::vector<std::string> counterAll;
    CombatRuleModifiers withoutCounter;
    CombatRuleModifiers withCounter;
    std::optional<std::string> openHintKey;
    std::optional<std::string> missingHintKey;

    static CombatRules fromJson(const Json& object, const std::string& what);

    // No counter items at all counts as countered.
    bool hasCounter(const HeldItemIds& held) const;
    const CombatRuleModifiers& modifiersFor(const HeldItemIds& held) const {
        return hasCounter(held) ? withCounter : withoutCounter;
    }
};

}  // namespace vorn
