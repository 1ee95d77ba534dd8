/*
 * Holds the achievements, the score record and the victory count in memory and writes the touched
 * key back after a change. Loading runs in two passes: mendStored decodes each record as far as it
 * can and repairs the damaged ones in the store, then the three records are read again from the
 * mended store. The text decoders and the store readers hand back the same Read pair, so salvaged
 * data and the damage flag travel together. When a damaged record could not be copied, a flag
 * turns later writes of it off, and changes then live in memory only.
 */
#include "services/play_games/achievement_outbox.h"

#include <climits>
#include <stdexcept>

#include "support/diagnostics.h"
#include "support/json_read.h"

namespace vorn {

AchievementOutbox::AchievementOutbox(std::shared_ptr<PreferenceStore> store, Clock nowMs)
    : _store(std::move(store)), _nowMs(std::move(nowMs)) {}

std::unique_ptr<AchievementOutbox> AchievementOutbox::load(std::shared_ptr<PreferenceStore> store, Clock nowMs) {
    if (!store) throw std::runtime_error("no preference store");
    std::unique_ptr<AchievementOutbox> box(new AchievementOutbox(store, std::move(nowMs)));
    // Mending has to come before the reads below, so that they see the repaired text. The
    // leaderboard and the victory count share one flag: if either is damaged and cannot be copied,
    // writes of both stop.
    for (const auto& damage : mendStored(*store)) {
        if (damage.copy) continue;
        if (damage.record == Damage::Record::achievements) box->_achievementsLeftAlone = true;
        else box->_scoreLeftAlone = true;
    }
    // A record that is left alone is still read here, so its salvaged values serve this run
    // although the stored bytes stay as they are.
    box->_achievements = readAchievements(*store).value;
    box->_leaderboard = readLeaderboard(*store).value;
    box->_careerVictories = readCareerVictories(*store).value;
    return box;
}

namespace {

// The stored text of a key, or the JSON text of a value of another kind there.
std::optional<std::string> storedBytes(const PreferenceStore& store, const char* key, bool* otherKind = nullptr) {
    // Text is tried first; otherKind is set only when the key holds a value that is not text, and
    // stays as it was for a missing key.
    if (auto text = store.getString(key)) return text;
    auto other = store.getOtherKindText(key);
    if (other && otherKind) *otherKind = true;
    return other;
}

template <class T>
AchievementOutbox::Read<T> readStored(const PreferenceStore& store, const char* key,
                                      AchievementOutbox::Read<T> (*read)(std::string_view)) {
    bool otherKind = false;
    const auto bytes = storedBytes(store, key, &otherKind);
    // A missing key gives the default value without damage, so a first start has nothing to mend.
    if (!bytes) return {};
    auto out = read(*bytes);
    // The kind of the stored value counts on top of what the decoder found. An unquoted {"best":5}
    // decodes to best 5 and is still damaged, so mending rewrites it as text.
    out.damaged = out.damaged || otherKind;
    return out;
}

// The object a record's text holds, as far as it can be read; `damaged` when it
// is not whole or not an object. An empty text is no record, and no damage.
std::optional<Json> salvagedObject(std::string_view text, bool& damaged) {
    if (text.empty()) return std::nullopt;
    SalvagedJson doc = salvageJson(text);
    // The flag is set even when an object is returned: a record cut short yields its readable part
    // and the damage mark at once.
    damaged = !doc.whole || !doc.value.is_object();
    if (!doc.value.is_object()) return std::nullopt;
    return std::move(doc.value);
}

}  // namespace

AchievementOutbox::Read<AchievementOutbox::Achievements> AchievementOutbox::readAchievements(std::string_view text) {
    Read<Achievements> out;
    const auto doc = salvagedObject(text, out.damaged);
    if (!doc) return out;
    for (auto it = doc->begin(); it != doc->end(); ++it) {
        const Json& v = it.value();
        AchievementRecord rec;
        // Once sound is false the later lookups are skipped, as find is asked only of an object. A
        // missing or null field keeps its default and the entry stays sound; {"pushed":1} is not a
        // boolean, so that entry is dropped and the record marked damaged.
        bool sound = v.is_object();
        if (auto at = sound ? v.find("unlockedAt") : v.end(); sound && at != v.end() && !at->is_null()) {
            auto n = jsonWholeNumber(*at, INT64_MIN, INT64_MAX);
            sound = n.has_value();
            if (n) rec.unlockedAt = *n;
        }
        if (auto p = sound ? v.find("pushed") : v.end(); sound && p != v.end() && !p->is_null()) {
            sound = p->is_boolean();
            if (sound) rec.pushed = p->get<bool>();
        }
        // One broken entry costs that entry alone.
        if (sound) out.value.set(it.key(), rec);
        else out.damaged = true;
    }
    return out;
}

AchievementOutbox::Read<AchievementOutbox::Achievements> AchievementOutbox::readAchievements(
    const PreferenceStore& store) {
    return readStored<Achievements>(store, achievementsKey, &AchievementOutbox::readAchievements);
}

std::string AchievementOutbox::encodeAchievements(const Achievements& achievements) {
    Json doc = Json::object();
    for (const auto& [key, rec] : achievements) {
        doc[key] = Json{{"unlockedAt", rec.unlockedAt}, {"pushed", rec.pushed}};
    }
    return doc.dump();
}

AchievementOutbox::Read<LeaderboardRecord> AchievementOutbox::readLeaderboard(std::string_view text) {
    Read<LeaderboardRecord> out;
    // A best score cut short keeps the digits it still has: never more than the
    // score was, and the best only grows from there.
    const auto doc = salvagedObject(text, out.damaged);
    if (!doc) return out;
    // Both numbers pass through the same checks by way of a pointer to their field. {"best":120}
    // gives best 120 and leaves pushedBest at 0, without damage.
    for (auto [name, field] : {std::pair{"best", &out.value.best}, std::pair{"pushedBest", &out.value.pushedBest}}) {
        auto it = doc->find(name);
        if (it == doc->end() || it->is_null()) continue;
        // The number is read over the full 64-bit range, so one too large for an int goes on to
        // saturateToInt and is not taken for damage.
        auto n = jsonWholeNumber(*it, INT64_MIN, INT64_MAX);
        if (!n) {
            // Neither number is taken from a record that is wrong inside.
            return {LeaderboardRecord{}, true};
        }
        *field = saturateToInt(*n);
    }
    return out;
}

std::string AchievementOutbox::encodeLeaderboard(const LeaderboardRecord& record) {
    return Json{{"best", record.best}, {"pushedBest", record.pushedBest}}.dump();
}

AchievementOutbox::Read<LeaderboardRecord> AchievementOutbox::readLeaderboard(const PreferenceStore& store) {
    return readStored<LeaderboardRecord>(store, leaderboardKey, &AchievementOutbox::readLeaderboard);
}

AchievementOutbox::Read<int> AchievementOutbox::readCareerVictories(const PreferenceStore& store) {
    Read<int> out;
    // A plain integer is the only undamaged form of the count. The text "12" gives 12 further down
    // but is marked damaged, so that mendStored turns it back into an integer.
    if (auto n = store.getInt(careerVictoriesKey)) {
        out.value = saturateToInt(*n);
        return out;
    }
    const auto bytes = storedBytes(store, careerVictoriesKey);
    if (!bytes) return out;
    out.damaged = true;
    // A count written as text or with a fraction still says how many.
    if (const auto parsed = tryParseJson(*bytes)) {
        // The range starts at 0, so a negative count found in such text is not taken and the value
        // stays 0.
        if (auto n = jsonWholeNumber(*parsed, 0, INT64_MAX)) out.value = saturateToInt(*n);
    }
    return out;
}

std::vector<AchievementOutbox::Damage> AchievementOutbox::mendStored(PreferenceStore& store) {
    std::vector<Damage> out;
    // The copy is made before write runs, because write replaces the only other trace of the
    // damaged bytes. A failing write is logged and goes no further: the copy exists, so load does
    // not set the flag and later changes may still store the key.
    auto mend = [&](Damage::Record record, const char* key, const char* label, bool damaged, auto write) {
        if (!damaged) return;
        const std::string bytes = storedBytes(store, key).value_or("");
        Damage damage{record, store.keepAside(label, bytes)};
        if (damage.copy) {
            diagnostics::warn(diagnostics::Area::save, std::string(key) + " is damaged; what could be read of it is kept, "
                                                       "and the damaged record is kept as " + *damage.copy);
            try {
                write();
            } catch (const std::exception& e) {
                diagnostics::warn(diagnostics::Area::save, std::string(key) + " could not be mended: " + e.what());
            }
        } else {
            diagnostics::warn(diagnostics::Area::save, std::string(key) + " is damaged and could not be kept aside; "
                                                       "it is left untouched and nothing new is stored in it");
        }
        out.push_back(std::move(damage));
    };
    // Each record is read just before it is mended, and its lambda writes back exactly the value
    // salvaged by that read.
    const auto achievements = readAchievements(store);
    mend(Damage::Record::achievements, achievementsKey, "achievements", achievements.damaged,
         [&] { store.setString(achievementsKey, encodeAchievements(achievements.value)); });
    const auto leaderboard = readLeaderboard(store);
    mend(Damage::Record::score, leaderboardKey, "best-score", leaderboard.damaged,
         [&] { store.setString(leaderboardKey, encodeLeaderboard(leaderboard.value)); });
    const auto victories = readCareerVictories(store);
    mend(Damage::Record::score, careerVictoriesKey, "victories", victories.damaged,
         [&] { store.setInt(careerVictoriesKey, victories.value); });
    return out;
}

void AchievementOutbox::storeAchievements() {
    // With the flag set this returns without an error, so callers cannot tell from it that nothing
    // was stored.
    if (!_achievementsLeftAlone) _store->setString(achievementsKey, encodeAchievements(_achievements));
}
void AchievementOutbox::storeLeaderboard() {
    if (!_scoreLeftAlone) _store->setString(leaderboardKey, encodeLeaderboard(_leaderboard));
}

void AchievementOutbox::markUnlocked(std::string_view key) {
    const std::string k(key);
    // A known key returns before the clock is asked and before a write, so repeated unlocks cost
    // no disk access.
    if (_achievements.contains(k)) return;
    // An empty clock gives the time 0, since calling an empty std::function would throw.
    _achievements.set(k, AchievementRecord{_nowMs ? _nowMs() : 0, false});
    storeAchievements();
}

void AchievementOutbox::markPushed(std::string_view key) {
    AchievementRecord* rec = _achievements.find(std::string(key));
    // An unknown key is ignored, so a push cannot create an entry that has no unlock time.
    if (!rec) return;
    *rec = rec->withPushed();
    storeAchievements();
}

bool AchievementOutbox::recordBestScore(int score) {
    // An equal score is no new best: with 500 recorded, 500 returns false without a write and 501
    // is stored.
    if (_leaderboard.best >= score) return false;
    _leaderboard.best = score;
    storeLeaderboard();
    return true;
}

void AchievementOutbox::markScorePushed(int score) {
    // pushedBest only rises, so confirming a lower score after a higher one does not lower it. The
    // record is written in both cases.
    if (score > _leaderboard.pushedBest) _leaderboard.pushedBest = score;
    storeLeaderboard();
}

int AchievementOutbox::addCareerVictory() {
    // At INT_MAX the count stays where it is, because a signed overflow would be undefined.
    if (_careerVictories < INT_MAX) ++_careerVictories;
    if (!_scoreLeftAlone) _store->setInt(careerVictoriesKey, _careerVictories);
    return _careerVictories;
}

}  // namespace vorn
