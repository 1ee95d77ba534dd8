#pragma once
// Listener lists for the observable state objects (preferences, services).
//
// Notification is synchronous and runs over a snapshot of the list, so a
// listener may add or remove listeners (itself included) while it is being
// called; a listener removed during a notification is not called afterwards.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vorn {

class Observable {
public:
    using ListenerId = std::uint64_t;
    using Listener = std::function<void()>;

    Observable() = default;
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;
    virtual ~Observable() { *_alive = false; }

    ListenerId addListener(Listener listener) {
        const ListenerId id = _nextId++;
        _listeners.emplace_back(id, std::make_shared<Listener>(std::move(listener)));
        return id;
    }

    void removeListener(ListenerId id) {
        for (auto it = _listeners.begin(); it != _listeners.end(); ++it) {
            if (it->first == id) {
                _listeners.erase(it);
                return;
            }
        }
    }

    std::size_t listenerCount() const { return _listeners.size(); }

    // Lets a long operation, or a continuation that outlives the caller's screen,
    // tell after a wait whether this object still exists.
    std::shared_ptr<const bool> aliveToken() const { return _alive; }

protected:
    // False when a listener destroyed this object; the caller must then not touch it.
    bool notifyListeners() {
        const auto alive = _alive;
        const auto snapshot = _listeners;
        for (const auto& [id, fn] : snapshot) {
            if (!*alive) return false;
            if (!isRegistered(id)) continue;
            // The shared_ptr keeps the callable alive even if it removes itself.
            if (*fn) (*fn)();
        }
        return *alive;
    }

private:
    bool isRegistered(ListenerId id) const {
        for (const auto& entry : _listeners) {
            if (entry.first == id) return true;
        }
        return false;
    }

    std::vector<std::pair<ListenerId, std::shared_ptr<Listener>>> _listeners;
    ListenerId _nextId = 1;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace vorn
