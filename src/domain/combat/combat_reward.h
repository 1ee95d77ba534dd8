#pragma once
// The spoils of a won fight as the victory overlay shows them. The session fills it
// when it settles a victory and keeps it until the controller takes it.
#include <optional>
#include <string>
#include <vector>

namespace vorn {

struct CombatReward {
    std::vector<std::string> defeated;  // one label per defeated enemy: emoji, blank, name (or the name alone)
    std::vector<std::string> loot;      // item labels in the same form
    int gold = 0;
    int exp = 0;
    std::vector<std::string> bossLines;
    std::optional<std::string> banter;

    CombatReward() = default;
    CombatReward(std::vector<std::string> defeated, std::vector<std::string> loot, int gold, int exp,
                 std::vector<std::string> bossLines, std::optional<std::string> banter = std::nullopt);

    bool hasLoot() const { return !loot.empty(); }
};

}  // namespace vorn
