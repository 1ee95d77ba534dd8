// What the shipped world says is true of the moment it is shown in, in every
// language: the cave mouth's black passage, the elder's promise, the sister's gift.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "domain/game_session.h"
#include "shipped_assets.h"

using namespace vorn;
using namespace vorn::content;

namespace {

std::unique_ptr<GameSession> newGame(const std::string& tag) {
    return GameSession::fromDefinition(loadWorld(tag), loadMessages(tag), false);
}

bool shows(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Stands the player before the character and talks.
CommandResult talkTo(GameSession& s, const std::string& npcId) {
    for (const auto& [id, room] : s.rooms) {
        if (room.npcId == npcId) s.currentRoomId = id;
    }
    EXPECT_EQ(s.room(s.currentRoomId).npcId, npcId);
    return s.processCommand("talk");
}

// The beat that hands over this item, or none.
const DialogueBeat* beatGiving(const DialogueResult& d, const std::string& itemId) {
    for (const auto& beat : d.beats) {
        for (const auto& r : beat.rewards) {
            if (r.itemId == itemId) return &beat;
        }
    }
    return nullptr;
}

}  // namespace

class ShippedLines : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (!hasWorldOverlay(GetParam())) GTEST_SKIP() << "no world overlay for " << GetParam();
    }
};

TEST_P(ShippedLines, CaveMouthCallsTheWestPassageBlackOnlyWithoutALight) {
    // The line's place among the room's parts, found by its English text.
    const auto english = newGame("en_US");
    const auto& englishParts = *english->room("cave_entrance").descParts;
    std::size_t at = englishParts.size();
    for (std::size_t i = 0; i < englishParts.size(); ++i) {
        if (englishParts[i].text.starts_with("Without a light")) at = i;
    }
    ASSERT_LT(at, englishParts.size());

    struct Case {
        const char* name;
        std::function<void(GameSession&)> carry;
        bool black;
    };
    const Case cases[] = {
        {"nothing that gives light", [](GameSession&) {}, true},
        {"an oil lantern", [](GameSession& s) { s.invAdd("lantern"); }, false},
        {"the site flashlight", [](GameSession& s) { s.invAdd("site_flashlight"); }, false},
        {"Orin, whose staff lights any dark",
         [](GameSession& s) {
             s.companions.at("orin").recruited = true;
             s.companionList.push_back("orin");
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = newGame(GetParam());
        const std::string line = s->room("cave_entrance").descParts->at(at).text;
        ASSERT_FALSE(line.empty());
        c.carry(*s);
        ASSERT_EQ(s->hasLight(), !c.black);
        const std::string shown = s->roomDescription("cave_entrance");
        EXPECT_EQ(shows(shown, line), c.black) << shown;
    }
}

TEST_P(ShippedLines, ElderPromisesOnlyAfterHeHasAskedForThePelt) {
    const std::string tag = GetParam();
    const auto m = loadMessages(tag);
    const std::string ring = newGame(tag)->items.at("health_ring").name;

    // The pelt in hand at the first meeting: he never asked, so he promised nothing.
    auto first = newGame(tag);
    first->invAdd("wolf_pelt");
    const auto met = talkTo(*first, "village_elder");
    const DialogueBeat* reward = beatGiving(*met.dialogue, "health_ring");
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(reward->text, m->talkQuestSubmitRewardUnasked(ring));
    EXPECT_TRUE(shows(met.message, reward->text)) << met.message;

    // Asked first, then brought: now he keeps his promise.
    auto later = newGame(tag);
    const auto asked = talkTo(*later, "village_elder");
    EXPECT_TRUE(shows(asked.message, later->npcs.at("village_elder").dialogs.at("quest"))) << asked.message;
    later->invAdd("wolf_pelt");
    const auto brought = talkTo(*later, "village_elder");
    reward = beatGiving(*brought.dialogue, "health_ring");
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(reward->text, m->msg("talk_quest_submit_reward", {{"item", ring}}));
}

TEST_P(ShippedLines, SisterAmarasPotionIsSaidInTheLog) {
    auto s = newGame(GetParam());
    const std::string* gift = s->npcs.at("sister_amara").dialogs.find("gift");
    ASSERT_NE(gift, nullptr) << "Sister Amara has no line for her gift";
    ASSERT_FALSE(gift->empty());

    const auto talk = talkTo(*s, "sister_amara");
    const DialogueBeat* giving = beatGiving(*talk.dialogue, "lesser_potion");
    ASSERT_NE(giving, nullptr);
    EXPECT_EQ(giving->text, *gift);
    EXPECT_TRUE(shows(talk.message, *gift)) << talk.message;
    EXPECT_TRUE(s->hasItem("lesser_potion"));

    // With one of her potions already in the bag she gives none and says nothing of one.
    auto stocked = newGame(GetParam());
    stocked->invAdd("lesser_potion");
    const auto kept = talkTo(*stocked, "sister_amara");
    EXPECT_EQ(beatGiving(*kept.dialogue, "lesser_potion"), nullptr);
    EXPECT_FALSE(shows(kept.message, *gift)) << kept.message;
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, ShippedLines, ::testing::ValuesIn(allLanguageTags()),
                         [](const auto& info) { return info.param; });
