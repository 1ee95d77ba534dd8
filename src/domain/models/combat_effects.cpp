/*
 * Reads combat effects and combat rules from JSON, filling in defaults for absent keys, and
 * decides whether the held items counter an enemy's rules. A rules object holds two sets of
 * modifiers, one for each outcome of that check.
 */
#include "domain/models/combat_effects.h"

namespace vorn {

CombatEffectApplication CombatEffectApplication::fromJson(const Json& object, const std::string& what) {
    JsonReader r(object, what + " effect");
    CombatEffectApplication e;
    // The key "effect" wins; "effect_id" is read only when it is absent.
    if (auto id = r.optText("effect")) e.effectId = *id;
    else e.effectId = r.textOr("effect_id", "");
    e.duration = r.optWhole("duration");
    e.potency = r.wholeOr("potency", 1);
    e.chance = r.realOr("chance", 1.0);
    // A cleanse that is not an array is ignored, while an empty array still yields a present but
    // empty list.
    if (const Json* c = r.get("cleanse"); c && c->is_array()) {
        std::vector<std::string> ids;
        for (const auto& el : *c) ids.push_back(jsonTextForm(el));
        e.cleanse = std::move(ids);
    }
    return e;
}

std::vector<CombatEffectApplication> CombatEffectApplication::listFromJson(const Json* value,
                                                                           const std::string& what) {
    std::vector<CombatEffectApplication> out;
    if (!value || !value->is_array()) return out;
    for (const auto& el : *value) {
        if (!el.is_object()) throw TypeError(what + ": effect entries must be JSON objects");
        auto e = fromJson(el, what);
        // An entry must name an effect or cleanse at least one id; otherwise it is dropped
        // silently, unlike a non-object, which throws.
        if (!e.effectId.empty() || (e.cleanse && !e.cleanse->empty())) out.push_back(std::move(e));
    }
    return out;
}

CombatRuleModifiers CombatRuleModifiers::fromJson(const Json* object, const std::string& what) {
    CombatRuleModifiers m;
    // An absent block yields the default modifiers, so either side of the rules may be left out.
    if (!object) return m;
    JsonReader r(*object, what);
    m.playerMissChance = r.realOr("player_miss_chance", 0.0);
    m.playerDamageMult = r.realOr("player_damage_mult", 1.0);
    m.enemyIncomingMult = r.realOr("enemy_incoming_mult", 1.0);
    m.regenPerRound = r.wholeOr("regen_per_round", 0);
    m.extraAtk = r.wholeOr("extra_atk", 0);
    m.extraDef = r.wholeOr("extra_def", 0);
    return m;
}

CombatRules CombatRules::fromJson(const Json& object, const std::string& what) {
    JsonReader r(object, what + " combat_rules");
    CombatRules rules;
    rules.counterAny = r.textList("counter_any");
    rules.counterAll = r.textList("counter_all");
    rules.withoutCounter = CombatRuleModifiers::fromJson(r.object("without_counter"), r.what() + " without_counter");
    rules.withCounter = CombatRuleModifiers::fromJson(r.object("with_counter"), r.what() + " with_counter");
    rules.openHintKey = r.optText("open_hint_key");
    rules.missingHintKey = r.optText("missing_hint_key");
    return rules;
}

// A non-empty counterAll decides alone and counterAny is then not consulted: with all = {a, b} and
// any = {c}, holding only c fails. When both lists are empty the answer is true, so rules without
// counters count as countered.
bool CombatRules::hasCounter(const HeldItemIds& held) const {
    if (!counterAll.empty()) {
        for (const auto& id : counterAll) {
            if (!held.count(id)) return false;
        }
        return true;
    }
    if (!counterAny.empty()) {
        for (const auto& id : counterAny) {
            if (held.count(id)) return true;
        }
        return false;
    }
    return true;
}

}  // namespace vorn
