#pragma once
// Achievements, best score and career victories as kept in the preference store.
// Each change writes its key at once; a write error reaches the caller after the
// value in memory has changed. A damaged record is copied aside before it is
// ever written over, and one that cannot be copied is never written over.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

    // A record as read, and whether it was damaged: of the wrong JSON kind at any
    // level, cut short, or nested too deep. What could still be read is kept: the
    // well-formed achievements, with their times, each on its own.
    template <class T>
    struct Read {
        T value{};
        bool damaged = false;
    };
    static Read<Achievements> readAchievements(std::string_view text);
    static Read<LeaderboardRecord> readLeaderboard(std::string_view text);
    // From the store: a value of another kind where the text belongs (an object
    // left unquoted) counts as damaged, and is read all the same.
    static Read<Achievements> readAchievements(const PreferenceStore& store);
    static Read<LeaderboardRecord> readLeaderboard(const PreferenceStore& store);
    static Read<int> readCareerVictories(const PreferenceStore& store);
    static Achievements decodeAchievements(std::string_view text) { return readAchievements(text).value; }
    static std::string encodeAchievements(const Achievements& achievements);
    static LeaderboardRecord decodeLeaderboard(std::string_view text) { return readLeaderboard(text).value; }
    static std::string encodeLeaderboard(const LeaderboardRecord& record);

    // The records found damaged in the store. Each is first copied aside
    // (PreferenceStore::keepAside) and then replaced by what could be read of
    // it, so it is told once; `copy` is none when no copy could be made, and the
    // record is then left as it is.
    struct Damage {
        enum class Record { achievements, score };
        Record record;
        std::optional<std::string> copy;
        friend bool operator==(const Damage&, const Damage&) = default;
    };
    static std::vector<Damage> mendStored(PreferenceStore& store);

private:
    AchievementOutbox(std::shared_ptr<PreferenceStore> store, Clock nowMs);
    void storeAchievements();
    void storeLeaderboard();

    std::shared_ptr<PreferenceStore> _store;
    Clock _nowMs;
    // Damaged records no copy could be kept of: never written over.
    bool _achievementsLeftAlone = false;
    bool _scoreLeftAlone = false;
    Achievements _achievements;
    LeaderboardRecord _leaderboard;
    int _careerVictories = 0;
};

}  // namespace vorn
