#pragma once
// Achievement, career-victory and best-score tracking.
//
// The achievements and the best score are meant for a game-services platform,
// but the desktop has no client for one: everything is kept locally through the
// AchievementOutbox and nothing is ever sent (see OfflineGameServices). Callers
// never wait for these operations and nothing reports their failures.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "services/observable.h"
#include "services/play_games/achievement_outbox.h"
#include "services/play_games/play_games_session_snapshot.h"
#include "services/preference_store.h"
#include "state/ending_kind.h"

namespace vorn {

// Stands in for the platform's game-services client, which this build does not
// have: it never signs in, so no achievement or score leaves the machine.
class OfflineGameServices {
public:
    bool signIn() { return false; }
    // Never reached while signed out; kept so the sending path reads as it would.
    void unlockAchievement(std::string_view /*id*/) {}
    void submitScore(std::string_view /*leaderboardId*/, int /*score*/) {}
};

class PlayGamesService : public Observable {
public:
    using Clock = AchievementOutbox::Clock;

    explicit PlayGamesService(std::shared_ptr<PreferenceStore> store, Clock nowMs = systemClockMs);

    static PlayGamesService& instance();
    static void installInstance(std::shared_ptr<PlayGamesService> service);
    static std::shared_ptr<PlayGamesService> makeDefaultInstance();
    static std::int64_t systemClockMs();

    bool signedIn() const { return _signedIn; }

    // Signs in to nothing: this build has no game-services client.
    void initialize() noexcept;
    // The first eleven achievements whose condition the snapshot meets, in order,
    // then the snapshot's score as best score.
    void evaluateSession(const PlayGamesSessionSnapshot& snapshot) noexcept;
    // One more career victory; "first_victory", "battles_10", "battles_25" by the count.
    void onCombatVictory() noexcept;
    void onEnding(EndingKind kind) noexcept;
    void onNewGamePlus() noexcept;
    // Ignores a negative score; records it only when strictly above the best.
    void submitBestScore(int score) noexcept;
    void unlockLocal(std::string_view key) noexcept;

    // The outbox, loaded on first use; null when it cannot be loaded (retried on
    // the next call).
    AchievementOutbox* outbox();

private:
    void unlock(std::string_view key);
    void pushAchievement(std::string_view key);
    void incrementalCheck(std::string_view key, int count, int target);

    std::shared_ptr<PreferenceStore> _store;
    Clock _nowMs;
    std::unique_ptr<AchievementOutbox> _outbox;
    OfflineGameServices _client;
    bool _signedIn = false;
};

}  // namespace vorn
