#pragma once
// The game-services identifiers of the eighteen achievements and the one
// leaderboard; they are settings of the build.
#include <array>
#include <optional>
#include <string_view>

namespace vorn {

struct PlayGamesIds {
    // The eighteen achievement keys in the order they are evaluated.
    static const std::array<std::string_view, 18>& achievementKeys();
    static std::optional<std::string_view> achievementAndroidId(std::string_view key);
    // The leaderboard "high_score".
    static std::string_view leaderboardAndroidId();
    static bool isIncremental(std::string_view key);
    // 10 for "battles_10", 25 for "battles_25", else 0.
    static int incrementalTarget(std::string_view key);
};

}  // namespace vorn
