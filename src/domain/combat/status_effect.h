/*
 * Holds the fixed rules of each status apart from its running state on an actor, the two being
 * joined by id through the registry.
 */
#pragma once
// Status rules (poison, regeneration, stuns, buffs) as data, and a status on an actor.
#include <optional>
#include <string>
#include <vector>

#include "support/json_read.h"
#include "support/ordered_map.h"

namespace vorn {

enum class StatusStackPolicy { replace, refreshDuration, stackIntensity };

struct StatusEffectSpec {
    std::string id;
    std::string name;
    std::string emoji = "\u2728";
    bool debuff = false;
    int duration = 1;
    StatusStackPolicy stackPolicy = StatusStackPolicy::replace;
    int maxStacks = 1;
    int damagePerStack = 0;
    // A flat amount for each round; unlike the damage and the two deltas, it is not multiplied by
    // the stacks.
    int healPerRound = 0;
    int attackDelta = 0;
    int defenseDelta = 0;
    bool skipAction = false;

    static StatusEffectSpec fromJson(const Json& object);
};

class StatusEffectRegistry {
public:
    StatusEffectRegistry() = default;
    static StatusEffectRegistry fromSpecs(const std::vector<StatusEffectSpec>& specs = {});

    // Gives null for an unknown id, so callers test the pointer; it points into this registry and
    // must not outlive it.
    const StatusEffectSpec* spec(const std::string& id) const { return _specs.find(id); }
    const OrderedMap<std::string, StatusEffectSpec>& all() const { return _specs; }

private:
    OrderedMap<std::string, StatusEffectSpec> _specs;
};

struct ActiveStatusEffect {
    std::string statusId;
    int remainingRounds = 0;
    int stacks = 1;
    friend bool operator==(const ActiveStatusEffect&, const ActiveStatusEffect&) = default;
};

}  // namespace vorn
