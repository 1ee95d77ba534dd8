/*
 * Tests drive a PlayGamesService with session snapshots, victories, endings and scores, then look
 * at two places: the outbox it holds in memory and the JSON records it leaves in the preference
 * store. The first half runs on a memory store and an adjustable clock, with records placed in the
 * store before the service is first asked for. The decode tests feed text straight to the outbox's
 * static readers. The last tests write damaged records into a real preference file, open it
 * through FilePreferenceStore, and check what survives, what is copied aside and what must stay
 * untouched.
 */
#include "services/play_games/play_games_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "breakable_folder.h"
#include "kept_copies.h"
#include "services/play_games/play_games_ids.h"
#include "temp_folder.h"

using namespace vorn;

namespace {

class PlayGamesTest : public ::testing::Test {
protected:
    // Built on first use, so a test can fill the store before the service reads it. Everything
    // placed in the store as a starting state must come before the first call. The clock reads
    // `now` at the moment it is called, so a test moves time by changing that field.
    PlayGamesService& service() {
        if (!_service) _service = std::make_unique<PlayGamesService>(store, [this] { return now; });
        return *_service;
    }
    std::vector<std::string> unlocked() { return service().outbox()->achievements().keys(); }
    // A missing record comes back as JSON null, so a comparison fails plainly instead of throwing
    // on an empty optional.
    Json storedAchievements() { return Json::parse(store->getString("pgs_achievements_v1").value_or("null")); }

    std::shared_ptr<MemoryPreferenceStore> store = std::make_shared<MemoryPreferenceStore>();
    std::int64_t now = 1'700'000'000'000;

private:
    std::unique_ptr<PlayGamesService> _service;
};

PlayGamesSessionSnapshot at(std::string room, int visited) {
    PlayGamesSessionSnapshot s;
    s.currentRoomId = std::move(room);
    s.visitedCount = visited;
    return s;
}

}  // namespace

TEST_F(PlayGamesTest, EvaluationUnlocksInTheTableOrder) {
    // One visited room is not enough for "awaken"; the second one is.
    service().evaluateSession(at("forest_entrance", 1));
    EXPECT_TRUE(unlocked().empty());
    service().evaluateSession(at("forest_entrance", 2));
    EXPECT_EQ(unlocked(), std::vector<std::string>{"awaken"});

    // Many conditions come true in a single call, so the order of the new keys can only come from
    // the evaluation itself, not from the order of play.
    PlayGamesSessionSnapshot all = at("crypt", 40);
    all.score = 1000;
    all.graveSiteOpen = all.visitedCave = all.visitedVezaz = all.visitedSite = all.anyQuestDone = true;
    all.recruitedCount = 7;
    service().evaluateSession(all);
    EXPECT_EQ(unlocked(), (std::vector<std::string>{"awaken", "first_quest", "first_recruit", "full_party",
                                                    "enter_cave", "enter_vezaz", "site_gate", "enter_site",
                                                    "explore_20", "explore_40", "score_1000"}));
    // Stored first unlocked first, in the store's own format.
    const Json stored = storedAchievements();
    EXPECT_EQ(stored.begin().key(), "awaken");
    EXPECT_EQ(stored["full_party"], Json::parse(R"({"unlockedAt":1700000000000,"pushed":false})"));

    // One short of each limit: 19 rooms against 20, 6 recruits against 7, a score of 999 against
    // 1000. Only "awaken" and "first_recruit" are left, which need far less.
    PlayGamesSessionSnapshot edge = at("crypt", 19);
    edge.recruitedCount = 6;
    edge.score = 999;
    // A separate store, because the fixture's service already holds these achievements and would
    // hide a wrong unlock.
    PlayGamesService other(std::make_shared<MemoryPreferenceStore>());
    other.evaluateSession(edge);
    EXPECT_EQ(other.outbox()->achievements().keys(), (std::vector<std::string>{"awaken", "first_recruit"}));
}

TEST_F(PlayGamesTest, TheThirtyFirstVictoryUnlocksAllThreeBattleAchievementsInOrder) {
    // Set before the service exists. One victory then takes the count from 30 to 31, which equals
    // none of 1, 10 and 25, so a count already past its mark must unlock too.
    store->setInt("pgs_career_victories_v1", 30);
    service().onCombatVictory();
    EXPECT_EQ(store->getInt("pgs_career_victories_v1"), 31);
    EXPECT_EQ(unlocked(), (std::vector<std::string>{"first_victory", "battles_10", "battles_25"}));
}

TEST_F(PlayGamesTest, BattleAchievementsArriveAtTheirCounts) {
    std::vector<std::pair<int, std::vector<std::string>>> seen;
    for (int n = 1; n <= 25; ++n) {
        service().onCombatVictory();
        // Looks at each mark and at the count just before the later two, so an unlock at 9 or 24
        // would show.
        if (n == 1 || n == 9 || n == 10 || n == 24 || n == 25) seen.emplace_back(n, unlocked());
    }
    using V = std::vector<std::string>;
    EXPECT_EQ(seen, (std::vector<std::pair<int, V>>{{1, V{"first_victory"}},
                                                   {9, V{"first_victory"}},
                                                   {10, V{"first_victory", "battles_10"}},
                                                   {24, V{"first_victory", "battles_10"}},
                                                   {25, V{"first_victory", "battles_10", "battles_25"}}}));
}

TEST_F(PlayGamesTest, EndingsNewGamePlusAndAFirstUnlockTimeThatStays) {
    service().onEnding(EndingKind::gameOver);
    service().onEnding(EndingKind::none);
    EXPECT_TRUE(unlocked().empty());
    service().onEnding(EndingKind::siteClear);
    now += 5000;
    service().onEnding(EndingKind::dragonClear);
    service().onEnding(EndingKind::mainClear);
    service().onNewGamePlus();
    now += 5000;
    // A second unlock, 10,000 after the first by the test clock, must neither move the key in the
    // order nor change its time.
    service().unlockLocal("ending_site");
    EXPECT_EQ(unlocked(), (std::vector<std::string>{"ending_site", "ending_dragon", "ending_main", "ng_plus"}));
    EXPECT_EQ(service().outbox()->achievements().at("ending_site").unlockedAt, 1'700'000'000'000);
    EXPECT_FALSE(service().signedIn());
    for (const auto& [key, rec] : service().outbox()->achievements()) EXPECT_FALSE(rec.pushed) << key;
}

TEST_F(PlayGamesTest, BestScoreIsRecordedOnlyWhenStrictlyHigher) {
    service().submitBestScore(0);  // equal to the default best: nothing written
    service().submitBestScore(-5);
    EXPECT_FALSE(store->contains("pgs_leaderboard_high_score_v1"));
    service().submitBestScore(250);
    EXPECT_EQ(Json::parse(*store->getString("pgs_leaderboard_high_score_v1")),
              Json::parse(R"({"best":250,"pushedBest":0})"));
    // Counting writes catches a needless rewrite of the same record, which comparing the stored
    // text would miss.
    const int writes = store->writeCount();
    service().submitBestScore(250);
    service().submitBestScore(100);
    EXPECT_EQ(store->writeCount(), writes);
    EXPECT_EQ(service().outbox()->leaderboard(), (LeaderboardRecord{250, 0}));
}

TEST(AchievementOutboxDecode, AMalformedEntryIsDroppedAlone) {
    // A fractional time is cut, 12.9 to 12. Absent or null fields take their defaults, 0 and
    // false, and the entry stays. A field of another kind, such as a text time or a `pushed` of 1,
    // costs that entry alone.
    const auto a = AchievementOutbox::decodeAchievements(
        R"({"awaken":{"unlockedAt":12.9,"pushed":true},"first_quest":"yes","enter_cave":{"unlockedAt":"soon"},
            "enter_site":{"pushed":1},"site_gate":{},"ng_plus":{"unlockedAt":null,"pushed":null}})");
    EXPECT_EQ(a.keys(), (std::vector<std::string>{"awaken", "site_gate", "ng_plus"}));
    EXPECT_EQ(a.at("awaken"), (AchievementRecord{12, true}));
    EXPECT_EQ(a.at("site_gate"), (AchievementRecord{0, false}));

    // Text that does not parse, or parses to something other than an object, gives an empty set
    // and no exception.
    for (const char* unusable : {"", "[1,2]", "{broken", "\"text\"", "42"}) {
        EXPECT_TRUE(AchievementOutbox::decodeAchievements(unusable).empty()) << unusable;
    }
}

TEST(AchievementOutboxDecode, TheLeaderboardNeedsNumbersOrGivesZero) {
    // Fractions are cut, and a missing `pushedBest` counts as 0. A `best` of the wrong kind voids
    // the whole record, even the sound 300 beside it.
    const std::pair<const char*, LeaderboardRecord> cases[] = {
        {R"({"best":1200.7,"pushedBest":300})", {1200, 300}},
        {R"({"best":50})", {50, 0}},
        {R"({"best":"1200","pushedBest":300})", {0, 0}},
        {R"([1200])", {0, 0}},
        {"nonsense", {0, 0}},
        {"", {0, 0}},
    };
    for (const auto& [text, record] : cases) EXPECT_EQ(AchievementOutbox::decodeLeaderboard(text), record) << text;
}

TEST_F(PlayGamesTest, StoredBrokenEntriesDoNotCostTheGoodOnes) {
    store->setString("pgs_achievements_v1", R"({"awaken":{"unlockedAt":5,"pushed":false},"first_quest":[]})");
    service().unlockLocal("ending_main");
    EXPECT_EQ(storedAchievements(),
              Json::parse(R"({"awaken":{"unlockedAt":5,"pushed":false},
                              "ending_main":{"unlockedAt":1700000000000,"pushed":false}})"));
}

TEST_F(PlayGamesTest, AFailingStoreNeverEscapesAndKeepsTheCountInMemory) {
    store->setFailWrites(true);
    // This victory cannot be stored, yet it counts in memory. The next one, once writes work, must
    // therefore store 2; a count reread from the store would give 1.
    service().onCombatVictory();
    service().evaluateSession(at("hall", 30));
    service().submitBestScore(10);
    EXPECT_EQ(service().outbox()->careerVictories(), 1);
    store->setFailWrites(false);
    service().onCombatVictory();
    EXPECT_EQ(store->getInt("pgs_career_victories_v1"), 2);
}

TEST(PlayGamesIds, EveryAchievementHasAnIdentifierAndOnlyTheBattleOnesAreIncremental) {
    const auto& keys = PlayGamesIds::achievementKeys();
    std::set<std::string_view> ids;
    for (auto key : keys) {
        const auto id = PlayGamesIds::achievementAndroidId(key);
        ASSERT_TRUE(id.has_value()) << key;
        EXPECT_FALSE(id->empty());
        ids.insert(*id);
        EXPECT_EQ(PlayGamesIds::isIncremental(key), key == "battles_10" || key == "battles_25") << key;
    }
    // The set drops repeats, so two achievements sharing an identifier would make it smaller.
    EXPECT_EQ(ids.size(), 18u);
    EXPECT_FALSE(PlayGamesIds::achievementAndroidId("high_score").has_value());
    EXPECT_FALSE(PlayGamesIds::leaderboardAndroidId().empty());
}

namespace {

// The preference file as a crash, a hand edit or another program leaves it:
// each record's value is written as given, JSON and all.
struct StoredRecords {
    vorn::testing::TempFolder dir;
    std::filesystem::path file() const { return dir.path() / "shared_preferences.json"; }
    // Values go in unescaped, so a record meant as text must bring its own quotes, usually through
    // `Json(text).dump()`. The pair `a` and `5` gives `{"flutter.a":5}`, a number and not a
    // string.
    void write(const std::vector<std::pair<std::string, std::string>>& rawValues) const {
        std::string doc = "{";
        for (const auto& [key, raw] : rawValues) doc += (doc.size() > 1 ? "," : "") + Json("flutter." + key).dump() + ":" + raw;
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before a store opens it.
        std::ofstream(file(), std::ios::binary) << doc << "}";
    }
    std::vector<std::string> copies() const { return vorn::testing::damagedCopies(dir.path()); }
};

// Entries without outer braces, to be joined into whole or broken objects.
constexpr const char* kVictory = R"("first_victory":{"unlockedAt":1765000000000,"pushed":false})";
constexpr const char* kAwaken = R"("awaken":{"unlockedAt":1764000000000,"pushed":true})";

}  // namespace

// A damaged achievement record is copied aside, byte for byte, before anything
// is written over it, and every achievement that can still be read keeps its
// first unlock time through the next unlock.
TEST(StoredRecords, ADamagedAchievementRecordIsKeptAsideAndWhatCanBeReadIsKept) {
    // The victory comes first, so a cut at the end reaches the other entry before it.
    const std::string whole = std::string("{") + kVictory + "," + kAwaken + "}";
    const struct {
        const char* name;
        std::string raw;          // the value as it sits in the file
        // For the unquoted case the value is an object and not text, so the copy holds its dump.
        std::string copy;         // what the kept copy must hold
        // Keys that must survive. Taking 30 characters off ends the text right after the
        // `unlockedAt` key of "awaken", so only "first_victory" is whole. Cutting to 40 leaves
        // nine digits of the first time, so nothing is.
        std::vector<std::string> kept;
    } cases[] = {
        {"cut short", Json(whole.substr(0, whole.size() - 30)).dump(), whole.substr(0, whole.size() - 30),
         {"first_victory"}},
        {"cut to 40 characters", Json(whole.substr(0, 40)).dump(), whole.substr(0, 40), {}},
        {"a number", R"("5")", "5", {}},
        {"a list", Json("[1,2]").dump(), "[1,2]", {}},
        {"an entry of the wrong kind", Json(std::string("{\"awaken\":5,") + kVictory + "}").dump(),
         std::string("{\"awaken\":5,") + kVictory + "}", {"first_victory"}},
        {"a time of the wrong kind", Json(std::string("{") + kVictory + R"(,"awaken":{"unlockedAt":"soon"}})").dump(),
         std::string("{") + kVictory + R"(,"awaken":{"unlockedAt":"soon"}})", {"first_victory"}},
        {"unquoted", whole, Json::parse(whole).dump(), {"first_victory", "awaken"}},
        {"100,000 deep", Json(std::string("{") + kVictory + ",\"awaken\":" + std::string(100000, '[')).dump(),
         std::string("{") + kVictory + ",\"awaken\":" + std::string(100000, '['), {"first_victory"}},
    };
    const Json original = Json::parse(whole);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoredRecords files;
        files.write({{"pgs_achievements_v1", c.raw}});
        auto store = std::make_shared<FilePreferenceStore>(files.dir.path(), false);
        // Later than both recorded times, so a kept achievement stamped anew would differ from the
        // original.
        PlayGamesService service(store, [] { return std::int64_t{1'800'000'000'000}; });
        service.unlockLocal("ending_main");
        EXPECT_EQ(files.copies(), std::vector<std::string>{c.copy});
        Json expected = Json::object();
        for (const auto& key : c.kept) expected[key] = original[key];
        expected["ending_main"] = Json::parse(R"({"unlockedAt":1800000000000,"pushed":false})");
        // `getString` gives nothing for a value that is not text, so this also checks that the
        // unquoted record is written back as a string.
        EXPECT_EQ(Json::parse(store->getString("pgs_achievements_v1").value_or("null")), expected);
    }
}

TEST(StoredRecords, ADamagedBestScoreOrCountIsKeptAsideAndReadAsFarAsItGoes) {
    StoredRecords files;
    // The score's text stops after `14`, and the count is the string "12" where a number belongs.
    files.write({{"pgs_leaderboard_high_score_v1", Json(R"({"best":14)").dump()},
                 {"pgs_career_victories_v1", R"("12")"}});
    auto store = std::make_shared<FilePreferenceStore>(files.dir.path(), false);
    PlayGamesService service(store);
    // Below the 14 that could be read, so it must not replace it.
    service.submitBestScore(10);
    EXPECT_EQ(service.outbox()->leaderboard().best, 14) << "the digits that are there are a floor";
    service.onCombatVictory();
    EXPECT_EQ(store->getInt("pgs_career_victories_v1"), 13);
    auto copies = files.copies();
    // A folder is listed in no fixed order.
    std::sort(copies.begin(), copies.end());
    EXPECT_EQ(copies, (std::vector<std::string>{"12", R"({"best":14)"}));
    EXPECT_EQ(Json::parse(*store->getString("pgs_leaderboard_high_score_v1")), Json::parse(R"({"best":14,"pushedBest":0})"));
    // Sound now: the next start has nothing more to keep or tell.
    EXPECT_TRUE(AchievementOutbox::mendStored(*store).empty());
}

// No copy, no overwrite: a damaged record that cannot be kept aside stays as it
// is while the achievements of this run live in memory.
TEST(StoredRecords, ARecordThatCannotBeKeptAsideIsNeverWrittenOver) {
    vorn::testing::BreakableFolder dir;
    // Ends inside a key. It is stored as a proper JSON string, so the file itself loads and only
    // the record is damaged.
    const std::string damaged = std::string("{") + kVictory + ",\"awa";
    std::ofstream(dir.file(), std::ios::binary) << Json{{"flutter.pgs_achievements_v1", damaged}}.dump();
    auto store = std::make_shared<FilePreferenceStore>(dir.link(), false);
    // Before the service exists, so its attempt to copy the record aside meets the failing folder.
    dir.breakWrites();
    PlayGamesService service(store);
    service.unlockLocal("ending_main");
    dir.fixWrites();
    // Writing works again, but the damaged record still has no copy, so this unlock too must stay
    // in memory only.
    service.unlockLocal("ending_site");
    EXPECT_TRUE(service.outbox()->isUnlocked("first_victory"));
    EXPECT_TRUE(service.outbox()->isUnlocked("ending_site"));
    // A second store reads the file afresh, so this shows what is on disk and not what the first
    // store remembers.
    EXPECT_EQ(FilePreferenceStore(dir.link(), false).getString("pgs_achievements_v1"), damaged);
}
