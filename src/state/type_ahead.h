#pragma once
// What becomes of the commands a player types faster than the game answers.
//
// A command sent while the game still waits out the gap after the last one
// waits for it and runs, in the order typed. A command that meets something
// laid over the page (a talk, a question, a fight, an ending, a panel) never
// runs under it: it is held, and once the page is free again the player is told
// which commands did not run and the first is offered back. Nothing typed is
// ever taken as something else or lost without a word.
//
// The same clock tells the keys of a typing run apart from the keys a player
// meant for what came up: whatever a command opens ignores the keys that arrive
// too soon after it appeared to have been meant for it, and those of an unbroken
// run that began before it. They go to the command line instead.
//
// No screen here: the gate, the cover, the clock and the command's road are
// handed in, so every rule runs on a fake clock.
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

class TypeAhead {
public:
    using Clock = std::chrono::steady_clock;
    using Ms = std::chrono::milliseconds;
    // A cover this young was not seen yet: the keys that reach it are typed ahead.
    static constexpr Ms kCoverGrace{400};
    // Keys closer together than this are one typing run.
    static constexpr Ms kRunBreak{300};

    // Whether the game takes a command now (the controller's own gate).
    enum class Gate { open, gap, closed };
    struct Hooks {
        std::function<Clock::time_point()> now;
        std::function<Gate()> gate;
        std::function<Ms()> gapLeft;
        // Whether anything lies over the page, whoever put it there.
        std::function<bool()> covered;
        // Sends one command to the game.
        std::function<void(const std::string&)> run;
    };
    struct Timing {
        Ms coverGrace = kCoverGrace;
        Ms runBreak = kRunBreak;
    };
    // What the player is told once the page is free again: the commands that did
    // not run, in the order typed, and the one the command line offers back.
    struct Refusal {
        std::vector<std::string> notRun;
        std::string offered;
    };
    enum class Sent { ran, waiting, held };

    explicit TypeAhead(Hooks hooks);
    TypeAhead(Hooks hooks, Timing timing);
    ~TypeAhead();
    TypeAhead(const TypeAhead&) = delete;
    TypeAhead& operator=(const TypeAhead&) = delete;

    // A command line sent (already trimmed, not empty).
    Sent submit(const std::string& text);
    // Runs what may run now. Returns how long until it should be woken again;
    // none when nothing waits for the gap.
    std::optional<Ms> wake();
    // Looks at the page and the game again (after a change of either): commands
    // that can no longer run are held, and once nothing stands in their way the
    // held ones are given back, with `rowText` (letters typed ahead without their
    // Enter) counted as one more. Given back once.
    std::optional<Refusal> settle(const std::string& rowText);

    // A key went into the command line.
    void keyTyped();
    // Something new came up over the page (also over another cover).
    void coverShown();
    // Whether a key pressed now belongs to the typing run that the cover shown
    // last must not take.
    bool keyBelongsToRun() const;

    std::size_t waitingCount() const { return _waiting.size(); }
    std::size_t heldCount() const { return _held.size(); }

private:
    bool blocked() const;
    void holdWaiting();
    bool typingAhead(Clock::time_point at) const;

    Hooks _hooks;
    Timing _timing;
    std::deque<std::string> _waiting;
    std::vector<std::string> _held;
    std::optional<Clock::time_point> _lastKeyAt;
    std::optional<Clock::time_point> _runStartedAt;
    std::optional<Clock::time_point> _lastRanAt;
    std::optional<Clock::time_point> _coverShownAt;
    bool _coverTakesNoRun = false;  // the cover came up while the player was typing ahead
    // A command may take the page (and this object) away while it runs.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace vorn
