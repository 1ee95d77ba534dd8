#include "services/play_games/achievement_outbox.h"

#include <climits>
#include <stdexcept>

#include "support/json_read.h"

namespace vorn {

AchievementOutbox::AchievementOutbox(std::shared_ptr<PreferenceStore> store, Clock nowMs)
    : _store(std::move(store)), _nowMs(std::move(nowMs)) {}

std::unique_ptr<AchievementOutbox> AchievementOutbox::load(std::shared_ptr<PreferenceStore> store, Clock nowMs) {
    if (!store) throw std::runtime_error("no preference store");
    std::unique_ptr<AchievementOutbox> box(new AchievementOutbox(store, std::move(nowMs)));
    box->_achievements = decodeAchievements(store->getString(achievementsKey).value_or(""));
    box->_leaderboard = decodeLeaderboard(store->getString(leaderboardKey).value_or(""));
    box->_careerVictories = saturateToInt(store->getInt(careerVictoriesKey).value_or(0));
    return box;
}

AchievementOutbox::Achievements AchievementOutbox::decodeAchievements(std::string_view text) {
    Achievements out;
    if (text.empty()) return out;
    const auto doc = tryParseJson(text);
    if (!doc || !doc->is_object()) return out;
    for (auto it = doc->begin(); it != doc->end(); ++it) {
        const Json& v = it.value();
        if (!v.is_object()) continue;
        AchievementRecord rec;
        if (auto at = v.find("unlockedAt"); at != v.end() && !at->is_null()) {
            auto n = jsonWholeNumber(*at, INT64_MIN, INT64_MAX);
            if (!n) continue;
            rec.unlockedAt = *n;
        }
        if (auto p = v.find("pushed"); p != v.end() && !p->is_null()) {
            if (!p->is_boolean()) continue;
            rec.pushed = p->get<bool>();
        }
        out.set(it.key(), rec);
    }
    return out;
}

std::string AchievementOutbox::encodeAchievements(const Achievements& achievements) {
    Json doc = Json::object();
    for (const auto& [key, rec] : achievements) {
        doc[key] = Json{{"unlockedAt", rec.unlockedAt}, {"pushed", rec.pushed}};
    }
    return doc.dump();
}

LeaderboardRecord AchievementOutbox::decodeLeaderboard(std::string_view text) {
    if (text.empty()) return {};
    const auto doc = tryParseJson(text);
    if (!doc || !doc->is_object()) return {};
    LeaderboardRecord rec;
    for (auto [name, field] : {std::pair{"best", &rec.best}, std::pair{"pushedBest", &rec.pushedBest}}) {
        auto it = doc->find(name);
        if (it == doc->end() || it->is_null()) continue;
        auto n = jsonWholeNumber(*it, INT64_MIN, INT64_MAX);
        if (!n) return {};
        *field = saturateToInt(*n);
    }
    return rec;
}

std::string AchievementOutbox::encodeLeaderboard(const LeaderboardRecord& record) {
    return Json{{"best", record.best}, {"pushedBest", record.pushedBest}}.dump();
}

void AchievementOutbox::storeAchievements() { _store->setString(achievementsKey, encodeAchievements(_achievements)); }
void AchievementOutbox::storeLeaderboard() { _store->setString(leaderboardKey, encodeLeaderboard(_leaderboard)); }

void AchievementOutbox::markUnlocked(std::string_view key) {
    const std::string k(key);
    if (_achievements.contains(k)) return;
    _achievements.set(k, AchievementRecord{_nowMs ? _nowMs() : 0, false});
    storeAchievements();
}

void AchievementOutbox::markPushed(std::string_view key) {
    AchievementRecord* rec = _achievements.find(std::string(key));
    if (!rec) return;
    *rec = rec->withPushed();
    storeAchievements();
}

bool AchievementOutbox::recordBestScore(int score) {
    if (_leaderboard.best >= score) return false;
    _leaderboard.best = score;
    storeLeaderboard();
    return true;
}

void AchievementOutbox::markScorePushed(int score) {
    if (score > _leaderboard.pushedBest) _leaderboard.pushedBest = score;
    storeLeaderboard();
}

int AchievementOutbox::addCareerVictory() {
    if (_careerVictories < INT_MAX) ++_careerVictories;
    _store->setInt(careerVictoriesKey, _careerVictories);
    return _careerVictories;
}

}  // namespace vorn
