/*
 * Tests for turning a game session into a save document and back. A session from the shared world
 * is put into some state and written with toSaveJson, and the document is then inspected or loaded
 * into a second session with applySaveJson. Other tests skip the writing half and feed
 * hand-written JSON to the loader, to pin its defaults, its limits and the input it refuses. In
 * the loops each document gets a session of its own, so the effects of one do not reach the next.
 */
#include <gtest/gtest.h>

#include "domain/game_session.h"
#include "fixtures/session_world.h"

using namespace vorn;
using vorn::testing::SessionWorld;

namespace {
// Takes microseconds since the Unix epoch. The conversion compiles only where the system clock
// ticks in microseconds or finer, so no digit given here is lost before formatting.
std::chrono::system_clock::time_point at(long long micros) {
    return std::chrono::system_clock::time_point(std::chrono::microseconds(micros));
}
}  // namespace

TEST(SaveDocument, TimestampFormat) {
    EXPECT_EQ(isoUtcTimestamp(at(0)), "1970-01-01T00:00:00.000Z");
    // The fraction has three digits when the microseconds are a whole number of milliseconds
    // (123000 gives .123) and six otherwise (123456 gives .123456). A zero fraction still prints
    // as .000.
    EXPECT_EQ(isoUtcTimestamp(at(1781516542123000)), "2026-06-15T09:42:22.123Z");
    EXPECT_EQ(isoUtcTimestamp(at(1781516542123456)), "2026-06-15T09:42:22.123456Z");
}

TEST(SaveDocument, KeysInOrderAndRoundTrip) {
    SessionWorld w;
    auto s = w.session();
    // A fixed clock makes savedAt predictable, and sharing it with the second session below lets
    // the two documents match byte for byte.
    s->clock = [] { return at(1781516542000000); };
    s->setFlag("scp_079_unlocked");
    s->processCommand("west");
    s->processCommand("east");
    s->processCommand("east");
    // The north exit is added last, so finding it at the back after loading shows that exits keep
    // their insertion order rather than being sorted.
    s->room("meadow").exits.set(Direction::north, "cave_far");
    s->monster("wolf")->hp = 3;
    s->npcs.at("hermit").metBefore = true;
    s->gold = 77;
    s->playerSkillCharges = 1;

    const Json doc = s->toSaveJson();
    std::vector<std::string> keys;
    for (const auto& [k, v] : doc.items()) keys.push_back(k);
    // Comparing vectors checks the order of the keys as well as their presence, so a new or moved
    // key in the document has to be entered here at the same place.
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "version", "savedAt", "layersVisited", "currentRoomId", "previousRoomId", "turns", "score",
                        "gold", "playerHp", "playerMaxHp", "playerSkillChargeMax", "playerSkillCharges",
                        "playerAtkBonus", "playerDefBonus", "gameOver", "won", "siteWon", "ngCycle", "equippedBag",
                        "flags", "inventory", "companionList", "visitOrder", "companions", "rooms", "monsters",
                        "npcs"}));
    EXPECT_EQ(doc["layersVisited"], Json::parse(R"(["surface", "site"])"));
    EXPECT_EQ(doc["savedAt"], "2026-06-15T09:42:22.000Z");

    auto t = w.session(false);
    t->clock = s->clock;
    t->applySaveJson(doc);
    // Saving the loaded session again must give the same text. This covers every saved field at
    // once, including the order of keys inside nested objects.
    EXPECT_EQ(t->toSaveJson().dump(), doc.dump());
    EXPECT_EQ(t->currentRoomId, "meadow");
    EXPECT_EQ(t->room("meadow").exits.keys().back(), Direction::north);
}

TEST(SaveDocument, FightTimeCheckpointAndLegacyCombatKey) {
    SessionWorld w;
    auto s = w.session();
    s->currentRoomId = "cave_dark";
    s->previousRoomId = "forest_entrance";
    s->inCombat = true;
    s->combatCheckpointRoomId = "forest_entrance";
    s->combatCheckpointHp = 55;
    s->combatCheckpointCompanionHp = OrderedMap<std::string, int>{{"ayla", 33}};
    // The live values (10 and 1) differ from the checkpoint values (55 and 33), so the
    // expectations below can only pass if a save made in a fight takes the checkpoint.
    s->playerHp = 10;
    s->companions.at("ayla").hp = 1;
    Json doc = s->toSaveJson();
    EXPECT_EQ(doc["currentRoomId"], "forest_entrance");
    EXPECT_EQ(doc["playerHp"], 55);
    EXPECT_EQ(doc["companions"]["ayla"]["hp"], 33);

    auto t = w.session(false);
    Json legacy = doc;
    // A document may name the fight's own room and carry an inCombat key. Loading it must put the
    // player in forest_entrance, not cave_dark, and leave no fight running.
    legacy["currentRoomId"] = "cave_dark";
    legacy["inCombat"] = true;
    t->applySaveJson(legacy);
    EXPECT_EQ(t->currentRoomId, "forest_entrance");
    EXPECT_FALSE(t->fightInProgress());
}

TEST(SaveDocument, MinimalDocumentDefaultsAndClamps) {
    SessionWorld w;
    auto s = w.session(false);
    s->applySaveJson(Json::parse(R"({"version": 1, "currentRoomId": "meadow", "turns": 12.9,
        "playerSkillChargeMax": 150, "playerSkillCharges": 500})"));
    // Fractions are cut, not rounded, so 12.9 becomes 12. The charge maximum is limited first, 150
    // to 99, and the charges then end at that maximum, 500 to 99.
    EXPECT_EQ(s->turns, 12);
    EXPECT_EQ(s->score, 0);
    EXPECT_EQ(s->gold, 0);
    EXPECT_EQ(s->playerHp, 60);
    EXPECT_EQ(s->playerSkillChargeMax, 99);
    EXPECT_EQ(s->playerSkillCharges, 99);
    EXPECT_EQ(s->equippedBag, "bag_starter");
    EXPECT_TRUE(s->visitOrder.empty());
    EXPECT_EQ(s->room("forest_entrance").exits.size(), 5u);  // rooms not listed keep their fresh state

    for (const char* bad : {R"({"version": 2, "currentRoomId": "meadow"})", R"({"currentRoomId": "meadow"})"}) {
        try {
            w.session(false)->applySaveJson(Json::parse(bad));
            FAIL() << bad;
        } catch (const SaveFormatError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Unsupported save version: ", 0), 0u);
            // Picks the version text expected in the message: only the first document contains a
            // 2, and the one with no version at all is reported as null.
            EXPECT_NE(std::string(e.what()).find(std::string(bad).find("2") != std::string::npos ? "2" : "null"),
                      std::string::npos);
        }
    }
}

TEST(SaveDocument, HostileDocumentsLeaveAConsistentSession) {
    struct Case {
        const char* label;
        const char* doc;
        bool throws;
    };
    const Case cases[] = {
        {"unknown rooms", R"({"version":1,"currentRoomId":"gone","previousRoomId":"also_gone"})", false},
        {"unknown room, valid previous", R"({"version":1,"currentRoomId":"gone","previousRoomId":"meadow"})", false},
        {"exit to nowhere", R"({"version":1,"currentRoomId":"meadow","rooms":{"meadow":{"exits":{"N":"void","south ":"forest_entrance","sideways":"meadow"}}}})", false},
        {"bad counts and items", R"({"version":1,"currentRoomId":"meadow","inventory":{"coin":-3,"lantern":0,"nope":4,"big_sword":7,"bread":5000}})", false},
        {"huge numbers", R"({"version":1,"currentRoomId":"meadow","score":1e300,"gold":-1e300,"playerHp":99999999999,"playerMaxHp":-5,"turns":18446744073709551615})", false},
        {"negative companion maximum", R"({"version":1,"currentRoomId":"meadow","companions":{"ayla":{"skillChargeMax":-4,"skillCharges":2}}})", false},
        {"recruited npc stays with the party", R"({"version":1,"currentRoomId":"meadow","companionList":["ayla"],"companions":{"ayla":{"recruited":true}}})", false},
        {"wrong kind", R"({"version":1,"currentRoomId":"meadow","gold":"lots"})", true},
        {"inventory not object", R"({"version":1,"currentRoomId":"meadow","inventory":[1,2]})", true},
        {"room id not text", R"({"version":1,"currentRoomId":5})", true},
        {"not an object", R"([1])", true},
    };
    SessionWorld w;
    // Cases marked as throwing need only raise SaveFormatError. The others must load and then
    // satisfy the same invariants, whatever the document said.
    for (const auto& c : cases) {
        auto s = w.session(false);
        if (c.throws) {
            EXPECT_THROW(s->applySaveJson(Json::parse(c.doc)), SaveFormatError) << c.label;
            continue;
        }
        ASSERT_NO_THROW(s->applySaveJson(Json::parse(c.doc))) << c.label;
        EXPECT_TRUE(s->rooms.contains(s->currentRoomId)) << c.label;
        if (s->previousRoomId) {
            EXPECT_TRUE(s->rooms.contains(*s->previousRoomId)) << c.label;
        }
        for (const auto& [id, r] : s->rooms) {
            for (const auto& [dir, target] : r.exits) EXPECT_TRUE(s->rooms.contains(target)) << c.label;
        }
        for (const auto& [id, count] : s->inventory) {
            // Has to be an ASSERT, since the item pointer is dereferenced two lines further down.
            ASSERT_NE(s->item(id), nullptr) << c.label;
            EXPECT_GE(count, 1) << c.label;
            EXPECT_LE(count, s->item(id)->stackable() ? 999 : 1) << c.label;
        }
        EXPECT_GE(s->playerMaxHp, 1) << c.label;
        EXPECT_LE(s->playerHp, s->playerMaxHp) << c.label;
        for (const auto& [id, comp] : s->companions) {
            EXPECT_GE(comp.skillCharges, 0) << c.label;
            EXPECT_LE(comp.skillCharges, comp.skillChargeMax) << c.label;
        }
        EXPECT_NO_THROW(s->processCommand("look")) << c.label;
    }
    // The loop checks only general invariants, so the exact repairs are pinned here, such as
    // falling back to the previous room when the current one is unknown.
    auto s = w.session(false);
    s->applySaveJson(Json::parse(R"({"version":1,"currentRoomId":"gone","previousRoomId":"meadow"})"));
    EXPECT_EQ(s->currentRoomId, "meadow");
    s = w.session(false);
    s->applySaveJson(Json::parse(R"({"version":1,"currentRoomId":"meadow","companionList":["ayla"]})"));
    EXPECT_FALSE(s->room("meadow").npcId);
    s = w.session(false);
    s->applySaveJson(Json::parse(R"({"version":1,"currentRoomId":"meadow","rooms":{"meadow":{"exits":{"N":"void","south ":"forest_entrance","sideways":"meadow"}}}})"));
    // Of three exits one survives: void is not a room, sideways is not a direction, and "south "
    // is accepted despite its trailing space.
    EXPECT_EQ(s->room("meadow").exits.keys(), std::vector<Direction>{Direction::south});
    s = w.session(false);
    s->applySaveJson(Json::parse(R"({"version":1,"currentRoomId":"meadow","inventory":{"coin":-3,"big_sword":7,"bread":5000}})"));
    EXPECT_EQ(s->inventory.at("big_sword"), 1);
    EXPECT_EQ(s->inventory.at("bread"), 999);
    EXPECT_FALSE(s->hasItem("coin"));
}
