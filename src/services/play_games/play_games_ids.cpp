/*
 * Maps achievement keys to what the platform needs: their fixed order, their build-time ids and
 * the victory target of the two counted ones. Keys are compared exactly; an unknown one has no id
 * and the target 0.
 */
#include "services/play_games/play_games_ids.h"

#include "services/build_settings.h"

namespace vorn {

const std::array<std::string_view, 18>& PlayGamesIds::achievementKeys() {
    static constexpr std::array<std::string_view, 18> keys = {
        "awaken",     "first_quest",  "first_recruit", "full_party",    "enter_cave",    "enter_vezaz",
        "site_gate",  "enter_site",   "explore_20",    "explore_40",    "score_1000",    "first_victory",
        "battles_10", "battles_25",   "ending_dragon", "ending_site",   "ending_main",   "ng_plus"};
    return keys;
}

std::optional<std::string_view> PlayGamesIds::achievementAndroidId(std::string_view key) {
    for (const auto& entry : build_settings::achievementIds) {
        // The view points into the text of the build settings; nothing is copied.
        if (key == entry.key) return std::string_view(entry.id);
    }
    return std::nullopt;
}

std::string_view PlayGamesIds::leaderboardAndroidId() { return build_settings::leaderboardHighScoreId; }

// Target 0 doubles as "not counted", so a new counted key needs its number in incrementalTarget
// alone.
bool PlayGamesIds::isIncremental(std::string_view key) { return incrementalTarget(key) > 0; }

int PlayGamesIds::incrementalTarget(std::string_view key) {
    if (key == "battles_10") return 10;
    if (key == "battles_25") return 25;
    return 0;
}

}  // namespace vorn
