#include "ui/sprites/sprite_clock.h"

#include <algorithm>

#include <QCoreApplication>

#include "ui/shown_frame_timer.h"
#include "ui/ui_timing.h"

namespace vorn {

SpriteClock& SpriteClock::instance() {
    // Parented to the application, so it goes with it rather than outliving it.
    static SpriteClock* clock = new SpriteClock();
    return *clock;
}

SpriteClock::SpriteClock() : QObject(QCoreApplication::instance()) {
    _timer.setSingleShot(true);
    _timer.setTimerType(Qt::PreciseTimer);
    connect(&_timer, &QTimer::timeout, this, [this] { tick(); });
    ShownFrameTimer::setFollower([this] { followedFrame(); }, [this] { schedule(); });
}

void SpriteClock::followedFrame() {
    if (_following && ui::nowMs() >= _wakeMs) tick();
}

void SpriteClock::join(Client* client, qint64 dueMs) {
    auto it = std::find_if(_entries.begin(), _entries.end(), [client](const Entry& e) { return e.client == client; });
    if (it == _entries.end()) _entries.push_back({client, dueMs});
    else it->dueMs = dueMs;
    schedule();
}

void SpriteClock::leave(Client* client) {
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(), [client](const Entry& e) { return e.client == client; }),
                   _entries.end());
    schedule();
}

bool SpriteClock::has(const Client* client) const {
    return std::any_of(_entries.begin(), _entries.end(), [client](const Entry& e) { return e.client == client; });
}

void SpriteClock::tick() {
    const qint64 now = ui::nowMs();
    // An advance may make a sprite leave or join (a one-shot clip handing over to
    // its idle loop): walk a copy, and skip any that left meanwhile.
    const std::vector<Entry> due = _entries;
    for (const Entry& e : due) {
        if (e.dueMs > now) continue;
        auto it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& x) { return x.client == e.client; });
        if (it == _entries.end() || it->dueMs > now) continue;
        const qint64 next = e.client->advanceTo(now);
        it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& x) { return x.client == e.client; });
        if (it == _entries.end()) continue;
        if (next < 0) _entries.erase(it);
        else it->dueMs = std::max(next, now + 1);
    }
    schedule();
}

void SpriteClock::schedule() {
    _following = false;
    if (_entries.empty()) {
        _timer.stop();
        return;
    }
    qint64 first = _entries.front().dueMs;
    for (const Entry& e : _entries) first = std::min(first, e.dueMs);
    // The first grid instant at or after the earliest due frame.
    const qint64 wake = (first + kGridMs - 1) / kGridMs * kGridMs;
    const int frameMs = ShownFrameTimer::fastestRunningMs();
    if (frameMs > 0 && frameMs <= kGridMs) {
        _timer.stop();
        _following = true;
        _wakeMs = wake;
        return;
    }
    const qint64 wait = std::clamp<qint64>(wake - ui::nowMs(), 0, 60'000);
    _timer.start(static_cast<int>(wait));
}

}  // namespace vorn
