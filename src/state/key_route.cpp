#include "state/key_route.h"

namespace vorn {

KeyRoute::KeyRoute(Hooks hooks) : KeyRoute(std::move(hooks), Timing{}) {}

KeyRoute::KeyRoute(Hooks hooks, Timing timing) : _hooks(std::move(hooks)), _timing(timing) {}

bool KeyRoute::typingAhead(Clock::time_point now) const {
    // A key that acted on a cover since the last one into the row: the player is
    // looking at the screen, not typing ahead.
    const bool lookedUp = _lastCoverKeyAt && _lastRowKeyAt && *_lastCoverKeyAt > *_lastRowKeyAt;
    return (_hooks.commandsWaiting && _hooks.commandsWaiting()) ||
           (_lastRowKeyAt && !lookedUp && now - *_lastRowKeyAt < _timing.commandPause);
}

bool KeyRoute::inGrace(Clock::time_point now) const {
    return _coverYoung && _coverAt && now - *_coverAt < _timing.coverGrace;
}

bool KeyRoute::blind(Clock::time_point now) const {
    return _blind && _lastRowKeyAt && now - *_lastRowKeyAt < _timing.commandPause;
}

void KeyRoute::coverShown() {
    const auto now = _hooks.now();
    _coverAt = now;
    _coverYoung = typingAhead(now);
    _blind = _coverYoung;
    // Keys that went to the cover before belong to it; a command begun in the row stays there.
    if (_command == Command::cover) _command = Command::none;
}

void KeyRoute::coverGone() {
    _coverYoung = false;
    _blind = false;
    if (_command == Command::cover) _command = Command::none;
}

void KeyRoute::looked() { noteLook(_hooks.now()); }

void KeyRoute::noteLook(Clock::time_point now) {
    _lastCoverKeyAt = now;
    _coverYoung = false;
    _blind = false;
}

void KeyRoute::typedInRow(Kind kind) {
    _pressWentTo = To::row;
    noteRowKey(kind, _hooks.now());
}

void KeyRoute::noteRowKey(Kind kind, Clock::time_point now) {
    _lastRowKeyAt = now;
    if (kind == Kind::enter) _command = Command::none;
    else if (kind == Kind::letter || kind == Kind::space) _command = Command::row;
}

KeyRoute::To KeyRoute::decide(Kind kind, Cover cover, bool rowEmpty, Clock::time_point now) {
    const bool typing = types(kind);
    const bool unseen = inGrace(now);
    // Every letter of the command was taken back: nothing of it waits for an Enter.
    if (_command == Command::row && rowEmpty && (kind == Kind::enter || !typing)) _command = Command::none;
    if (_command == Command::row) {
        // A key that types nothing splits no word: it is the cover's, once the cover can have been seen.
        if (!typing) return unseen ? To::nowhere : To::cover;
        // The rest of a command goes where it began: always where the row shows
        // beneath, while still typed blind anywhere else. After a pause over what
        // keeps its keys, the player has turned to it: the letters wait in the row
        // and the key is for what is on top.
        if (cover == Cover::overRow || unseen || blind(now)) return To::row;
        _command = Command::none;
    }
    if (_command == Command::cover) {
        // A burst the cover took goes on to it; a pause ends it.
        if (typing && _lastCoverKeyAt && now - *_lastCoverKeyAt < _timing.runBreak) return To::cover;
        _command = Command::none;
    }
    // Not seen yet: what was typed goes on into the row, what types nothing goes nowhere.
    if (unseen) return typing ? To::row : To::nowhere;
    if (kind == Kind::letter) {
        if (cover == Cover::overRow || blind(now)) return To::row;
        return cover == Cover::fight ? To::cover : To::nowhere;
    }
    return To::cover;
}

KeyRoute::To KeyRoute::route(Kind kind, bool autoRepeat, Cover cover, bool rowEmpty) {
    if (autoRepeat) {
        // A held key goes on where its press went, and its repeats never press
        // anything on a cover: only moving around (a list, the ring) repeats there.
        if (_pressWentTo == To::row) return types(kind) ? To::row : To::nowhere;
        if (_pressWentTo == To::cover && kind == Kind::move) return To::cover;
        return To::nowhere;
    }
    const auto now = _hooks.now();
    const To to = decide(kind, cover, rowEmpty, now);
    _pressWentTo = to;
    if (to == To::row) {
        noteRowKey(kind, now);
    } else if (to == To::cover) {
        // The player has looked up and acts on what came up.
        noteLook(now);
        if (_command != Command::row) {
            _command = cover == Cover::fight && types(kind) && kind != Kind::enter ? Command::cover : Command::none;
        }
    }
    return to;
}

}  // namespace vorn
