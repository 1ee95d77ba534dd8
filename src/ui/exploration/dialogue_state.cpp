/*
 * Steps one talk through its beats. startBeat loads a beat's characters and rewards, tick or
 * finishTyping brings the text to its end, and onTypingFinished then picks the next phase. While
 * rewards remain, the caller takes one with nextReward and closes it with rewardDone, until the
 * phase is waiting. No timer runs here, and the caller chooses which beat comes next.
 */
#include "ui/exploration/dialogue_state.h"

#include <QTextBoundaryFinder>

namespace vorn {

QStringList splitGraphemes(const QString& text) {
    QStringList out;
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, text);
    int start = 0;
    // toNextBoundary gives -1 past the end, and at once for an empty text, which therefore yields
    // an empty list.
    for (int end = f.toNextBoundary(); end > 0; end = f.toNextBoundary()) {
        out.push_back(text.mid(start, end - start));
        start = end;
    }
    return out;
}

std::vector<DialogueReward> activeRewards(const DialogueBeat& beat) {
    std::vector<DialogueReward> out;
    for (const auto& r : beat.rewards) {
        if (r.itemId || r.gold) out.push_back(r);
    }
    return out;
}

DialogueState::DialogueState(DialogueResult dialogue) : _dialogue(std::move(dialogue)) {}

const DialogueBeat* DialogueState::beat() const {
    if (_beat < 0 || _beat >= static_cast<int>(_dialogue.beats.size())) return nullptr;
    return &_dialogue.beats[static_cast<std::size_t>(_beat)];
}

QString DialogueState::shownText() const { return _graphemes.mid(0, _revealed).join(QString()); }

QString DialogueState::portraitEmoji() const {
    const DialogueBeat* b = beat();
    if (b && !b->emoji.empty()) return QString::fromStdString(b->emoji);
    if (!_dialogue.emoji.empty()) return QString::fromStdString(_dialogue.emoji);
    return QStringLiteral("👤");
}

bool DialogueState::startBeat(int index) {
    _beat = index;
    _phase = DialoguePhase::typing;
    _revealed = 0;
    _rewardIndex = 0;
    _rewardPlaying = false;
    const DialogueBeat* b = beat();
    // An index outside the beats leaves no text and no rewards, so the phase goes straight to
    // waiting.
    _graphemes = b ? splitGraphemes(QString::fromStdString(b->text)) : QStringList();
    _rewards = b ? activeRewards(*b) : std::vector<DialogueReward>{};
    if (_graphemes.isEmpty()) {
        onTypingFinished();
        return true;
    }
    return false;
}

bool DialogueState::tick() {
    // A tick that arrives after typing has ended changes nothing and answers true again.
    if (_phase != DialoguePhase::typing) return true;
    _revealed = std::min(_revealed + 1, textLength());
    if (_revealed >= textLength()) {
        onTypingFinished();
        return true;
    }
    return false;
}

void DialogueState::finishTyping() {
    _revealed = textLength();
    onTypingFinished();
}

void DialogueState::onTypingFinished() {
    _rewardIndex = 0;
    _phase = _rewards.empty() ? DialoguePhase::waiting : DialoguePhase::rewards;
}

// Does not advance: the same reward comes back until rewardDone. The pointer leads into _rewards,
// which the next startBeat replaces.
const DialogueReward* DialogueState::nextReward() {
    if (_rewardIndex >= static_cast<int>(_rewards.size())) {
        _phase = DialoguePhase::waiting;
        return nullptr;
    }
    return &_rewards[static_cast<std::size_t>(_rewardIndex)];
}

void DialogueState::rewardDone() {
    ++_rewardIndex;
    _rewardPlaying = false;
    if (_rewardIndex >= static_cast<int>(_rewards.size())) _phase = DialoguePhase::waiting;
}

}  // namespace vorn
