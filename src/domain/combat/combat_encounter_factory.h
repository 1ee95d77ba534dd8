#pragma once
// Turns the session's hero, party and the room's monsters into a fresh fight, and
// copies the allies' hit points and charges back afterwards. The session fills a
// CombatEncounterInput and hands over its companion table; the combat code never
// sees the session itself.
#include <cstddef>
#include <string>
#include <vector>

#include "domain/combat/combat_encounter.h"
#include "domain/models/combat_effects.h"
#include "domain/models/entities.h"
#include "l10n/game_messages.h"
#include "support/ordered_map.h"

namespace vorn {

using CompanionTable = OrderedMap<std::string, CompanionState>;

// Everything a fight starts from. Hit points and charges are taken as given (the
// session refills the charges before it builds); attack and defence are the hero's
// totals with equipment.
struct CombatEncounterInput {
    int heroHp = 0;
    int heroMaxHp = 0;
    int heroAttack = 0;
    int heroDefense = 0;
    int heroSpeed = 6;
    int heroSkillChargeMax = 0;
    int heroSkillCharges = 0;  // clamped to 0..heroSkillChargeMax
    // The party in party order. Only recruited companions with hit points above 0
    // join, at most three of them.
    std::vector<CompanionState> party;
    // The room's monsters to fight, in room order (the session's copies); a monster
    // listed twice fights twice. At most four join.
    std::vector<MonsterState> monsters;
    // Ids of the items held when the fight starts; counter rules test these.
    HeldItemIds ownedItemIds;
};

// The hero's part of what a round leaves behind, for the session's playerHp,
// playerSkillCharges and playerSkillChargeMax.
struct HeroCombatState {
    int hp = 0;
    int skillCharges = 0;
    int skillChargeMax = 0;
    friend bool operator==(const HeroCombatState&, const HeroCombatState&) = default;
};

class CombatEncounterFactory {
public:
    static constexpr std::size_t kMaxAllies = 4;
    static constexpr std::size_t kMaxEnemies = 4;
    static constexpr const char* kHeroInstanceId = "player#0";
    static constexpr const char* kHeroBaseId = "player";
    static constexpr const char* kHeroEmoji = "\u2694\uFE0F";

    // The hero's name is the catalogue's "player_name".
    static CombatEncounter build(const CombatEncounterInput& input, const GameMessages& messages);

    // Writes every ally's hit points and charges back, fallen ones included: the hero
    // into `hero`, each companion into its record of `companions` (skipped when the
    // table lacks it). Enemies are never copied back.
    static void syncAllyHpToSession(const CombatEncounter& encounter, HeroCombatState& hero,
                                    CompanionTable& companions);
};

}  // namespace vorn
