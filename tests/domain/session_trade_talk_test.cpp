// Shops, the healer, recruiting, the party, and talks with their gifts, quests and
// scripted characters.
#include <gtest/gtest.h>

#include "domain/session_fixture.h"

using namespace vorn;
using namespace vorn::testing;

namespace {

TestWorld tradeWorld() {
    TestWorld w;
    // Mara's list starts with phantom, which no item defines, so it tests hidden goods. Her prices
    // stand in that list and are independent of the item's value: the loaf is worth 7 but costs 4.
    // She does not buy the quest type, which makes the seal unsellable, while the rag names no
    // type at all and is still accepted.
    w.item(R"({"id": "loaf", "name": "Bread", "type": "food", "value": 7})")
        .item(R"({"id": "sword", "name": "Sword", "type": "weapon", "value": 3})")
        .item(R"({"id": "rag", "name": "Rag", "value": 0})")
        .item(R"({"id": "seal", "name": "Seal", "type": "quest", "value": 50})")
        .item(R"({"id": "vial", "name": "Fiole d’acide", "type": "treasure", "value": 9})")
        .npc(R"({"id": "mara", "name": "Mara", "type": "merchant",
                 "trade_items": [["phantom", 1], ["loaf", 4], ["sword", 12]],
                 "buys_types": ["food", "weapon", "treasure"]})")
        .npc(R"({"id": "smith", "name": "Smith", "type": "blacksmith"})")
        .npc(R"({"id": "hermit", "name": "Hermit"})")
        .npc(R"({"id": "sister", "name": "Sister", "type": "healer"})")
        .npc(R"({"id": "lia", "name": "Lia", "companion_id": "lia_c"})")
        .npc(R"({"id": "kai", "name": "Kai", "companion_id": "kai_c"})")
        .companion(R"({"id": "lia_c", "name": "Lia the Bold", "npc_id": "lia", "role": "warrior",
                       "recruit_item": "seal", "ability_desc": "hold the line"})")
        .companion(R"({"id": "kai_c", "name": "Kai", "npc_id": "kai", "role": "mage", "hp": 30,
                       "recruit_msg": "Kai grins.", "ability_desc": "burn"})")
        .room(R"({"id": "shop", "name": "Shop", "npc_id": "mara"})")
        .room(R"({"id": "forge", "name": "Forge", "npc_id": "smith"})")
        .room(R"({"id": "hut", "name": "Hut", "npc_id": "hermit"})")
        .room(R"({"id": "temple", "name": "Temple", "npc_id": "sister"})")
        .room(R"({"id": "camp", "name": "Camp", "npc_id": "lia"})")
        .room(R"({"id": "tent", "name": "Tent", "npc_id": "kai"})");
    return w;
}

// Gives a value only when the gold change is the sole event. No event, another type or a second
// event all yield nullopt, so callers that expect a refusal must also check that the event list is
// empty.
std::optional<int> goldDelta(const CommandResult& r) {
    if (r.events.size() != 1 || r.events[0].type != GameEventType::goldChanged) return std::nullopt;
    return r.events[0].goldDelta;
}

}  // namespace

TEST(Trade, ListingHidesUndefinedGoodsButKeepsTheirNumbers) {
    auto s = tradeWorld().session();
    EXPECT_EQ(s->processCommand("trade").message, "trade_no_merchant");
    // Setting the room directly skips the movement rules and the points for a first visit, which
    // keeps gold and score predictable.
    s->currentRoomId = "shop";
    // The hidden phantom keeps number 1, so bread stays 2 and the sword 3. The buy command counts
    // the same way; renumbering the listing alone would sell the wrong item.
    EXPECT_EQ(s->processCommand("trade").message, "\nMara sells:\n  (2) Bread —— 4 g\n  (3) Sword —— 12 g\nyou have 30");
    s->currentRoomId = "forge";  // a blacksmith with nothing to sell is no trader
    EXPECT_EQ(s->processCommand("trade").message, "Smith sells nothing");
    EXPECT_EQ(s->processCommand("buy 1").message, "Smith does not sell");
    EXPECT_EQ(s->processCommand("sell 1").message, "Smith does not buy");
}

TEST(Trade, BuyByNumberAndWholeNameNeverChargesForNothing) {
    auto s = tradeWorld().session();
    s->currentRoomId = "shop";
    struct Step {
        const char* command;
        std::string message;
        std::optional<int> delta;
        int goldAfter;
    };
    // The rows share one session and depend on each other: gold runs 30, 26, 22, 18, 6, 2. Adding
    // or moving a purchase changes the expected gold of every row after it.
    const Step steps[] = {
        {"buy", "buy_what", std::nullopt, 30},
        {"buy 1", "buy_no_goods", std::nullopt, 30},
        {"buy 2", "bought Bread for 4", -4, 26},  // numbered past the hidden entry
        {"buy 0", "no 0 for sale", std::nullopt, 26},
        {"buy 9", "no 9 for sale", std::nullopt, 26},
        // Never a guess at a fragment: the one name it is part of is named, several are listed.
        {"buy bre", "whole name to buy Bread", std::nullopt, 26},
        {"buy r", "which: Bread + Sword for sale", std::nullopt, 26},
        {"buy Bread", "bought Bread for 4", -4, 22},
        {"buy loaf", "bought Bread for 4", -4, 18},
        {"buy Sword", "bought Sword for 12", -12, 6},
        {"buy Sword", "already have Sword", std::nullopt, 6},  // held once: refused before paying
        {"buy 2", "bought Bread for 4", -4, 2},
        {"buy 2", "need 4, have 2", std::nullopt, 2},
    };
    for (const auto& st : steps) {
        auto r = s->processCommand(st.command);
        EXPECT_EQ(r.message, st.message) << st.command;
        EXPECT_EQ(goldDelta(r), st.delta) << st.command;
        // goldDelta also returns nullopt for unexpected events, so a refusal has to be checked for
        // silence separately.
        if (!st.delta) {
            EXPECT_TRUE(r.events.empty()) << st.command;
        }
        EXPECT_EQ(s->gold, st.goldAfter) << st.command;
    }
    // Four purchases of bread succeeded, by number, by name and by id, and the refused ones added
    // nothing.
    EXPECT_EQ(countOf(*s, "loaf"), 4);
    EXPECT_EQ(countOf(*s, "sword"), 1);

    // There is plenty of gold here, so the refusal comes from the full stack alone. Charging first
    // would take 4 gold for a loaf that cannot be added.
    s->gold = 100;
    s->inventory.set("loaf", GameSession::kStackLimit);
    EXPECT_EQ(s->processCommand("buy Bread").message, "already have Bread");
    EXPECT_EQ(s->gold, 100);
    // Buying earns no score.
    EXPECT_EQ(s->score, 0);
}

TEST(Trade, SellPricesAndRefusals) {
    auto s = tradeWorld().session();
    s->currentRoomId = "shop";
    // The order of these adds sets the numbers used below: loaf 1, sword 2, rag 3, seal 4, vial 5.
    for (const char* id : {"loaf", "sword", "rag", "seal", "vial"}) s->invAdd(id);
    struct Step {
        const char* command;
        std::string message;
        std::optional<int> delta;
    };
    // The price is half the value rounded down, but at least 2: 7 gives 3, 9 gives 4, while 3 and
    // 0 both give 2. Each sale shifts the numbers, so once the bread is gone, 1 means the sword.
    const Step steps[] = {
        {"sell", "sell_what", std::nullopt},
        {"sell brea", "whole name to sell Bread", std::nullopt},  // carried, so never "no such thing"
        {"sell s", "which: Sword + Seal to sell", std::nullopt},
        {"sell wheat", "no wheat to sell", std::nullopt},
        {"sell Seal", "sell_refused", std::nullopt},  // quest items are not bought here
        {"sell 4", "sell_refused", std::nullopt},
        {"sell Bread", "sold Bread for 3", 3},  // value 7
        {"sell 1", "sold Sword for 2", 2},      // value 3
        {"sell rag", "sold Rag for 2", 2},      // worthless still fetches 2
        {"sell fiole d'acide", "sold Fiole d’acide for 4", 4},  // the keyboard's apostrophe names it whole
    };
    for (const auto& st : steps) {
        auto r = s->processCommand(st.command);
        EXPECT_EQ(r.message, st.message) << st.command;
        EXPECT_EQ(goldDelta(r), st.delta) << st.command;
    }
    // The starting 30 plus 3, 2, 2 and 4 from the four sales; the refusals changed nothing.
    EXPECT_EQ(s->gold, 41);
    EXPECT_EQ(s->inventory.keys(), std::vector<std::string>{"seal"});
    // The seal is still carried, so this answer is about the hermit, who does not buy, and not
    // about the item.
    s->currentRoomId = "hut";
    EXPECT_EQ(s->processCommand("sell Seal").message, "Hermit does not buy");
}

TEST(Heal, ChargesTheFullRollEvenAtFullHealth) {
    auto s = tradeWorld().session();
    EXPECT_EQ(s->processCommand("heal").message, "heal_no_healer");
    s->currentRoomId = "shop";
    EXPECT_EQ(s->processCommand("heal").message, "Mara cannot heal");
    s->currentRoomId = "temple";
    // The queued values count from 0 and each die adds 1, hence 3 + 4 + 5 = 12. At 60 of 60 hit
    // points nothing can be gained, yet the message names the full roll and the 10 gold are still
    // taken.
    dice(*s).ints = {2, 3, 4};  // 3 + 4 + 5
    auto full = s->processCommand("heal");
    EXPECT_EQ(full.message, "Sister healed 12 for 10");
    EXPECT_EQ(goldDelta(full), -10);
    EXPECT_EQ(s->playerHp, 60);
    s->playerHp = 40;
    // Three sixes make 18, and 40 + 18 = 58 stays below the maximum, so here the whole roll is
    // really gained.
    dice(*s).ints = {5, 5, 5};
    EXPECT_EQ(s->processCommand("heal").message, "Sister healed 18 for 10");
    EXPECT_EQ(s->playerHp, 58);
    // One gold short: the healer refuses, emits no event and takes nothing, with no partial
    // healing for the remainder.
    s->gold = 9;
    auto poor = s->processCommand("heal");
    EXPECT_EQ(poor.message, "healing costs 10");
    EXPECT_TRUE(poor.events.empty());
    EXPECT_EQ(s->gold, 9);
}

TEST(Recruit, PriceDepartureAndPartyOrder) {
    auto s = tradeWorld().session();
    EXPECT_EQ(s->processCommand("recruit").message, "recruit_no_npc");
    EXPECT_EQ(s->processCommand("party").message, "party_empty");
    s->currentRoomId = "hut";
    EXPECT_EQ(s->processCommand("recruit").message, "Hermit refuses");
    s->currentRoomId = "camp";
    // Without the wanted item the answer names it and Lia stays in her room, so the same command
    // can succeed later.
    EXPECT_EQ(s->processCommand("recruit").message, "Lia wants Seal");
    s->invAdd("seal");
    EXPECT_EQ(s->processCommand("recruit").message, "Lia the Bold joins: companion_recruit_default");
    // The item is the price and is used up by recruiting.
    EXPECT_FALSE(s->hasItem("seal"));
    EXPECT_TRUE(s->companions.at("lia_c").recruited);
    EXPECT_EQ(s->score, 20);
    // The recruit leaves the room, so trade, talk, heal and recruit must all answer there as if
    // nobody had ever stood in it.
    EXPECT_FALSE(s->room("camp").npcId.has_value());
    const std::pair<const char*, const char*> gone[] = {
        {"recruit", "recruit_no_npc"}, {"talk", "talk_no_npc"}, {"trade", "trade_no_merchant"}, {"heal", "heal_no_healer"}};
    for (const auto& [verb, answer] : gone) EXPECT_EQ(s->processCommand(verb).message, answer) << verb;
    s->currentRoomId = "tent";
    // Recruiting normally removes the character from the room, so the flag is set by hand to reach
    // the answer for someone who joined but is still standing there.
    s->companions.at("kai_c").recruited = true;
    EXPECT_EQ(s->processCommand("recruit").message, "Kai already joined");
    s->companions.at("kai_c").recruited = false;
    EXPECT_EQ(s->processCommand("recruit").message, "Kai joins: Kai grins.");
    // Members are listed in the order they joined. Lia's definition gives no hit points, so her 50
    // is the default, while Kai's 30 comes from his own data. Kai's defence is negative and must
    // be printed with its sign.
    EXPECT_EQ(s->processCommand("companions").message,
              "party_header\n"
              "Lia the Bold fighter 50/50\natk 3 def 2\ncan hold the line\n"
              "Kai caster 30/30\natk 5 def -1\ncan burn");
}

// ---------------------------------------------------------------------------------------
// Talk

namespace {

// Each character waits in a room of its own named after it.
TestWorld talkWorld() {
    TestWorld w;
    w.item(R"({"id": "fish", "name": "Fish", "type": "food"})")
        .item(R"({"id": "seal", "name": "Seal", "type": "quest"})")
        .item(R"({"id": "sword", "name": "Sword", "type": "weapon"})")
        .item(R"({"id": "site_ration", "name": "Ration", "type": "food"})")
        .item(R"({"id": "keycard_lvl3", "name": "Keycard", "type": "key"})")
        .item(R"({"id": "magic_herb", "name": "Herb", "type": "material"})");
    // Each entry sets up one branch of a talk. Some ids, such as scp_079, dr_ellis and
    // village_elder, have scripted behaviour tied to them, so renaming one would turn off what its
    // test checks. The items unicorn and phantom are left undefined on purpose.
    const char* npcs[] = {
        R"({"id": "ona", "name": "Ona", "title": "the Wise", "desc": "An old woman.", "emoji": "👵",
            "portrait": "ona.png", "give_item": "fish", "dialogs": {"greet": "Welcome.", "extra": "Again?"}})",
        R"({"id": "bard", "name": "Bard", "dialogs": {"farewell": "Bye."}})",
        R"({"id": "mute", "name": "Mute", "dialogs": {"greet": "   "}})",
        R"({"id": "quester", "name": "Quester", "quest_item": "seal", "quest_reward": "sword", "quest_score": 40,
            "dialogs": {"quest": "Find the seal."}})",
        R"({"id": "asker", "name": "Asker", "quest_item": "seal"})",
        R"({"id": "rewarder", "name": "Rewarder", "quest_item": "seal", "quest_reward": "sword"})",
        R"({"id": "giver", "name": "Giver", "give_item": "fish",
            "dialogs": {"greet": "If you have no fish, take one.", "gift": "Here, a fish."}})",
        R"({"id": "dreamer", "name": "Dreamer", "quest_item": "unicorn"})",
        R"({"id": "thanker", "name": "Thanker", "quest_item": "seal"})",
        R"({"id": "promiser", "name": "Promiser", "quest_item": "seal", "quest_reward": "phantom"})",
        R"({"id": "scp_079", "name": "Old AI", "quest_item": "seal"})",
        R"({"id": "dr_ellis", "name": "Ellis", "quest_item": "seal"})",
        R"({"id": "wandering_merchant", "name": "Peddler", "type": "merchant"})",
        R"({"id": "village_elder", "name": "Elder"})",
        R"({"id": "hunter", "name": "Hunter", "quest_item": "seal"})",
        R"({"id": "medic", "name": "Medic", "type": "healer"})",
    };
    for (const char* n : npcs) {
        w.npc(n);
        // The id is read back from the definition so that the room name always agrees with the one
        // talkTo builds. A new character needs just its entry in the list above.
        const std::string id = Json::parse(n)["id"];
        w.rooms.push_back(Json{{"id", "at_" + id}, {"name", "Room"}, {"npc_id", id}});
    }
    return w;
}

// Drops speaker, portrait and rewards, so a comparison pins the number, order and wording of the
// beats; rewards are checked separately where they matter.
std::vector<std::string> beatTexts(const DialogueResult& d) {
    std::vector<std::string> out;
    for (const auto& b : d.beats) out.push_back(b.text);
    return out;
}

CommandResult talkTo(GameSession& s, const std::string& npc) {
    // The player is placed in the room without walking there, so no first-visit points are added
    // and the scores below come from the talks alone.
    s.currentRoomId = "at_" + npc;
    return s.processCommand("talk");
}

using Texts = std::vector<std::string>;

}  // namespace

TEST(Talk, FirstTalkGiftThenRepeatLine) {
    auto s = talkWorld().session();
    auto first = talkTo(*s, "ona");
    // Stops the test here if there is no dialogue, since the next line dereferences the optional.
    ASSERT_TRUE(first.dialogue);
    const DialogueResult& d = *first.dialogue;
    EXPECT_EQ(d.npcId, "ona");
    EXPECT_EQ(d.emoji, "👵");
    ASSERT_EQ(d.beats.size(), 2u);
    // The description is a narration beat, marked by the last field. The log below therefore
    // prints it with a star instead of as quoted speech.
    EXPECT_EQ(d.beats[0], (DialogueBeat{"Ona", "An old woman.", "ona.png", "👵", {}, true}));
    // Ona has no gift line of her own, so the fish is attached to the greeting. It is reported
    // through the beat and not through an event.
    EXPECT_EQ(d.beats[1], (DialogueBeat{"Ona", "Welcome.", "ona.png", "👵", {DialogueReward{"fish", std::nullopt}}, false}));
    EXPECT_EQ(first.message, "== Ona the Wise ==\n* An old woman.\nOna: 'Welcome.'");
    EXPECT_TRUE(first.events.empty());
    EXPECT_EQ(countOf(*s, "fish"), 1);
    // A gift that is really handed over is worth 5 points.
    EXPECT_EQ(s->score, 5);

    s->invRemove("fish");  // the gift is offered at the first talk only
    auto again = talkTo(*s, "ona");
    // Later talks still open with the description but use the extra line in place of the greeting.
    EXPECT_EQ(beatTexts(*again.dialogue), (Texts{"An old woman.", "Again?"}));
    EXPECT_TRUE(again.dialogue->beats[1].rewards.empty());
    EXPECT_FALSE(s->hasItem("fish"));
    EXPECT_EQ(s->score, 5);
}

TEST(Talk, GiftAlreadyHeldAndLineFallbacks) {
    auto s = talkWorld().session();
    s->invAdd("fish");
    auto r = talkTo(*s, "ona");
    // An item already held is not given a second time, and neither the reward nor the 5 points
    // appear.
    EXPECT_TRUE(r.dialogue->beats[1].rewards.empty());
    EXPECT_EQ(countOf(*s, "fish"), 1);
    EXPECT_EQ(s->score, 0);

    // The bard defines nothing but a farewell, so the first talk falls back to the default
    // greeting and the second uses the farewell in place of the absent extra line.
    EXPECT_EQ(beatTexts(*talkTo(*s, "bard").dialogue), (Texts{"talk_greet_default"}));
    EXPECT_EQ(beatTexts(*talkTo(*s, "bard").dialogue), (Texts{"Bye."}));
    // The first talk is made just to get past the greeting. The asker has neither extra nor
    // farewell line, so the second uses the default, and the unmet quest is asked for again.
    talkTo(*s, "asker");
    EXPECT_EQ(beatTexts(*talkTo(*s, "asker").dialogue), (Texts{"talk_extra_default", "bring me Seal"}));
}

TEST(Talk, LogLeavesOutBlankBeatsTheDialogueKeeps) {
    auto s = talkWorld().session();
    auto r = talkTo(*s, "mute");
    EXPECT_EQ(beatTexts(*r.dialogue), (Texts{"   "}));
    // The double space comes from the empty title, which the header still leaves room for.
    EXPECT_EQ(r.message, "== Mute  ==");
    // Built by hand because no character has the id ghost. The log still prints the beat, with the
    // blanks around its text trimmed.
    DialogueResult padded{"ghost", "", {DialogueBeat{"Ghost", "  Boo  ", "", "", {}, false}}};
    EXPECT_EQ(s->formatDialogueLog(padded), "Ghost: 'Boo'");  // no header: no such character
}

TEST(Talk, QuestAskAndHandIn) {
    struct Case {
        const char* npc;
        bool holdsSeal;
        Texts beats;
        std::vector<DialogueReward> lastRewards;
        int score;
    };
    // Asking is worth nothing. Handing in gives the character's own quest score, 40 for the
    // quester, or 30 when none is set. A reward that no item defines falls back to plain thanks,
    // so the promiser ends like the thanker.
    const Case cases[] = {
        {"quester", false, {"talk_greet_default", "Find the seal."}, {}, 0},
        {"asker", false, {"talk_greet_default", "bring me Seal"}, {}, 0},
        {"dreamer", false, {"talk_greet_default"}, {}, 0},  // an undefined quest item is never asked for
        {"quester", true, {"talk_greet_default", "have it already? take Sword"},
         {DialogueReward{"sword", std::nullopt}}, 40},
        {"thanker", true, {"talk_greet_default", "Thanker thanks you"}, {}, 30},
        {"promiser", true, {"talk_greet_default", "Promiser thanks you"}, {}, 30},  // reward not in the world
        {"scp_079", true, {"talk_greet_default", "Old AI thanks you", "talk_scp079_unlock"}, {}, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.npc) + (c.holdsSeal ? " with seal" : ""));
        auto s = talkWorld().session();
        if (c.holdsSeal) s->invAdd("seal");
        auto r = talkTo(*s, c.npc);
        EXPECT_EQ(beatTexts(*r.dialogue), c.beats);
        EXPECT_EQ(r.dialogue->beats.back().rewards, c.lastRewards);
        EXPECT_EQ(s->score, c.score);
        // The quest is marked done by the hand-in and not by the ask; otherwise a player who came
        // without the seal could never deliver it.
        EXPECT_EQ(s->npcs.at(c.npc).questDone, c.holdsSeal);
        // The seal must be gone after the hand-in; the cases without one skip this check.
        EXPECT_FALSE(s->hasItem("seal") && c.holdsSeal);
        EXPECT_FALSE(s->hasItem("phantom"));
        // Of these characters only scp_079 sets this flag, the one that opens the way west in the
        // movement tests.
        EXPECT_EQ(s->hasFlag("scp_079_unlocked"), std::string(c.npc) == "scp_079");
        // One beat remains, the greeting, which also shows that the extra unlock line of scp_079
        // is not repeated.
        if (c.holdsSeal) {  // handed in once: the next talk has no quest beat
            EXPECT_EQ(talkTo(*s, c.npc).dialogue->beats.size(), 1u);
        }
    }
}

// A reward comes "as promised" only when an earlier talk asked for the item in the
// character's own words, which name the reward; the default ask promises nothing,
// and a hand-in at the first meeting follows no ask at all.
TEST(Talk, RewardIsPromisedOnlyAfterAnAskThatPromisedIt) {
    struct Case {
        const char* npc;
        bool askedBefore;
        const char* line;
    };
    // The quester has a quest line of its own and the rewarder does not. Both have asked before in
    // the last two rows, so the difference in wording comes from that line alone.
    const Case cases[] = {
        {"quester", false, "have it already? take Sword"},
        {"quester", true, "take Sword"},
        {"rewarder", true, "have it already? take Sword"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.npc) + (c.askedBefore ? " after an ask" : " at the first meeting"));
        auto s = talkWorld().session();
        if (c.askedBefore) {
            // This call is the earlier ask itself and not just a check: it must run before the
            // seal is added, or it would already be the hand-in.
            ASSERT_EQ(talkTo(*s, c.npc).dialogue->beats.size(), 2u);  // greeting and ask
        }
        s->invAdd("seal");
        auto r = talkTo(*s, c.npc);
        const DialogueBeat& handIn = r.dialogue->beats.back();
        EXPECT_EQ(handIn.text, c.line);
        EXPECT_EQ(handIn.rewards, (std::vector<DialogueReward>{{"sword", std::nullopt}}));
        EXPECT_TRUE(s->hasItem("sword"));
    }
}

// A gift is said in the story log: the character's gift line comes after the
// greeting and carries the item. Held already, there is neither gift nor line.
TEST(Talk, GiftLineSaysTheGiftWhenItIsGiven) {
    auto s = talkWorld().session();
    auto given = talkTo(*s, "giver");
    EXPECT_EQ(beatTexts(*given.dialogue), (Texts{"If you have no fish, take one.", "Here, a fish."}));
    // Compare Ona, whose fish hangs on the greeting: with a gift line present, the reward moves to
    // that beat and must not be listed twice.
    EXPECT_TRUE(given.dialogue->beats[0].rewards.empty());
    EXPECT_EQ(given.dialogue->beats[1].rewards, (std::vector<DialogueReward>{{"fish", std::nullopt}}));
    EXPECT_EQ(given.message, "== Giver  ==\nGiver: 'If you have no fish, take one.'\nGiver: 'Here, a fish.'");
    EXPECT_EQ(countOf(*s, "fish"), 1);

    // A second session is needed because the gift belongs to the first talk, which the session
    // above has already used up.
    auto held = talkWorld().session();
    held->invAdd("fish");
    auto kept = talkTo(*held, "giver");
    EXPECT_EQ(beatTexts(*kept.dialogue), (Texts{"If you have no fish, take one."}));
    EXPECT_TRUE(kept.dialogue->beats[0].rewards.empty());
    EXPECT_EQ(countOf(*held, "fish"), 1);
}

TEST(Talk, EllisTradesTheKeycardForARation) {
    auto s = talkWorld().session();
    s->invAdd("seal");
    // The quest and the keycard script run one after the other in the same talk, so the thanks are
    // followed at once by the request for a ration.
    auto first = talkTo(*s, "dr_ellis");
    EXPECT_EQ(beatTexts(*first.dialogue),
              (Texts{"talk_greet_default", "Ellis thanks you", "talk_ellis_keycard_need_ration"}));
    // The request is repeated at each talk until a ration is brought.
    EXPECT_EQ(beatTexts(*talkTo(*s, "dr_ellis").dialogue), (Texts{"talk_extra_default", "talk_ellis_keycard_need_ration"}));
    s->invAdd("site_ration");
    auto given = talkTo(*s, "dr_ellis");
    EXPECT_EQ(beatTexts(*given.dialogue), (Texts{"talk_extra_default", "talk_ellis_keycard_given"}));
    EXPECT_EQ(given.dialogue->beats.back().rewards, (std::vector<DialogueReward>{{"keycard_lvl3", std::nullopt}}));
    // 30 for the seal and 15 for the keycard.
    EXPECT_EQ(s->score, 45);
    EXPECT_TRUE(s->hasItem("keycard_lvl3"));
    EXPECT_FALSE(s->hasItem("site_ration"));
    // The trade marks itself as done and also sets the flag that scp_079 sets, so either character
    // can unlock that way.
    EXPECT_TRUE(s->hasFlag("ellis_keycard") && s->hasFlag("scp_079_unlocked"));
    // With its flag set, the keycard script adds no further beat.
    EXPECT_EQ(beatTexts(*talkTo(*s, "dr_ellis").dialogue), (Texts{"talk_extra_default"}));

    // Quest and keycard in the very same talk.
    auto fresh = talkWorld().session();
    fresh->invAdd("seal");
    fresh->invAdd("site_ration");
    EXPECT_EQ(beatTexts(*talkTo(*fresh, "dr_ellis").dialogue),
              (Texts{"talk_greet_default", "Ellis thanks you", "talk_ellis_keycard_given"}));
    // One talk or several, the total is the same, so the order in which a player does things costs
    // no points.
    EXPECT_EQ(fresh->score, 45);
}

TEST(Talk, ScriptedCharactersAndTypeHints) {
    auto s = talkWorld().session();
    EXPECT_EQ(beatTexts(*talkTo(*s, "wandering_merchant").dialogue), (Texts{"talk_greet_default", "talk_trade_hint"}));
    s->invAdd("magic_herb");
    // The favour comes before the trade hint, which stays the last beat.
    EXPECT_EQ(beatTexts(*talkTo(*s, "wandering_merchant").dialogue),
              (Texts{"talk_extra_default", "talk_merchant_favor", "talk_trade_hint"}));
    // The herb only has to be held; unlike a quest item it is not taken. That is why the favour
    // needs its own memory, and the next talk has two beats again although the herb is still
    // there.
    EXPECT_TRUE(s->hasItem("magic_herb"));
    EXPECT_EQ(s->score, 5);
    EXPECT_EQ(talkTo(*s, "wandering_merchant").dialogue->beats.size(), 2u);

    EXPECT_EQ(talkTo(*s, "village_elder").dialogue->beats.size(), 1u);  // bandits not yet cleared
    // The elder has been met already, so the reward depends on the flag and not on a first talk.
    s->setFlag("bandit_cleared");
    auto paid = talkTo(*s, "village_elder");
    EXPECT_EQ(beatTexts(*paid.dialogue), (Texts{"talk_extra_default", "talk_elder_bandit_reward"}));
    EXPECT_EQ(paid.dialogue->beats.back().rewards, (std::vector<DialogueReward>{{std::nullopt, 30}}));
    EXPECT_TRUE(paid.events.empty());  // the gold reaches the screen through the beat only
    EXPECT_EQ(s->gold, 60);
    // The merchant's 5 points from above plus 20 for the bandits.
    EXPECT_EQ(s->score, 25);
    // The flag remains set, so this talk checks that the 30 gold are paid just once.
    talkTo(*s, "village_elder");
    EXPECT_EQ(s->gold, 60);

    EXPECT_EQ(talkTo(*s, "hunter").dialogue->beats.size(), 2u);  // asks for the seal, no tip yet
    s->invAdd("seal");
    // The tip follows the hand-in within the same talk and is then used up, as the single beat
    // below shows.
    EXPECT_EQ(beatTexts(*talkTo(*s, "hunter").dialogue),
              (Texts{"talk_extra_default", "Hunter thanks you", "talk_hunter_tip"}));
    EXPECT_EQ(talkTo(*s, "hunter").dialogue->beats.size(), 1u);

    EXPECT_EQ(beatTexts(*talkTo(*s, "medic").dialogue), (Texts{"talk_greet_default", "talk_heal_hint"}));
    s->currentRoomId = "forest_entrance";
    // The verb say works as talk, and the words after it are ignored.
    auto nobody = s->processCommand("say hello");
    EXPECT_EQ(nobody.message, "talk_no_npc");
    // A failed talk carries a message but no dialogue, so callers must test the optional before
    // reading its beats.
    EXPECT_FALSE(nobody.dialogue);
}
