/*
 * Turns JSON records into status specs, where just the id is mandatory and each other field has a
 * fallback, and gathers specs into a registry keyed by id.
 */
#include "domain/combat/status_effect.h"

#include <algorithm>

namespace vorn {

StatusEffectSpec StatusEffectSpec::fromJson(const Json& object) {
    if (!object.is_object()) throw TypeError("Status effect record must be a JSON object");
    auto idIt = object.find("id");
    if (idIt == object.end() || !idIt->is_string()) throw TypeError("Status effect record without a text \"id\"");
    StatusEffectSpec s;
    s.id = idIt->get<std::string>();
    // The id is checked before the reader is made because the label given to the reader contains
    // it.
    JsonReader r(object, "Status effect " + s.id);
    s.name = r.textOr("name", s.id);
    s.emoji = r.textOr("emoji", "\u2728");
    s.debuff = r.boolOr("debuff", false);
    s.duration = r.wholeOr("duration", 1);
    const std::string stack = r.textOr("stack", "");
    // A missing or unknown policy text is no error: "refresh", say, ends up as replace, since just
    // the two exact spellings select another policy.
    s.stackPolicy = stack == "stackIntensity"    ? StatusStackPolicy::stackIntensity
                    : stack == "refreshDuration" ? StatusStackPolicy::refreshDuration
                                                 : StatusStackPolicy::replace;
    // Below 1 would leave the stack clamp 1..max without a valid range.
    s.maxStacks = std::max(1, r.wholeOr("max_stacks", 1));
    s.damagePerStack = r.wholeOr("damage_per_stack", 0);
    s.healPerRound = r.wholeOr("heal_per_round", 0);
    s.attackDelta = r.wholeOr("attack_delta", 0);
    s.defenseDelta = r.wholeOr("defense_delta", 0);
    s.skipAction = r.boolOr("skip_action", false);
    return s;
}

StatusEffectRegistry StatusEffectRegistry::fromSpecs(const std::vector<StatusEffectSpec>& specs) {
    StatusEffectRegistry reg;
    for (const auto& s : specs) reg._specs.set(s.id, s);
    return reg;
}

}  // namespace vorn
