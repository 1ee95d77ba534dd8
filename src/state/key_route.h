#pragma once
// Where each key goes while something lies over the exploration page: into the
// command row beneath, to what is on top, or nowhere.
//
// The typed command is the unit, not the key. Where the first key of a command
// goes, every key of it goes, up to and including its Enter, so a word and its
// Enter never land in two places, at whatever rhythm the player types.
//
// A cover with no use for letters (a talk, a question, a guide, an ending page)
// never takes one: the letter begins a command in the row, and its Enter sends it
// there, to be held and told once the page is free. A key such a cover does use
// (Enter, Space, Escape, Tab, the arrows) acts on it, unless letters typed since
// it came up wait in the row, or it came up so recently while the player was
// typing ahead that it cannot have been seen yet.
//
// A cover that uses letters (a fight, with its WASD) takes them once the player
// has looked up: a command begun while the player is still typing blind, one
// command after another, goes to the row; one begun after a pause, or after a key
// that acted on the cover, is the cover's.
//
// No screen here: the keys come as plain kinds, the time from a clock that is
// handed in, so every rule runs on a fake clock.
#include <chrono>
#include <functional>
#include <optional>

namespace vorn {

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
    // The page itself took a fresh press elsewhere (a walk, a button): a cover that
    // comes up while it is held gets none of its repeats.
    void pageTookKey() { _pressWentTo = To::nowhere; }
    // Where a key pressed while something covers the page goes. `coverTakesLetters`:
    // what is on top uses letters; `rowEmpty`: nothing waits in the row.
    To route(Kind kind, bool autoRepeat, bool coverTakesLetters, bool rowEmpty);

private:
    enum class Command { none, row, cover };
    To decide(Kind kind, bool coverTakesLetters, bool rowEmpty, Clock::time_point now);
    bool typingAhead(Clock::time_point now) const;
    bool inGrace(Clock::time_point now) const;
    bool blind(Clock::time_point now) const;
    void noteRowKey(Kind kind, Clock::time_point now);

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
