/*
 * Turns game events and autosave snapshots into unlocked achievements, a victory count and a best
 * score. Public entry points catch what the outbox throws, so a failed write does not reach the
 * game. Each path records in the outbox first and turns to the client only when signed in, marking
 * something as pushed after the client call has returned.
 */
#include "services/play_games/play_games_service.h"

#include <algorithm>
#include <chrono>

#include "services/play_games/play_games_ids.h"
#include "services/process_instance.h"

namespace vorn {

PlayGamesService::PlayGamesService(std::shared_ptr<PreferenceStore> store, Clock nowMs)
    : _store(std::move(store)), _nowMs(std::move(nowMs)) {}

PlayGamesService& PlayGamesService::instance() { return *ProcessInstance<PlayGamesService>::get(); }
void PlayGamesService::installInstance(std::shared_ptr<PlayGamesService> service) {
    ProcessInstance<PlayGamesService>::install(std::move(service));
}
std::shared_ptr<PlayGamesService> PlayGamesService::makeDefaultInstance() {
    return std::make_shared<PlayGamesService>(PreferenceStore::shared());
}

std::int64_t PlayGamesService::systemClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

AchievementOutbox* PlayGamesService::outbox() {
    if (!_outbox) {
        // A failed load leaves the pointer null, which is also the state that makes the next call
        // try again.
        try {
            _outbox = AchievementOutbox::load(_store, _nowMs);
        } catch (...) {
            _outbox.reset();
        }
    }
    return _outbox.get();
}

void PlayGamesService::initialize() noexcept {
    try {
        _signedIn = _client.signIn();
    } catch (...) {
        _signedIn = false;
    }
}

void PlayGamesService::unlock(std::string_view key) {
    AchievementOutbox* box = outbox();
    if (!box) return;
    // This has to be asked before markUnlocked, after which the answer would be yes in every case.
    const bool already = box->isUnlocked(key);
    box->markUnlocked(key);
    // The local record is already made here, so being signed out costs only the push.
    if (!_signedIn) return;
    if (already) {
        const AchievementRecord* rec = box->achievements().find(std::string(key));
        if (rec && rec->pushed) return;
    }
    pushAchievement(key);
}

void PlayGamesService::pushAchievement(std::string_view key) {
    AchievementOutbox* box = outbox();
    if (!box || !_signedIn) return;
    const auto id = PlayGamesIds::achievementAndroidId(key);
    if (!id) return;
    // Counted achievements are measured against the career victories and do not reach
    // unlockAchievement below.
    if (PlayGamesIds::isIncremental(key)) {
        incrementalCheck(key, box->careerVictories(), PlayGamesIds::incrementalTarget(key));
        return;
    }
    try {
        _client.unlockAchievement(*id);
    } catch (...) {
        return;  // stays unpushed; a later unlock tries again
    }
    // Marked only after the client call came back without throwing; marking earlier would stop
    // unlock from trying again.
    box->markPushed(key);
}

void PlayGamesService::incrementalCheck(std::string_view key, int count, int target) {
    AchievementOutbox* box = outbox();
    if (!box) return;
    // The count is clamped to 0..target, so equality means the target is reached: 12 of 10 becomes
    // 10 and unlocks, 7 of 10 stays 7 and does not.
    if (std::max(0, std::min(count, target)) == target) box->markUnlocked(key);
}

void PlayGamesService::unlockLocal(std::string_view key) noexcept {
    try {
        unlock(key);
    } catch (...) {
        // Nobody waits for this; a failed write is retried by the next unlock.
    }
}

void PlayGamesService::evaluateSession(const PlayGamesSessionSnapshot& s) noexcept {
    try {
        // Without an outbox the score below is not submitted either.
        if (!outbox()) return;
        // The conditions are worked out together, then unlocked from top to bottom. With 20 rooms
        // visited and a score of 1000, explore_20 and score_1000 are met and explore_40 is not.
        const std::pair<const char*, bool> checks[] = {
            {"awaken", s.currentRoomId != "forest_entrance" || s.visitedCount > 1},
            {"first_quest", s.anyQuestDone},
            {"first_recruit", s.recruitedCount >= 1},
            {"full_party", s.recruitedCount > 6},
            {"enter_cave", s.visitedCave},
            {"enter_vezaz", s.visitedVezaz},
            {"site_gate", s.graveSiteOpen},
            {"enter_site", s.visitedSite},
            {"explore_20", s.visitedCount > 19},
            {"explore_40", s.visitedCount > 39},
            {"score_1000", s.score > 999},
        };
        for (const auto& [key, met] : checks) {
            if (met) unlock(key);
        }
    } catch (...) {
        // A failed write ends the evaluation; the next autosave evaluates again.
        return;
    }
    submitBestScore(s.score);
}

void PlayGamesService::onCombatVictory() noexcept {
    try {
        AchievementOutbox* box = outbox();
        if (!box) return;
        // The count is raised and stored before the unlocks that depend on it; if storing throws,
        // they are skipped for this victory.
        const int n = box->addCareerVictory();
        if (n > 0) unlock("first_victory");
        incrementalCheck("battles_10", n, 10);
        incrementalCheck("battles_25", n, 25);
    } catch (...) {
    }
}

void PlayGamesService::onEnding(EndingKind kind) noexcept {
    switch (kind) {
        case EndingKind::dragonClear: unlockLocal("ending_dragon"); break;
        case EndingKind::siteClear: unlockLocal("ending_site"); break;
        case EndingKind::mainClear: unlockLocal("ending_main"); break;
        case EndingKind::none:
        case EndingKind::gameOver: break;
    }
}

void PlayGamesService::onNewGamePlus() noexcept { unlockLocal("ng_plus"); }

void PlayGamesService::submitBestScore(int score) noexcept {
    try {
        if (score < 0) return;
        AchievementOutbox* box = outbox();
        if (!box) return;
        // The result is not needed: shouldPushScore compares with pushedBest, so a best recorded
        // while signed out can still be sent later.
        box->recordBestScore(score);
        if (!_signedIn || !box->shouldPushScore(score)) return;
        const auto board = PlayGamesIds::leaderboardAndroidId();
        // Without a leaderboard id the score stays a local record.
        if (board.empty()) return;
        try {
            _client.submitScore(board, score);
        } catch (...) {
            return;
        }
        box->markScorePushed(score);
    } catch (...) {
    }
}

}  // namespace vorn
