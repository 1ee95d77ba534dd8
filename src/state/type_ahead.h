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
// Which key goes where while something covers the page is the key route's; it
// learns from here whether commands still wait.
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

#include "state/key_route.h"

namespace vorn {

class TypeAhead {
public:
    using Clock = KeyRoute::Clock;
    using Ms = KeyRoute::Ms;
    using Timing = KeyRoute::Timing;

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

    KeyRoute& keys() { return _keys; }
    const KeyRoute& keys() const { return _keys; }

    std::size_t waitingCount() const { return _waiting.size(); }
    std::size_t heldCount() const { return _held.size(); }

private:
    bool blocked() const;
    void holdWaiting();

    Hooks _hooks;
    std::deque<std::string> _waiting;
    std::vector<std::string> _held;
    KeyRoute _keys;
    // A command may take the page (and this object) away while it runs.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace vorn
