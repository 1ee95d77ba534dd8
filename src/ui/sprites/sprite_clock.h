#pragma once
// One clock for every sprite clip on screen. A clip's frames change a few times a
// second, so rather than each clip running its own 60 Hz animation, the clock
// sleeps until the next moment some clip's frame is due. It wakes on a 33 ms grid,
// two of the screens' frames: sprites whose frames fall due within it change
// together and are painted in one pass. Idle loops step every 90 ms or more, so a
// frame shown up to 33 ms late cannot be told, and a resting fight with eight
// sprites out of phase then costs half the paint passes. While a screen's frame
// clock runs at least as fast as the grid (the timing meter's needle), the clock
// wakes on that clock's first frame at or after its grid instant instead, so the
// sprites' frames are painted in the needle's pass rather than in one between two.
#include <vector>

#include <QObject>
#include <QTimer>
#include <QtGlobal>

namespace vorn {

class SpriteClock : public QObject {
public:
    class Client {
    public:
        virtual ~Client() = default;
        // Shows the frame due at `nowMs` (the screens' frame clock) and tells when
        // the next one is due, or -1 when nothing more changes.
        virtual qint64 advanceTo(qint64 nowMs) = 0;
    };

    static constexpr int kGridMs = 33;
    static SpriteClock& instance();

    // Joins (or moves) a client whose next frame is due at `dueMs`.
    void join(Client* client, qint64 dueMs);
    void leave(Client* client);
    bool has(const Client* client) const;
    bool running() const { return _timer.isActive() || _following; }
    // What the timer does when it fires: every client that is due advances. A test
    // that steps the frame clock by hand calls it.
    void tick();

private:
    SpriteClock();
    void schedule();

    struct Entry {
        Client* client;
        qint64 dueMs;
    };
    void followedFrame();

    std::vector<Entry> _entries;
    QTimer _timer;
    bool _following = false;  // woken by a screen's frames, not by `_timer`
    qint64 _wakeMs = 0;
};

}  // namespace vorn
