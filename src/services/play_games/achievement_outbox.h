#pragma once
// Achievements, best score and career victories as kept in the preference store.
// Each change writes its key at once; a write error reaches the caller after the
// value in memory has changed.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "services/preference_store.h"
#include "support/ordered_map.h"

namespace vorn {

struct AchievementRecord {
    std::int64_t unlockedAt = 0;  // milliseconds since the epoch, UTC
    bool pushed = false;          // sent to the game-services platform
    AchievementRecord withPushed() const { return {unlockedAt, true}; }
    friend bool operator==(const AchievementRecord&, const AchievementRecord&) = default;
};

struct LeaderboardRecord {
    int best = 0;
    int pushedBest = 0;
    friend bool operator==(const LeaderboardRecord&, const LeaderboardRecord&) = default;
};

class AchievementOutbox {
public:
    static constexpr const char* achievementsKey = "pgs_achievements_v1";
    static constexpr const char* leaderboardKey = "pgs_leaderboard_high_score_v1";
    static constexpr const char* careerVictoriesKey = "pgs_career_victories_v1";

    using Achievements = OrderedMap<std::string, AchievementRecord>;
    using Clock = std::function<std::int64_t()>;

    // Reads the three keys; throws when there is no store to read.
    static std::unique_ptr<AchievementOutbox> load(std::shared_ptr<PreferenceStore> store, Clock nowMs);

    bool isUnlocked(std::string_view key) const { return _achievements.contains(std::string(key)); }
    // Absent: recorded now and not pushed, then all achievements are stored.
    // Present: nothing, the first unlock time stays.
    void markUnlocked(std::string_view key);
    void markPushed(std::string_view key);
    // False and no change unless score beats the recorded best.
    bool recordBestScore(int score);
    bool shouldPushScore(int score) const { return _leaderboard.pushedBest < score; }
    void markScorePushed(int score);
    // The new count, already stored.
    int addCareerVictory();

    const Achievements& achievements() const { return _achievements; }
    const LeaderboardRecord& leaderboard() const { return _leaderboard; }
    int careerVictories() const { return _careerVictories; }

    // Not an object, or not JSON: nothing. An entry that is not a well-formed
    // record is dropped alone; the others are kept.
    static Achievements decodeAchievements(std::string_view text);
    static std::string encodeAchievements(const Achievements& achievements);
    static LeaderboardRecord decodeLeaderboard(std::string_view text);
    static std::string encodeLeaderboard(const LeaderboardRecord& record);

private:
    AchievementOutbox(std::shared_ptr<PreferenceStore> store, Clock nowMs);
    void storeAchievements();
    void storeLeaderboard();

    std::shared_ptr<PreferenceStore> _store;
    Clock _nowMs;
    Achievements _achievements;
    LeaderboardRecord _leaderboard;
    int _careerVictories = 0;
};

}  // namespace vorn
