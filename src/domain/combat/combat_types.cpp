/*
 * Maps the values of the combat enumerations to their enumerator spellings, one overload per
 * enumeration. The returned views point at string literals, so they stay valid for the whole run
 * and own nothing. Matching goes by enumerator, not by index, so the order of the cases here has
 * no effect.
 */
#include "domain/combat/combat_types.h"

namespace vorn {

std::string_view name(CombatSide v) {
    switch (v) {
        case CombatSide::ally: return "ally";
        case CombatSide::enemy: return "enemy";
    }
    // Reached only by a value outside the enumeration, such as a cast from 2; without this return,
    // running off the end would be undefined behaviour.
    return "";
}

std::string_view name(CombatPhase v) {
    switch (v) {
        case CombatPhase::command: return "command";
        case CombatPhase::resolving: return "resolving";
        case CombatPhase::finished: return "finished";
    }
    return "";
}

std::string_view name(CombatOutcome v) {
    switch (v) {
        case CombatOutcome::victory: return "victory";
        case CombatOutcome::defeat: return "defeat";
        case CombatOutcome::fled: return "fled";
    }
    return "";
}

std::string_view name(CombatCommandType v) {
    switch (v) {
        case CombatCommandType::attack: return "attack";
        case CombatCommandType::skill: return "skill";
        case CombatCommandType::item: return "item";
        case CombatCommandType::defend: return "defend";
        case CombatCommandType::flee: return "flee";
    }
    return "";
}

// With no default label, a compiler that checks switches can report a newly added kind that lacks
// a case.
std::string_view name(CombatActionKind v) {
    switch (v) {
        case CombatActionKind::attack: return "attack";
        case CombatActionKind::skill: return "skill";
        case CombatActionKind::heal: return "heal";
        case CombatActionKind::defend: return "defend";
        case CombatActionKind::fleeAttempt: return "fleeAttempt";
        case CombatActionKind::fleeSuccess: return "fleeSuccess";
        case CombatActionKind::fleeFail: return "fleeFail";
        case CombatActionKind::miss: return "miss";
        case CombatActionKind::death: return "death";
        case CombatActionKind::statusApply: return "statusApply";
        case CombatActionKind::statusTick: return "statusTick";
        case CombatActionKind::statusExpire: return "statusExpire";
        case CombatActionKind::statusResist: return "statusResist";
        case CombatActionKind::actionSkipped: return "actionSkipped";
    }
    // Indices run 0 to 13, so a cast from 14 gives an empty view.
    return "";
}

}  // namespace vorn
