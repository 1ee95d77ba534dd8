#pragma once
// A talk with a character: an ordered script of beats, some handing over rewards.
#include <optional>
#include <string>
#include <vector>

namespace vorn {

struct DialogueReward {
    std::optional<std::string> itemId;
    std::optional<int> gold;
    friend bool operator==(const DialogueReward&, const DialogueReward&) = default;
};

struct DialogueBeat {
    std::string speaker;
    std::string text;
    std::string portrait;
    std::string emoji;
    std::vector<DialogueReward> rewards;
    bool isNarration = false;
    friend bool operator==(const DialogueBeat&, const DialogueBeat&) = default;
};

struct DialogueResult {
    std::string npcId;
    std::string emoji;
    std::vector<DialogueBeat> beats;
    friend bool operator==(const DialogueResult&, const DialogueResult&) = default;
};

}  // namespace vorn
