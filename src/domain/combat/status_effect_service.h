#pragma once
// Statuses acting in a fight: applying and merging them by their stack policy,
// cleansing, the end-of-round tick, and the effective attack, defence and stun that
// an actor's statuses give. Everything a status does comes from its registry record.
#include <optional>
#include <string>
#include <vector>

#include "domain/combat/combat_action_step.h"
#include "domain/combat/combat_actor.h"
#include "domain/combat/combat_random.h"
#include "domain/combat/status_effect.h"
#include "domain/models/combat_effects.h"
#include "l10n/game_messages.h"

namespace vorn {

struct StatusApplyOptions {
    int potency = 1;      // stacks given, or added under stackIntensity
    double chance = 1.0;  // below 1 draws once; the status lands on a draw at or below it
};

// Made per use over the registry and the catalogue; keeps nothing between uses.
// Every step it makes goes to the end of the given list.
class StatusEffectService {
public:
    StatusEffectService(const StatusEffectRegistry& registry, const GameMessages& messages)
        : registry(registry), messages(messages) {}

    // True when the status landed. Unknown ids draw nothing and make no step; a resisted
    // status makes a statusResist step. `duration` none takes the record's duration.
    bool applyEffect(CombatActor& target, const std::string& statusId, const std::string& sourceId,
                     std::vector<CombatActionStep>& steps, CombatRandom& random, std::optional<int> duration,
                     StatusApplyOptions options = {}) const;

    // In list order: an entry with a cleanse list cleanses, any other applies its status.
    void applyFromList(const std::vector<CombatEffectApplication>& effects, CombatRandom& random,
                       const std::string& sourceId, std::vector<CombatActionStep>& steps,
                       CombatActor& target) const;

    // Removes the named statuses (one statusExpire step each, in the order they stood).
    void cleanse(CombatActor& target, const std::vector<std::string>& statusIds,
                 std::vector<CombatActionStep>& steps) const;

    // Damage, healing and countdown of every status of the actor, in list order.
    // Hit points may reach 0 here; whether the actor falls is the round's death check.
    void tickRoundEnd(CombatActor& actor, std::vector<CombatActionStep>& steps) const;

    const StatusEffectRegistry& registry;
    const GameMessages& messages;
};

// The values the damage rules read. Unknown status ids add nothing; the sums are
// not clamped (only narrowed to int without wrapping).
struct CombatStats {
    static int effectiveAttack(const CombatActor& actor, const StatusEffectRegistry& registry);
    static int effectiveDefense(const CombatActor& actor, const StatusEffectRegistry& registry);
    static bool isStunned(const CombatActor& actor, const StatusEffectRegistry& registry);
};

}  // namespace vorn
