// Talking to the character of the current room. Building the dialogue already applies
// everything the talk causes; the overlay only plays it back.
#include "domain/game_session.h"
#include "support/unicode.h"

namespace vorn {

namespace {

// A dialog line that the record names wins, even an empty one; only a missing key falls back.
const std::string* dialogLine(const NpcState& npc, const char* key) { return npc.dialogs.find(key); }

}  // namespace

std::optional<DialogueResult> GameSession::buildTalkDialogue() {
    const GameMessages& m = messages();
    const RoomState& here = room(currentRoomId);
    if (!here.npcId) return std::nullopt;
    NpcState* found = npcs.find(*here.npcId);
    if (!found) return std::nullopt;
    NpcState& npc = *found;

    DialogueResult result;
    result.npcId = npc.id;
    result.emoji = npc.emoji;
    auto say = [&](std::string text, std::vector<DialogueReward> rewards = {}) {
        result.beats.push_back(DialogueBeat{npc.name, std::move(text), npc.portrait, npc.emoji, std::move(rewards), false});
    };
    auto itemReward = [](const std::string& id) { return std::vector<DialogueReward>{DialogueReward{id, std::nullopt}}; };

    if (!npc.desc.empty()) {
        result.beats.push_back(DialogueBeat{npc.name, npc.desc, npc.portrait, npc.emoji, {}, true});
    }

    // An earlier talk asked for the quest item in the character's own words, and
    // those name the reward; the default ask names none.
    const std::string* questLine = dialogLine(npc, "quest");
    const bool rewardPromised = npc.metBefore && questLine && !unicode::trim(*questLine).empty();

    if (npc.metBefore) {
        const std::string* line = dialogLine(npc, "extra");
        if (!line) line = dialogLine(npc, "farewell");
        say(line ? *line : m.talkExtraDefault());
    } else {
        npc.metBefore = true;
        const std::string* line = dialogLine(npc, "greet");
        std::string text = line ? *line : m.talkGreetDefault();
        if (npc.giveItem && item(*npc.giveItem) && !hasItem(*npc.giveItem)) {
            invAdd(*npc.giveItem);
            addScore(5);
            // A greeting may offer the gift only on a condition ("if you have none
            // left"); the gift line, when there is one, is what says it was given.
            if (const std::string* gift = dialogLine(npc, "gift")) {
                say(std::move(text));
                say(*gift, itemReward(*npc.giveItem));
            } else {
                say(std::move(text), itemReward(*npc.giveItem));
            }
        } else {
            say(std::move(text));
        }
    }

    if (npc.questItem && !npc.questDone) {
        const std::string& questItem = *npc.questItem;
        if (hasItem(questItem)) {
            invRemove(questItem);
            const ItemDefinition* reward = npc.questReward ? item(*npc.questReward) : nullptr;
            if (reward) {
                invAdd(reward->id);
                say(rewardPromised ? m.talkQuestSubmitReward(reward->name)
                                   : m.talkQuestSubmitRewardUnasked(reward->name),
                    itemReward(reward->id));
            } else {
                // A reward the world does not define is not handed over: the quest is
                // thanked for, and no unknown id reaches the inventory.
                say(m.talkQuestSubmitThanks(npc.name));
            }
            addScore(npc.questScore);
            npc.questDone = true;
            if (npc.id == "scp_079") {
                setFlag("scp_079_unlocked");
                say(m.talkScp079Unlock());
            }
        } else if (const ItemDefinition* wanted = item(questItem)) {
            say(questLine ? *questLine : m.talkQuestAskDefault(wanted->name));
        }
    }

    if (npc.id == "dr_ellis" && npc.questDone && !hasFlag("ellis_keycard")) {
        if (hasItem("site_ration")) {
            invRemove("site_ration");
            const bool keycardDefined = item("keycard_lvl3") != nullptr;
            if (keycardDefined) invAdd("keycard_lvl3");
            setFlag("ellis_keycard");
            setFlag("scp_079_unlocked");
            say(m["talk_ellis_keycard_given"],
                keycardDefined ? itemReward("keycard_lvl3") : std::vector<DialogueReward>{});
            addScore(15);
        } else {
            say(m["talk_ellis_keycard_need_ration"]);
        }
    } else if (npc.id == "wandering_merchant" && !hasFlag("merchant_favor") &&
               (hasItem("fish") || hasItem("magic_herb"))) {
        setFlag("merchant_favor");
        addScore(5);
        say(m["talk_merchant_favor"]);
    } else if (npc.id == "village_elder" && hasFlag("bandit_cleared") && !hasFlag("elder_bandit_reward")) {
        setFlag("elder_bandit_reward");
        addGold(30);
        addScore(20);
        say(m["talk_elder_bandit_reward"], {DialogueReward{std::nullopt, 30}});
    } else if (npc.id == "hunter" && npc.questDone && !hasFlag("hunter_tip")) {
        setFlag("hunter_tip");
        say(m["talk_hunter_tip"]);
    }

    if (npc.type == NpcType::merchant || npc.type == NpcType::blacksmith) {
        say(m["talk_trade_hint"]);
    } else if (npc.type == NpcType::healer) {
        say(m["talk_heal_hint"]);
    }
    return result;
}

std::string GameSession::formatDialogueLog(const DialogueResult& dialogue) const {
    const GameMessages& m = messages();
    std::string out;
    bool first = true;
    auto line = [&](const std::string& text) {
        if (!first) out += '\n';
        first = false;
        out += text;
    };
    if (const NpcState* npc = npcs.find(dialogue.npcId)) line(m.talkNpcHeader(npc->name, npc->title));
    for (const auto& beat : dialogue.beats) {
        const std::string text = unicode::trim(beat.text);
        if (text.empty()) continue;
        line(beat.isNarration ? m.msg("talk_narration_line", {{"text", text}}) : m.talkDialogueLine(beat.speaker, text));
    }
    return out;
}

}  // namespace vorn
