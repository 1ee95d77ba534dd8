#pragma once
// Where a talk stands: which beat, how much of its text is typed out, which of
// its rewards is being presented. The overlay drives it from its timer and its
// waits; tests drive it directly.
#include <vector>

#include <QString>
#include <QStringList>

#include "domain/dialogue/dialogue_models.h"

namespace vorn {

enum class DialoguePhase { typing, rewards, waiting };

// The text split into user-perceived characters, so an emoji or a letter with
// its marks appears whole.
QStringList splitGraphemes(const QString& text);
// The rewards that carry an item or gold, in order.
std::vector<DialogueReward> activeRewards(const DialogueBeat& beat);

class DialogueState {
public:
    explicit DialogueState(DialogueResult dialogue);

    const DialogueResult& dialogue() const { return _dialogue; }
    int beatIndex() const { return _beat; }
    const DialogueBeat* beat() const;
    DialoguePhase phase() const { return _phase; }
    int revealed() const { return _revealed; }
    int textLength() const { return static_cast<int>(_graphemes.size()); }
    QString shownText() const;
    bool rewardPlaying() const { return _rewardPlaying; }
    int rewardIndex() const { return _rewardIndex; }
    const std::vector<DialogueReward>& rewards() const { return _rewards; }
    bool isLastBeat() const { return _beat + 1 >= static_cast<int>(_dialogue.beats.size()); }
    // The emoji portrait: the beat's, else the character's, else a silhouette.
    QString portraitEmoji() const;

    // Starts beat `index`; true when its typing is already over (an empty text).
    bool startBeat(int index);
    // One more character; true when that was the last.
    bool tick();
    // Reveals everything at once.
    void finishTyping();
    // After typing: rewards when there are any, else waiting.
    void onTypingFinished();
    // The reward to present now, or none (then the phase is waiting).
    const DialogueReward* nextReward();
    void markRewardPlaying() { _rewardPlaying = true; }
    void rewardDone();

private:
    DialogueResult _dialogue;
    int _beat = 0;
    DialoguePhase _phase = DialoguePhase::typing;
    int _revealed = 0;
    int _rewardIndex = 0;
    bool _rewardPlaying = false;
    QStringList _graphemes;
    std::vector<DialogueReward> _rewards;
};

}  // namespace vorn
