/*
 * Tests how save slots are written, listed, read, cleared and migrated in a preference store, and
 * how a damaged save is reported and kept aside. Most tests put raw text under a slot key and then
 * ask a repository on the same store what it makes of it. The store is therefore the state that
 * links one step to the next, while a settable clock fixes every age and every fallback time. Time
 * zone and warning tests change settings of the whole process and restore them through scoped
 * objects. The last test uses real files and a writer that is killed while it saves.
 */
#include "data/save_repository.h"
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "../services/killed_writer.h"
#include "../services/temp_folder.h"
#include "fixtures/session_world.h"
#include "support/diagnostics.h"

using namespace vorn;
using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

// Read as UTC, since sys_days counts from the UTC epoch. Expected ages and the fallback for
// unreadable stamps are worked out from this value, so changing it also changes results such as
// "46369d" and "112052d".
const system_clock::time_point kNow = sys_days{2026y / December / 15} + 9h + 52min + 22s + 123ms;

// Each test gets a new fixture, and so an empty memory store and a clock set back to kNow. The
// message cache outlives a fixture, which is why SetUp clears it.
class SaveRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override { GameMessages::clearCache(); }

    // Builds a new repository on each call, so anything one call leaves for the next must have
    // gone through the store. The clock lambda reads `now` when it is called, so a test can move
    // time after the repository exists. Tests that need a validator or a damage mark hold on to
    // one repository object instead.
    SaveRepository repo() { return SaveRepository(store, [this] { return now; }); }
    // Writes past the repository, which lets a test store text that saveSlot would not produce.
    void put(int slot, const std::string& text) { store->setString(SaveRepository::slotKey(slot), text); }
    // Overwrites the slot, then lists all of them and picks one, so a summary is checked by the
    // same path as a full listing. `at` throws if the list is shorter than expected.
    std::optional<SaveSlotInfo> summaryOf(const std::string& text, int slot = 0) {
        put(slot, text);
        return repo().listSlots().at(static_cast<std::size_t>(slot));
    }
    // The slots holding a save that loads, and those holding one that does not.
    std::vector<int> occupied(bool damaged = false) {
        std::vector<int> out;
        const auto slots = repo().listSlots();
        for (std::size_t i = 0; i < slots.size(); ++i) {
            // An empty slot has no summary and falls into neither list, so a test that wants to
            // prove a slot empty has to check both values of `damaged`.
            if (slots[i] && slots[i]->damaged() == damaged) out.push_back(static_cast<int>(i));
        }
        return out;
    }

    std::shared_ptr<MemoryPreferenceStore> store = std::make_shared<MemoryPreferenceStore>();
    system_clock::time_point now = kNow;
};

// Sets the process's time zone (a POSIX TZ text, so no zone database is needed) for
// one test and puts the old one back.
class ZoneForTest {
public:
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may no longer be valid once the variable changes. tzset makes the C library take up the new
    // zone.
    explicit ZoneForTest(const char* tz) {
        if (const char* old = std::getenv("TZ")) _old = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ZoneForTest() {
        // A variable that was not set before is removed rather than set to empty text, as the two
        // can mean different zones. The second tzset is needed for the restored value to take
        // effect.
        if (_old) setenv("TZ", _old->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    // A copy would restore the zone a second time, possibly in the middle of another test's zone.
    ZoneForTest(const ZoneForTest&) = delete;
    ZoneForTest& operator=(const ZoneForTest&) = delete;

private:
    std::optional<std::string> _old;
};

}  // namespace

TEST_F(SaveRepositoryTest, SavesLoadsAndSummarisesASession) {
    vorn::testing::SessionWorld world;
    auto session = world.session();
    // The stamp comes from the session's clock, not the repository's. Holding it fixed also lets
    // the later comparison with toSaveJson() succeed, since a running clock would give the two
    // documents different stamps.
    session->clock = [] { return kNow - 90min; };
    session->score = 42;
    session->playerHp = 17;
    // Adds "cave" to the layers; "surface" is expected as well although the test marks no surface
    // room itself.
    session->room("cave_dark").visited = true;

    repo().saveSlot(3, *session);
    EXPECT_EQ(SaveRepository::slotKey(3), "vorn_vezaz_save_slot_3");
    EXPECT_EQ(store->getInt("vorn_vezaz_active_slot"), 3);
    EXPECT_EQ(repo().getActiveSlot(), 3);
    // Loading gives back the whole document, not only the fields that the summary shows.
    EXPECT_EQ(repo().loadSlot(3), session->toSaveJson());

    const auto slots = repo().listSlots();
    ASSERT_EQ(slots.size(), 8u);
    EXPECT_EQ(occupied(), std::vector<int>{3});
    const SaveSlotInfo& info = *slots[3];
    EXPECT_EQ(info.score, 42);
    EXPECT_EQ(info.playerHp, 17);
    EXPECT_EQ(info.playerMaxHp, 60);
    EXPECT_EQ(info.layersVisited, (std::vector<std::string>{"surface", "cave"}));
    EXPECT_EQ(info.layerEmojiLine(), "🌲🕳️");
    EXPECT_EQ(info.savedAt, kNow - 90min);
    // Ages are cut down to whole units: 90 minutes is one full hour, so the text is "1h".
    EXPECT_EQ(SaveSlotInfo::formatRelativeTime(info.savedAt, [this] { return now; }), "1h");
}

TEST_F(SaveRepositoryTest, SlotNumbersOutsideZeroToSevenAreIgnored) {
    vorn::testing::SessionWorld world;
    auto session = world.session();
    store->setInt("vorn_vezaz_active_slot", 5);
    // This text would load from a valid slot, so the refusal of slot 8 below can only come from
    // its number. Its key must also survive clearSlot(8).
    put(8, R"({"version": 1})");
    const auto keysBefore = store->keys();
    // The write count catches a rewrite with an equal value, which comparing the keys alone would
    // miss.
    const int writesBefore = store->writeCount();

    for (int slot : {-1, 8, 100}) {
        repo().saveSlot(slot, *session);
        repo().clearSlot(slot);
        EXPECT_EQ(repo().loadSlot(slot), std::nullopt) << slot;
    }
    EXPECT_EQ(store->writeCount(), writesBefore);
    EXPECT_EQ(store->keys(), keysBefore);
    EXPECT_EQ(repo().getActiveSlot(), 5);
    EXPECT_TRUE(occupied().empty());
}

TEST_F(SaveRepositoryTest, OnlyAVersionOneObjectLoadsAnyOtherTextIsDamagedAndAllStayUntouched) {
    enum Kind { empty, damaged, loads };
    const std::pair<const char*, Kind> cases[] = {
        {"", empty},
        {"not json", damaged},
        {R"({"version": 1)", damaged},  // cut short
        {"[1, 2]", damaged},
        {R"("text")", damaged},
        {"{}", damaged},
        {R"({"version": 2})", damaged},
        {R"({"version": "1"})", damaged},
        {R"({"version": true})", damaged},
        {R"({"version": null})", damaged},
        {R"({"version": 1})", loads},
        {R"({"version": 1.0})", loads},
    };
    // Each text must land in exactly one group. Empty text counts as an empty slot and appears in
    // neither list. The version must be a JSON number equal to 1, so 1.0 loads while "1" and true
    // are damaged.
    for (const auto& [text, kind] : cases) {
        put(4, text);
        EXPECT_EQ(repo().loadSlot(4).has_value(), kind == loads) << text;
        EXPECT_EQ(occupied(), kind == loads ? std::vector<int>{4} : std::vector<int>{}) << text;
        EXPECT_EQ(occupied(true), kind == damaged ? std::vector<int>{4} : std::vector<int>{}) << text;
        // Loading and listing only read: even a damaged text is still there unchanged afterwards.
        EXPECT_EQ(store->getString(SaveRepository::slotKey(4)), text);
    }
}

TEST_F(SaveRepositoryTest, OneMalformedSlotValueDoesNotHideTheOtherSaves) {
    put(1, R"({"version": 1, "score": 1})");
    // These two keys hold a number and a boolean where text is expected. Such a slot is listed as
    // damaged, and slot 5 behind it must still be reached.
    store->setInt(SaveRepository::slotKey(2), 7);
    store->setBool(SaveRepository::slotKey(3), true);
    put(5, R"({"version": 1, "score": 5})");
    EXPECT_EQ(occupied(), (std::vector<int>{1, 5}));
    EXPECT_EQ(occupied(true), (std::vector<int>{2, 3}));
    EXPECT_EQ(repo().loadSlot(2), std::nullopt);
    EXPECT_EQ(repo().listSlots()[5]->score, 5);
}

TEST_F(SaveRepositoryTest, SummaryFieldsOfTheWrongKindStillListTheSlotWithDefaults) {
    const auto info = summaryOf(R"({"version": 1, "score": "many", "playerHp": true, "playerMaxHp": [60],
                                    "savedAt": 5, "layersVisited": "surface", "rooms": [1]})");
    ASSERT_TRUE(info.has_value());
    // A field of the wrong kind falls back alone: numbers to 0, the layer list to empty, the stamp
    // to the repository's current time. The slot still counts as a loadable save.
    EXPECT_EQ(info->score, 0);
    EXPECT_EQ(info->playerHp, 0);
    EXPECT_EQ(info->playerMaxHp, 0);
    EXPECT_TRUE(info->layersVisited.empty());
    EXPECT_EQ(info->layerEmojiLine(), "");
    EXPECT_EQ(info->savedAt, kNow);

    // Fractions are cut toward zero, so 12.9 gives 12 and -3.7 gives -3, not -4. The missing stamp
    // becomes the current time and therefore reads "now".
    const auto cut = summaryOf(R"({"version": 1, "score": 12.9, "playerHp": -3.7, "playerMaxHp": 60})");
    EXPECT_EQ(cut->score, 12);
    EXPECT_EQ(cut->playerHp, -3);
    EXPECT_EQ(cut->playerMaxHp, 60);
    EXPECT_EQ(SaveSlotInfo::formatRelativeTime(cut->savedAt, [this] { return now; }), "now");
}

TEST_F(SaveRepositoryTest, LayersAreInferredFromVisitedRoomIdsWhenTheListIsMissing) {
    // The start of the id decides before any word inside it: "scp_vezaz_cave" is site,
    // "vezaz_goblin" is vezaz, and "my_scp_room" is not site. "old_goblin_camp" shows that goblin
    // counts in the middle of an id too. "underground_river" must match in full, so the same id
    // with "_2" drops to the default, surface.
    const std::pair<const char*, const char*> cases[] = {
        {"scp_173_cell", "site"},      {"site_gate", "site"},        {"vezaz_hall", "vezaz"},
        {"cave_mouth", "cave"},        {"old_goblin_camp", "cave"},  {"alchemist_hut", "cave"},
        {"underground_river", "cave"}, {"underground_river_2", "surface"}, {"forest_entrance", "surface"},
        {"scp_vezaz_cave", "site"},    {"vezaz_goblin", "vezaz"},    {"my_scp_room", "surface"},
    };
    for (const auto& [room, layer] : cases) {
        Json doc = {{"version", 1}, {"rooms", {{room, {{"visited", true}}}}}};
        EXPECT_EQ(summaryOf(doc.dump())->layersVisited, std::vector<std::string>{layer}) << room;
    }

    // Listed in the fixed layer order, whatever the order of the rooms; only `true` counts.
    const auto info = summaryOf(R"({"version": 1, "rooms": {
        "scp_breach": {"visited": 1}, "goblin_throne": {"visited": true}, "vezaz_top": {"visited": false},
        "forest_entrance": {"visited": true}, "cave_x": "visited", "vezaz_base": {}}})");
    // Two rooms count here: "goblin_throne" gives cave and "forest_entrance" gives surface. The
    // number 1, false, a plain string and an empty object are all taken as not visited.
    EXPECT_EQ(info->layersVisited, (std::vector<std::string>{"surface", "cave"}));
    EXPECT_EQ(info->layerEmojiLine(), "🌲🕳️");
    EXPECT_EQ(summaryOf(R"({"version": 1, "rooms": {"scp_a": {"visited": true}, "cave_a": {"visited": true},
                                                     "vezaz_a": {"visited": true}, "a": {"visited": true}}})")
                  ->layersVisited,
              (std::vector<std::string>{"surface", "cave", "vezaz", "site"}));
}

TEST_F(SaveRepositoryTest, AStoredLayerListIsTakenAsItStands) {
    const std::pair<const char*, const char*> cases[] = {
        {R"(["site", "moon", "site"])", "☢️☢️"},
        {R"(["surface", "cave", "vezaz", "tower", "site"])", "🌲🕳️🏰🏰☢️"},
        {"[]", ""},
    };
    // Every case also has a visited cave room, which a stored list overrides. Even "[]" wins,
    // giving no emoji instead of the cave's.
    for (const auto& [list, emoji] : cases) {
        const auto info = summaryOf(R"({"version": 1, "rooms": {"cave_a": {"visited": true}}, "layersVisited": )" +
                                    std::string(list) + "}");
        EXPECT_EQ(info->layerEmojiLine(), emoji) << list;
    }
    // Unknown names and duplicates stay in the list; "moon" merely has no emoji, so the line above
    // it shows two signs for three entries.
    EXPECT_EQ(summaryOf(R"({"version": 1, "layersVisited": ["site", "moon", "site"]})")->layersVisited,
              (std::vector<std::string>{"site", "moon", "site"}));
    // An entry that is not text is turned into text rather than dropped, so the number 1 becomes
    // "1".
    EXPECT_EQ(summaryOf(R"({"version": 1, "layersVisited": [1, "cave"]})")->layersVisited,
              (std::vector<std::string>{"1", "cave"}));
}

TEST_F(SaveRepositoryTest, SavedAtIsReadAsUtcAndAnUnreadableStampMeansNow) {
    const system_clock::time_point stamp = sys_days{2026y / December / 15} + 9h + 52min + 22s + 123ms;
    // The offset is subtracted to reach UTC: 11:52 at +02:00 and 04:22 at -05:30 are both 09:52.
    // Digits below a millisecond are kept, and missing seconds count as zero, which is 22.123 s
    // before the stamp. An impossible month or trailing text makes the whole stamp unreadable.
    const std::pair<const char*, system_clock::time_point> cases[] = {
        {"2026-12-15T09:52:22.123Z", stamp},
        {"2026-12-15T11:52:22.123+02:00", stamp},
        {"2026-12-15T04:22:22.123-05:30", stamp},
        {"2026-12-15 09:52:22.123456Z", stamp + 456us},
        {"2026-12-15T09:52Z", stamp - 22123ms},
        {"yesterday", kNow},
        {"2026-13-01T00:00:00Z", kNow},
        {"2026-12-15T09:52:22Zjunk", kNow},
        {"", kNow},
    };
    for (const auto& [text, expected] : cases) {
        Json doc = {{"version", 1}, {"savedAt", text}};
        now = kNow;
        EXPECT_EQ(summaryOf(doc.dump())->savedAt, expected) << text;
    }
}

// Issue 12: a "savedAt" without a zone offset is an ISO 8601 local time; it was read
// as UTC, so the slot's age was off by the machine's offset.
TEST_F(SaveRepositoryTest, SavedAtWithoutAZoneIsTheMachinesLocalTime) {
    const system_clock::time_point stamp = sys_days{2026y / December / 15} + 9h + 52min + 22s + 123ms;
    {
        // A POSIX zone gives the hours to add to local time to reach UTC, hence the minus sign for
        // the east: 12:52 local is 09:52 UTC. Each zone has its own block so that it is restored
        // before the next is set.
        ZoneForTest zone("XST-3");  // three hours east of Greenwich, no daylight saving
        EXPECT_EQ(parseIsoTimestamp("2026-12-15T12:52:22.123"), stamp);
        EXPECT_EQ(parseIsoTimestamp("2026-12-15 12:52"), stamp - 22123ms);
        EXPECT_EQ(parseIsoTimestamp("2026-12-15T09:52:22.123Z"), stamp) << "a zone still wins";
        EXPECT_EQ(parseIsoTimestamp("2026-12-15T11:52:22.123+02:00"), stamp);
        Json doc = {{"version", 1}, {"savedAt", "2026-12-15T12:52:22.123"}};
        EXPECT_EQ(summaryOf(doc.dump())->savedAt, stamp);
        // With the clock five minutes past the stamp, the slot's age must be "5m". Read as UTC,
        // the stamp would lie almost three hours ahead and show "now".
        now = stamp + 5min;
        EXPECT_EQ(SaveSlotInfo::formatRelativeTime(summaryOf(doc.dump())->savedAt, [this] { return now; }), "5m");
    }
    {
        ZoneForTest zone("CET-1CEST,M3.5.0,M10.5.0/3");  // Central Europe, with summer time
        // The offset must follow the date in the stamp, not today's: in December 10:52 is one hour
        // ahead of UTC, in July 11:00 is two hours ahead and gives 09:00.
        EXPECT_EQ(parseIsoTimestamp("2026-12-15T10:52:22.123"), stamp);
        EXPECT_EQ(parseIsoTimestamp("2026-07-01T11:00:00"), sys_days{2026y / July / 1} + 9h);
    }
    {
        ZoneForTest zone("UTC0");
        EXPECT_EQ(parseIsoTimestamp("2026-12-15T09:52:22.123"), stamp);
        // The epoch and the second before it are the values 0 and -1, which a reader could confuse
        // with an error result. Both must come out as ordinary times.
        EXPECT_EQ(parseIsoTimestamp("1970-01-01T00:00:00"), system_clock::time_point{});
        EXPECT_EQ(parseIsoTimestamp("1969-12-31T23:59:59"), system_clock::time_point{} - 1s) << "mktime's -1 is a real second";
    }

    // The game itself keeps writing UTC with "Z".
    vorn::testing::SessionWorld w;
    auto s = w.session();
    s->clock = [stamp] { return stamp; };
    EXPECT_EQ(s->toSaveJson()["savedAt"], "2026-12-15T09:52:22.123Z");
}

TEST_F(SaveRepositoryTest, RelativeTimeSteps) {
    // The cases sit on both sides of each change of unit, and the remainder is dropped: 59min 59s
    // is still "59m" and 23h 59min is "23h". A negative age means a stamp in the future, which
    // reads "now" however far ahead it is.
    const std::pair<system_clock::duration, const char*> cases[] = {
        {0s, "now"},       {59s, "now"},      {60s, "1m"},        {59min + 59s, "59m"},
        {60min, "1h"},     {23h + 59min, "23h"}, {24h, "1d"},     {24h * 3 + 5h, "3d"},
        {-1h, "now"},      {-24h * 400, "now"},
    };
    for (const auto& [age, text] : cases) {
        EXPECT_EQ(SaveSlotInfo::formatRelativeTime(kNow - age, [] { return kNow; }), text)
            << duration_cast<seconds>(age).count();
    }
}

TEST_F(SaveRepositoryTest, RelativeTimeIsWrittenInTheLanguageAsked) {
    const struct {
        const char* tag;
        system_clock::duration age;
        const char* text;
    } cases[] = {
        {"ru", 10s, "сейчас"}, {"ru", 3min, "3 мин"},  {"ru", 2h, "2 ч"},       {"ru", 24h * 5, "5 дн."},
        {"ko", 10s, "방금"},       {"ko", 3min, "3분 전"}, {"ja", 2h, "2時間前"},  {"de", 24h * 5, "5 T."},
    };
    // The language is an optional third argument; the calls without it in the other tests expect
    // the short English forms.
    for (const auto& c : cases) {
        EXPECT_EQ(SaveSlotInfo::formatRelativeTime(kNow - c.age, [] { return kNow; },
                                                   AppLocalizations::forLanguageTag(c.tag)),
                  c.text)
            << c.tag;
    }
}

TEST_F(SaveRepositoryTest, AStampFarOutsideTheClockRangeReadsSafely) {
    // The clock holds a few centuries around 1970; a hand-edited stamp beyond it must
    // not wrap around into some arbitrary age.
    const std::pair<const char*, const char*> cases[] = {
        {"9999-12-31T23:59:59Z", "now"},
        {"2500-01-01T00:00:00Z", "now"},
        {"0001-01-01T00:00:00Z", "now"},
        {"1900-01-01T00:00:00Z", "46369d"},
    };
    // Stamps the clock cannot hold read "now" on either side, year 1 included. 1900 does fit:
    // 25,567 days up to 1970 and 20,802 from there to kNow make 46,369.
    for (const auto& [text, age] : cases) {
        Json doc = {{"version", 1}, {"savedAt", text}};
        EXPECT_EQ(SaveSlotInfo::formatRelativeTime(summaryOf(doc.dump())->savedAt, [] { return kNow; }), age)
            << text;
    }
    // Both ends inside the clock, but too far apart for its own subtraction.
    const system_clock::time_point longAgo = system_clock::time_point{} - 24h * 365 * 250;
    // 250 times 365 is 91,250 days before 1970, and 20,802 more lead to kNow, 112,052 in all. A
    // signed 64-bit count of nanoseconds ends near 106,751 days, so the age cannot be taken by
    // plain subtraction on such a clock.
    EXPECT_EQ(SaveSlotInfo::formatRelativeTime(longAgo, [] { return kNow; }), "112052d");
}

TEST_F(SaveRepositoryTest, TheActiveSlotIsOnlyANumberFromZeroToSeven) {
    EXPECT_EQ(repo().getActiveSlot(), std::nullopt);
    const std::pair<std::int64_t, std::optional<int>> cases[] = {{0, 0}, {7, 7}, {8, std::nullopt}, {-1, std::nullopt}};
    for (const auto& [stored, read] : cases) {
        // The range is checked on reading, not on writing: 8 and -1 are stored as given and then
        // read back as no active slot.
        repo().setActiveSlot(static_cast<int>(stored));
        EXPECT_EQ(store->getInt("vorn_vezaz_active_slot"), stored);
        EXPECT_EQ(repo().getActiveSlot(), read) << stored;
    }
    // The digit is valid but the stored type is text, and the reader does not convert it.
    store->setString("vorn_vezaz_active_slot", "3");
    EXPECT_EQ(repo().getActiveSlot(), std::nullopt);
}

TEST_F(SaveRepositoryTest, ClearingASlotDropsTheActiveSlotOnlyWhenItIsThatSlot) {
    put(3, R"({"version": 1})");
    put(5, R"({"version": 1})");
    repo().setActiveSlot(5);
    // Slot 5 is active, so clearing slot 3 must leave that choice alone. Clearing slot 5
    // afterwards removes the active key itself, not just its value.
    repo().clearSlot(3);
    EXPECT_FALSE(store->contains(SaveRepository::slotKey(3)));
    EXPECT_EQ(repo().getActiveSlot(), 5);
    repo().clearSlot(5);
    EXPECT_FALSE(store->contains(SaveRepository::slotKey(5)));
    EXPECT_FALSE(store->contains("vorn_vezaz_active_slot"));
    repo().clearSlot(5);  // already empty
    EXPECT_TRUE(occupied().empty());
}

TEST_F(SaveRepositoryTest, MigrationMovesTheOlderSaveOnceAndNeverOverSlotZero) {
    // An empty optional means that the key is absent, both before and after. That differs from a
    // key holding empty text, as the second case shows.
    struct Case {
        const char* name;
        std::optional<std::string> legacy;
        std::optional<std::string> slot0;
        std::optional<std::int64_t> active;
        // expected afterwards
        bool legacyKept;
        std::optional<std::string> slot0After;
        std::optional<std::int64_t> activeAfter;
    };
    // The older text moves only if it is not empty and slot 0 is absent; it is not parsed, and
    // slot 0 then becomes active in place of 4. With slot 0 present, the older save is removed
    // while slot 0 and the active slot stay as they were. An empty older save is left where it is.
    const Case cases[] = {
        {"nothing to move", std::nullopt, std::nullopt, 4, false, std::nullopt, 4},
        {"empty older save", "", std::nullopt, std::nullopt, true, std::nullopt, std::nullopt},
        {"moved unchecked", "not even json", std::nullopt, 4, false, "not even json", 0},
        {"slot 0 present", R"({"version": 1, "score": 9})", "{}", 4, false, "{}", 4},
        {"slot 0 present, no active", "older", R"({"version": 1})", std::nullopt, false, R"({"version": 1})",
         std::nullopt},
    };
    for (const auto& c : cases) {
        store = std::make_shared<MemoryPreferenceStore>();
        if (c.legacy) store->setString("vorn_vezaz_save_v1", *c.legacy);
        if (c.slot0) put(0, *c.slot0);
        if (c.active) store->setInt("vorn_vezaz_active_slot", *c.active);
        // The second call must change nothing, since the game may run the migration again on a
        // store that has already been through it.
        repo().migrateIfNeeded();
        repo().migrateIfNeeded();
        EXPECT_EQ(store->contains("vorn_vezaz_save_v1"), c.legacyKept) << c.name;
        EXPECT_EQ(store->getString(SaveRepository::slotKey(0)), c.slot0After) << c.name;
        EXPECT_EQ(store->getInt("vorn_vezaz_active_slot"), c.activeAfter) << c.name;
    }
}

namespace {

// Collects what is told on standard error for the length of a test.
class CapturedWarnings {
public:
    // The sink holds a pointer to this object, so it must be replaced before the object goes away.
    // installSink hands back the previous sink, which the destructor puts in again.
    CapturedWarnings() {
        _old = diagnostics::installSink([this](diagnostics::Area area, std::string_view text) {
            lines.push_back(std::string(diagnostics::areaName(area)) + ": " + std::string(text));
        });
    }
    ~CapturedWarnings() { diagnostics::installSink(_old); }
    // A copy would not be the object the sink writes to, yet its destructor would still take the
    // sink out.
    CapturedWarnings(const CapturedWarnings&) = delete;
    CapturedWarnings& operator=(const CapturedWarnings&) = delete;
    std::vector<std::string> lines;

private:
    diagnostics::Sink _old;
};

// The game's reader refuses a score that is not a number; the repository only
// knows the shape and the version.
void refuseTextScores(const Json& doc) {
    // A validator refuses by throwing, and the exception's text turns up as the reason in the
    // warning. A document without a score passes.
    if (auto it = doc.find("score"); it != doc.end() && !it->is_number()) {
        throw std::runtime_error("Save document: \"score\" must be a number");
    }
}

}  // namespace

TEST_F(SaveRepositoryTest, ADamagedSlotIsToldOnceAndKeptAsideByteForByteBeforeItIsReplaced) {
    vorn::testing::SessionWorld world;
    auto session = world.session();
    const std::string good = R"({"version": 1, "score": 40})";
    struct Case {
        const char* name;
        std::string stored;
        const char* reason;  // part of the line on standard error
    };
    // Each case fails at a different stage: parsing, the outer shape, the validator, and the depth
    // limit. The last text has all its brackets closed, so it is refused for depth and not for
    // being cut short.
    const Case cases[] = {
        {"cut short", R"({"version": 1, "score": 3, "rooms": {"clea)", "does not parse"},
        {"wrong shape", R"([{"version": 1}])", "not a JSON object"},
        {"wrong type", R"({"version": 1, "score": "lots"})", "\"score\" must be a number"},
        // Past any real save, and deep enough to run the stack out of any reader that walks it.
        {"nested 100,000 deep", R"({"version": 1, "score": 3, "rooms": )" + std::string(100000, '[') +
                                    std::string(100000, ']') + "}",
         "nested deeper than 512 levels"},
    };
    for (const auto& c : cases) {
        store = std::make_shared<MemoryPreferenceStore>();
        put(0, good);
        put(2, c.stored);
        CapturedWarnings warnings;
        // One repository serves the whole case, because the validator is set on this object and a
        // fresh one from repo() would not have it.
        SaveRepository r(store, [this] { return now; });
        r.setValidator(refuseTextScores);

        const auto slots = r.listSlots();
        ASSERT_TRUE(slots[2].has_value()) << c.name;
        EXPECT_TRUE(slots[2]->damaged()) << c.name;
        EXPECT_FALSE(slots[0]->damaged()) << c.name;
        EXPECT_FALSE(slots[1].has_value()) << c.name;
        r.listSlots();  // the title reads the slots again and again
        // Two listings must give a single warning, or the title screen would repeat it with every
        // redraw.
        ASSERT_EQ(warnings.lines.size(), 1u) << c.name;
        // The message counts slots from one for the player while the key counts from zero, so slot
        // 2 is "save slot 3" with a key ending in 2.
        EXPECT_NE(warnings.lines[0].find("save: save slot 3 (vorn_vezaz_save_slot_2)"), std::string::npos)
            << warnings.lines[0];
        EXPECT_NE(warnings.lines[0].find(c.reason), std::string::npos) << warnings.lines[0];
        EXPECT_TRUE(store->keptAside().empty()) << c.name << ": only replacing it keeps a copy";

        // Replacing the damaged slot is what triggers the copy. An entry in keptAside() pairs a
        // name with the text; the name contains the player's slot number, and the latest warning
        // must mention it so that the copy can be found.
        r.saveSlot(2, *session);
        ASSERT_EQ(store->keptAside().size(), 1u) << c.name;
        EXPECT_EQ(store->keptAside()[0].second, c.stored) << c.name;
        EXPECT_NE(store->keptAside()[0].first.find("slot3"), std::string::npos) << store->keptAside()[0].first;
        EXPECT_NE(warnings.lines.back().find(store->keptAside()[0].first), std::string::npos) << warnings.lines.back();
        EXPECT_EQ(store->getString(SaveRepository::slotKey(0)), good) << c.name;
        EXPECT_FALSE(r.listSlots()[2]->damaged()) << c.name;
        // The slot now holds a good save, so overwriting it adds no second copy.
        r.saveSlot(2, *session);
        EXPECT_EQ(store->keptAside().size(), 1u) << c.name << ": the new journey is no damaged copy";
    }
}

TEST_F(SaveRepositoryTest, DeletingADamagedSlotKeepsItsCopyAndAGoodOrEmptySlotKeepsNone) {
    put(1, R"({"version": 1, "score": 1})");
    put(3, "{\"version\": 1, \"sco");
    CapturedWarnings warnings;
    SaveRepository r = repo();
    r.listSlots();
    // One good, one damaged and one empty slot are cleared in turn, and only the damaged one may
    // leave a copy.
    for (int slot : {1, 3, 5}) r.clearSlot(slot);
    ASSERT_EQ(store->keptAside().size(), 1u);
    EXPECT_EQ(store->keptAside()[0].second, "{\"version\": 1, \"sco");
    EXPECT_FALSE(store->contains(SaveRepository::slotKey(3)));
}

TEST_F(SaveRepositoryTest, ASlotTheGameRefusedOnLoadingIsDamagedFromThenOn) {
    vorn::testing::SessionWorld world;
    auto session = world.session();
    const std::string stored = R"({"version": 1, "score": "lots"})";
    put(6, stored);
    SaveRepository r = repo();
    EXPECT_FALSE(r.listSlots()[6]->damaged());  // no reader: the shape is fine
    // The repository has no validator here and would accept this text by its shape. The mark has
    // to last until the save below on the same object, otherwise the refused text would be
    // overwritten without a copy.
    const auto info = r.markDamaged(6, "Save document: \"score\" must be a number");
    EXPECT_TRUE(info.damaged());
    r.saveSlot(6, *session);
    ASSERT_EQ(store->keptAside().size(), 1u);
    EXPECT_EQ(store->keptAside()[0].second, stored);
}

TEST_F(SaveRepositoryTest, GoodAndEmptySlotsTellNothing) {
    vorn::testing::SessionWorld world;
    auto session = world.session();
    put(0, R"({"version": 1, "score": 4})");
    CapturedWarnings warnings;
    SaveRepository r(store, [this] { return now; });
    r.setValidator(refuseTextScores);
    r.listSlots();
    r.saveSlot(1, *session);
    r.clearSlot(0);
    // The text after << is evaluated only when the check fails, and then the list is not empty, so
    // front() has an element to return.
    EXPECT_TRUE(warnings.lines.empty()) << warnings.lines.front();
    EXPECT_TRUE(store->keptAside().empty());
}

// A game killed while it writes one slot (crash, power cut, kill -9) leaves the
// file whole, and a slot it was not writing exactly as it was.
TEST(SaveSlotsOnDisk, AKillDuringTheWriteOfOneSlotLeavesAnotherSlotByteForByte) {
    vorn::testing::TempFolder dir;
    // The long filler makes the save large enough that a partly written or shortened copy would
    // show in the comparison.
    const std::string intact = R"({"version": 1, "score": 77, "currentRoomId": "clearing", "note": ")" +
                               std::string(20000, 'k') + R"("})";
    {
        // The block closes this store before any writer opens the same folder.
        FilePreferenceStore store(dir.path());
        store.setString(SaveRepository::slotKey(5), intact);
    }
    vorn::testing::killWriterAtManyMoments(
        12,
        [&] {
            vorn::testing::SessionWorld world;
            auto session = world.session();
            SaveRepository slots(std::make_shared<FilePreferenceStore>(dir.path()));
            // The loop has no end of its own; the writer stops only by being killed. The score
            // changes each round so that successive saves differ, and odd and even rounds
            // alternate between WriteWhen::soon and WriteWhen::now, putting both ways of writing
            // under test.
            for (int i = 1;; ++i) {
                session->score = i;
                slots.saveSlot(2, *session, i % 2 ? WriteWhen::soon : WriteWhen::now);
            }
        },
        [&](int) {
            // A newly opened store sees just what reached the disk. The ASSERT lines leave only
            // this lambda when they fail, not the whole test.
            auto after = std::make_shared<FilePreferenceStore>(dir.path());
            ASSERT_FALSE(after->keptAside().has_value());
            EXPECT_EQ(after->getString(SaveRepository::slotKey(5)), intact);
            const auto listed = SaveRepository(after).listSlots();
            ASSERT_TRUE(listed[5].has_value());
            EXPECT_FALSE(listed[5]->damaged());
            // The slot being written is the last whole save or none yet, never a torn one.
            if (listed[2]) {
                EXPECT_FALSE(listed[2]->damaged());
            }
        });
}
