/*
 * Builds a filled reward from lists, totals and an optional banter line.
 */
#include "domain/combat/combat_reward.h"

#include <utility>

namespace vorn {

// Arguments arrive by value, so a temporary is moved, never copied.
CombatReward::CombatReward(std::vector<std::string> defeated_, std::vector<std::string> loot_, int gold_, int exp_,
                           std::vector<std::string> bossLines_, std::optional<std::string> banter_)
    : defeated(std::move(defeated_)),
      loot(std::move(loot_)),
      gold(gold_),
      exp(exp_),
      bossLines(std::move(bossLines_)),
      banter(std::move(banter_)) {}

}  // namespace vorn
