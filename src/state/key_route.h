#pragma once
// Where each key goes while something lies over the exploration page: into the
// command row beneath, to what is on top, or nowhere.
//
// The typed command is the unit, not the key, and who it belongs to depends on
// whether the player has looked at what is on top.
//
// Typed blind (a command begun within a pause of the last key into the row, or
// in the first moments of a cover that came up while the player typed ahead),
// the command goes whole to the row, up to and including its Enter, whatever
// covers the page: a word and its Enter never land in two places.
//
// Begun after a look, a key belongs to what the player is looking at:
// - where the row shows beneath (a talk, the page's guide, or the prologue,
//   whose keys are held for the page on its way), a letter still begins a
//   command in the row, and its Enter and Space go with it; with no letters
//   waiting, Enter, Space, Escape, Tab and the arrows are the cover's;
// - a fight, and everything laid on it, takes its own letters (its WASD) and
//   every other key;
// - anything else (a picker, the bag, a question, settings, a full page) has no
//   use for letters and ignores them; its Enter, Space, Escape, Tab and arrows
//   are its own.
//
// No screen here: the keys come as plain kinds, the time from a clock that is
// handed in, so every rule runs on a fake clock.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace vorn {

// Tells a held key's repeats from fresh presses. The window system sends a
// repeat as a release and a press that share one timestamp; when the pair
// reaches the game late (a busy machine, a screen being shot), the press comes
// unmarked, and only that shared time still tells it for a repeat. A key must
// have been down a while first: the window system repeats only after a delay,
// while a key tapped twice by a program may share a millisecond too.
class KeyRepeats {
public:
    // Shorter than any repeat delay a keyboard is set to, far longer than a tap.
    static constexpr std::uint64_t kHeldMs = 100;

    // `key` is the physical key, as the window system numbers it (its scan code),
    // 0 for a key no keyboard sent (one a program made up): such a press is never
    // taken for a repeat, as the times a program stamps follow its own pace. `time`
    // is the event's own timestamp in milliseconds; 0 where the sender gives none.
    void pressed(unsigned key, std::uint64_t time) { _lastPress = {key, time}; }
    void released(unsigned key, std::uint64_t time) { _lastRelease = {key, time}; }
    bool isRepeat(unsigned key, std::uint64_t time, bool marked) const {
        if (marked) return true;
        return key != 0 && time != 0 && _lastRelease && _lastRelease->key == key && _lastRelease->time == time &&
               _lastPress && _lastPress->key == key && time >= _lastPress->time + kHeldMs;
    }

private:
    struct Stamp {
        unsigned key;
        std::uint64_t time;
    };
    std::optional<Stamp> _lastPress;
    std::optional<Stamp> _lastRelease;
};

class KeyRoute {
public:
    using Clock = std::chrono::steady_clock;
    using Ms = std::chrono::milliseconds;
    // A cover this young, come up while the player typed ahead, was not seen yet.
    static constexpr Ms kCoverGrace{400};
    // Keys closer together than this are one burst of typing.
    static constexpr Ms kRunBreak{300};
    // Commands begun closer than this after the last key into the row are typed
    // blind, one after another: a glance at the screen between two commands takes
    // well under it, reading what came up takes longer.
    static constexpr Ms kCommandPause{2000};

    enum class Kind {
        letter,  // any character but a space: letters, digits, signs
        space,
        erase,   // Backspace, Delete
        enter,
        escape,
        move,    // Tab, the arrows, the paging keys
        other,   // anything else: a function key, a key with Ctrl or Alt
    };
    enum class To { row, cover, nowhere };
    // What lies on top, as far as its keys go.
    enum class Cover {
        overRow,   // the row shows beneath it, or its keys are held for the row on its way
        fight,     // uses letters itself: a fight and what lies on it, a control that looks up by letters
        keepsKeys, // has no use for letters: a picker, a panel, a question, a full page
    };

    struct Timing {
        Ms coverGrace = kCoverGrace;
        Ms runBreak = kRunBreak;
        Ms commandPause = kCommandPause;
    };
    struct Hooks {
        std::function<Clock::time_point()> now;
        // Commands sent and still waiting for the game: the player is typing ahead.
        std::function<bool()> commandsWaiting;
    };

    explicit KeyRoute(Hooks hooks);
    KeyRoute(Hooks hooks, Timing timing);

    // Whether the key types into a line.
    static bool types(Kind kind) {
        return kind == Kind::letter || kind == Kind::space || kind == Kind::erase || kind == Kind::enter;
    }

    // Something came up over the page, or over what covered it.
    void coverShown();
    // The page has the keys again.
    void coverGone();
    // A key the page itself took went into the row.
    void typedInRow(Kind kind);
    // The player pointed at something (a click, a tap): whatever comes up now, or
    // lies on top, has been looked at, and the next key is for it.
    void looked();
    // The page itself took a fresh press elsewhere (a walk, a button): a cover that
    // comes up while it is held gets none of its repeats.
    void pageTookKey() { _pressWentTo = To::nowhere; }
    // Where a key pressed while `cover` lies over the page goes. `rowEmpty`:
    // nothing waits in the row.
    To route(Kind kind, bool autoRepeat, Cover cover, bool rowEmpty);

private:
    enum class Command { none, row, cover };
    To decide(Kind kind, Cover cover, bool rowEmpty, Clock::time_point now);
    bool typingAhead(Clock::time_point now) const;
    bool inGrace(Clock::time_point now) const;
    bool blind(Clock::time_point now) const;
    void noteRowKey(Kind kind, Clock::time_point now);
    void noteLook(Clock::time_point now);

    Hooks _hooks;
    Timing _timing;
    Command _command = Command::none;
    std::optional<Clock::time_point> _lastRowKeyAt;
    std::optional<Clock::time_point> _lastCoverKeyAt;
    std::optional<Clock::time_point> _coverAt;
    bool _coverYoung = false;  // came up while the player was typing ahead
    bool _blind = false;       // typing on without having looked at the cover
    To _pressWentTo = To::row;  // where the last fresh press went: its repeats follow it
};

}  // namespace vorn
