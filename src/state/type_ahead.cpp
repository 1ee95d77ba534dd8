#include "state/type_ahead.h"

#include <algorithm>

namespace vorn {

TypeAhead::TypeAhead(Hooks hooks) : TypeAhead(std::move(hooks), Timing{}) {}

TypeAhead::TypeAhead(Hooks hooks, Timing timing)
    : _hooks(std::move(hooks)), _keys({_hooks.now, [this] { return !_waiting.empty(); }}, timing) {}

TypeAhead::~TypeAhead() { *_alive = false; }

bool TypeAhead::blocked() const { return _hooks.covered() || _hooks.gate() == Gate::closed; }

void TypeAhead::holdWaiting() {
    _held.insert(_held.end(), _waiting.begin(), _waiting.end());
    _waiting.clear();
}

TypeAhead::Sent TypeAhead::submit(const std::string& text) {
    if (blocked()) {
        // Behind whatever came up, after those that were waiting for it.
        holdWaiting();
        _held.push_back(text);
        return Sent::held;
    }
    if (!_waiting.empty() || _hooks.gate() == Gate::gap) {
        _waiting.push_back(text);
        return Sent::waiting;
    }
    _hooks.run(text);
    return Sent::ran;
}

std::optional<TypeAhead::Ms> TypeAhead::wake() {
    const std::shared_ptr<bool> alive = _alive;
    while (!_waiting.empty()) {
        if (blocked()) {
            holdWaiting();
            return std::nullopt;
        }
        if (_hooks.gate() == Gate::gap) return std::max(Ms(1), _hooks.gapLeft());
        const std::string text = _waiting.front();
        _waiting.pop_front();
            _hooks.run(text);
        if (!*alive) return std::nullopt;
    }
    return std::nullopt;
}

std::optional<TypeAhead::Refusal> TypeAhead::settle(const std::string& rowText) {
    // Only what covers the page holds the waiting ones here: a closed gate may be
    // the game still answering the command that is running right now.
    if (_hooks.covered()) {
        holdWaiting();
        return std::nullopt;
    }
    if (_held.empty() || _hooks.gate() == Gate::closed) return std::nullopt;
    Refusal r;
    r.notRun = std::move(_held);
    _held.clear();
    if (!rowText.empty()) r.notRun.push_back(rowText);
    r.offered = r.notRun.front();
    return r;
}

}  // namespace vorn
