#pragma once
// One combatant of a fight: the hero, a companion or a monster, with its live hit
// points, charges, stance and statuses. The encounter owns its actors; nothing is
// ever removed, a fallen actor stays with `alive` false.
#include <optional>
#include <string>
#include <vector>

#include "domain/combat/combat_types.h"
#include "domain/combat/status_effect.h"
#include "domain/models/enums.h"
#include "l10n/game_messages.h"

namespace vorn {

// The optional parts of a combatant, so call sites can name what they set:
// CombatActorOptions{.emoji = "🐀", .speed = 7}.
struct CombatActorOptions {
    std::string emoji = "";
    int defense = 0;
    int speed = 5;
    bool isHero = false;
    std::optional<CompanionRole> role = std::nullopt;
    EnemyAiType aiType = EnemyAiType::normal;
    int commandOrder = 0;
    int skillChargeMax = 0;
    std::optional<int> skillCharges = std::nullopt;  // none: full (skillChargeMax)
    bool thing = false;
};

struct CombatActor {
    // maxHp below 0 counts as 0, hp is kept within 0..maxHp, a negative charge
    // maximum counts as 0 and the charges are kept within 0..maximum.
    CombatActor(std::string instanceId, std::string baseId, CombatSide side, std::string name, int maxHp, int hp,
                int attack, CombatActorOptions options = {});

    std::string instanceId;  // base id, "#" and an ordinal; unique within the encounter
    std::string baseId;      // "player", a companion id or a monster id
    CombatSide side;
    std::string name;
    std::string emoji;
    int maxHp;
    int hp;
    int attack;   // before statuses
    int defense;  // before statuses
    int speed;
    bool isHero;
    std::optional<CompanionRole> role;
    EnemyAiType aiType;
    int commandOrder;
    int skillChargeMax;
    int skillCharges;
    bool defending = false;
    bool alive = true;  // changed only by the round's death check
    // Its own skill struck a foe at least once this fight; what is said after the
    // fight may speak of that skill only then.
    bool skillStruck = false;
    std::vector<ActiveStatusEffect> statuses;
    bool thing;  // a gate or a core rather than a creature

    // The name as the log's sentences take it.
    MsgArg nameArg() const { return thing ? MsgArg::thing(name) : MsgArg(name); }

    bool canUseSkill() const { return side == CombatSide::ally && skillCharges > 0; }
    // Takes one charge; false and nothing taken when none is left.
    bool trySpendSkillCharge();
    // Adds up to n charges, never above the maximum; nothing for n <= 0 or no maximum.
    void restoreSkillCharges(int n);

    const ActiveStatusEffect* status(const std::string& statusId) const;
};

}  // namespace vorn
